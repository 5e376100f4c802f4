// Tree, attribute and path operations of the fingerprint XML library.
#include "fingerprint/fp_xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

char* Dup(const char* s, size_t n) {
    char* d = static_cast<char*>(std::malloc(n + 1));
    if (!d) return nullptr;
    if (n) std::memcpy(d, s, n);
    d[n] = '\0';
    return d;
}

bool NameIs(const char* name, const char* s, size_t n) { return std::strlen(name) == n && std::memcmp(name, s, n) == 0; }

void FreeAttrs(FpXmlAttr* a) {
    while (a) {
        FpXmlAttr* next = a->next;
        std::free(a->name);
        std::free(a->value);
        std::free(a);
        a = next;
    }
}

// Next step of a "/"-separated path: [*start, *start + *len); false at the end.
bool NextStep(const char*& p, const char** start, size_t* len) {
    if (!*p) return false;
    const char* e = std::strchr(p, '/');
    size_t n = e ? static_cast<size_t>(e - p) : std::strlen(p);
    *start = p;
    *len = n;
    p += n;
    if (*p == '/') ++p;
    return true;
}

}  // namespace

FpXmlElement* FpXmlCreateElement(const char* name, size_t name_len, const char* value, size_t value_len) {
    if (!name || name_len == 0) return nullptr;
    auto* e = static_cast<FpXmlElement*>(std::calloc(1, sizeof(FpXmlElement)));
    if (!e) return nullptr;
    e->name = Dup(name, name_len);
    if (!e->name || (value && value_len && !(e->value = Dup(value, value_len)))) {
        FpXmlFreeTree(e);
        return nullptr;
    }
    return e;
}

FpXmlElement* FpXmlCreateElementStr(const char* name, const char* value) {
    return FpXmlCreateElement(name, name ? std::strlen(name) : 0, value, value ? std::strlen(value) : 0);
}

namespace {
void FreeOne(FpXmlElement* e) {
    std::free(e->children);
    FreeAttrs(e->attributes);
    std::free(e->name);
    std::free(e->value);
    std::free(e);
}
}  // namespace

// Iterative, so that a deeply nested parsed text cannot exhaust the stack.
void FpXmlFreeTree(FpXmlElement* e) {
    if (!e) return;
    std::vector<FpXmlElement*> pending;
    try {
        pending.push_back(e);
        while (!pending.empty()) {
            FpXmlElement* at = pending.back();
            pending.pop_back();
            for (uint32_t i = 0; i < at->child_count; ++i) pending.push_back(at->children[i]);
            at->child_count = 0;
            FreeOne(at);
        }
    } catch (const std::bad_alloc&) {
        for (FpXmlElement* at : pending) {  // out of memory: fall back to recursion for what is left
            for (uint32_t i = 0; i < at->child_count; ++i) FpXmlFreeTree(at->children[i]);
            FreeOne(at);
        }
    }
}

void FpXmlFreeTreeRef(FpXmlElement** e) {
    if (!e) return;
    FpXmlFreeTree(*e);
    *e = nullptr;
}

int32_t FpXmlAppendChild(FpXmlElement* parent, FpXmlElement* child) {
    if (!parent || !child) return FPXML_BAD_ARGUMENT;
    if (parent->child_count == parent->child_capacity) {
        uint32_t cap = parent->child_capacity == 0 ? 4 : parent->child_capacity * 5 / 4;
        if (cap <= parent->child_capacity) cap = parent->child_capacity + 2;
        auto* grown = static_cast<FpXmlElement**>(std::realloc(parent->children, cap * sizeof(FpXmlElement*)));
        if (!grown) return FPXML_NO_MEMORY;
        for (uint32_t i = parent->child_capacity; i < cap; ++i) grown[i] = nullptr;
        parent->children = grown;
        parent->child_capacity = cap;
    }
    parent->children[parent->child_count++] = child;
    return FPXML_OK;
}

int32_t FpXmlRemoveChild(FpXmlElement* parent, FpXmlElement* child, bool free_it) {
    if (!parent || !child) return FPXML_BAD_ARGUMENT;
    for (uint32_t i = 0; i < parent->child_count; ++i) {
        if (parent->children[i] != child) continue;
        std::memmove(parent->children + i, parent->children + i + 1,
                     (parent->child_count - i - 1) * sizeof(FpXmlElement*));
        parent->children[--parent->child_count] = nullptr;
        if (free_it) FpXmlFreeTree(child);
        return FPXML_OK;
    }
    return FPXML_BAD_ARGUMENT;
}

uint32_t FpXmlChildCount(const FpXmlElement* e) { return e ? e->child_count : 0; }

