// The XML reader: elements, attributes in double quotes, one text run per element, the five
// predefined entities and numeric character references. No comments, CDATA, processing
// instructions after the prolog or document types.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"
#include "foundation/xml_tree.h"

// Token kinds.
#define XML_TOKEN_OPEN 2        // "<"
#define XML_TOKEN_CLOSE 3       // ">"
#define XML_TOKEN_END_OPEN 4    // "</"
#define XML_TOKEN_EQUALS 5      // "="
#define XML_TOKEN_STRING 6      // a name, a quoted value or a text run
#define XML_TOKEN_SLASH 7       // "/"
#define XML_TOKEN_EMPTY_CLOSE 8  // "/>"

// Elements may nest this deep, root included; deeper documents are syntax errors.
#define XML_MAX_DEPTH 256u

extern "C" {

typedef struct XmlParser {
    const char* text;
    uint32_t length;
    uint32_t position;
    uint16_t state;  // tokenizer state, 0 between tokens
} XmlParser;

typedef struct XmlToken {
    uint16_t kind;
    const char* start;
    uint32_t length;
} XmlToken;

void XmlParserInit(XmlParser* parser, const char* text, uint32_t length);
// Skips white space and an optional "<?xml ... ?>" prolog; 0x90030361 when no "<" follows.
PlatformError XmlSkipDeclaration(XmlParser* parser);
// One token; 0x90030362 for a character that fits no token, 0x90030363 when the text ends first.
PlatformError XmlNextToken(XmlParser* parser, XmlToken* token);
// Decodes entities and character references of text[0, n) into out (room for n bytes); never grows.
void XmlDecodeEntities(const char* text, uint32_t n, char* out, uint32_t* outLength);

// A failed parse leaves *root NULL. Text after the root element is not read.
PlatformError XmlParse(const char* text, uint32_t length, XmlNode** root);
PlatformError XmlParseStr(const char* text, XmlNode** root);
// Reads a whole file (UTF-8 path) through the file layer and parses it.
PlatformError XmlLoadFile(XmlNode** root, const char* path);

}  // extern "C"
