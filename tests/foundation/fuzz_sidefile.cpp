// Reads side-file records from arbitrary bytes: every record either decodes or fails cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/memory.h"
#include "foundation/sidefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!stream) return 0;
    for (int i = 0; i < 64; ++i) {
        char16_t* text = nullptr;
        size_t length = 0;
        if (ReadBinRecord(stream, &text, &length) != 0) break;
        if (length % 2 != 0 || text[length / 2] != 0) __builtin_trap();
        MemFree(text);
    }
    std::fclose(stream);
    return 0;
}
