// The "tw-zip" compression codec: 8 lower-case hex digits of the data's length, then a zlib stream
// (deflate level 1). zlib allocates through the memory layer.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

#define ZIP_CODEC_NAME "tw-zip"
// Largest data the codec packs or unpacks; bounds what a forged length can make it allocate.
#define ZIP_CODEC_MAX_DATA 0x10000000u
// No deflate stream expands by more than this factor (258 bytes per 2 bits at best).
#define ZIP_CODEC_MAX_RATIO 1032u

extern "C" {

// The codec name is compared ignoring case. Outputs are new blocks from MemAlloc.
PlatformError ZipCodecCompress(const char* codec, const void* data, uint32_t n, uint8_t** out, uint32_t* length);
PlatformError ZipCodecDecompress(const char* codec, const void* stream, uint32_t n, uint8_t** out, uint32_t* length);

}  // extern "C"
