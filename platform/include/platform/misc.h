// Clock, environment, version, arithmetic and the per-thread last-error value.
#pragma once

#include "platform/types.h"

PLATFORM_API DWORD GetTickCount();        // monotonic milliseconds, wrapping at 2^32
PLATFORM_API ULONGLONG GetTickCount64();
PLATFORM_API DWORD GetCurrentProcessId();

PLATFORM_API DWORD GetLastError();
PLATFORM_API void SetLastError(DWORD dwErrCode);

// Length without the NUL when the value fits in nSize units/bytes, else the size needed including the NUL;
// 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set. The wide form converts from UTF-8.
PLATFORM_API DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// A null value removes the variable.
PLATFORM_API BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA layout");
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
// Reports Windows NT 6.2 (build 9200), VER_PLATFORM_WIN32_NT. dwOSVersionInfoSize must be the structure's size
// (or the 156/284-byte extended forms), else FALSE with ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);

// nNumber * nNumerator / nDenominator with a 64-bit product, rounded half away from zero;
// -1 for a zero denominator or a result outside 32 bits.
PLATFORM_API int MulDiv(int nNumber, int nNumerator, int nDenominator);
