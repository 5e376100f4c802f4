/*
 * Turns an element tree into text by walking it depth first and appending each piece to one
 * ByteBuffer. XmlToString owns that buffer: it adds the optional declaration, has XmlWriteNode
 * write the root and, through recursion, the elements below it, then ends the text with a NUL. The
 * first error stops the walk and is passed up unchanged, so a caller that supplies its own buffer
 * may find a partial element in it after a failure.
 */
#include "foundation/xml_writer.h"

#include <cstring>

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_XML, PLAT_ERR_BAD_ARGUMENT);

// Two spaces per level, so depth 3 gives six. Independent of line breaks: with indentation alone,
// the spaces land between tags on the same line.
PlatformError Indent(ByteBuffer* out, uint32_t depth, int indentation) {
    if (!indentation) return PLAT_OK;
    for (uint32_t i = 0; i < depth; ++i) {
        PlatformError error = BufAppend(out, "  ", 2);
        if (error != PLAT_OK) return error;
    }
    return PLAT_OK;
}

PlatformError LineBreak(ByteBuffer* out, int lineBreaks) { return lineBreaks ? BufAppend(out, "\n", 1) : PLAT_OK; }

PlatformError EndTag(ByteBuffer* out, const XmlNode* node, int lineBreaks) {
    PlatformError error = BufAppendStr(out, "</");
    if (error == PLAT_OK) error = BufAppendStr(out, node->name);
    if (error == PLAT_OK) error = BufAppendStr(out, ">");
    if (error == PLAT_OK) error = LineBreak(out, lineBreaks);
    return error;
}

}  // namespace

extern "C" {

// Copies plain stretches in one append and breaks them only at a special character. For "a<b" it
// appends "a", then "&lt;", moves run to "b", and appends that at the NUL.
PlatformError XmlWriteEscaped(ByteBuffer* out, const char* text) {
    if (out == nullptr || text == nullptr) return kBadArgument;
    const char* run = text;  // start of the bytes not yet written
    for (const char* p = text;; ++p) {
        const char* entity = nullptr;
        switch (*p) {
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '&': entity = "&amp;"; break;
            case '\'': entity = "&apos;"; break;
            case '"': entity = "&quot;"; break;
            case '\0': return BufAppend(out, run, static_cast<uint32_t>(p - run));
            // This continues the for loop, not the switch, so an ordinary character skips the
            // flush below and stays in the pending run.
            default: continue;
        }
        PlatformError error = BufAppend(out, run, static_cast<uint32_t>(p - run));
        if (error == PLAT_OK) error = BufAppendStr(out, entity);
        if (error != PLAT_OK) return error;
        run = p + 1;
    }
}

// Depth sets the indentation of this element's own tags; its value and children go one level
// deeper. A child without a name fails the whole write, as does an attribute whose value is NULL.
PlatformError XmlWriteNode(ByteBuffer* out, const XmlNode* node, uint32_t depth, int indentation, int lineBreaks) {
    if (out == nullptr || node == nullptr || node->name == nullptr || *node->name == '\0') return kBadArgument;
    PlatformError error = Indent(out, depth, indentation);
    if (error == PLAT_OK) error = BufAppendStr(out, "<");
    if (error == PLAT_OK) error = BufAppendStr(out, node->name);
    for (const XmlAttr* a = node->attributes; a != nullptr && error == PLAT_OK; a = a->next) {
        error = BufAppendStr(out, " ");
        if (error == PLAT_OK) error = BufAppendStr(out, a->name);
        if (error == PLAT_OK) error = BufAppendStr(out, "=\"");
        if (error == PLAT_OK) error = XmlWriteEscaped(out, a->value);
        if (error == PLAT_OK) error = BufAppendStr(out, "\"");
    }
    if (error == PLAT_OK) error = BufAppendStr(out, ">");
    if (error != PLAT_OK) return error;

    if (node->firstChild == nullptr) {
        // Leaf text sits directly between the tags because a break or indent here would become
        // part of the value. With neither value nor children the result is "<a></a>".
        if (node->value != nullptr) error = XmlWriteEscaped(out, node->value);
        return error == PLAT_OK ? EndTag(out, node, lineBreaks) : error;
    }
    error = LineBreak(out, lineBreaks);
    // Beside children, the value comes first on its own line, so the layout switches add
    // whitespace around it.
    if (error == PLAT_OK && node->value != nullptr) {
        error = Indent(out, depth + 1, indentation);
        if (error == PLAT_OK) error = XmlWriteEscaped(out, node->value);
        if (error == PLAT_OK) error = LineBreak(out, lineBreaks);
    }
    for (const XmlNode* c = node->firstChild; c != nullptr && error == PLAT_OK; c = c->nextSibling) {
        error = XmlWriteNode(out, c, depth + 1, indentation, lineBreaks);
    }
    if (error == PLAT_OK) error = Indent(out, depth, indentation);
    return error == PLAT_OK ? EndTag(out, node, lineBreaks) : error;
}

char* XmlToString(const XmlNode* root, int declaration, int indentation, int lineBreaks) {
    if (root == nullptr) return nullptr;
    ByteBuffer* out = BufCreate(256, 128);
    if (out == nullptr) return nullptr;
    PlatformError error = PLAT_OK;
    if (declaration) {
        error = BufAppendStr(out, XML_DECLARATION);
        if (error == PLAT_OK) error = LineBreak(out, lineBreaks);
    }
    if (error == PLAT_OK) error = XmlWriteNode(out, root, 0, indentation, lineBreaks);
    // Length 1 takes in the terminator of the empty literal, which makes the detached bytes a C
    // string.
    if (error == PLAT_OK) error = BufAppend(out, "", 1);
    if (error != PLAT_OK) {
        BufFree(out);
        return nullptr;
    }
    return reinterpret_cast<char*>(BufDetach(out));
}

char* XmlDocumentToText(const XmlNode* root, int declaration) { return XmlToString(root, declaration, 1, 1); }

}  // extern "C"
