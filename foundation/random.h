// The library's random bytes: an MD5 chain over a 16-byte process-wide pool, seeded from the OS when
// empty. A fixed seed freezes the pool so tests get repeatable bytes.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

extern "C" {

PlatformError RandomBytes(uint8_t* out, uint32_t n);
PlatformError RandomUInt32(uint32_t* value);  // 4 random bytes read big-endian
// pool = MD5(data), unless a fixed seed is set (then nothing happens).
PlatformError RandomAddSeed(const void* data, uint32_t n);
PlatformError RandomSeedUInt32(uint32_t value);  // RandomAddSeed of the 4 big-endian bytes
// pool = the first min(n, 16) seed bytes, zero-padded; later seeding is ignored until cleared.
PlatformError RandomSetFixedSeed(const void* seed, uint32_t n);
PlatformError RandomClearFixedSeed(void);

PlatformError PackUInt32BE(uint32_t value, uint8_t* out);
PlatformError UnpackUInt32BE(const uint8_t* in, uint32_t* value);

}  // extern "C"
