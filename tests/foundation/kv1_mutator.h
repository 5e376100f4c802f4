// Structure-aware mutation of KV1 blocks for the fuzz targets: plain byte mutation seldom keeps the
// keyed checks right, so the reader would stop at the first check. Here the checks are computed after
// the mutation, so the deciphering, unpacking and final check see mutated input too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "foundation/memory.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace kv1_fuzz {

// One of three mutations, picked by seed: the bytes as they are (headers and checks included); the
// data inside, encoded again with fresh checks and flags; or the stored payload with a fresh payload
// check. Returns the new size (at most maxSize).
inline size_t MutateKv1(uint8_t* data, size_t size, size_t maxSize, unsigned seed, const uint8_t* key) {
    std::minstd_rand random(seed);
    const unsigned mode = random() % 4;
    const bool isBlock = size >= KV1_HEADER_SIZE && std::memcmp(data, "KV1", 3) == 0;
    if (mode == 0 || !isBlock || maxSize < KV1_HEADER_SIZE) return LLVMFuzzerMutate(data, size, maxSize);
    if (mode <= 2) {
        uint8_t* plain = nullptr;
        uint32_t n = 0;
        if (Kv1Decode(data, static_cast<uint32_t>(size), &plain, &n, key) == 0) {
            std::vector<uint8_t> inner(plain, plain + n);
            MemFree(plain);
            inner.resize(maxSize);
            inner.resize(LLVMFuzzerMutate(inner.data(), n, maxSize));
            uint8_t* block = nullptr;
            uint32_t blockLength = 0;
            const auto flags = static_cast<uint8_t>(random() % 4);
            if (!inner.empty() &&
                Kv1Encode(inner.data(), static_cast<uint32_t>(inner.size()), &block, &blockLength, flags, key) == 0) {
                bool fits = blockLength <= maxSize;
                if (fits) std::memcpy(data, block, blockLength);
                MemFree(block);
                if (fits) return blockLength;
            }
        }
    }
    size_t payload = LLVMFuzzerMutate(data + KV1_HEADER_SIZE, size - KV1_HEADER_SIZE, maxSize - KV1_HEADER_SIZE);
    KeyedDigest(4, data + KV1_HEADER_SIZE, static_cast<uint32_t>(payload), FoundationKv1CheckKey(), FOUNDATION_KEY_SIZE,
                data + 4);
    return KV1_HEADER_SIZE + payload;
}

}  // namespace kv1_fuzz
