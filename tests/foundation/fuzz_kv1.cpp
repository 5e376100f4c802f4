// Unpacks arbitrary blocks with a fixed key: failures are codes, never crashes or leaks.
#include <cstddef>
#include <cstdint>

#include "foundation/kv1.h"
#include "foundation/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    if (size > UINT32_MAX) return 0;
    uint8_t* out = nullptr;
    uint32_t length = 0;
    if (Kv1Decode(data, static_cast<uint32_t>(size), &out, &length, kKey) == 0) MemFree(out);
    return 0;
}
