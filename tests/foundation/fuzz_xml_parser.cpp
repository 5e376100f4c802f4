// Parses arbitrary bytes; whatever parses must write back as text that parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/memory.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = MemInit(nullptr, nullptr) == 0;
    (void)started;
    if (size > UINT32_MAX) return 0;
    XmlNode* root = nullptr;
    if (XmlParse(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &root) != 0) return 0;
    char* text = XmlToString(root, 1, 1, 1);
    if (text == nullptr) std::abort();
    XmlNode* again = nullptr;
    PlatformError error = XmlParseStr(text, &again);
    if (error != 0) std::abort();
    char* second = XmlToString(again, 1, 1, 1);
    if (second == nullptr) std::abort();
    MemFree(second);
    XmlFreeNode(again);
    MemFree(text);
    XmlFreeNode(root);
    return 0;
}
