#include "foundation/cipher.h"

#include <cstring>

#include "foundation/keys.h"
#include "foundation/md5.h"
#include "foundation/memory.h"
#include "foundation/random.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_CIPHER, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoRoom = PLAT_ERROR(PLAT_MOD_CIPHER, PLAT_ERR_NO_ROOM);
constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kIvSize = 16;

uint32_t LoadLe(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void StoreLe(uint32_t v, uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" {

PlatformError CipherEncryptedSize(uint32_t n, uint32_t* size) {
    if (size == nullptr || n > UINT32_MAX - kHeaderSize) return kBadArgument;
    *size = n + kHeaderSize;
    return PLAT_OK;
}

PlatformError CipherDecryptedSize(uint32_t n, uint32_t* size) {
    if (size == nullptr || n < kHeaderSize) return kBadArgument;
    *size = n - kHeaderSize;
    return PLAT_OK;
}

void TeaEncryptBlock(uint32_t v[2], const uint32_t k[4]) {
    uint32_t v0 = v[0], v1 = v[1], sum = 0;
    for (int cycle = 0; cycle < 32; ++cycle) {
        sum += 0x9E3779B9u;
        v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    }
    v[0] = v0;
    v[1] = v1;
}

void TeaOfbApply(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out, uint32_t n) {
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = LoadLe(key + 4 * i);
    uint32_t v[2] = {LoadLe(iv), LoadLe(iv + 4)};
    uint8_t stream[8];
    for (uint32_t i = 0; i < n; ++i) {
        if (i % 8 == 0) {
            TeaEncryptBlock(v, k);
            StoreLe(v[0], stream);
            StoreLe(v[1], stream + 4);
        }
        out[i] = in[i] ^ stream[i % 8];
    }
    MemWipe(k, sizeof k);
    MemWipe(v, sizeof v);
    MemWipe(stream, sizeof stream);
}

PlatformError CipherDeriveIv(const void* header, uint32_t hlen, const void* constant, uint32_t clen,
                             uint8_t* out, uint32_t outlen) {
    if (header == nullptr || constant == nullptr || out == nullptr) return kBadArgument;
    Md5Context md5;
    Md5Init(&md5);
    Md5Update(&md5, constant, clen);
    Md5Update(&md5, header, hlen);
    Md5Update(&md5, constant, clen);
    Md5Final(&md5);
    Md5CopyDigest(&md5, out, outlen);
    MemWipe(&md5, sizeof md5);
    return PLAT_OK;
}

PlatformError CipherEncrypt(const uint8_t* key, const void* data, uint32_t n, uint8_t* buffer, uint32_t* size) {
    if (key == nullptr || data == nullptr || buffer == nullptr || size == nullptr) return kBadArgument;
    uint32_t needed = 0;
    if (CipherEncryptedSize(n, &needed) != PLAT_OK) return kBadArgument;
    std::memset(buffer, 0, *size);
    if (*size < needed) return kNoRoom;
    PlatformError error = RandomBytes(buffer, kHeaderSize);
    if (error != PLAT_OK) return error;
    uint8_t iv[kIvSize];
    CipherDeriveIv(buffer, kHeaderSize, FoundationCipherIvConstant(), FOUNDATION_KEY_SIZE, iv, kIvSize);
    TeaOfbApply(key, iv, static_cast<const uint8_t*>(data), buffer + kHeaderSize, n);
    MemWipe(iv, sizeof iv);
    *size = needed;
    return PLAT_OK;
}

PlatformError CipherDecrypt(const uint8_t* key, const void* block, uint32_t n, uint8_t* buffer, uint32_t* size) {
    if (key == nullptr || block == nullptr || buffer == nullptr || size == nullptr) return kBadArgument;
    uint32_t needed = 0;
    if (CipherDecryptedSize(n, &needed) != PLAT_OK) return kBadArgument;
    std::memset(buffer, 0, *size);
    if (*size < needed) return kNoRoom;
    const auto* in = static_cast<const uint8_t*>(block);
    uint8_t iv[kIvSize];
    CipherDeriveIv(in, kHeaderSize, FoundationCipherIvConstant(), FOUNDATION_KEY_SIZE, iv, kIvSize);
    TeaOfbApply(key, iv, in + kHeaderSize, buffer, needed);
    MemWipe(iv, sizeof iv);
    *size = needed;
    return PLAT_OK;
}

}  // extern "C"
