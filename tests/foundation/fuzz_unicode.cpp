// Every converter on arbitrary bytes: counting and converting must agree, nothing is written past the
// counted size, and well-formed UTF-8 survives a trip through UTF-16.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/unicode.h"

namespace {

using Converter = PlatformError (*)(const void*, size_t, void*, size_t*);

PlatformError U8To16(const void* s, size_t n, void* o, size_t* z) { return Utf8ToUtf16(s, n, o, z, 0, 2); }
PlatformError U16To8(const void* s, size_t n, void* o, size_t* z) { return Utf16ToUtf8(s, n, o, z, 1); }
PlatformError U16BETo8(const void* s, size_t n, void* o, size_t* z) { return Utf16BEToUtf8Bom(s, n, o, z, 0); }
PlatformError U16LETo8(const void* s, size_t n, void* o, size_t* z) { return Utf16LEToUtf8Bom(s, n, o, z, 0); }
PlatformError U32To16(const void* s, size_t n, void* o, size_t* z) { return Utf32ToUtf16(s, n, o, z, 1, 1); }
PlatformError U32BETo16(const void* s, size_t n, void* o, size_t* z) { return Utf32BEToUtf16(s, n, o, z, 0, 3); }
PlatformError U32LETo16(const void* s, size_t n, void* o, size_t* z) { return Utf32LEToUtf16(s, n, o, z, 0, 2); }
PlatformError U16To32(const void* s, size_t n, void* o, size_t* z) { return Utf16ToUtf32(s, n, o, z, 1, 2); }
PlatformError U16BETo32(const void* s, size_t n, void* o, size_t* z) { return Utf16BEToUtf32(s, n, o, z, 0, 1); }
PlatformError U16LETo32(const void* s, size_t n, void* o, size_t* z) { return Utf16LEToUtf32(s, n, o, z, 0, 3); }
PlatformError L1To8(const void* s, size_t n, void* o, size_t* z) { return Latin1ToUtf8(s, n, o, z, 0); }
PlatformError U8ToL1(const void* s, size_t n, void* o, size_t* z) { return Utf8ToLatin1(s, n, o, z); }

// Shortest forms only, no surrogate values: the text a trip through UTF-16 must give back unchanged.
bool WellFormedUtf8(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n;) {
        uint8_t lead = p[i];
        size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || n - i < len) return false;
        uint32_t v = len == 1 ? lead : lead & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            v = (v << 6) | (p[i + k] & 0x3F);
        }
        static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (v < kMinimum[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

const Converter kConverters[] = {U8To16,    U16To8,    U16BETo8, U16LETo8, U32To16, U32BETo16,
                                 U32LETo16, U16To32,   U16BETo32, U16LETo32, L1To8, U8ToL1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Converter convert = kConverters[data[0] % (sizeof kConverters / sizeof kConverters[0])];
    // The source is copied so that reading one byte past it is caught.
    std::vector<uint8_t> source(data + 1, data + size);
    size_t needed = 0;
    PlatformError counted = convert(source.data(), source.size(), nullptr, &needed);
    std::vector<uint8_t> out(needed);
    size_t written = needed;
    PlatformError converted = convert(source.data(), source.size(), out.data(), &written);
    if (counted != converted) std::abort();
    if (converted == 0 && written != needed) std::abort();

    if (convert == U8To16 && converted == 0 && WellFormedUtf8(source.data(), source.size())) {
        std::vector<uint8_t> back(source.size());
        size_t backSize = back.size();
        if (Utf16LEToUtf8Bom(out.data(), out.size(), back.data(), &backSize, 0) != 0) std::abort();
        size_t skipped = (source.size() > 3 && source[0] == 0xEF && source[1] == 0xBB && source[2] == 0xBF) ? 3 : 0;
        if (backSize != source.size() - skipped) std::abort();
        if (std::memcmp(back.data(), source.data() + skipped, backSize) != 0) std::abort();
    }
    return 0;
}
