// Decodes arbitrary tagged texts, and feeds the same bytes to the XML route.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/memory.h"
#include "foundation/tagged_text.h"
#include "foundation/xml_tree.h"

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
