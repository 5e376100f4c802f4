#include "foundation/str.h"

#include <cstring>

#include "foundation/memory.h"

namespace {
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
char* g_tokCursor = nullptr;  // StrTok's process-wide cursor
}  // namespace

extern "C" {

int MemCompare(const void* a, const void* b, size_t n) { return Sign(std::memcmp(a, b, n)); }
void* MemCopy(void* dst, const void* src, size_t n) { return std::memcpy(dst, src, n); }
void* MemMove(void* dst, const void* src, size_t n) { return std::memmove(dst, src, n); }
void* MemSet(void* dst, int value, size_t n) { return std::memset(dst, value, n); }

size_t StrLen(const char* s) { return std::strlen(s); }
int StrCmp(const char* a, const char* b) { return Sign(std::strcmp(a, b)); }
int StrNCmp(const char* a, const char* b, size_t n) { return Sign(std::strncmp(a, b, n)); }

int StrNICmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = AsciiLower(static_cast<unsigned char>(a[i]));
        unsigned char cb = AsciiLower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) break;
    }
    return 0;
}
int StrICmp(const char* a, const char* b) { return StrNICmp(a, b, static_cast<size_t>(-1)); }

char* StrChr(const char* s, int c) { return const_cast<char*>(std::strchr(s, c)); }
char* StrRChr(const char* s, int c) { return const_cast<char*>(std::strrchr(s, c)); }
char* StrStr(const char* haystack, const char* needle) { return const_cast<char*>(std::strstr(haystack, needle)); }
char* StrNCat(char* dst, const char* src, size_t n) { return std::strncat(dst, src, n); }
char* StrNCpy(char* dst, const char* src, size_t n) { return std::strncpy(dst, src, n); }

char* StrTok(char* s, const char* delimiters) {
    char* p = s ? s : g_tokCursor;
    if (!p) return nullptr;
    p += std::strspn(p, delimiters);
    if (*p == 0) {
        g_tokCursor = nullptr;
        return nullptr;
    }
    char* end = p + std::strcspn(p, delimiters);
    if (*end) {
        *end = 0;
        g_tokCursor = end + 1;
    } else {
        g_tokCursor = nullptr;
    }
    return p;
}

char* StrLwr(char* s) {
    for (char* p = s; *p; ++p) *p = static_cast<char>(AsciiLower(static_cast<unsigned char>(*p)));
    return s;
}

char* StrDup(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(MemAlloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

char* StrLCopy(char* dst, const char* src, size_t n) {
    if (n == 0) return dst;
    std::strncpy(dst, src, n);
    dst[n - 1] = 0;
    return dst;
}

}  // extern "C"
