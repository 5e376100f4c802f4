// Unpacks arbitrary blocks with a fixed key: failures are codes, never crashes or leaks, and what
// unpacks packs again to the same data. The mutator keeps the checks right (kv1_mutator.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/kv1.h"
#include "foundation/memory.h"
#include "tests/foundation/kv1_mutator.h"

namespace {
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    return kv1_fuzz::MutateKv1(data, size, maxSize, seed, kKey);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    if (size > UINT32_MAX) return 0;
    uint8_t* out = nullptr;
    uint32_t length = 0;
    if (Kv1Decode(data, static_cast<uint32_t>(size), &out, &length, kKey) != 0) return 0;
    uint8_t* block = nullptr;
    uint32_t blockLength = 0;
    if (Kv1Encode(out, length, &block, &blockLength, data[3] & (KV1_ENCIPHERED | KV1_COMPRESSED), kKey) != 0) std::abort();
    uint8_t* again = nullptr;
    uint32_t againLength = 0;
    if (Kv1Decode(block, blockLength, &again, &againLength, kKey) != 0) std::abort();
    if (againLength != length || (length != 0 && std::memcmp(again, out, length) != 0)) std::abort();
    MemFree(again);
    MemFree(block);
    MemFree(out);
    return 0;
}
