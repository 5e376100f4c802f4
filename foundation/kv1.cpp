#include "foundation/kv1.h"

#include <cstring>

#include "foundation/cipher.h"
#include "foundation/codec.h"
#include "foundation/keys.h"
#include "foundation/md5.h"
#include "foundation/memory.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_CONTAINER, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_CONTAINER, PLAT_ERR_NO_MEMORY);
constexpr PlatformError kCorrupt = PLAT_ERROR(PLAT_MOD_CONTAINER, PLAT_ERR_CORRUPT);
constexpr uint32_t kCheckSize = 4;
constexpr uint32_t kCipherHeaderSize = 4;

void Check(const void* data, uint32_t n, uint8_t* out) {
    KeyedDigest(kCheckSize, data, n, FoundationKv1CheckKey(), FOUNDATION_KEY_SIZE, out);
}

bool CheckMatches(const void* data, uint32_t n, const uint8_t* expected) {
    uint8_t actual[kCheckSize];
    Check(data, n, actual);
    return std::memcmp(actual, expected, kCheckSize) == 0;
}

}  // namespace

extern "C" {

PlatformError KeyedDigest(uint32_t nOut, const void* data, uint32_t length, const void* key, uint32_t keyLength,
                          uint8_t* out) {
    if (out == nullptr || (data == nullptr && length != 0) || (key == nullptr && keyLength != 0)) {
        return kBadArgument;
    }
    Md5Context md5;
    Md5Init(&md5);
    Md5Update(&md5, data, length);
    Md5Update(&md5, key, keyLength);
    Md5Final(&md5);
    Md5CopyDigest(&md5, out, nOut);
    return PLAT_OK;
}

PlatformError Kv1Encode(const void* data, uint32_t n, uint8_t** block, uint32_t* length, uint8_t flags,
                        const uint8_t* key) {
    if (block != nullptr) *block = nullptr;
    if (length != nullptr) *length = 0;
    if (((flags & KV1_ENCIPHERED) != 0 && key == nullptr) || data == nullptr || block == nullptr ||
        length == nullptr) {
        return kBadArgument;
    }

    const uint8_t* payload = static_cast<const uint8_t*>(data);
    uint32_t payloadLength = n;
    uint8_t* packed = nullptr;
    if ((flags & KV1_COMPRESSED) != 0) {
        PlatformError error = ZipCodecCompress(ZIP_CODEC_NAME, data, n, &packed, &payloadLength);
        if (error != PLAT_OK) return error;
        payload = packed;
    }

    bool enciphered = (flags & KV1_ENCIPHERED) != 0;
    uint64_t total = uint64_t{KV1_HEADER_SIZE} + payloadLength + (enciphered ? kCipherHeaderSize : 0);
    uint8_t* out = total <= UINT32_MAX ? static_cast<uint8_t*>(MemAlloc(total)) : nullptr;
    if (out == nullptr) {
        MemFree(packed);
        return total <= UINT32_MAX ? kNoMemory : kBadArgument;
    }
    std::memset(out, 0, total);
    if (enciphered) {
        uint32_t room = payloadLength + kCipherHeaderSize;
        PlatformError error = CipherEncrypt(key, payload, payloadLength, out + KV1_HEADER_SIZE, &room);
        if (error != PLAT_OK) {
            MemFree(packed);
            MemFree(out);
            return error;
        }
    } else if (payloadLength != 0) {
        std::memcpy(out + KV1_HEADER_SIZE, payload, payloadLength);
    }
    MemFree(packed);

    auto blockLength = static_cast<uint32_t>(total);
    std::memcpy(out, "KV1", 3);
    out[3] = flags;
    Check(out + KV1_HEADER_SIZE, blockLength - KV1_HEADER_SIZE, out + 4);
    Check(data, n, out + 8);
    *block = out;
    *length = blockLength;
    return PLAT_OK;
}

PlatformError Kv1Decode(const void* block, uint32_t n, uint8_t** data, uint32_t* length, const uint8_t* key) {
    if (data != nullptr) *data = nullptr;
    if (length != nullptr) *length = 0;
    if (block == nullptr) return kBadArgument;
    const auto* in = static_cast<const uint8_t*>(block);
    if (n < KV1_HEADER_SIZE || std::memcmp(in, "KV1", 3) != 0) return kCorrupt;
    if (data == nullptr || length == nullptr) return kBadArgument;
    uint8_t flags = in[3];
    if ((flags & KV1_ENCIPHERED) != 0 && key == nullptr) return kBadArgument;

    // The payload check comes before any deciphering or decompressing.
    const uint8_t* payload = in + KV1_HEADER_SIZE;
    uint32_t payloadLength = n - KV1_HEADER_SIZE;
    if (!CheckMatches(payload, payloadLength, in + 4)) return kCorrupt;

    uint8_t* current = nullptr;  // the block the latest step produced
    uint32_t currentLength = 0;
    if ((flags & KV1_ENCIPHERED) != 0) {
        PlatformError error = CipherDecryptedSize(payloadLength, &currentLength);
        if (error != PLAT_OK) return error;
        current = static_cast<uint8_t*>(MemAlloc(currentLength));
        if (current == nullptr) return kNoMemory;
        error = CipherDecrypt(key, payload, payloadLength, current, &currentLength);
        if (error != PLAT_OK) {
            MemFree(current);
            return error;
        }
    }
    if ((flags & KV1_COMPRESSED) != 0) {
        uint8_t* unpacked = nullptr;
        uint32_t unpackedLength = 0;
        const uint8_t* packed = current != nullptr ? current : payload;
        const uint32_t packedLength = current != nullptr ? currentLength : payloadLength;
        PlatformError error = ZipCodecDecompress(ZIP_CODEC_NAME, packed, packedLength, &unpacked, &unpackedLength);
        MemFree(current);
        if (error != PLAT_OK) return error;
        current = unpacked;
        currentLength = unpackedLength;
    }
    if (current == nullptr) {
        current = static_cast<uint8_t*>(MemAlloc(payloadLength));
        if (current == nullptr) return kNoMemory;
        if (payloadLength != 0) std::memcpy(current, payload, payloadLength);
        currentLength = payloadLength;
    }
    if (!CheckMatches(current, currentLength, in + 8)) {
        MemFree(current);
        return kCorrupt;
    }
    *data = current;
    *length = currentLength;
    return PLAT_OK;
}

}  // extern "C"
