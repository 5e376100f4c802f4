// Clock, environment, version, MulDiv and the per-thread last error.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/misc.h"
#include "platform/text.h"

namespace {
// Code in this file writes it only on failure. An environment variable with an empty value also
// returns 0, so a caller must clear the error beforehand to tell that from a missing one.
thread_local DWORD t_last_error = 0;

// Copies value (length len, without NUL) into a buffer of size units, Windows-style.
template <class Ch>
DWORD GiveValue(const Ch* value, size_t len, Ch* buffer, DWORD size) {
    // Nothing is written when the buffer is too small. For "abc", size 3 returns 4, the units
    // needed with the NUL, while size 4 copies the text and returns 3.
    if (!buffer || len + 1 > size) return static_cast<DWORD>(len + 1);
    for (size_t i = 0; i < len; ++i) buffer[i] = value[i];
    buffer[len] = 0;
    return static_cast<DWORD>(len);
}
}  // namespace

PLATFORM_API DWORD GetLastError() { return t_last_error; }
PLATFORM_API void SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }

PLATFORM_API ULONGLONG GetTickCount64() {
    // The steady clock is unaffected by changes to the system time, so differences between two
    // readings stay meaningful.
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Keeps the low 32 bits, so it wraps after about 49.7 days; unsigned subtraction still gives the
// right interval across one wrap.
PLATFORM_API DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

PLATFORM_API DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

PLATFORM_API DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    const char* value = lpName ? std::getenv(lpName) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return GiveValue(value, std::strlen(value), lpBuffer, nSize);
}

PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
    std::string name = platform::ToUtf8(lpName);
    const char* value = lpName ? std::getenv(name.c_str()) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::u16string wide = platform::ToUtf16(value);
    return GiveValue(wide.c_str(), wide.size(), lpBuffer, nSize);
}

PLATFORM_API BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
    if (!lpName || !*lpName || std::strchr(lpName, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null value removes the variable, while an empty string keeps it with empty content. The 1
    // lets setenv replace an existing value.
    int rc = lpValue ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = platform::ToUtf8(lpName);
    std::string value = platform::ToUtf8(lpValue);
    // The test is on the original pointer because the converted string cannot tell null from
    // empty.
    return SetEnvironmentVariableA(name.c_str(), lpValue ? value.c_str() : nullptr);
}

namespace {
template <class Info>
BOOL FillVersion(Info* info, std::initializer_list<DWORD> sizes) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool ok = false;
    // The caller states which structure it passed through its size field, and any listed size is
    // accepted.
    for (DWORD s : sizes) ok = ok || info->dwOSVersionInfoSize == s;
    if (!ok) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 2;
    info->dwBuildNumber = 9200;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    return TRUE;
}
}  // namespace

// The extended forms (OSVERSIONINFOEX) add service-pack and product fields after szCSDVersion, which stay
// as the caller set them.
PLATFORM_API BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    // Five DWORDs and 128 one-byte characters make 148; the extended form adds 8 bytes. With
    // two-byte characters the sizes become 276 and 284.
    return FillVersion(lpVersionInformation, {148u, 156u});
}

PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
    return FillVersion(lpVersionInformation, {276u, 284u});
}

// Computes nNumber * nNumerator / nDenominator with a 64-bit product. For example, 7 * 3 / 2 gives
// quotient 10 and remainder 1; twice 1 reaches 2, so the result is 11, and -7 gives -11. Zero
// division and overflow return -1, which can also be a genuine result.
PLATFORM_API int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    int64_t d = nDenominator;
    bool negative = (product < 0) != (d < 0);
    // Magnitudes are taken in unsigned arithmetic so that rounding works the same way for both
    // signs.
    uint64_t a = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    uint64_t b = d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    uint64_t q = a / b;
    if ((a % b) * 2 >= b) ++q;  // halves away from zero
    if (negative) {
        // The negative side reaches one further: a magnitude of 2147483648 is still a valid int
        // when negated.
        if (q > static_cast<uint64_t>(INT32_MAX) + 1) return -1;
        return static_cast<int>(0 - static_cast<int64_t>(q));
    }
    if (q > static_cast<uint64_t>(INT32_MAX)) return -1;
    return static_cast<int>(q);
}
