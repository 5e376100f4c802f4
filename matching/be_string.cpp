/*
 * Builds and edits heap text kept in big-endian units, and converts between that form, UTF-8 and
 * single-byte text. Edits that lengthen a string share one growth helper, which counts the
 * terminator in, so length, capacity and the closing zero stay in step. Growth may move the
 * buffer, so a pointer returned earlier must not be used after a later edit. One of the two init
 * functions must come before other calls; BeStringFree leaves an empty state that can be appended
 * to again.
 */
#include "matching/be_string.h"

#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace {

constexpr uint32_t kInitialBytes = 128;

// Makes room for moreUnits beyond the current length, plus the terminator. On false the string is
// unchanged, since a failed realloc leaves the old block valid. With length 60, capacity 128 and
// 10 more units, 142 bytes are needed and 128 + 40 + 128 = 296 are allocated.
bool Grow(BeString* s, size_t moreUnits) {
    const size_t needed = (static_cast<size_t>(s->length) + moreUnits + 1) * 2;
    if (s->units && needed <= s->capacity) return true;
    // Twice the requested units plus 128 bytes, so runs of small appends reallocate rarely.
    size_t bytes = static_cast<size_t>(s->capacity) + moreUnits * 2 * 2 + kInitialBytes;
    if (bytes < needed) bytes = needed + kInitialBytes;
    if (bytes > UINT32_MAX) return false;
    auto* grown = static_cast<char16_t*>(std::realloc(s->units, bytes));
    if (!grown) return false;
    // realloc of a null pointer acts as malloc, so a first buffer holds no terminator yet.
    if (!s->units) grown[0] = 0;
    s->units = grown;
    s->capacity = static_cast<uint32_t>(bytes);
    return true;
}

}  // namespace

// Overwrites the fields without freeing, so a string that still owns a buffer must go through
// BeStringFree first.
char16_t* BeStringInit(BeString* s, const char16_t* text) {
    s->units = nullptr;
    s->length = 0;
    s->capacity = 0;
    const size_t n = text ? BeStrLen(text) : 0;
    const size_t bytes = n * 2 + kInitialBytes;
    s->units = static_cast<char16_t*>(std::malloc(bytes));
    if (!s->units) return nullptr;
    s->capacity = static_cast<uint32_t>(bytes);
    if (n) std::memcpy(s->units, text, n * 2);
    s->units[n] = 0;
    s->length = static_cast<int32_t>(n);
    return s->units;
}

char16_t* BeStringInitWithRoom(BeString* s, size_t units) {
    s->units = nullptr;
    s->length = 0;
    s->capacity = 0;
    size_t bytes = (units + 1) * 2;
    if (bytes < kInitialBytes) bytes = kInitialBytes;
    if (bytes > UINT32_MAX) return nullptr;
    s->units = static_cast<char16_t*>(std::malloc(bytes));
    if (!s->units) return nullptr;
    s->capacity = static_cast<uint32_t>(bytes);
    s->units[0] = 0;
    return s->units;
}

void BeStringFree(BeString* s) {
    std::free(s->units);
    s->units = nullptr;
    s->length = 0;
    s->capacity = 0;
}

char16_t* BeStringReserve(BeString* s, size_t n) { return Grow(s, n) ? s->units : nullptr; }

// The text must not point into s itself, because growing may free the block it lies in. Zeros
// within the n units are copied too.
char16_t* BeStringAppendUnits(BeString* s, const char16_t* text, size_t n) {
    if (!Grow(s, n)) return nullptr;
    if (n) std::memcpy(s->units + s->length, text, n * 2);
    s->length += static_cast<int32_t>(n);
    s->units[s->length] = 0;
    return s->units;
}

char16_t* BeStringAppend(BeString* s, const char16_t* text) {
    if (!text || !text[0]) return s->units;
    return BeStringAppendUnits(s, text, BeStrLen(text));
}

char16_t* BeStringAppendCharSlow(BeString* s, char16_t unit) {
    if (!Grow(s, 1)) return nullptr;
    s->units[s->length++] = unit;
    s->units[s->length] = 0;
    return s->units;
}

char16_t* BeStringAppendN(BeString* s, const char16_t* text, size_t n) {
    if (!text) return s->units;
    if (n > 63) n = 63;
    size_t k = 0;
    while (k < n && text[k] != 0) ++k;
    return BeStringAppendUnits(s, text, k);
}

// Keeps the buffer but empties it first, so the text must not lie inside s. An empty text still
// yields a terminated buffer, allocated here if there was none.
char16_t* BeStringAssign(BeString* s, const char16_t* text) {
    if (s->units) {
        s->length = 0;
        s->units[0] = 0;
    }
    if (!text || !text[0]) return s->units ? s->units : BeStringReserve(s, 0);
    return BeStringAppend(s, text);
}

