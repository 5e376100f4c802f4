#include "foundation/textutil.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/runtime.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Two digits a byte, high nibble first, without a terminator; returns the end of what was written.
char* PutHex(const void* bytes, size_t count, const char* digits, char* out) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        *out++ = digits[p[i] >> 4];
        *out++ = digits[p[i] & 0xF];
    }
    return out;
}

size_t DriveLength(const char* path) {
    return (CharIsAlpha(static_cast<unsigned char>(path[0])) && path[1] == ':') ? 2 : 0;
}

// One reused result buffer; grown as needed and never shrunk.
struct ResultBuffer {
    char* text = nullptr;
    size_t capacity = 0;

    const char* Set(const char* from, size_t length) {
        if (length + 1 > capacity) {
            char* grown = static_cast<char*>(std::realloc(text, length + 1));
            if (!grown) return nullptr;
            text = grown;
            capacity = length + 1;
        }
        if (length) std::memcpy(text, from, length);
        text[length] = 0;
        return text;
    }
};

ResultBuffer g_baseName;
ResultBuffer g_dirName;
char g_dottedQuad[16];

// Two hex digits, or -1.
int HexPair(const char* p) {
    int hi = CharHexValue(p[0]);
    if (hi < 0) return -1;
    int lo = CharHexValue(p[1]);
    if (lo < 0) return -1;
    return hi * 16 + lo;
}

// One "%d" as scanf reads it: white space, an optional sign, at least one digit. Saturates instead of
// overflowing, which keeps every out-of-range number out of 0..255.
bool ScanInt(const char*& p, long long* value) {
    const char* q = p;
    while (CharIsSpace(static_cast<unsigned char>(*q))) ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (!CharIsDigit(static_cast<unsigned char>(*q))) return false;
    long long v = 0;
    while (CharIsDigit(static_cast<unsigned char>(*q))) {
        if (v < 1000000) v = v * 10 + (*q - '0');
        ++q;
    }
    *value = negative ? -v : v;
    p = q;
    return true;
}

bool ReadDottedQuad(const char* p, int out[4]) {
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') return false;
        long long v = 0;
        if (!ScanInt(p, &v) || v < 0 || v > 255) return false;
        out[i] = static_cast<int>(v);
    }
    return true;
}

}  // namespace

extern "C" {

int CompareBytes(const void* a, size_t lengthA, const void* b, size_t lengthB) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    size_t n = lengthA < lengthB ? lengthA : lengthB;
    for (size_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    }
    long long d = static_cast<long long>(lengthB) - static_cast<long long>(lengthA);
    if (d > INT_MAX) return INT_MAX;
    if (d < INT_MIN) return INT_MIN;
    return static_cast<int>(d);
}

