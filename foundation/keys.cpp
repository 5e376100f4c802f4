#include "foundation/keys.h"

#include <array>
#include <cstring>

namespace {

using Key = std::array<uint8_t, FOUNDATION_KEY_SIZE>;

// The defaults live here and nowhere else.
constexpr Key kDefaultTaggedTextKey = {0x3d, 0x81, 0x78, 0xe4, 0x3b, 0x47, 0x8d, 0x63,
                                       0x65, 0x05, 0x0e, 0xdd, 0x0b, 0xee, 0x81, 0xab};
constexpr Key kDefaultKv1CheckKey = {0x66, 0xf3, 0x22, 0x56, 0x3e, 0x09, 0xab, 0xd3,
                                     0x27, 0xa6, 0xad, 0xbc, 0xad, 0x8a, 0xd7, 0xbd};
constexpr Key kDefaultCipherIvConstant = {0xfc, 0xa7, 0x6e, 0xf4, 0x66, 0xa5, 0x7b, 0x0e,
                                          0xcf, 0x99, 0x06, 0x2f, 0x8c, 0x68, 0xeb, 0x49};
constexpr Key kDefaultSideFileKey = {0xa3, 0xd5, 0xf7, 0x1b, 0x08, 0xc2, 0x9e, 0x64,
                                     0xb7, 0xf2, 0x01, 0x5d, 0xc8, 0xe3, 0xa9, 0x4b};

// Process-wide, unguarded like the library's other settings.
Key g_taggedTextKey = kDefaultTaggedTextKey;
Key g_kv1CheckKey = kDefaultKv1CheckKey;
Key g_cipherIvConstant = kDefaultCipherIvConstant;
Key g_sideFileKey = kDefaultSideFileKey;

PlatformError SetKey(Key& target, const uint8_t* value, const Key& fallback) {
    if (value == nullptr) {
        target = fallback;
    } else {
        std::memcpy(target.data(), value, target.size());
    }
    return PLAT_OK;
}

}  // namespace

extern "C" {

const uint8_t* FoundationTaggedTextKey(void) { return g_taggedTextKey.data(); }
const uint8_t* FoundationKv1CheckKey(void) { return g_kv1CheckKey.data(); }
const uint8_t* FoundationCipherIvConstant(void) { return g_cipherIvConstant.data(); }
const uint8_t* FoundationSideFileKey(void) { return g_sideFileKey.data(); }

PlatformError FoundationSetTaggedTextKey(const uint8_t* key) {
    return SetKey(g_taggedTextKey, key, kDefaultTaggedTextKey);
}
PlatformError FoundationSetKv1CheckKey(const uint8_t* key) {
    return SetKey(g_kv1CheckKey, key, kDefaultKv1CheckKey);
}
PlatformError FoundationSetCipherIvConstant(const uint8_t* constant) {
    return SetKey(g_cipherIvConstant, constant, kDefaultCipherIvConstant);
}
PlatformError FoundationSetSideFileKey(const uint8_t* key) {
    return SetKey(g_sideFileKey, key, kDefaultSideFileKey);
}

}  // extern "C"
