// Tree, attribute and path operations of the fingerprint XML library.
#include "fingerprint/fp_xml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "fingerprint/fp_xml_pool.h"

namespace {

// The copies are later measured with strlen and handed out as C strings, so they have to end in a
// NUL even when s is a slice of a longer text.
char* Dup(const char* s, size_t n) { return FpXmlPoolDup(s, n); }

// s need not be terminated, which lets callers pass a slice of a path. Comparing lengths first
// keeps "DATA" from matching "DATA2" and keeps memcmp inside both strings.
bool NameIs(const char* name, const char* s, size_t n) { return std::strlen(name) == n && std::memcmp(name, s, n) == 0; }

// Frees a and everything linked after it; to free a single attribute, cut its next pointer first.
void FreeAttrs(FpXmlAttr* a) {
    while (a) {
        FpXmlAttr* next = a->next;
        FpXmlPoolFree(a->name);
        FpXmlPoolFree(a->value);
        FpXmlPoolFree(a);
        a = next;
    }
}

// Null for an empty list, which is the value last_attribute must then have.
FpXmlAttr* FindTail(FpXmlAttr* a) {
    while (a && a->next) a = a->next;
    return a;
}

// Next step of a "/"-separated path: [*start, *start + *len); false at the end.
bool NextStep(const char*& p, const char** start, size_t* len) {
    // A slash at the end adds no step: "a/" gives just "a". A doubled slash does give an empty
    // one: "a//b" yields "a", "" and "b".
    if (!*p) return false;
    const char* e = std::strchr(p, '/');
    size_t n = e ? static_cast<size_t>(e - p) : std::strlen(p);
    *start = p;
    *len = n;
    p += n;
    // Moving past the slash lets callers test *p right after a step to learn whether it was the
    // last.
    if (*p == '/') ++p;
    return true;
}

}  // namespace

// The caller owns the result until it is appended to a parent. An empty value is stored as null,
// so the two cannot be told apart later.
FpXmlElement* FpXmlCreateElement(const char* name, size_t name_len, const char* value, size_t value_len) {
    if (!name || name_len == 0) return nullptr;
    auto* e = static_cast<FpXmlElement*>(FpXmlPoolAlloc(sizeof(FpXmlElement)));
    if (!e) return nullptr;
    *e = FpXmlElement{};
    e->name = Dup(name, name_len);
    // The element was reset to its defaults first, so whichever copies are missing are null when
    // the half-built element is freed.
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
// Releases the array of child pointers but not the children, which FpXmlFreeTree must have queued
// or freed before.
void FreeOne(FpXmlElement* e) {
    FpXmlPoolFree(e->children);
    FreeAttrs(e->attributes);
    FpXmlPoolFree(e->name);
    FpXmlPoolFree(e->value);
    FpXmlPoolFree(e);
}

// Elements waiting to be freed: a document's fit in place, deep or wide parsed trees spill to the heap.
struct PendingElements {
    // A stack whose first 128 entries live here and the rest in spill, with size counting both. At
    // size 130 spill holds two; Pop takes its last and leaves 129.
    FpXmlElement* inline_[128];
    std::vector<FpXmlElement*> spill;
    size_t size = 0;

    void Push(FpXmlElement* e) {  // may throw std::bad_alloc
        if (size < 128) {
            inline_[size++] = e;
        } else {
            // push_back comes before the increment, so when it throws, size still matches what is
            // stored.
            spill.push_back(e);
            ++size;
        }
    }
    // Must not be called at size 0, where the decrement would wrap.
    FpXmlElement* Pop() {
        --size;
        if (size < 128) return inline_[size];
        FpXmlElement* e = spill.back();
        spill.pop_back();
        return e;
    }
};
}  // namespace

// Iterative, so that a deeply nested parsed text cannot exhaust the stack.
void FpXmlFreeTree(FpXmlElement* e) {
    if (!e) return;
    PendingElements pending;
    // Goes into the fixed array and so cannot throw, which is why it may stand outside the try
    // block.
    pending.Push(e);
    while (pending.size) {
        FpXmlElement* at = pending.Pop();
        // Declared outside the try so that the handler resumes at the child whose Push failed;
        // those before it are already queued and must not be freed twice.
        uint32_t i = 0;
        try {
            for (; i < at->child_count; ++i) pending.Push(at->children[i]);
        } catch (const std::bad_alloc&) {
            for (; i < at->child_count; ++i) FpXmlFreeTree(at->children[i]);  // out of memory: recursion for the rest
        }
        at->child_count = 0;
        FreeOne(at);
    }
}

