// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) into blocks from MemAlloc.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

extern "C" {

// Room for encoding n bytes: (4n + 8) / 3, plus 1 with terminate.
PlatformError Base64EncodedSize(uint32_t n, uint32_t* size, int terminate);
// Room for decoding n characters: 3n / 4, plus 1 with terminate.
PlatformError Base64DecodedSize(uint32_t n, uint32_t* size, int terminate);

// With terminate 1 a NUL follows the output and is counted in the length.
PlatformError Base64Encode(const void* data, uint32_t n, char** text, uint32_t* length, int terminate);
// Lenient: an "=" in the third or fourth place of a group ends decoding there, and a trailing
// incomplete group without padding is dropped.
PlatformError Base64Decode(const char* text, uint32_t n, uint8_t** data, uint32_t* length, int terminate);

}  // extern "C"
