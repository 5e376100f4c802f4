// The main XML tree: elements with a name, an optional value (one text run), attributes in insertion
// order and children in document order. Every text is a NUL-terminated copy owned by its node, and
// everything is allocated through the memory layer. Attribute and child indexes are 0-based.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

extern "C" {

typedef struct XmlAttr {
    char* name;
    char* value;
    struct XmlAttr* next;
} XmlAttr;

typedef struct XmlNode {
    char* name;  // never empty once set
    char* value;  // NULL when the element has no text
    XmlAttr* attributes;
    struct XmlNode* firstChild;
    struct XmlNode* nextSibling;
    // The ends of the two lists, kept by the functions below so that appending takes constant time;
    // code that links lists by hand leaves them NULL and the next append finds the end again.
    XmlAttr* lastAttr;
    struct XmlNode* lastChild;
} XmlNode;

// Characters of element and attribute names (ASCII letters, digits, '_'). The parser and the path
// steps take only these, so every tree writes back as well-formed text.
inline int XmlIsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Orders byte ranges as unsigned bytes over the shorter length; on a tie the shorter comes first.
int XmlCompareN(const char* a, uint32_t n, const char* b, uint32_t m);

// Reading. Names compare by length and bytes (case matters).
const char* XmlGetName(const XmlNode* node);
const char* XmlGetValue(const XmlNode* node);
uint32_t XmlAttrCount(const XmlNode* node);
const char* XmlAttrNameAt(const XmlNode* node, uint32_t index);   // NULL past the end
const char* XmlAttrValueAt(const XmlNode* node, uint32_t index);  // NULL past the end
uint32_t XmlChildCount(const XmlNode* node);
XmlNode* XmlChildAt(const XmlNode* node, uint32_t index);  // NULL past the end
XmlNode* XmlNextSibling(const XmlNode* node);
const char* XmlGetAttrN(const XmlNode* node, const char* name, uint32_t n);
const char* XmlGetAttr(const XmlNode* node, const char* name);
XmlNode* XmlFindChildN(const XmlNode* node, const char* name, uint32_t n);
XmlNode* XmlFindChild(const XmlNode* node, const char* name);
// The next sibling after child that has the given name: with XmlFindChild, iterates one name.
XmlNode* XmlFindNextChild(const XmlNode* child, const char* name);
uint32_t XmlCountChildrenNamed(const XmlNode* node, const char* name);
// "a/b/c" below the node, each step the first child of that name; NULL when a step finds none or is empty.
XmlNode* XmlFindPath(const XmlNode* node, const char* path);
// The value at such a path; an empty path gives the node's own value.
const char* XmlGetChildPathValue(const XmlNode* node, const char* path);
// "/root/a/last": the first step names the node itself, middle steps are children, and the last is an
// attribute of the node reached or else a child whose value is returned. A path of the node's name
// alone gives its value.
const char* XmlGetPathValue(const XmlNode* node, const char* path);
// Deep equality; two NULL nodes are equal. 1 when equal, else 0.
int XmlEqual(const XmlNode* a, const XmlNode* b);

// Building and editing.
XmlNode* XmlAllocNode(void);
// NULL for an empty name; a NULL or empty value leaves the node without value.
XmlNode* XmlCreateNodeN(const char* name, uint32_t n, const char* value, uint32_t m);
XmlNode* XmlCreateNode(const char* name, const char* value);
PlatformError XmlAppendChild(XmlNode* parent, XmlNode* child);
// 0x90030002 when child is not a child of parent. With freeChild the child is freed after unlinking.
PlatformError XmlRemoveChild(XmlNode* parent, XmlNode* child, int freeChild);
PlatformError XmlSetNameN(XmlNode* node, const char* name, uint32_t n);
PlatformError XmlSetName(XmlNode* node, const char* name);
PlatformError XmlSetValueN(XmlNode* node, const char* text, uint32_t n);
PlatformError XmlSetValue(XmlNode* node, const char* text);
// Walks a child path ("a/b"), creating missing steps at the end of the child lists when create is 1
// (else 0x90030002), and sets the last node's value.
PlatformError XmlSetPathValue(XmlNode* node, const char* path, const char* value, int create);
PlatformError XmlSetPathUInt(XmlNode* node, const char* path, uint32_t value, int create);
XmlAttr* XmlCreateAttrN(const char* name, uint32_t n, const char* value, uint32_t m);
void XmlFreeAttr(XmlAttr* attribute);
// Removes an attribute of the same name, then appends the new one at the end; the node takes it.
PlatformError XmlAppendAttr(XmlNode* node, XmlAttr* attribute);
// A non-empty value sets the attribute (moving it to the end); an empty or NULL value removes it.
PlatformError XmlSetAttrN(XmlNode* node, const char* name, uint32_t n, const char* value, uint32_t m);
PlatformError XmlSetAttr(XmlNode* node, const char* name, const char* value);
PlatformError XmlSetAttrLong(XmlNode* node, const char* name, int32_t value);
PlatformError XmlSetAttrULong(XmlNode* node, const char* name, uint32_t value);
PlatformError XmlRemoveAttrN(XmlNode* node, const char* name, uint32_t n);  // 0x90030002 when absent
// Deep copy: attributes always, children when withChildren is 1. The copy has no siblings.
XmlNode* XmlClone(const XmlNode* node, int withChildren);
// Replaces the target's name, value, attributes and children by copies of the source's.
PlatformError XmlAssign(XmlNode* target, const XmlNode* source);
void XmlFreeNode(XmlNode* node);  // the node, its texts, attributes and children (not its siblings)
void XmlFreeTree(XmlNode** root);  // frees and clears the pointer

// Name-mapping copies. Each mapper returns the text to use (copied at once); NULL resets to identity.
typedef const char* (*XmlTextMapper)(const char* text);
void XmlSetNameMapper(XmlTextMapper elementName, XmlTextMapper attributeName, XmlTextMapper attributeValue);
XmlNode* XmlCloneMapped(const XmlNode* node);
// Resolves one path step (a name of letters, digits and "_") to an element (0) or an attribute (1).
typedef int (*XmlStepResolver)(const char* step, uint32_t n);
#define XML_STEP_ELEMENT 0
#define XML_STEP_ATTRIBUTE 1
// Sets a value at a "/"-separated path below the node. Element steps move to the first child of that
// name, created when missing; a step ending in "+" always appends a new element. An attribute step
// must be the last one.
PlatformError XmlSetPathResolved(XmlNode* node, const char* path, const char* value, XmlStepResolver resolve);

}  // extern "C"