// Nulling the caller's pointer makes a second call harmless.
void FpXmlFreeTreeRef(FpXmlElement** e) {
    if (!e) return;
    FpXmlFreeTree(*e);
    *e = nullptr;
}

// On success the parent owns the child; on any failure ownership stays with the caller, who has to
// free it. The child is not checked for already having a parent.
int32_t FpXmlAppendChild(FpXmlElement* parent, FpXmlElement* child) {
    if (!parent || !child) return FPXML_BAD_ARGUMENT;
    if (parent->child_count == parent->child_capacity) {
        // Starts at 4 and grows by a quarter: 4, 5, 6, 7, 8, 10, 12.
        uint32_t cap = parent->child_capacity == 0 ? 4 : parent->child_capacity * 5 / 4;
        // Below 4 the quarter rounds away to nothing: capacity 3 gives 15 / 4 = 3, so 5 is used
        // instead.
        if (cap <= parent->child_capacity) cap = parent->child_capacity + 2;
        auto* grown = static_cast<FpXmlElement**>(FpXmlPoolGrow(
            parent->children, parent->child_count * sizeof(FpXmlElement*), cap * sizeof(FpXmlElement*)));
        // The parent's count and capacity are still untouched here; they change only once the
        // larger array exists.
        if (!grown) return FPXML_NO_MEMORY;
        for (uint32_t i = parent->child_capacity; i < cap; ++i) grown[i] = nullptr;
        parent->children = grown;
        parent->child_capacity = cap;
    }
    parent->children[parent->child_count++] = child;
    return FPXML_OK;
}

