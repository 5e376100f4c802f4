// Tagged text: a 4-character tag followed by the Base64 of an enciphered KV1 block (the tagged-text
// key setting), one NUL-terminated text.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"
#include "foundation/xml_tree.h"

#define TAGGED_TEXT_TAG_LENGTH 4u
// Tagged texts come from outside and are decoded whole: a longer one (tag included) is refused with
// 0x901f000a before anything is decoded. A serialised fingerprint is a few kilobytes.
#define TAGGED_TEXT_MAX_LENGTH (4u << 20)

extern "C" {

// Outputs are new blocks from MemAlloc; on failure they are cleared.
PlatformError TaggedTextEncode(const char* tag, const char* text, char** out);
PlatformError TaggedTextDecode(const char* tag, const char* tagged, char** text);
// The tree written with declaration, indentation and line breaks, then encoded.
PlatformError XmlToTaggedText(const char* tag, const XmlNode* tree, char** out);
PlatformError TaggedTextToXml(const char* tag, const char* tagged, XmlNode** tree);

}  // extern "C"
