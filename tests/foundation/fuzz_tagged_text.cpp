// Decodes arbitrary tagged texts, and feeds the same bytes to the XML route. The input is the text
// after the "TWFP" tag; the mutator decodes its Base64, mutates the KV1 block inside with its checks
// kept right (kv1_mutator.h) and encodes it again, so the deciphered XML is reached and mutated too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/keys.h"
#include "foundation/memory.h"
#include "foundation/tagged_text.h"
#include "foundation/xml_tree.h"
#include "tests/foundation/kv1_mutator.h"

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    uint8_t* block = nullptr;
    uint32_t n = 0;
    if (size > UINT32_MAX || seed % 8 == 0 ||
        Base64Decode(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &block, &n, 0) != 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const size_t room = maxSize / 4 * 3;  // what Base64 of maxSize characters holds
    std::vector<uint8_t> bytes(block, block + n);
    MemFree(block);
    bytes.resize(room > n ? room : n);
    bytes.resize(kv1_fuzz::MutateKv1(bytes.data(), n, bytes.size(), seed / 8, FoundationTaggedTextKey()));
    char* text = nullptr;
    uint32_t length = 0;
    if (Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()), &text, &length, 0) != 0 || length > maxSize) {
        MemFree(text);
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::memcpy(data, text, length);
    MemFree(text);
    return length;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    std::string tagged = "TWFP" + std::string(reinterpret_cast<const char*>(data), size);
    char* text = nullptr;
    if (TaggedTextDecode("TWFP", tagged.c_str(), &text) == 0) MemFree(text);
    XmlNode* tree = nullptr;
    if (TaggedTextToXml("TWFP", tagged.c_str(), &tree) == 0) XmlFreeNode(tree);
    return 0;
}
