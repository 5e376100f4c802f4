#include "foundation/unicode.h"

#include <bit>
#include <cstring>

#include "platform/text.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_UNICODE, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoRoom = PLAT_ERROR(PLAT_MOD_UNICODE, PLAT_ERR_NO_ROOM);
constexpr PlatformError kRange = PLAT_ERR_UNICODE_RANGE;
constexpr PlatformError kMalformed = PLAT_ERR_UNICODE_MALFORMED;
constexpr PlatformError kNoBom = PLAT_ERR_UNICODE_NO_BOM;

constexpr bool kHostBig = std::endian::native == std::endian::big;

uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
bool IsSurrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDFFF; }

// Source and target encodings of the text converters.
enum class Enc { Utf8, Utf16BE, Utf16LE, Utf32BE, Utf32LE, Latin1 };

uint16_t Load16(const uint8_t* p, bool big) {
    return big ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
}
uint32_t Load32(const uint8_t* p, bool big) {
    return big ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
               : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// Byte length of a zero-terminated text including its terminator unit (the source may be unaligned).
size_t DefaultLength(const uint8_t* p, Enc enc) {
    size_t unit = 1;
    if (enc == Enc::Utf16BE || enc == Enc::Utf16LE) unit = 2;
    if (enc == Enc::Utf32BE || enc == Enc::Utf32LE) unit = 4;
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    size_t n = 0;
    while (std::memcmp(p + n, kZero, unit) != 0) n += unit;
    return n + unit;
}

// Reads one character of the source and advances.
PlatformError ReadChar(const uint8_t*& p, size_t& left, Enc enc, uint32_t* cp) {
    switch (enc) {
        case Enc::Utf8: {
            size_t used = 0;
            PlatformError e = DecodeUtf8Char(p, left, cp, &used);
            if (e) return e;
            p += used;
            left -= used;
            return 0;
        }
        case Enc::Latin1:
            *cp = *p++;
            --left;
            return 0;
        case Enc::Utf16BE:
        case Enc::Utf16LE: {
            if (left < 2) return kMalformed;
            // Units are copied into an aligned pair in host order before decoding.
            bool big = enc == Enc::Utf16BE;
            char16_t units[2] = {static_cast<char16_t>(Load16(p, big)), 0};
            size_t avail = 1;
            if (left >= 4) {
                units[1] = static_cast<char16_t>(Load16(p + 2, big));
                avail = 2;
            }
            size_t consumed = 0;
            PlatformError e = DecodeUtf16Char(units, avail, kHostBig, cp, 0, &consumed);
            if (e) return e;
            p += 2 * consumed;
            left -= 2 * consumed;
            return 0;
        }
        case Enc::Utf32BE:
        case Enc::Utf32LE: {
            if (left < 4) return kMalformed;
            uint32_t v = Load32(p, enc == Enc::Utf32BE);
            if (v > 0x10FFFF) return kRange;
            if (IsSurrogate(v)) return kMalformed;
            *cp = v;
            p += 4;
            left -= 4;
            return 0;
        }
    }
    return kBadArgument;
}

bool NeedsSwap(Enc out) {
    bool big = out == Enc::Utf16BE || out == Enc::Utf32BE;
    return big != kHostBig;
}

PlatformError WriteChar(uint32_t cp, Enc out, void* output, size_t capacity, size_t* size) {
    switch (out) {
        case Enc::Utf8: {
            uint8_t bytes[4];
            size_t n = 0;
            PlatformError e = EncodeUtf8Char(cp, bytes, &n, 0);
            if (e) return e;
            return PutBytes(bytes, n, output, capacity, size);
        }
        case Enc::Latin1: {
            uint8_t b = 0;
            PlatformError e = EncodeLatin1Char(cp, &b);
            if (e) return e;
            return PutBytes(&b, 1, output, capacity, size);
        }
        case Enc::Utf16BE:
        case Enc::Utf16LE: {
            char16_t units[2];
            size_t n = 0;
            PlatformError e = EncodeUtf16Char(cp, 0, units, &n, 0);
            if (e) return e;
            for (size_t i = 0; i < n; ++i) {
                e = PutUtf16Unit(units[i], output, capacity, size, NeedsSwap(out));
                if (e) return e;
            }
            return 0;
        }
        case Enc::Utf32BE:
        case Enc::Utf32LE:
            if (cp > 0x10FFFF) return kRange;
            return PutUtf32Unit(cp, output, capacity, size, NeedsSwap(out));
    }
    return kBadArgument;
}

bool OrderFromMode(int mode, bool utf32, Enc* out) {
    bool big;
    switch (mode) {
        case UNI_ORDER_BIG_ENDIAN: big = true; break;
        case UNI_ORDER_LITTLE_ENDIAN: big = false; break;
        case UNI_ORDER_HOST: big = kHostBig; break;
        default: return false;
    }
    if (utf32) *out = big ? Enc::Utf32BE : Enc::Utf32LE;
    else *out = big ? Enc::Utf16BE : Enc::Utf16LE;
    return true;
}

enum class Bom { None, SkipUtf8, RequireUtf16, RequireUtf32 };

// The common run of every converter: arguments, default length, byte-order marks, then one character at
// a time until the source is used up; the first failure ends the conversion and is returned.
PlatformError Convert(const void* source, size_t length, Enc in, Bom bom, Enc out, bool writeBom, void* output,
                      size_t* size) {
    if (!source || !size) return kBadArgument;
    size_t capacity = output ? *size : 0;
    *size = 0;
    const uint8_t* p = static_cast<const uint8_t*>(source);
    if (length == 0) length = DefaultLength(p, bom == Bom::RequireUtf16   ? Enc::Utf16LE
                                               : bom == Bom::RequireUtf32 ? Enc::Utf32LE
                                                                          : in);
    if (length == 0) return kBadArgument;
    size_t left = length;

    if (bom == Bom::SkipUtf8) {
        if (left > 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            p += 3;
            left -= 3;
        }
    } else if (bom == Bom::RequireUtf16) {
        if (left < 2) return kNoBom;
        if (p[0] == 0xFE && p[1] == 0xFF) in = Enc::Utf16BE;
        else if (p[0] == 0xFF && p[1] == 0xFE) in = Enc::Utf16LE;
        else return kNoBom;
        p += 2;
        left -= 2;
    } else if (bom == Bom::RequireUtf32) {
        if (left < 4) return kNoBom;
        if (Load32(p, true) == 0xFEFF) in = Enc::Utf32BE;
        else if (Load32(p, false) == 0xFEFF) in = Enc::Utf32LE;
        else return kNoBom;
        p += 4;
        left -= 4;
    }

    if (writeBom) {
        PlatformError e = 0;
        if (out == Enc::Utf8) {
            static const uint8_t kUtf8Bom[3] = {0xEF, 0xBB, 0xBF};
            e = PutBytes(kUtf8Bom, 3, output, capacity, size);
        } else {
            e = WriteChar(0xFEFF, out, output, capacity, size);
        }
        if (e) return e;
    }

    while (left > 0) {
        uint32_t cp = 0;
        PlatformError e = ReadChar(p, left, in, &cp);
        if (e) return e;
        e = WriteChar(cp, out, output, capacity, size);
        if (e) return e;
    }
    return 0;
}

PlatformError ConvertToOrder(const void* source, size_t length, Enc in, Bom bom, bool utf32, int writeBom,
                             int mode, void* output, size_t* size) {
    Enc out;
    if (!OrderFromMode(mode, utf32, &out)) {
        if (size) *size = 0;
        return kBadArgument;
    }
    return Convert(source, length, in, bom, out, writeBom != 0, output, size);
}

}  // namespace