FpXmlElement* FpXmlChildAt(const FpXmlElement* e, uint32_t index) {
    return e && index < e->child_count ? e->children[index] : nullptr;
}

FpXmlElement* FpXmlFindChild(const FpXmlElement* e, const char* name, size_t len) {
    if (!e || !name) return nullptr;
    for (uint32_t i = 0; i < e->child_count; ++i)
        if (NameIs(e->children[i]->name, name, len)) return e->children[i];
    return nullptr;
}

FpXmlElement* FpXmlFindChildStr(const FpXmlElement* e, const char* name) {
    return name ? FpXmlFindChild(e, name, std::strlen(name)) : nullptr;
}

const char* FpXmlGetValue(const FpXmlElement* e) { return e ? e->value : nullptr; }

int32_t FpXmlSetValueN(FpXmlElement* e, const char* text, size_t len) {
    if (!e) return FPXML_BAD_ARGUMENT;
    char* copy = nullptr;
    if (text && len && !(copy = Dup(text, len))) return FPXML_NO_MEMORY;
    std::free(e->value);
    e->value = copy;
    return FPXML_OK;
}

int32_t FpXmlSetValueStr(FpXmlElement* e, const char* text) { return FpXmlSetValueN(e, text, text ? std::strlen(text) : 0); }

int32_t FpXmlTakeValue(FpXmlElement* e, char* heap_text) {
    if (!e) {
        std::free(heap_text);
        return FPXML_BAD_ARGUMENT;
    }
    std::free(e->value);
    e->value = heap_text;
    return FPXML_OK;
}

uint32_t FpXmlAttrCount(const FpXmlElement* e) {
    uint32_t n = 0;
    for (FpXmlAttr* a = e ? e->attributes : nullptr; a; a = a->next) ++n;
    return n;
}

namespace {
const FpXmlAttr* AttrAt(const FpXmlElement* e, uint32_t index) {
    const FpXmlAttr* a = e ? e->attributes : nullptr;
    while (a && index--) a = a->next;
    return a;
}
}  // namespace

const char* FpXmlAttrNameAt(const FpXmlElement* e, uint32_t index) {
    const FpXmlAttr* a = AttrAt(e, index);
    return a ? a->name : nullptr;
}

const char* FpXmlAttrValueAt(const FpXmlElement* e, uint32_t index) {
    const FpXmlAttr* a = AttrAt(e, index);
    return a ? a->value : nullptr;
}

const char* FpXmlGetAttrN(const FpXmlElement* e, const char* name, size_t len) {
    if (!e || !name) return nullptr;
    for (FpXmlAttr* a = e->attributes; a; a = a->next)
        if (NameIs(a->name, name, len)) return a->value;
    return nullptr;
}

int32_t FpXmlRemoveAttrN(FpXmlElement* e, const char* name, size_t len) {
    if (!e || !name) return FPXML_BAD_ARGUMENT;
    for (FpXmlAttr** link = &e->attributes; *link; link = &(*link)->next) {
        if (!NameIs((*link)->name, name, len)) continue;
        FpXmlAttr* gone = *link;
        *link = gone->next;
        gone->next = nullptr;
        FreeAttrs(gone);
        return FPXML_OK;
    }
    return FPXML_OK;
}

int32_t FpXmlSetAttributeTake(FpXmlElement* e, const char* name, char* heap_value) {
    if (!e || !name || !*name) {
        std::free(heap_value);
        return FPXML_BAD_ARGUMENT;
    }
    size_t len = std::strlen(name);
    FpXmlRemoveAttrN(e, name, len);
    if (!heap_value) return FPXML_OK;
    auto* a = static_cast<FpXmlAttr*>(std::calloc(1, sizeof(FpXmlAttr)));
    char* n = Dup(name, len);
    if (!a || !n) {
        std::free(a);
        std::free(n);
        std::free(heap_value);
        return FPXML_NO_MEMORY;
    }
    a->name = n;
    a->value = heap_value;
    FpXmlAttr** link = &e->attributes;
    while (*link) link = &(*link)->next;
    *link = a;
    return FPXML_OK;
}

int32_t FpXmlSetAttribute(FpXmlElement* e, const char* name, size_t name_len, const char* value, size_t value_len) {
    if (!e || !name || name_len == 0) return FPXML_BAD_ARGUMENT;
    char* n = Dup(name, name_len);
    if (!n) return FPXML_NO_MEMORY;
    char* v = nullptr;
    if (value && !(v = Dup(value, value_len))) {
        std::free(n);
        return FPXML_NO_MEMORY;
    }
    int32_t r = FpXmlSetAttributeTake(e, n, v);
    std::free(n);
    return r;
}

