// Decodes arbitrary text; whatever decodes must encode back to a text that decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/base64.h"
#include "foundation/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    if (size > UINT32_MAX) return 0;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (Base64Decode(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &bytes, &length, 1) != 0) {
        return 0;
    }
    if (length == 0 || bytes[length - 1] != 0) std::abort();
    --length;  // without the terminator
    char* text = nullptr;
    uint32_t textLength = 0;
    if (Base64Encode(bytes, length, &text, &textLength, 0) != 0) std::abort();
    if (textLength != 0) {
        uint8_t* again = nullptr;
        uint32_t againLength = 0;
        if (Base64Decode(text, textLength, &again, &againLength, 0) != 0) std::abort();
        if (againLength != length || std::memcmp(again, bytes, length) != 0) std::abort();
        MemFree(again);
    }
    MemFree(text);
    MemFree(bytes);
    return 0;
}
