// TEA (64-bit block, 128-bit key, 32 cycles) in output-feedback mode. An enciphered block is 4 random
// header bytes followed by the payload XORed with the key stream; the IV comes from the header and
// the IV constant setting (foundation/keys.h).
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

extern "C" {

PlatformError CipherEncryptedSize(uint32_t n, uint32_t* size);  // n + 4
PlatformError CipherDecryptedSize(uint32_t n, uint32_t* size);  // n - 4

// Into the caller's buffer: *size gives its capacity and returns the bytes written. The whole
// capacity is zero-filled first.
PlatformError CipherEncrypt(const uint8_t* key, const void* data, uint32_t n, uint8_t* buffer, uint32_t* size);
PlatformError CipherDecrypt(const uint8_t* key, const void* block, uint32_t n, uint8_t* buffer, uint32_t* size);

// out = the first outlen bytes (at most 16, the rest zero) of MD5(constant | header | constant).
PlatformError CipherDeriveIv(const void* header, uint32_t hlen, const void* constant, uint32_t clen,
                             uint8_t* out, uint32_t outlen);

// One TEA encipherment of v[0], v[1] in place; key words k[0..3].
void TeaEncryptBlock(uint32_t v[2], const uint32_t k[4]);
// The output-feedback step (the same in both directions); in and out may be the same bytes.
void TeaOfbApply(const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out, uint32_t n);

}  // extern "C"
