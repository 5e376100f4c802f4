// Writer and escaping of the fingerprint XML library.
#include <cstdlib>
#include <cstring>
#include <new>

#include "fingerprint/fp_xml.h"

namespace {

void EscapeInto(std::string& out, const char* text, FpXmlEscapeMode mode) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        const char* rep = nullptr;
        switch (mode) {
            case FPXML_ESCAPE_ALL:
                rep = c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '\'' ? "&apos;" : c == '"' ? "&quot;" : nullptr;
                break;
            case FPXML_ESCAPE_ATTRIBUTE:  // ">" is written unchanged
                rep = c == '<' ? "&lt;" : c == '&' ? "&amp;" : c == '\'' ? "&apos;" : c == '"' ? "&quot;" : nullptr;
                break;
            case FPXML_ESCAPE_TEXT:
                rep = c == '<' ? "&lt;" : c == '&' ? "&amp;" : nullptr;
                break;
            case FPXML_ESCAPE_NONE:
                break;
        }
        if (rep)
            out += rep;
        else
            out += c;
    }
}

}  // namespace

std::string FpXmlEscape(const char* text, FpXmlEscapeMode mode) {
    std::string out;
    EscapeInto(out, text, mode);
    return out;
}

namespace {

void Write(std::string& out, const FpXmlElement* e, uint32_t depth, bool indent, bool breaks) {
    const char* nl = breaks ? "\n" : "";
    if (indent) out.append(2 * depth, ' ');
    out += '<';
    out += e->name;
    for (const FpXmlAttr* a = e->attributes; a; a = a->next) {
        out += ' ';
        out += a->name;
        out += "=\"";
        EscapeInto(out, a->value, FPXML_ESCAPE_ATTRIBUTE);
        out += '"';
    }
    out += '>';
    if (e->child_count == 0) {
        if (e->value) EscapeInto(out, e->value, FPXML_ESCAPE_TEXT);
    } else {
        out += nl;
        if (e->value) {
            if (indent) out.append(2 * (depth + 1), ' ');
            EscapeInto(out, e->value, FPXML_ESCAPE_TEXT);
            out += nl;
        }
        for (uint32_t i = 0; i < e->child_count; ++i) Write(out, e->children[i], depth + 1, indent, breaks);
        if (indent) out.append(2 * depth, ' ');
    }
    out += "</";
    out += e->name;
    out += '>';
    out += nl;
}

}  // namespace

char* FpXmlToString(const FpXmlElement* root, bool declaration, bool indentation, bool line_breaks) {
    if (!root) return nullptr;
    try {
        // Written into the thread's own buffer, which keeps its room from document to document.
        thread_local std::string out;
        out.clear();
        if (declaration) {
            out += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
            if (line_breaks) out += '\n';
        }
        Write(out, root, 0, indentation, line_breaks);
        char* text = static_cast<char*>(std::malloc(out.size() + 1));
        if (!text) return nullptr;
        std::memcpy(text, out.c_str(), out.size() + 1);
        if (out.capacity() > (1u << 20)) std::string().swap(out);  // a huge document does not stay
        return text;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

char* FpXmlToDocument(const FpXmlElement* root, bool declaration) { return FpXmlToString(root, declaration, true, true); }
