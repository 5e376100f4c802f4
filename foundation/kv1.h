// The KV1 container: "KV1", a flags byte, two 4-byte keyed checks (over the payload as stored and
// over the data as given), then the payload: the data, compressed ("tw-zip") and/or enciphered.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

#define KV1_ENCIPHERED 0x01u
#define KV1_COMPRESSED 0x02u
#define KV1_HEADER_SIZE 12u

extern "C" {

// out = the first nOut bytes (at most 16, the rest zero) of MD5(data | key).
PlatformError KeyedDigest(uint32_t nOut, const void* data, uint32_t length, const void* key, uint32_t keyLength,
                          uint8_t* out);

// The checks use the KV1 check key setting; key (16 bytes) enciphers and may be NULL without
// KV1_ENCIPHERED. Outputs are new blocks from MemAlloc; on failure they are cleared.
PlatformError Kv1Encode(const void* data, uint32_t n, uint8_t** block, uint32_t* length, uint8_t flags,
                        const uint8_t* key);
PlatformError Kv1Decode(const void* block, uint32_t n, uint8_t** data, uint32_t* length, const uint8_t* key);

}  // extern "C"