extern "C" {

int HostIsBigEndian(void) { return kHostBig ? 1 : 0; }
int HostNeedsByteSwap(void) { return kHostBig ? 0 : 1; }

PlatformError DecodeUtf8Char(const uint8_t* bytes, size_t count, uint32_t* codePoint, size_t* length) {
    if (!bytes || !codePoint || !length) return kBadArgument;
    if (count == 0) return kMalformed;
    uint8_t lead = bytes[0];
    size_t n;
    uint32_t v;
    if (lead < 0x80) {
        *codePoint = lead;
        *length = 1;
        return 0;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, v = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, v = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, v = lead & 0x07;
    } else {
        return kMalformed;  // a continuation byte or a lead of a 5- or 6-byte form
    }
    if (count < n) return kMalformed;
    for (size_t i = 1; i < n; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return kMalformed;
        v = (v << 6) | (bytes[i] & 0x3F);
    }
    if (v > 0x10FFFF) return kRange;
    // Overlong forms and surrogate values are taken as the code points they spell, so that texts from
    // writers that encode NUL as C0 80 or surrogates one by one stay readable. Text decoded here is
    // compared or handed back, never opened: the file layer decodes paths strictly itself.
    *codePoint = v;
    *length = n;
    return 0;
}

PlatformError EncodeUtf8Char(uint32_t codePoint, uint8_t* bytes, size_t* length, int swap) {
    if (!length) return kBadArgument;
    uint32_t v = swap ? Swap32(codePoint) : codePoint;
    size_t n;
    if (v < 0x80) n = 1;
    else if (v < 0x800) n = 2;
    else if (v < 0x10000) n = 3;
    else if (v < 0x110000) n = 4;
    else return kRange;
    *length = n;
    if (!bytes) return 0;
    switch (n) {
        case 1: bytes[0] = static_cast<uint8_t>(v); break;
        case 2:
            bytes[0] = static_cast<uint8_t>(0xC0 | (v >> 6));
            bytes[1] = static_cast<uint8_t>(0x80 | (v & 0x3F));
            break;
        case 3:
            bytes[0] = static_cast<uint8_t>(0xE0 | (v >> 12));
            bytes[1] = static_cast<uint8_t>(0x80 | ((v >> 6) & 0x3F));
            bytes[2] = static_cast<uint8_t>(0x80 | (v & 0x3F));
            break;
        default:
            bytes[0] = static_cast<uint8_t>(0xF0 | (v >> 18));
            bytes[1] = static_cast<uint8_t>(0x80 | ((v >> 12) & 0x3F));
            bytes[2] = static_cast<uint8_t>(0x80 | ((v >> 6) & 0x3F));
            bytes[3] = static_cast<uint8_t>(0x80 | (v & 0x3F));
            break;
    }
    return 0;
}

PlatformError EncodeUtf16Char(uint32_t codePoint, int swapInput, char16_t* units, size_t* count, int swapOutput) {
    if (!count) return kBadArgument;
    uint32_t v = swapInput ? Swap32(codePoint) : codePoint;
    if (v > 0x10FFFF) return kRange;
    uint16_t u[2];
    size_t n;
    if (v < 0x10000) {
        u[0] = static_cast<uint16_t>(v);
        n = 1;
    } else {
        uint32_t w = v - 0x10000;
        u[0] = static_cast<uint16_t>(0xD800 + (w >> 10));
        u[1] = static_cast<uint16_t>(0xDC00 + (w & 0x3FF));
        n = 2;
    }
    *count = n;
    if (units) {
        for (size_t i = 0; i < n; ++i) units[i] = static_cast<char16_t>(swapOutput ? Swap16(u[i]) : u[i]);
    }
    return 0;
}

PlatformError DecodeUtf16Char(const char16_t* units, size_t available, int bigEndian, uint32_t* codePoint,
                              int swapResult, size_t* consumed) {
    if (!units || !codePoint || !consumed) return kBadArgument;
    if (available == 0) return kMalformed;
    bool swap = (bigEndian != 0) != kHostBig;
    auto unit = [&](size_t i) -> uint32_t {
        uint16_t u = static_cast<uint16_t>(units[i]);
        return swap ? Swap16(u) : u;
    };
    uint32_t first = unit(0);
    uint32_t v;
    size_t n;
    if (first >= 0xDC00 && first <= 0xDFFF) return kMalformed;  // lone low surrogate
    if (first >= 0xD800 && first <= 0xDBFF) {
        if (available < 2) return kMalformed;
        uint32_t second = unit(1);
        if (second < 0xDC00 || second > 0xDFFF) return kMalformed;
        v = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        n = 2;
    } else {
        v = first;
        n = 1;
    }
    *codePoint = swapResult ? Swap32(v) : v;
    *consumed = n;
    return 0;
}

PlatformError DecodeLatin1Char(uint8_t byte, uint32_t* codePoint) {
    if (!codePoint) return kBadArgument;
    *codePoint = byte;
    return 0;
}

PlatformError EncodeLatin1Char(uint32_t codePoint, uint8_t* byte) {
    if (!byte) return kBadArgument;
    if (codePoint > 255) return kRange;
    *byte = static_cast<uint8_t>(codePoint);
    return 0;
}

size_t CodePointToUtf8(uint32_t codePoint, char* bytes) {
    size_t n;
    if (codePoint < 0x80) n = 1;
    else if (codePoint < 0x800) n = 2;
    else if (codePoint < 0x10000) n = 3;
    else if (codePoint < 0x200000) n = 4;
    else if (codePoint < 0x4000000) n = 5;
    else if (codePoint < 0x80000000u) n = 6;
    else return 0;
    if (!bytes) return n;
    if (n == 1) {
        bytes[0] = static_cast<char>(codePoint);
        return 1;
    }
    static const uint8_t kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    uint32_t v = codePoint;
    for (size_t i = n - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (v & 0x3F));
        v >>= 6;
    }
    bytes[0] = static_cast<char>(kLead[n] | v);
    return n;
}

