// The fingerprint code's own small XML library: the FINGERPRINT document is written with it, a
// fingerprint object reads its properties with it and a session reads its configuration with it.
// It differs from the foundation's XML library in what it accepts and escapes; those differences
// are part of the FINGERPRINT format. Nodes and texts are pooled heap blocks (fingerprint/fp_xml_pool.h),
// not the foundation memory layer; appending a child or an attribute takes constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FpXmlResult : int32_t {
    FPXML_OK = 0,
    FPXML_BAD_ARGUMENT = 1,
    FPXML_NO_MEMORY = 2,
    FPXML_SYNTAX = 3,
    FPXML_UNEXPECTED_END = 4,
    FPXML_BAD_CHARACTER = 5,
    FPXML_REFUSED = 7,
};

struct FpXmlAttr {
    char* name;
    char* value;
    FpXmlAttr* next;
};

struct FpXmlElement {
    char* name;   // never empty
    char* value;  // NULL when none
    FpXmlAttr* attributes;
    FpXmlAttr* last_attribute;  // the list's tail, for appending
    uint32_t child_count;
    uint32_t child_capacity;
    FpXmlElement** children;
};

// ---- nodes ----
FpXmlElement* FpXmlCreateElement(const char* name, size_t name_len, const char* value, size_t value_len);
FpXmlElement* FpXmlCreateElementStr(const char* name, const char* value);
void FpXmlFreeTree(FpXmlElement* element);
void FpXmlFreeTreeRef(FpXmlElement** element);
int32_t FpXmlAppendChild(FpXmlElement* parent, FpXmlElement* child);
int32_t FpXmlRemoveChild(FpXmlElement* parent, FpXmlElement* child, bool free_it);
uint32_t FpXmlChildCount(const FpXmlElement* element);
FpXmlElement* FpXmlChildAt(const FpXmlElement* element, uint32_t index);
FpXmlElement* FpXmlFindChild(const FpXmlElement* element, const char* name, size_t len);
FpXmlElement* FpXmlFindChildStr(const FpXmlElement* element, const char* name);
const char* FpXmlGetValue(const FpXmlElement* element);
int32_t FpXmlSetValueN(FpXmlElement* element, const char* text, size_t len);
int32_t FpXmlSetValueStr(FpXmlElement* element, const char* text);
int32_t FpXmlTakeValue(FpXmlElement* element, char* heap_text);  // takes ownership (malloc'd)

// ---- attributes ----
uint32_t FpXmlAttrCount(const FpXmlElement* element);
const char* FpXmlAttrNameAt(const FpXmlElement* element, uint32_t index);
const char* FpXmlAttrValueAt(const FpXmlElement* element, uint32_t index);
const char* FpXmlGetAttrN(const FpXmlElement* element, const char* name, size_t len);
int32_t FpXmlRemoveAttrN(FpXmlElement* element, const char* name, size_t len);
// Removes an attribute of the same name, then appends the new one; a NULL value only removes.
int32_t FpXmlSetAttribute(FpXmlElement* element, const char* name, size_t name_len, const char* value,
                          size_t value_len);
int32_t FpXmlSetAttributeStr(FpXmlElement* element, const char* name, const char* value);
int32_t FpXmlSetAttributeTake(FpXmlElement* element, const char* name, char* heap_value);  // malloc'd, taken
// Appends without looking for one of the same name; takes `pooled_value` (from FpXmlPoolDup) in any case.
int32_t FpXmlAppendAttributeOwned(FpXmlElement* element, const char* name, size_t name_len, char* pooled_value);

// ---- building with a running result: each does nothing and returns `result` when it is non-zero ----
int32_t FpXmlAddAttribute(FpXmlElement* element, int32_t result, const char* name, const char* value);
int32_t FpXmlAddAttributeInt(FpXmlElement* element, int32_t result, const char* name, int32_t value);
int32_t FpXmlAddAttributeUInt(FpXmlElement* element, int32_t result, const char* name, uint32_t value);
int32_t FpXmlAddChild(FpXmlElement* element, int32_t result, const char* name, const char* value,
                      FpXmlElement** child);
int32_t FpXmlAddChildInt(FpXmlElement* element, int32_t result, const char* name, int32_t value,
                         FpXmlElement** child);
int32_t FpXmlAddChildUInt(FpXmlElement* element, int32_t result, const char* name, uint32_t value,
                          FpXmlElement** child);

// ---- parsing ----
enum FpXmlEvent : int32_t { FPXML_EVENT_START = 0, FPXML_EVENT_ATTRIBUTE = 1, FPXML_EVENT_TEXT = 2, FPXML_EVENT_END = 3 };
// Names and texts are pointer and length into the input; for attributes `text` is the raw value.
// A non-zero return stops the parse with that result.
using FpXmlHandler = int32_t (*)(void* context, FpXmlEvent event, const char* name, size_t name_len,
                                 const char* text, size_t text_len);
int32_t FpXmlParseWithHandler(const char* text, size_t length, FpXmlHandler handler, void* context);
int32_t FpXmlParseStrWithHandler(const char* text, FpXmlHandler handler, void* context);
int32_t FpXmlBuildHandler(void* context, FpXmlEvent event, const char* name, size_t name_len, const char* text,
                          size_t text_len);
int32_t FpXmlParse(const char* text, size_t length, FpXmlElement** root);
int32_t FpXmlParseStr(const char* text, FpXmlElement** root);
// Entity and character references decoded; an unknown "&" is kept.
std::string FpXmlUnescape(const char* text, size_t len);

// ---- paths ----
// First step names the root; middle steps children; the last an attribute or else a child's value.
const char* FpXmlGetPathValue(const FpXmlElement* root, const char* path);
// Every step names a child, starting below the element.
FpXmlElement* FpXmlFindPath(const FpXmlElement* element, const char* path);
const char* FpXmlGetChildPathValue(const FpXmlElement* element, const char* path);
// Resolver: decides for a step whether it is an element step (0) or an attribute step (1); other: refused.
using FpXmlPathResolver = int32_t (*)(void* context, const char* step, size_t len);
int32_t FpXmlSetPathValue(FpXmlElement* element, const char* path, const char* value, FpXmlPathResolver resolver,
                          void* context);

// ---- writing ----
enum FpXmlEscapeMode : int32_t { FPXML_ESCAPE_ALL = 0, FPXML_ESCAPE_NONE = 1, FPXML_ESCAPE_ATTRIBUTE = 2, FPXML_ESCAPE_TEXT = 3 };
std::string FpXmlEscape(const char* text, FpXmlEscapeMode mode);
// A new NUL-terminated text (free with std::free), NULL when out of memory.
char* FpXmlToString(const FpXmlElement* root, bool declaration, bool indentation, bool line_breaks);
char* FpXmlToDocument(const FpXmlElement* root, bool declaration);
