// Growable big-endian UTF-16 text for the normaliser's passes, its unit functions and conversions.
// Buffers come from the heap (malloc/free): the normaliser hands one to its caller.
#pragma once

#include <cstddef>
#include <cstdint>

struct BeString {
    char16_t* units;    // big-endian, always zero-terminated once initialised
    int32_t length;     // units, terminator not counted
    uint32_t capacity;  // bytes
};

constexpr char16_t SwapUnit(char16_t u) { return static_cast<char16_t>((u << 8) | (u >> 8)); }
// Native value of a stored big-endian unit, and the stored form of a native value.
constexpr char16_t BeToHost(char16_t u) { return SwapUnit(u); }
constexpr char16_t HostToBe(char16_t u) { return SwapUnit(u); }

char16_t* BeStringInit(BeString* s, const char16_t* text);
// An empty string with room for `units` units (at least the 128 bytes of BeStringInit).
char16_t* BeStringInitWithRoom(BeString* s, size_t units);
void BeStringFree(BeString* s);
char16_t* BeStringReserve(BeString* s, size_t n);
char16_t* BeStringAppend(BeString* s, const char16_t* text);
char16_t* BeStringAppendCharSlow(BeString* s, char16_t unit);
// The passes append unit by unit: the common case (room left) stays inline.
inline char16_t* BeStringAppendChar(BeString* s, char16_t unit) {
    if ((static_cast<uint32_t>(s->length) + 2) * 2 > s->capacity || !s->units) return BeStringAppendCharSlow(s, unit);
    s->units[s->length++] = unit;
    s->units[s->length] = 0;
    return s->units;
}
char16_t* BeStringAppendN(BeString* s, const char16_t* text, size_t n);
// Appends exactly n units (no 63-unit cap); the passes use it for table texts and copied runs.
char16_t* BeStringAppendUnits(BeString* s, const char16_t* text, size_t n);
char16_t* BeStringAssign(BeString* s, const char16_t* text);
char16_t* BeStringReplace(BeString* s, size_t position, size_t count, const char16_t* text);

size_t BeStrLen(const char16_t* s);
char16_t* BeStrCopy(char16_t* destination, const char16_t* source);
const char16_t* BeStrChr(const char16_t* s, char16_t beUnit);
int BeStrCmp(const char16_t* a, const char16_t* b);
int BeStrNCmp(const char16_t* a, const char16_t* b, size_t n);

// 0 on success, 1 on malformed input or an output too small; *outBytes: capacity in, bytes written out.
int Utf8ToUtf16BE(const uint8_t* bytes, size_t count, uint8_t* output, size_t* outBytes, int bigEndian);
int Utf16BEToUtf8(const uint8_t* bytes, size_t count, uint8_t* output, size_t* outBytes, int bigEndian);
// New heap texts; null when out of memory. A length of 0 means up to the terminating zero.
char16_t* AsciiToUtf16BE(const char* bytes, size_t length);
char* Utf16BEToAscii(const char16_t* text);
void SwapBytes16(char16_t* text);
