#include "foundation/base64.h"

#include <array>

#include "foundation/memory.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_BASE64, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_BASE64, PLAT_ERR_NO_MEMORY);
constexpr PlatformError kCorrupt = PLAT_ERROR(PLAT_MOD_BASE64, PLAT_ERR_CORRUPT);
constexpr PlatformError kInternal = PLAT_ERROR(PLAT_MOD_BASE64, PLAT_ERR_INTERNAL);

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xff;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

// Sizes are 32-bit; anything larger is refused as a bad argument.
bool FitU32(uint64_t value, uint32_t* out) {
    if (value > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

extern "C" {

PlatformError Base64EncodedSize(uint32_t n, uint32_t* size, int terminate) {
    if (size == nullptr) return kBadArgument;
    uint64_t room = (4 * uint64_t{n} + 8) / 3 + (terminate == 1 ? 1 : 0);
    return FitU32(room, size) ? PLAT_OK : kBadArgument;
}

PlatformError Base64DecodedSize(uint32_t n, uint32_t* size, int terminate) {
    if (size == nullptr) return kBadArgument;
    uint64_t room = 3 * uint64_t{n} / 4 + (terminate == 1 ? 1 : 0);
    return FitU32(room, size) ? PLAT_OK : kBadArgument;
}

PlatformError Base64Encode(const void* data, uint32_t n, char** text, uint32_t* length, int terminate) {
    if (text != nullptr) *text = nullptr;
    if (length != nullptr) *length = 0;
    if (data == nullptr || text == nullptr || length == nullptr) return kBadArgument;
    uint32_t room = 0;
    PlatformError error = Base64EncodedSize(n, &room, terminate);
    if (error != PLAT_OK) return error;
    auto* out = static_cast<char*>(MemAlloc(room));
    if (out == nullptr) return kNoMemory;

    const auto* in = static_cast<const uint8_t*>(data);
    uint32_t o = 0;
    uint32_t i = 0;
    for (; n - i >= 3; i += 3) {
        uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = kAlphabet[(group >> 6) & 63];
        out[o++] = kAlphabet[group & 63];
    }
    if (n - i == 1) {
        uint32_t group = uint32_t{in[i]} << 16;
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (n - i == 2) {
        uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = kAlphabet[(group >> 6) & 63];
        out[o++] = '=';
    }
    if (terminate == 1) out[o++] = '\0';
    *text = out;
    *length = o;
    return PLAT_OK;
}

PlatformError Base64Decode(const char* text, uint32_t n, uint8_t** data, uint32_t* length, int terminate) {
    if (data != nullptr) *data = nullptr;
    if (length != nullptr) *length = 0;
    if (text == nullptr || n == 0 || data == nullptr || length == nullptr) return kBadArgument;
    uint32_t room = 0;
    PlatformError error = Base64DecodedSize(n, &room, terminate);
    if (error != PLAT_OK) return error;
    auto* out = static_cast<uint8_t*>(MemAlloc(room));
    if (out == nullptr) return kNoMemory;

    uint32_t o = 0;
    uint32_t group = 0;  // the sextets read so far in this group
    int place = 0;       // 0..3 within the group of four
    bool padded = false;
    for (uint32_t i = 0; i < n && !padded; ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c == '=') {
            switch (place) {
                case 0:
                case 1: MemFree(out); return kCorrupt;
                case 2: out[o++] = static_cast<uint8_t>(group >> 4); break;
                case 3:
                    out[o++] = static_cast<uint8_t>(group >> 10);
                    out[o++] = static_cast<uint8_t>(group >> 2);
                    break;
                default: MemFree(out); return kInternal;
            }
            padded = true;
            continue;
        }
        uint8_t value = kDecode[c];
        if (value == kInvalid) {
            MemFree(out);
            return kBadArgument;
        }
        group = (group << 6) | value;
        if (++place == 4) {
            out[o++] = static_cast<uint8_t>(group >> 16);
            out[o++] = static_cast<uint8_t>(group >> 8);
            out[o++] = static_cast<uint8_t>(group);
            group = 0;
            place = 0;
        }
    }
    if (terminate == 1) out[o++] = 0;
    *data = out;
    *length = o;
    return PLAT_OK;
}

}  // extern "C"
