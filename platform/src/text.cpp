// UTF-16 string helpers, character classes and case mapping (ICU simple mappings), number parsing.
#include <unicode/uchar.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace {
// Covers both halves of a surrogate pair. One half alone is not a character, so the case mappers
// return it unchanged and the alpha, upper, lower and punctuation tests answer 0.
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
}  // namespace

// Maps one unit to one unit, so the string functions built on it can work in place without
// changing the length. ASCII takes the arithmetic path ('A' 65 + 32 = 'a' 97) and skips ICU.
PLATFORM_API char16_t WcToLower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (IsSurrogate(c)) return c;
    UChar32 m = u_tolower(c);
    // A mapping above 0xFFFF does not fit in one unit, so the input is kept rather than a
    // truncated value.
    return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

PLATFORM_API char16_t WcToUpper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (IsSurrogate(c)) return c;
    UChar32 m = u_toupper(c);
    return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

PLATFORM_API int WcIsAlpha(char16_t c) { return !IsSurrogate(c) && u_isalpha(c) ? 1 : 0; }
// ASCII digits only. WcIsAlnum is built on this, so decimal digits of other scripts count as
// neither digits nor alphanumerics.
PLATFORM_API int WcIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
PLATFORM_API int WcIsAlnum(char16_t c) { return WcIsDigit(c) || WcIsAlpha(c); }
PLATFORM_API int WcIsSpace(char16_t c) {
    if (c == u' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    return c >= 0x80 && u_isUWhiteSpace(c) ? 1 : 0;
}
PLATFORM_API int WcIsUpper(char16_t c) { return !IsSurrogate(c) && u_isupper(c) ? 1 : 0; }
PLATFORM_API int WcIsLower(char16_t c) { return !IsSurrogate(c) && u_islower(c) ? 1 : 0; }
PLATFORM_API int WcIsPunct(char16_t c) {
    // '$' and '+' count as punctuation here. ICU files such characters under symbols, so the
    // branch below adds the symbol mask to keep the same rule beyond ASCII.
    if (c < 0x80) return (c > 0x20 && c < 0x7F && !WcIsAlnum(c)) ? 1 : 0;
    return !IsSurrogate(c) && (u_ispunct(c) || (U_GET_GC_MASK(c) & U_GC_S_MASK) != 0) ? 1 : 0;
}

PLATFORM_API size_t WcsLen(const char16_t* s) {
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// A result equal to maxCount means no terminator was found in range; WcsAppend relies on this.
PLATFORM_API size_t WcsNLen(const char16_t* s, size_t maxCount) {
    if (!s) return 0;
    size_t n = 0;
    while (n < maxCount && s[n]) ++n;
    return n;
}

namespace {

// Orders by unit value, not by locale, and returns -1, 0 or 1. A null string compares as an empty
// one, and Fold lowers both sides first.
template <bool Fold>
int Compare(const char16_t* a, const char16_t* b, size_t count) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (size_t i = 0; i < count; ++i) {
        char16_t x = a[i];
        char16_t y = b[i];
        if constexpr (Fold) {
            x = WcToLower(x);
            y = WcToLower(y);
        }
        // Testing for a difference first makes the shorter string sort lower: "ab" against "abc"
        // meets 0 < 'c' and gives -1. After it, x == 0 means both strings have ended.
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

}  // namespace

PLATFORM_API int WcsCmp(const char16_t* a, const char16_t* b) { return Compare<false>(a, b, SIZE_MAX); }
PLATFORM_API int WcsNCmp(const char16_t* a, const char16_t* b, size_t count) { return Compare<false>(a, b, count); }
PLATFORM_API int WcsICmp(const char16_t* a, const char16_t* b) { return Compare<true>(a, b, SIZE_MAX); }
PLATFORM_API int WcsNICmp(const char16_t* a, const char16_t* b, size_t count) { return Compare<true>(a, b, count); }

// Returns the full source length, so a result of dstCount or more means truncation. With dstCount
// 4, "hello" stores "hel" plus the terminator and returns 5.
PLATFORM_API size_t WcsCopy(char16_t* dst, size_t dstCount, const char16_t* src) {
    size_t len = WcsLen(src);
    if (!dst || dstCount == 0) return len;
    size_t n = len < dstCount - 1 ? len : dstCount - 1;
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    dst[n] = 0;
    return len;
}

// dstCount is the size of the whole buffer, not the space left. Appending "cde" to "ab" in a
// buffer of 4 stores "abc" and returns 5, the length the full result needs.
PLATFORM_API size_t WcsAppend(char16_t* dst, size_t dstCount, const char16_t* src) {
    size_t have = WcsNLen(dst, dstCount);
    if (have == dstCount) return have + WcsLen(src);  // not terminated: nothing is written
    return have + WcsCopy(dst + have, dstCount - have, src);
}

PLATFORM_API const char16_t* WcsChr(const char16_t* s, char16_t c) {
    if (!s) return nullptr;
    for (;; ++s) {
        // The match comes before the end test, so searching for 0 finds the terminator.
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

PLATFORM_API const char16_t* WcsRChr(const char16_t* s, char16_t c) {
    if (!s) return nullptr;
    const char16_t* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (*s == 0) return found;
    }
}

PLATFORM_API const char16_t* WcsStr(const char16_t* haystack, const char16_t* needle) {
    if (!haystack || !needle) return nullptr;
    if (!*needle) return haystack;
    for (; *haystack; ++haystack) {
        // The inner scan cannot pass the end of haystack: its terminator never equals a non-zero
        // needle unit.
        size_t i = 0;
        while (needle[i] && haystack[i] == needle[i]) ++i;
        if (!needle[i]) return haystack;
    }
    return nullptr;
}

PLATFORM_API char16_t* WcsLwr(char16_t* s) {
    for (char16_t* p = s; p && *p; ++p) *p = WcToLower(*p);
    return s;
}

PLATFORM_API char16_t* WcsUpr(char16_t* s) {
    for (char16_t* p = s; p && *p; ++p) *p = WcToUpper(*p);
    return s;
}

// ---- numbers ------------------------------------------------------------------------------------

namespace {

// 99 is above the largest base, 36, so the single test against base rejects both non-digits and
// digits too large for the base.
int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// Parses like strtoull with the sign kept apart; *overflow when the magnitude passes limit.
bool ParseInteger(const char16_t* s, char16_t** end, int base, bool* negative, uint64_t* magnitude,
                  uint64_t limit, bool* overflow) {
    *negative = false;
    *magnitude = 0;
    *overflow = false;
    // Set before any check, so every failure leaves end at the start of the text, before skipped
    // blanks and sign.
    if (end) *end = const_cast<char16_t*>(s);
    if (!s || base < 0 || base == 1 || base > 36) return false;
    const char16_t* p = s;
    while (WcIsSpace(*p)) ++p;
    if (*p == u'+' || *p == u'-') *negative = (*p++ == u'-');
    // The prefix is taken only when a hex digit follows. "0xg" in base 0 is read as octal "0",
    // with end at the 'x'.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const char16_t* digits = p;
    uint64_t v = 0;
    while (DigitValue(*p) < base) {
        uint64_t d = static_cast<uint64_t>(DigitValue(*p));
        // Tests v * base + d > limit without wrapping. With limit 2147483648 and v 214748364 in
        // base 10, digit 8 passes (quotient 214748364) and 9 overflows (quotient 214748363).
        if (v > (limit - d) / static_cast<uint64_t>(base))
            *overflow = true;
        else
            v = v * static_cast<uint64_t>(base) + d;
        // Digits are consumed even after an overflow, so end lands behind the whole number.
        ++p;
    }
    if (p == digits) return false;
    if (end) *end = const_cast<char16_t*>(p);
    *magnitude = v;
    return true;
}

int64_t ParseSigned(const char16_t* s, char16_t** end, int base, int64_t lo, int64_t hi) {
    bool negative, overflow;
    uint64_t m;
    // The negative range reaches one further than the positive. For 32 bits the limit 2147483648
    // admits "-2147483648", and the check after parsing rejects the same magnitude without a sign.
    uint64_t limit = static_cast<uint64_t>(hi) + 1;  // magnitude of lo
    if (!ParseInteger(s, end, base, &negative, &m, limit, &overflow)) return 0;
    if (!negative && m > static_cast<uint64_t>(hi)) overflow = true;
    if (overflow) {
        errno = ERANGE;
        return negative ? lo : hi;
    }
    // Unsigned subtraction lets a magnitude of 2^63 become INT64_MIN without a signed overflow.
    return negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
}

}  // namespace

PLATFORM_API LONG WcsToL(const char16_t* s, char16_t** end, int base) {
    return static_cast<LONG>(ParseSigned(s, end, base, INT32_MIN, INT32_MAX));
}

PLATFORM_API LONGLONG WcsToI64(const char16_t* s, char16_t** end, int base) {
    return ParseSigned(s, end, base, INT64_MIN, INT64_MAX);
}

// A minus sign negates modulo 2^32, so "-1" gives 4294967295. errno is written only on overflow,
// so a caller that tests it must clear it first.
PLATFORM_API ULONG WcsToUL(const char16_t* s, char16_t** end, int base) {
    bool negative, overflow;
    uint64_t m;
    if (!ParseInteger(s, end, base, &negative, &m, UINT32_MAX, &overflow)) return 0;
    if (overflow) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    uint32_t v = static_cast<uint32_t>(m);
    return negative ? 0u - v : v;
}

PLATFORM_API int WcsToI(const char16_t* s) { return static_cast<int>(WcsToL(s, nullptr, 10)); }

PLATFORM_API double WcsToD(const char16_t* s, char16_t** end) {
    if (end) *end = const_cast<char16_t*>(s);
    if (!s) return 0;
    // Numbers are ASCII: convert the leading ASCII run and map the end back by position.
    std::string narrow;
    // One byte per unit keeps the positions equal, which is what makes stop - start a valid offset
    // into s.
    for (const char16_t* p = s; *p && *p < 0x80; ++p) narrow.push_back(static_cast<char>(*p));
    const char* start = narrow.c_str();
    char* stop = nullptr;
    double v = std::strtod(start, &stop);  // the platform never changes the C locale
    if (end) *end = const_cast<char16_t*>(s + (stop - start));
    return v;
}

// ---- Win32 string functions ----------------------------------------------------------------------

PLATFORM_API int lstrlenW(LPCWSTR lpString) { return static_cast<int>(WcsLen(lpString)); }
PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b) { return WcsCmp(a, b); }
PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return WcsICmp(a, b); }

PLATFORM_API LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
    if (!lpString1 || iMaxLength <= 0) return lpString1;
    WcsCopy(lpString1, static_cast<size_t>(iMaxLength), lpString2 ? lpString2 : u"");
    return lpString1;
}

namespace {
// Win32 lets a caller pass a single character in place of the pointer. Null also lands here and
// comes back as null.
bool IsCharArgument(const void* p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFF; }
}  // namespace

PLATFORM_API LPWSTR CharLowerW(LPWSTR lpsz) {
    if (IsCharArgument(lpsz))
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(WcToLower(static_cast<char16_t>(reinterpret_cast<uintptr_t>(lpsz)))));
    return WcsLwr(lpsz);
}

PLATFORM_API LPWSTR CharUpperW(LPWSTR lpsz) {
    if (IsCharArgument(lpsz))
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(WcToUpper(static_cast<char16_t>(reinterpret_cast<uintptr_t>(lpsz)))));
    return WcsUpr(lpsz);
}

PLATFORM_API DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    // The count alone ends the loop; embedded zeros are passed over.
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = WcToLower(lpsz[i]);
    return cchLength;
}

PLATFORM_API DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = WcToUpper(lpsz[i]);
    return cchLength;
}
