// The library's 16-byte secrets: the tagged-text key, the KV1 check key, the cipher's IV constant and
// the side-file key. Each has a fixed default and a setter; a NULL setter argument restores the
// default. The values are never logged or shown. Set them before use, while no other thread reads them.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

#define FOUNDATION_KEY_SIZE 16u

extern "C" {

// Each getter returns the current 16 bytes.
const uint8_t* FoundationTaggedTextKey(void);
const uint8_t* FoundationKv1CheckKey(void);
const uint8_t* FoundationCipherIvConstant(void);
const uint8_t* FoundationSideFileKey(void);

// Each setter copies 16 bytes (or restores the default for NULL) and returns 0.
PlatformError FoundationSetTaggedTextKey(const uint8_t* key);
PlatformError FoundationSetKv1CheckKey(const uint8_t* key);
PlatformError FoundationSetCipherIvConstant(const uint8_t* constant);
PlatformError FoundationSetSideFileKey(const uint8_t* key);

}  // extern "C"