// Finds the child by address, not by name, and keeps the order of the others. With free_it false
// the caller takes over the child.
int32_t FpXmlRemoveChild(FpXmlElement* parent, FpXmlElement* child, bool free_it) {
    if (!parent || !child) return FPXML_BAD_ARGUMENT;
    for (uint32_t i = 0; i < parent->child_count; ++i) {
        if (parent->children[i] != child) continue;
        // Closes the gap: removing the second of three moves one pointer down, and the vacated
        // last slot is then nulled.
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

// The first match wins; later children of the same name can be reached only by index.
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
    // Copied before the old value is freed, so running out of memory keeps the old text, and text
    // may even point into it. Null or empty text clears the value.
    if (text && len && !(copy = Dup(text, len))) return FPXML_NO_MEMORY;
    FpXmlPoolFree(e->value);
    e->value = copy;
    return FPXML_OK;
}

int32_t FpXmlSetValueStr(FpXmlElement* e, const char* text) { return FpXmlSetValueN(e, text, text ? std::strlen(text) : 0); }

// Consumes heap_text, which must come from malloc, whether or not the call succeeds; the element
// keeps its own pool copy.
int32_t FpXmlTakeValue(FpXmlElement* e, char* heap_text) {
    int32_t r = e ? FpXmlSetValueStr(e, heap_text) : FPXML_BAD_ARGUMENT;
    std::free(heap_text);
    return r;
}

uint32_t FpXmlAttrCount(const FpXmlElement* e) {
    uint32_t n = 0;
    for (FpXmlAttr* a = e ? e->attributes : nullptr; a; a = a->next) ++n;
    return n;
}

namespace {
// Walks the list from its head, so looping over all indexes is quadratic. An index past the end
// runs into the null link and gives null.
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
    // link addresses whichever pointer leads to the current attribute, so unlinking the head needs
    // no special case.
    for (FpXmlAttr** link = &e->attributes; *link; link = &(*link)->next) {
        if (!NameIs((*link)->name, name, len)) continue;
        FpXmlAttr* gone = *link;
        *link = gone->next;
        // Appending goes through last_attribute, which would otherwise point to freed memory.
        if (e->last_attribute == gone) e->last_attribute = FindTail(e->attributes);
        // Without this FreeAttrs would go on to free every attribute after the removed one.
        gone->next = nullptr;
        FreeAttrs(gone);
        return FPXML_OK;
    }
    // An absent name counts as success, so the setters can remove without looking first.
    return FPXML_OK;
}

// Takes over value, a pool string or null, even on failure. It checks neither its arguments nor
// duplicates, so the caller must pass a valid element and name and remove any old attribute of
// that name.
int32_t FpXmlAppendAttributeOwned(FpXmlElement* e, const char* name, size_t len, char* value) {
    auto* a = static_cast<FpXmlAttr*>(FpXmlPoolAlloc(sizeof(FpXmlAttr)));
    char* n = Dup(name, len);
    if (!a || !n) {
        // One of the two allocations may have succeeded, so both are released.
        FpXmlPoolFree(a);
        FpXmlPoolFree(n);
        FpXmlPoolFree(value);
        return FPXML_NO_MEMORY;
    }
    *a = FpXmlAttr{n, value, nullptr};
    if (e->last_attribute)
        e->last_attribute->next = a;
    else
        e->attributes = a;
    e->last_attribute = a;
    return FPXML_OK;
}

int32_t FpXmlSetAttributeTake(FpXmlElement* e, const char* name, char* heap_value) {
    char* value = nullptr;
    // The copy is needed because attributes are released to the pool while heap_value comes from
    // malloc. A null heap_value skips it and the call just removes the attribute.
    if (e && name && *name && heap_value && !(value = Dup(heap_value, std::strlen(heap_value)))) {
        std::free(heap_value);
        return FPXML_NO_MEMORY;
    }
    std::free(heap_value);
    if (!e || !name || !*name) return FPXML_BAD_ARGUMENT;
    size_t len = std::strlen(name);
    FpXmlRemoveAttrN(e, name, len);
    if (!value) return FPXML_OK;
    return FpXmlAppendAttributeOwned(e, name, len, value);
}

int32_t FpXmlSetAttribute(FpXmlElement* e, const char* name, size_t name_len, const char* value, size_t value_len) {
    if (!e || !name || name_len == 0) return FPXML_BAD_ARGUMENT;
    char* v = nullptr;
    // Made before the old attribute goes, so value may point at its current text and a failed copy
    // leaves it in place. name, by contrast, is copied after the removal and must not point into
    // the attribute being replaced.
    if (value && !(v = Dup(value, value_len))) return FPXML_NO_MEMORY;
    FpXmlRemoveAttrN(e, name, name_len);
    if (!v) return FPXML_OK;
    // A replaced attribute moves to the end: setting A on the list A, B gives B, A.
    return FpXmlAppendAttributeOwned(e, name, name_len, v);
}

int32_t FpXmlSetAttributeStr(FpXmlElement* e, const char* name, const char* value) {
    return FpXmlSetAttribute(e, name, name ? std::strlen(name) : 0, value, value ? std::strlen(value) : 0);
}

int32_t FpXmlAddAttribute(FpXmlElement* e, int32_t result, const char* name, const char* value) {
    // Returned before e is looked at, so e may be null once an earlier step in the chain has
    // failed.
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
    // Values above the signed range stay positive: 3000000000 is printed as such, where the signed
    // variant would show -1294967296.
    std::snprintf(buf, sizeof buf, "%u", value);
    return FpXmlSetAttributeStr(e, name, buf);
}

// The pointer stored in child is borrowed, since the tree owns the element, and it is null after
// any failure. An unusable name is also reported as no memory.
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

// The first step must be the root's own name. For "FINGERPRINT/DATA/COUNT" the root matches, DATA
// is found as a child, and COUNT is tried as an attribute of DATA before a child of that name.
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

// Unlike FpXmlGetPathValue, the first step already names a child of e, and attributes are never
// considered.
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
    // Null means either that no such element exists or that it has no value.
    return at ? at->value : nullptr;
}

// Walks the path from the children of e, creating elements that are missing. A step ending in "+"
// adds a new element even if one exists: "A/B+" reuses A and gives it another B. Elements created
// before a later step fails remain in the tree.
int32_t FpXmlSetPathValue(FpXmlElement* e, const char* path, const char* value, FpXmlPathResolver resolver,
                          void* context) {
    if (!e || !path || !*path) return FPXML_BAD_ARGUMENT;
    const char* step;
    size_t len;
    FpXmlElement* at = e;
    while (NextStep(path, &step, &len)) {
        bool append = len > 0 && step[len - 1] == '+';
        size_t name_len = append ? len - 1 : len;
        // Rejects a bare "+" and the empty step of a doubled slash.
        if (name_len == 0) return FPXML_BAD_ARGUMENT;
        // Without a resolver each step is an element. step is not terminated at name_len, so a
        // resolver has to respect the length.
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
    // Replaces the text of the last element; a null value clears it but leaves the element.
    return FpXmlSetValueStr(at, value);
}
