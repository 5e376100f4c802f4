// WideCharToMultiByte / MultiByteToWideChar for UTF-8 and the ANSI code page (Windows-1252).
#include <string>

#include "platform/misc.h"
#include "platform/text.h"

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1 controls of
// the same value, as the Windows table does.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80..0x9F the byte value is the code point: 0xE9 gives U+00E9, while 0x80 goes through
// the table to U+20AC.
char16_t From1252(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh1252[b - 0x80] : b; }

// The byte for c, or -1 when Windows-1252 lacks it.
int To1252(char16_t c) {
    // Units 0x80..0x9F are left to the table search: U+0081 is found at index 1 and gives 0x81,
    // but U+0080 is not in the table and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c) return 0x80 + i;
    return -1;
}

// All four ids lead to the same Windows-1252 table, the OEM and thread code pages included.
bool IsAnsi(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_WINDOWS_1252; }

// Decodes one UTF-8 sequence at s[i..n); returns the code point or -1 (and the bytes to skip) when malformed.
int32_t DecodeUtf8(const unsigned char* s, size_t n, size_t i, size_t* used) {
    unsigned char b = s[i];
    *used = 1;
    if (b < 0x80) return b;
    int extra;
    int32_t cp;
    int32_t min;
    // The lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only
    // values past 0x10FFFF, so they fall through to the malformed case, as does a stray
    // continuation byte.
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1; cp = b & 0x1F; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2; cp = b & 0x0F; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3; cp = b & 0x07; min = 0x10000;
    } else {
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        // The k bytes before the break are skipped, but not the byte that broke the sequence,
        // which may start a new one: E2 82 41 gives -1 with 2 bytes used, and the next call
        // decodes 41 as "A".
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
            *used = static_cast<size_t>(k);
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    *used = static_cast<size_t>(extra) + 1;
    // The minimum rejects overlong forms, such as E0 80 80, which decodes to 0 where at least
    // 0x800 is needed. Here the whole sequence is skipped, as *used already covers it.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

// Hands the converted units to the caller: a room of 0 asks only for the size; a room too small fails with
// ERROR_INSUFFICIENT_BUFFER.
template <class Ch>
int GiveConverted(const std::basic_string<Ch>& out, Ch* buffer, int room) {
    if (room == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(room)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // No terminator is added; the output ends in a zero only when the converted input included
    // one.
    for (size_t i = 0; i < out.size(); ++i) buffer[i] = out[i];
    return static_cast<int>(out.size());
}

}  // namespace

PLATFORM_API UINT GetACP() { return CP_WINDOWS_1252; }

// The result is built in full in a local string, and GiveConverted then measures or copies it, so
// a size query and the real call with the same arguments agree on the count.
PLATFORM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                     LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                     LPBOOL lpUsedDefaultChar) {
    // A count of 0 is refused, not treated as empty text, so a return of 0 can stand for failure.
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A count of -1 takes the terminating zero along: "ab" is converted as 3 units, and the
    // returned size includes the zero.
    size_t n = cchWideChar == -1 ? WcsLen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    std::string out;
    if (CodePage == CP_UTF8) {
        // UTF-8 refuses both default-character arguments, even when only the pointer that receives
        // the flag is given.
        if (lpDefaultChar || lpUsedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (dwFlags & ~WC_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        for (size_t i = 0; i < n; ++i) {
            uint32_t cp = lpWideCharStr[i];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
                lpWideCharStr[i + 1] <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra ++i skips the low half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                // A surrogate without its partner, including a high one at the very end, fails the
                // call under the strict flag and otherwise becomes U+FFFD.
                if (dwFlags & WC_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                cp = 0xFFFD;
            }
            if (cp < 0x80) {
                out.push_back(static_cast<char>(cp));
            } else if (cp < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
                out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
    } else if (IsAnsi(CodePage)) {
        // These flags are accepted but do not change the conversion.
        if (dwFlags & ~(WC_NO_BEST_FIT_CHARS | 0x200u /* WC_COMPOSITECHECK */ | 0x40u /* WC_DEFAULTCHAR */)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        // Just the first byte of the default string is used.
        char fallback = lpDefaultChar ? lpDefaultChar[0] : '?';
        bool used = false;
        for (size_t i = 0; i < n; ++i) {
            // Works unit by unit, so a surrogate pair yields two fallback bytes.
            int b = To1252(lpWideCharStr[i]);
            if (b < 0) {
                used = true;
                out.push_back(fallback);
            } else {
                out.push_back(static_cast<char>(b));
            }
        }
        // Set before the room is checked, so the caller also learns it from a size query or a call
        // whose buffer is too small.
        if (lpUsedDefaultChar) *lpUsedDefaultChar = used ? TRUE : FALSE;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return GiveConverted(out, lpMultiByteStr, cbMultiByte);
}

PLATFORM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                     LPWSTR lpWideCharStr, int cchWideChar) {
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Read as unsigned, since bytes from 0x80 up would be negative in a signed char and fail the
    // range tests.
    const auto* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    size_t n = 0;
    if (cbMultiByte == -1) {
        while (s[n]) ++n;
        // Counts the terminating zero, so the output is terminated too.
        ++n;
    } else {
        n = static_cast<size_t>(cbMultiByte);
    }
    std::u16string out;
    if (CodePage == CP_UTF8) {
        if (dwFlags & ~MB_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        for (size_t i = 0; i < n;) {
            size_t used;
            int32_t cp = DecodeUtf8(s, n, i, &used);
            // DecodeUtf8 reports at least one byte used even on malformed input, so the loop moves
            // forward; each malformed run it reports becomes one U+FFFD.
            i += used;
            if (cp < 0) {
                if (dwFlags & MB_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                cp = 0xFFFD;
            }
            if (cp >= 0x10000) {
                // Splits a code point above 0xFFFF into a pair: 0x1F600 leaves 0xF600, whose upper
                // bits give D83D and lower ten bits DE00.
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
    } else if (IsAnsi(CodePage)) {
        // The strict flag is allowed but has no effect here, because From1252 maps every byte to
        // some unit.
        if (dwFlags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        for (size_t i = 0; i < n; ++i) out.push_back(From1252(s[i]));
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return GiveConverted(out, lpWideCharStr, cchWideChar);
}