PlatformError PutUtf16Unit(uint32_t unit, void* output, size_t capacity, size_t* size, int swap) {
    if (!size) return kBadArgument;
    if (unit > 0xFFFF) return kRange;
    if (output) {
        if (capacity < *size || capacity - *size < 2) return kNoRoom;
        uint16_t u = static_cast<uint16_t>(unit);
        if (swap) u = Swap16(u);
        std::memcpy(static_cast<uint8_t*>(output) + *size, &u, 2);
    }
    *size += 2;
    return 0;
}

PlatformError PutUtf32Unit(uint32_t unit, void* output, size_t capacity, size_t* size, int swap) {
    if (!size) return kBadArgument;
    if (output) {
        if (capacity < *size || capacity - *size < 4) return kNoRoom;
        uint32_t u = swap ? Swap32(unit) : unit;
        std::memcpy(static_cast<uint8_t*>(output) + *size, &u, 4);
    }
    *size += 4;
    return 0;
}

PlatformError PutBytes(const void* bytes, size_t count, void* output, size_t capacity, size_t* size) {
    if (!size || (!bytes && count)) return kBadArgument;
    if (output) {
        if (capacity < *size || capacity - *size < count) return kNoRoom;
        if (count) std::memcpy(static_cast<uint8_t*>(output) + *size, bytes, count);
    }
    *size += count;
    return 0;
}