int32_t FpXmlSetAttributeStr(FpXmlElement* e, const char* name, const char* value) {
    return FpXmlSetAttribute(e, name, name ? std::strlen(name) : 0, value, value ? std::strlen(value) : 0);
}

int32_t FpXmlAddAttribute(FpXmlElement* e, int32_t result, const char* name, const char* value) {
    if (result) return result;
    return FpXmlSetAttributeStr(e, name, value);
}

int32_t FpXmlAddAttributeInt(FpXmlElement* e, int32_t result, const char* name, int32_t value) {
    if (result) return result;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", value);
    return FpXmlSetAttributeStr(e, name, buf);
}

int32_t FpXmlAddAttributeUInt(FpXmlElement* e, int32_t result, const char* name, uint32_t value) {
    if (result) return result;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u", value);
    return FpXmlSetAttributeStr(e, name, buf);
}

int32_t FpXmlAddChild(FpXmlElement* e, int32_t result, const char* name, const char* value, FpXmlElement** child) {
    if (child) *child = nullptr;
    if (result) return result;
    if (!e) return FPXML_BAD_ARGUMENT;
    FpXmlElement* c = FpXmlCreateElementStr(name, value);
    if (!c) return FPXML_NO_MEMORY;
    int32_t r = FpXmlAppendChild(e, c);
    if (r) {
        FpXmlFreeTree(c);
        return r;
    }
    if (child) *child = c;
    return FPXML_OK;
}

int32_t FpXmlAddChildInt(FpXmlElement* e, int32_t result, const char* name, int32_t value, FpXmlElement** child) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", value);
    return FpXmlAddChild(e, result, name, buf, child);
}

int32_t FpXmlAddChildUInt(FpXmlElement* e, int32_t result, const char* name, uint32_t value, FpXmlElement** child) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u", value);
    return FpXmlAddChild(e, result, name, buf, child);
}

const char* FpXmlGetPathValue(const FpXmlElement* root, const char* path) {
    if (!root || !path) return nullptr;
    while (*path == '/') ++path;
    const char* step;
    size_t len;
    if (!NextStep(path, &step, &len) || !NameIs(root->name, step, len)) return nullptr;
    const FpXmlElement* at = root;
    if (!*path) return root->value;
    while (NextStep(path, &step, &len)) {
        if (!*path) {  // last step: an attribute of the element reached, else a child's value
            if (const char* v = FpXmlGetAttrN(at, step, len)) return v;
            const FpXmlElement* c = FpXmlFindChild(at, step, len);
            return c ? c->value : nullptr;
        }
        at = FpXmlFindChild(at, step, len);
        if (!at) return nullptr;
    }
    return nullptr;
}

FpXmlElement* FpXmlFindPath(const FpXmlElement* e, const char* path) {
    if (!e || !path || !*path) return nullptr;
    const char* step;
    size_t len;
    const FpXmlElement* at = e;
    while (NextStep(path, &step, &len)) {
        at = FpXmlFindChild(at, step, len);
        if (!at) return nullptr;
    }
    return const_cast<FpXmlElement*>(at);
}

const char* FpXmlGetChildPathValue(const FpXmlElement* e, const char* path) {
    FpXmlElement* at = FpXmlFindPath(e, path);
    return at ? at->value : nullptr;
}

int32_t FpXmlSetPathValue(FpXmlElement* e, const char* path, const char* value, FpXmlPathResolver resolver,
                          void* context) {
    if (!e || !path || !*path) return FPXML_BAD_ARGUMENT;
    const char* step;
    size_t len;
    FpXmlElement* at = e;
    while (NextStep(path, &step, &len)) {
        bool append = len > 0 && step[len - 1] == '+';
        size_t name_len = append ? len - 1 : len;
        if (name_len == 0) return FPXML_BAD_ARGUMENT;
        int32_t kind = resolver ? resolver(context, step, name_len) : 0;
        if (kind == 1) {  // attribute: only as the last step
            if (*path) return FPXML_REFUSED;
            return FpXmlSetAttribute(at, step, name_len, value, value ? std::strlen(value) : 0);
        }
        if (kind != 0) return FPXML_REFUSED;
        FpXmlElement* next = append ? nullptr : FpXmlFindChild(at, step, name_len);
        if (!next) {
            next = FpXmlCreateElement(step, name_len, nullptr, 0);
            if (!next) return FPXML_NO_MEMORY;
            if (int32_t r = FpXmlAppendChild(at, next)) {
                FpXmlFreeTree(next);
                return r;
            }
        }
        at = next;
    }
    return FpXmlSetValueStr(at, value);
}
