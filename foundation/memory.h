// The memory layer: every buffer the foundation library hands out comes from MemAlloc and goes back
// through MemFree. While the layer is stopped, allocations fail and frees are refused.
#pragma once

#include <cstddef>

#include "foundation/platform_error.h"

extern "C" {

PlatformError MemInit(void* reserved1, void* reserved2);
PlatformError MemShutdown(void);
// 0x90100005 when started, else 0x90100006.
PlatformError MemState(void);

// MemAlloc(0) returns a valid (empty) block; MemRealloc(p, 0) shrinks to an empty block rather than
// freeing, so a caller never holds a freed pointer. NULL on failure or while stopped.
void* MemAlloc(size_t size);
void* MemRealloc(void* block, size_t size);
PlatformError MemFree(void* block);

// Zeroes a key, key stream or pool copy through volatile stores, which the compiler cannot drop as
// writes to memory it considers dead.
inline void MemWipe(void* block, size_t size) {
    volatile auto* bytes = static_cast<volatile unsigned char*>(block);
    while (size-- != 0) *bytes++ = 0;
}

}  // extern "C"
