// The XML writer: a tree back to text, one line per leaf element when line breaks are on.
#pragma once

#include <cstdint>

#include "foundation/buffer.h"
#include "foundation/platform_error.h"
#include "foundation/xml_tree.h"

#define XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"

extern "C" {

// A new NUL-terminated text from MemAlloc, or NULL on any failure (also for a node without name).
char* XmlToString(const XmlNode* root, int declaration, int indentation, int lineBreaks);
// XmlToString with indentation and line breaks.
char* XmlDocumentToText(const XmlNode* root, int declaration);

PlatformError XmlWriteNode(ByteBuffer* out, const XmlNode* node, uint32_t depth, int indentation, int lineBreaks);
// Escapes < > & ' " as entities, in attribute values and element text alike.
PlatformError XmlWriteEscaped(ByteBuffer* out, const char* text);

}  // extern "C"
