// UTF-16 (char16_t) text helpers that the C runtime lacks, code-page conversion and case mapping.
// Case-insensitive comparisons fold each unit to lower case with ICU's simple case mapping.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/types.h"

// ---- lengths, comparison, copying -----------------------------------------------------------------
PLATFORM_API size_t WcsLen(const char16_t* s);                 // null counts as empty
PLATFORM_API size_t WcsNLen(const char16_t* s, size_t maxCount);
// Ordinal comparisons of units: <0, 0, >0. Null counts as empty.
PLATFORM_API int WcsCmp(const char16_t* a, const char16_t* b);
PLATFORM_API int WcsNCmp(const char16_t* a, const char16_t* b, size_t count);
PLATFORM_API int WcsICmp(const char16_t* a, const char16_t* b);
PLATFORM_API int WcsNICmp(const char16_t* a, const char16_t* b, size_t count);
// Copies at most dstCount - 1 units and always terminates (when dstCount > 0). Returns the length of src,
// so a result >= dstCount means the copy was cut.
PLATFORM_API size_t WcsCopy(char16_t* dst, size_t dstCount, const char16_t* src);
// Appends like WcsCopy within the whole buffer of dstCount units; returns the length the joined text would have.
PLATFORM_API size_t WcsAppend(char16_t* dst, size_t dstCount, const char16_t* src);
PLATFORM_API const char16_t* WcsChr(const char16_t* s, char16_t c);
PLATFORM_API const char16_t* WcsRChr(const char16_t* s, char16_t c);
PLATFORM_API const char16_t* WcsStr(const char16_t* haystack, const char16_t* needle);
PLATFORM_API char16_t* WcsLwr(char16_t* s);  // in place; returns s
PLATFORM_API char16_t* WcsUpr(char16_t* s);

// ---- characters ---------------------------------------------------------------------------------
// Unicode properties of one unit (surrogates are neither letters nor digits).
PLATFORM_API int WcIsAlpha(char16_t c);
PLATFORM_API int WcIsDigit(char16_t c);  // '0'..'9' only, as the C runtime's iswdigit
PLATFORM_API int WcIsAlnum(char16_t c);
PLATFORM_API int WcIsSpace(char16_t c);
PLATFORM_API int WcIsUpper(char16_t c);
PLATFORM_API int WcIsLower(char16_t c);
PLATFORM_API int WcIsPunct(char16_t c);
PLATFORM_API char16_t WcToLower(char16_t c);  // simple case mapping; a unit whose mapping leaves the BMP is kept
PLATFORM_API char16_t WcToUpper(char16_t c);

// ---- number parsing (runtime rules: leading blanks, optional sign, base 0 = C prefixes) --------------
// 32-bit results that saturate with errno = ERANGE, as on Windows where long is 32 bits.
PLATFORM_API LONG WcsToL(const char16_t* s, char16_t** end, int base);
PLATFORM_API ULONG WcsToUL(const char16_t* s, char16_t** end, int base);
PLATFORM_API LONGLONG WcsToI64(const char16_t* s, char16_t** end, int base);
PLATFORM_API int WcsToI(const char16_t* s);  // decimal, saturating; 0 when there is no number
PLATFORM_API double WcsToD(const char16_t* s, char16_t** end);  // "C" locale

// ---- bounded formatting with the Windows conversions ------------------------------------------
// In WcsFormat, %s and %c take wide text (char16_t); %S and %C take narrow text. In MbsFormat it is the other
// way round. %ws/%ls/%wc/%lc are always wide, %hs/%hc always narrow. %d/%i/%u/%x/%X/%o take 32-bit values,
// also with 'l' (long is 32 bits on Windows); 'll' or 'I64' take 64-bit values, 'I' or 'z' size_t, 'h' short.
// %e/%f/%g/%a (double), %p and %% work as usual; %n is refused (formatting stops there). A null string
// prints "(null)". The output is cut to count - 1 units and always terminated when count > 0; the result is
// the length the full text would have, or -1 for a malformed format.
PLATFORM_API int WcsFormat(char16_t* buffer, size_t count, const char16_t* format, ...);
PLATFORM_API int WcsFormatV(char16_t* buffer, size_t count, const char16_t* format, va_list args);
PLATFORM_API int MbsFormat(char* buffer, size_t count, const char* format, ...);
PLATFORM_API int MbsFormatV(char* buffer, size_t count, const char* format, va_list args);

// ---- Win32 string functions ----------------------------------------------------------------------
PLATFORM_API int lstrlenW(LPCWSTR lpString);
PLATFORM_API int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);   // ordinal
PLATFORM_API int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);  // ordinal after folding to lower case
// Copies at most iMaxLength - 1 units and terminates.
PLATFORM_API LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
// Lower-casing under the user default locale. A pointer value below 0x10000 is one character, returned
// lowered in the low word, as the Windows function does.
PLATFORM_API LPWSTR CharLowerW(LPWSTR lpsz);
PLATFORM_API LPWSTR CharUpperW(LPWSTR lpsz);
PLATFORM_API DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
PLATFORM_API DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);

// ---- code pages ---------------------------------------------------------------------------------
constexpr UINT CP_ACP = 0;        // the ANSI code page: Windows-1252 here
constexpr UINT CP_OEMCP = 1;      // treated as the ANSI code page
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_WINDOWS_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

PLATFORM_API UINT GetACP();  // 1252
// cbMultiByte 0 asks for the size needed; cchWideChar -1 converts through the NUL (and counts it).
// Windows-1252: a character the code page lacks becomes lpDefaultChar[0] (else '?') and sets *lpUsedDefaultChar;
// no best-fit mapping. CP_UTF8: lpDefaultChar and lpUsedDefaultChar must be null; a lone surrogate becomes
// U+FFFD (or fails with ERROR_NO_UNICODE_TRANSLATION under WC_ERR_INVALID_CHARS).
// 0 on failure: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS.
PLATFORM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                     LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                     LPBOOL lpUsedDefaultChar);
// Malformed UTF-8 becomes U+FFFD (or fails with ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS).
PLATFORM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                     LPWSTR lpWideCharStr, int cchWideChar);

// ---- conversions for OS calls (C++ only) -------------------------------------------------------------
namespace platform {
inline std::string ToUtf8(std::u16string_view text) {
    std::string out;
    if (text.empty()) return out;
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}
inline std::string ToUtf8(const char16_t* text) { return text ? ToUtf8(std::u16string_view(text)) : std::string(); }
inline std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    if (text.empty()) return out;
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}
inline std::u16string ToUtf16(const char* text) { return text ? ToUtf16(std::string_view(text)) : std::u16string(); }
}  // namespace platform