// Position and count are clamped, so a position past the end appends. Putting 4 units in place of
// 2 at position 1 of a 5-unit string grows by 2, moves 3 units (a tail of 2 and the terminator)
// from 3 to 5 and ends at length 7.
char16_t* BeStringReplace(BeString* s, size_t position, size_t count, const char16_t* text) {
    const size_t length = static_cast<size_t>(s->length);
    if (position > length) position = length;
    if (count > length - position) count = length - position;
    const size_t n = text ? BeStrLen(text) : 0;
    if (n > count && !Grow(s, n - count)) return nullptr;
    // The tail, terminator included, moves in place; a shrinking replacement never reallocates.
    std::memmove(s->units + position + n, s->units + position + count, (length - position - count + 1) * 2);
    if (n) std::memcpy(s->units + position, text, n * 2);
    s->length = static_cast<int32_t>(length - count + n);
    return s->units;
}

size_t BeStrLen(const char16_t* s) { return WcsLen(s); }

char16_t* BeStrCopy(char16_t* destination, const char16_t* source) {
    size_t i = 0;
    do {
        destination[i] = source[i];
    } while (source[i++]);
    return destination;
}

// The unit is given in stored order, as HostToBe makes it. Searching for zero gives null, not the
// terminator.
const char16_t* BeStrChr(const char16_t* s, char16_t beUnit) {
    for (; *s; ++s)
        if (*s == beUnit) return s;
    return nullptr;
}

int BeStrNCmp(const char16_t* a, const char16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // The order is that of native values: U+0061 sorts before U+0100, although their swapped
        // units 0x6100 and 0x0001 compare the other way.
        if (a[i] != b[i]) return static_cast<int>(BeToHost(a[i])) - static_cast<int>(BeToHost(b[i]));
        if (a[i] == 0) return 0;
    }
    return 0;
}

int BeStrCmp(const char16_t* a, const char16_t* b) { return BeStrNCmp(a, b, SIZE_MAX); }

namespace {

void PutUnit(uint8_t* out, char16_t u, int bigEndian) {
    if (bigEndian) {
        out[0] = static_cast<uint8_t>(u >> 8);
        out[1] = static_cast<uint8_t>(u & 0xFF);
    } else {
        out[0] = static_cast<uint8_t>(u & 0xFF);
        out[1] = static_cast<uint8_t>(u >> 8);
    }
}

}  // namespace

// Writes no terminator, and sets *outBytes on success only; after a failure the output may be
// partly filled. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, stored as 00 E9 when bigEndian is
// set.
int Utf8ToUtf16BE(const uint8_t* bytes, size_t count, uint8_t* output, size_t* outBytes, int bigEndian) {
    if (!bytes || !output || !outBytes) return 1;
    const size_t capacity = *outBytes;
    size_t written = 0;
    size_t i = 0;
    while (i < count) {
        const uint8_t lead = bytes[i];
        uint32_t cp;
        size_t extra;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else {
            return 1;  // a stray continuation byte or the lead of a four-byte sequence
        }
        if (i + extra >= count) return 1;  // cut off by the byte count
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t c = bytes[i + k];
            if ((c & 0xC0) != 0x80) return 1;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (written + 2 > capacity) return 1;
        PutUnit(output + written, static_cast<char16_t>(cp), bigEndian);
        written += 2;
        i += extra + 1;
    }
    *outBytes = written;
    return 0;
}

int Utf16BEToUtf8(const uint8_t* bytes, size_t count, uint8_t* output, size_t* outBytes, int bigEndian) {
    if (!bytes || !output || !outBytes || (count & 1)) return 1;
    const size_t capacity = *outBytes;
    size_t written = 0;
    for (size_t i = 0; i < count; i += 2) {
        const uint32_t u = bigEndian ? (bytes[i] << 8) | bytes[i + 1] : (bytes[i + 1] << 8) | bytes[i];
        // Three bytes are the most a 16-bit unit needs: 0x20AC becomes E2 82 AC.
        uint8_t seq[3];
        size_t n;
        if (u < 0x80) {
            seq[0] = static_cast<uint8_t>(u);
            n = 1;
        } else if (u < 0x800) {
            seq[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
            seq[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            n = 2;
        } else {
            seq[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
            seq[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            seq[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            n = 3;
        }
        if (written + n > capacity) return 1;
        std::memcpy(output + written, seq, n);
        written += n;
    }
    *outBytes = written;
    return 0;
}

char16_t* AsciiToUtf16BE(const char* bytes, size_t length) {
    if (!bytes) return nullptr;
    if (length == 0) length = std::strlen(bytes);
    auto* out = static_cast<char16_t*>(std::malloc((length + 1) * 2));
    if (!out) return nullptr;
    // Without the unsigned step a byte such as 0xE9 could be sign-extended to 0xFFE9 instead of
    // 0x00E9.
    for (size_t i = 0; i < length; ++i) out[i] = HostToBe(static_cast<unsigned char>(bytes[i]));
    out[length] = 0;
    return out;
}

char* Utf16BEToAscii(const char16_t* text) {
    if (!text) return nullptr;
    const size_t n = BeStrLen(text);
    auto* out = static_cast<char*>(std::malloc(n + 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(BeToHost(text[i]) & 0xFF);
    out[n] = 0;
    return out;
}

// Works in place up to the terminator; a nonzero unit never swaps to zero, and a second call
// restores the text.
void SwapBytes16(char16_t* text) {
    if (!text) return;
    for (; *text; ++text) *text = SwapUnit(*text);
}
