// Storage of the fingerprint XML library's nodes and texts: blocks of a few sizes kept on a per-thread
// free list when released, so that building and parsing document after document allocates nothing
// once the lists hold enough. Sanitizer builds hand every block to malloc so that they see misuse.
#pragma once

#include <cstddef>

void* FpXmlPoolAlloc(size_t size);  // NULL when out of memory
void FpXmlPoolFree(void* block);    // NULL is ignored
// A block of at least `size` bytes holding the old one's first `keep` bytes; the old one is freed
// only on success.
void* FpXmlPoolGrow(void* block, size_t keep, size_t size);
// A NUL-terminated copy of n bytes.
char* FpXmlPoolDup(const char* text, size_t n);