int IsDotOrDotDot(const char* name) {
    return name && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

const char* PathBaseName(const char* path) {
    if (!path) return g_baseName.Set("", 0);
    size_t drive = DriveLength(path);
    size_t end = std::strlen(path);
    while (end > drive && IsSeparator(path[end - 1])) --end;
    size_t start = end;
    while (start > drive && !IsSeparator(path[start - 1])) --start;
    return g_baseName.Set(path + start, end - start);
}

const char* PathDirName(const char* path) {
    if (!path) return g_dirName.Set(".", 1);
    size_t drive = DriveLength(path);
    size_t root = drive + (IsSeparator(path[drive]) ? 1 : 0);
    size_t end = std::strlen(path);
    while (end > root && IsSeparator(path[end - 1])) --end;
    size_t cut = end;
    while (cut > drive && !IsSeparator(path[cut - 1])) --cut;
    if (cut == drive) return drive ? g_dirName.Set(path, drive) : g_dirName.Set(".", 1);
    size_t dirEnd = cut - 1;
    while (dirEnd > root && IsSeparator(path[dirEnd - 1])) --dirEnd;
    if (dirEnd < root) dirEnd = root;
    return g_dirName.Set(path, dirEnd);
}

char* StrCutSuffix(char* text, const char* suffix) {
    if (!text || !suffix) return nullptr;
    size_t n = std::strlen(text);
    size_t m = std::strlen(suffix);
    if (m > n || std::memcmp(text + n - m, suffix, m) != 0) return nullptr;
    text[n - m] = 0;
    return text;
}

int StrIsBlank(const char* line) {
    if (!line) return 1;
    for (const char* p = line; *p; ++p) {
        if (!CharIsSpace(static_cast<unsigned char>(*p))) return 0;
    }
    return 1;
}

void HexEncodeLower(const void* bytes, char* output, int count) {
    if (!output) return;
    if (count < 1 || !bytes) {
        output[0] = 0;
        return;
    }
    *PutHex(bytes, static_cast<size_t>(count), kLowerHex, output) = 0;
}

char* HexEncodeUpper(const void* bytes, char* output, size_t count) {
    if (!output) return nullptr;
    if (!bytes) count = 0;
    char* out = PutHex(bytes, count, kUpperHex, output);
    *out = 0;
    return out;
}

size_t HexDecode(const char* hex, void* output, size_t count) {
    if (!hex || !output) return 0;
    auto* out = static_cast<unsigned char*>(output);
    size_t n = 0;
    for (; n < count; ++n) {
        // The first character of a pair is checked before the second is read, so the NUL is never passed.
        int v = HexPair(hex + 2 * n);
        if (v < 0) break;
        out[n] = static_cast<unsigned char>(v);
    }
    return n;
}

int HexEncodeAlloc(const void* bytes, size_t count, char** output, size_t* outputLength) {
    if (!bytes || !output || !outputLength) return 1;
    if (count == 0) count = std::strlen(static_cast<const char*>(bytes));
    char* text = static_cast<char*>(MemAlloc(2 * count + 1));
    if (!text) return 1;
    *PutHex(bytes, count, kLowerHex, text) = 0;
    *output = text;
    *outputLength = 2 * count;
    return 0;
}

int HexDecodeAlloc(const char* hex, size_t length, uint8_t** output, size_t* outputLength) {
    if (!hex || !output || !outputLength) return 1;
    if (length == 0) length = std::strlen(hex);
    size_t n = length / 2;
    auto* data = static_cast<uint8_t*>(MemAlloc(n + 1));
    if (!data) return 1;
    for (size_t i = 0; i < n; ++i) {
        int v = HexPair(hex + 2 * i);
        if (v < 0) {  // never hand out bytes that were not decoded
            MemFree(data);
            return 1;
        }
        data[i] = static_cast<uint8_t>(v);
    }
    data[n] = 0;
    *output = data;
    *outputLength = n;
    return 0;
}

int Utf16BEBytesToAscii(const void* bytes, size_t count, char** output, size_t* outputLength, int terminate) {
    if (!bytes || !output || !outputLength || count < 2 || count % 2) return 1;
    const auto* p = static_cast<const unsigned char*>(bytes);
    size_t units = count / 2;
    bool addZero = terminate && (p[count - 2] != 0 || p[count - 1] != 0);
    size_t n = units + (addZero ? 1 : 0);
    char* text = static_cast<char*>(MemAlloc(n));
    if (!text) return 1;
    for (size_t i = 0; i < units; ++i) text[i] = static_cast<char>(p[2 * i + 1]);
    if (addZero) text[units] = 0;
    *output = text;
    *outputLength = n;
    return 0;
}

int AsciiBytesToUtf16BE(const void* bytes, size_t count, uint8_t** output, size_t* outputLength, int terminate) {
    if ((!bytes && count) || !output || !outputLength) return 1;
    const auto* p = static_cast<const unsigned char*>(bytes);
    bool addZero = terminate && (count == 0 || p[count - 1] != 0);
    size_t n = 2 * count + (addZero ? 2 : 0);
    auto* data = static_cast<uint8_t*>(MemAlloc(n));
    if (!data) return 1;
    for (size_t i = 0; i < count; ++i) {
        data[2 * i] = 0;
        data[2 * i + 1] = p[i];
    }
    if (addZero) data[2 * count] = data[2 * count + 1] = 0;
    *output = data;
    *outputLength = n;
    return 0;
}

const char* FindDottedQuad(const char* text) {
    if (!text) return nullptr;
    for (const char* p = text; *p; ++p) {
        int v[4];
        if (ReadDottedQuad(p, v)) {
            std::snprintf(g_dottedQuad, sizeof g_dottedQuad, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
            return g_dottedQuad;
        }
    }
    return nullptr;
}

char* StrBoundedCopy(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return destination;
    size_t i = 0;
    if (source)
        for (; i + 1 < size && source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
    return destination;
}

int BytesToHexUpper(const void* bytes, size_t count, char* output, size_t outputSize) {
    if (!bytes || !output || outputSize < 2 * count) return 0;
    PutHex(bytes, count, kUpperHex, output);
    if (outputSize > 2 * count) output[2 * count] = 0;
    return 0;
}

int HexToBytes(const char* hex, size_t hexLength, void* output, size_t count) {
    if (!hex || !output || count == 0 || hexLength < 2 * count) return 0;
    auto* out = static_cast<unsigned char*>(output);
    for (size_t i = 0; i < count; ++i) {
        char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        out[i] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
    }
    return 0;
}

}  // extern "C"
