// ByteBuffer: a growable byte array allocated through the memory layer; the XML writer builds its
// text in one.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

extern "C" {

typedef struct ByteBuffer {
    uint8_t* data;
    uint32_t used;
    uint32_t capacity;
    uint32_t step;  // least growth when the room runs short
} ByteBuffer;

ByteBuffer* BufCreate(uint32_t capacity, uint32_t step);
// Grows by max(n - room, step) when the room is short; on failure the buffer is unchanged.
PlatformError BufAppend(ByteBuffer* buffer, const void* bytes, uint32_t n);
PlatformError BufAppendStr(ByteBuffer* buffer, const char* text);  // without the NUL
PlatformError BufShrink(ByteBuffer* buffer);                        // capacity = used
// Frees the object and hands its data block (from MemAlloc) to the caller.
uint8_t* BufDetach(ByteBuffer* buffer);
ByteBuffer* BufClone(const ByteBuffer* buffer);  // same capacity and step
void BufFree(ByteBuffer* buffer);
uint8_t* BufData(const ByteBuffer* buffer);    // NULL for a NULL buffer
uint32_t BufLength(const ByteBuffer* buffer);  // 0 for a NULL buffer

}  // extern "C"
