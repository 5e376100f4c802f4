#include "foundation/runtime.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
int Byte(int c) { return c == EOF ? EOF : static_cast<unsigned char>(c); }
}  // namespace

extern "C" {

int CharIsAlnum(int c) { return std::isalnum(Byte(c)); }
int CharIsAlpha(int c) { return std::isalpha(Byte(c)); }
int CharIsDigit(int c) { return std::isdigit(Byte(c)); }
int CharIsXDigit(int c) { return std::isxdigit(Byte(c)); }
int CharIsLower(int c) { return std::islower(Byte(c)); }
int CharIsSpace(int c) { return std::isspace(Byte(c)); }
int CharIsUpper(int c) { return std::isupper(Byte(c)); }
int CharToLower(int c) { return c == EOF ? EOF : std::tolower(Byte(c)); }
int CharToUpper(int c) { return c == EOF ? EOF : std::toupper(Byte(c)); }

int CharHexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int StrPrintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int32_t StrToLong(const char* text, char** end, int base) {
    errno = 0;
    long long v = std::strtoll(text, end, base);
    if (v > INT32_MAX) {
        errno = ERANGE;
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        errno = ERANGE;
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

uint32_t StrToULong(const char* text, char** end, int base) {
    // Parse the magnitude ourselves so that "-1" and an overflow can be told apart.
    errno = 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '+' || *p == '-' || std::isspace(static_cast<unsigned char>(*p))) {
        if (end) *end = const_cast<char*>(text);
        return 0;
    }
    char* stop = nullptr;
    unsigned long long v = std::strtoull(p, &stop, base);
    if (stop == p) {
        if (end) *end = const_cast<char*>(text);
        return 0;
    }
    if (end) *end = stop;
    if (errno == ERANGE || v > UINT32_MAX) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    uint32_t r = static_cast<uint32_t>(v);
    return negative ? static_cast<uint32_t>(0u - r) : r;
}

int32_t StrToInt(const char* text) { return StrToLong(text, nullptr, 10); }
uint32_t StrToUInt(const char* text) { return StrToULong(text, nullptr, 10); }

int RandomInt(void) { return std::rand(); }

}  // extern "C"