size_t Utf16Len(const char16_t* text) { return WcsLen(text); }

size_t Utf32Len(const char32_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

PlatformError Utf8ToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf8, Bom::SkipUtf8, false, writeBom, mode, output, size);
}

PlatformError Utf16ToUtf8(const void* source, size_t length, void* output, size_t* size, int writeBom) {
    return Convert(source, length, Enc::Utf16LE, Bom::RequireUtf16, Enc::Utf8, writeBom != 0, output, size);
}

PlatformError Utf16BEToUtf8Bom(const void* source, size_t length, void* output, size_t* size, int writeBom) {
    return Convert(source, length, Enc::Utf16BE, Bom::None, Enc::Utf8, writeBom != 0, output, size);
}

PlatformError Utf16LEToUtf8Bom(const void* source, size_t length, void* output, size_t* size, int writeBom) {
    return Convert(source, length, Enc::Utf16LE, Bom::None, Enc::Utf8, writeBom != 0, output, size);
}

PlatformError Utf32ToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf32LE, Bom::RequireUtf32, false, writeBom, mode, output, size);
}

PlatformError Utf32BEToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf32BE, Bom::None, false, writeBom, mode, output, size);
}

PlatformError Utf32LEToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf32LE, Bom::None, false, writeBom, mode, output, size);
}

PlatformError Utf16ToUtf32(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf16LE, Bom::RequireUtf16, true, writeBom, mode, output, size);
}

PlatformError Utf16BEToUtf32(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf16BE, Bom::None, true, writeBom, mode, output, size);
}

PlatformError Utf16LEToUtf32(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode) {
    return ConvertToOrder(source, length, Enc::Utf16LE, Bom::None, true, writeBom, mode, output, size);
}

PlatformError Latin1ToUtf8(const void* source, size_t length, void* output, size_t* size, int writeBom) {
    return Convert(source, length, Enc::Latin1, Bom::None, Enc::Utf8, writeBom != 0, output, size);
}

PlatformError Utf8ToLatin1(const void* source, size_t length, void* output, size_t* size) {
    return Convert(source, length, Enc::Utf8, Bom::SkipUtf8, Enc::Latin1, false, output, size);
}

}  // extern "C"
