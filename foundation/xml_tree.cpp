/*
 * Builds, searches, edits, copies and frees trees of XmlNode, whose attributes and children are
 * singly linked lists. Nodes own terminated copies of their strings, so input pointers need not
 * outlive a call. The lastAttr and lastChild pointers make appending quick, but they are checked
 * against the list before use, and code that unlinks an item must keep them in step. Setters copy
 * new text before they release the old, so running out of memory leaves the earlier content in
 * place. The path setters go further and remove the elements they created when a later step fails.
 */
#include "foundation/xml_tree.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "foundation/memory.h"

namespace {

constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_XML, PLAT_ERR_NO_MEMORY);
constexpr PlatformError kNotFound = PLAT_ERROR(PLAT_MOD_XML, PLAT_ERR_NOT_FOUND);
constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_XML, PLAT_ERR_BAD_ARGUMENT);

// Null counts as length 0, which lets the wrappers for terminated strings pass null on to the N
// functions, where it is checked.
uint32_t Length(const char* text) { return text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0; }

char* CopyText(const char* text, uint32_t n) {
    auto* copy = static_cast<char*>(MemAlloc(size_t{n} + 1));
    if (copy == nullptr) return nullptr;
    // Skipped for n of 0, where text may be null; the result is then an allocated empty string.
    if (n != 0) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// other need not be terminated, since it may be one step inside a path. Comparing the lengths
// first keeps "ab" from matching "abc" and memcmp inside both strings.
bool SameName(const char* name, const char* other, uint32_t n) {
    return name != nullptr && std::strlen(name) == n && std::memcmp(name, other, n) == 0;
}

// Null equals only null, so a missing text differs from an empty one.
bool SameText(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

void FreeAttrList(XmlAttr* attribute) {
    while (attribute != nullptr) {
        // Read before XmlFreeAttr releases the block that holds it.
        XmlAttr* next = attribute->next;
        XmlFreeAttr(attribute);
        attribute = next;
    }
}

// Unlinks and returns the first attribute of that name, or NULL.
XmlAttr* UnlinkAttr(XmlNode* node, const char* name, uint32_t n) {
    XmlAttr* previous = nullptr;
    // link is the address of the pointer that leads to the current attribute, so removing the
    // first one needs no special case. previous follows one step behind, only for the repair of
    // lastAttr.
    for (XmlAttr** link = &node->attributes; *link != nullptr; previous = *link, link = &(*link)->next) {
        if (SameName((*link)->name, name, n)) {
            XmlAttr* found = *link;
            *link = found->next;
            // The caller becomes the owner and gets a single attribute, free of any tie to the
            // list.
            found->next = nullptr;
            if (node->lastAttr == found) node->lastAttr = previous;
            return found;
        }
    }
    return nullptr;
}

// The list's last attribute: the kept one when it still ends the list, else found by walking.
XmlAttr* LastAttr(XmlNode* node) {
    XmlAttr* last = node->lastAttr;
    // A successor shows that the list has grown past the kept pointer, so that pointer cannot be
    // used as the end.
    if (last == nullptr || last->next != nullptr) {
        last = node->attributes;
        while (last != nullptr && last->next != nullptr) last = last->next;
    }
    return last;
}

// Keeps the order and reports the last copy for lastAttr. Null means failure but also an empty
// source list, so the caller must rule out the empty list first. After a failure *last must not be
// used.
XmlAttr* CloneAttrList(const XmlAttr* attribute, XmlAttr** last) {
    XmlAttr* head = nullptr;
    XmlAttr** tail = &head;
    *last = nullptr;
    for (; attribute != nullptr; attribute = attribute->next) {
        XmlAttr* copy = XmlCreateAttrN(attribute->name, Length(attribute->name), attribute->value,
                                       Length(attribute->value));
        if (copy == nullptr) {
            FreeAttrList(head);
            return nullptr;
        }
        *tail = copy;
        tail = &copy->next;
        *last = copy;
    }
    return head;
}

// One step of a "/"-separated path: [start, start + length), and where the next step begins.
struct Step {
    // Points into the path and is not terminated, so it must be used together with length.
    const char* start;
    uint32_t length;
    const char* rest;  // NULL after the last step
};

// "a/b" gives the step "a" with "b" left over. For "a/" the rest is an empty string and not null,
// so the next step has length 0, and that is how the path functions notice a trailing or doubled
// slash.
Step NextStep(const char* path) {
    const char* slash = std::strchr(path, '/');
    if (slash == nullptr) return {path, Length(path), nullptr};
    return {path, static_cast<uint32_t>(slash - path), slash + 1};
}

// The last child: the kept one when it still ends the list, else found by walking.
XmlNode* LastChild(const XmlNode* parent) {
    XmlNode* child = parent->lastChild;
    if (child != nullptr && child->nextSibling == nullptr) return child;
    child = parent->firstChild;
    while (child != nullptr && child->nextSibling != nullptr) child = child->nextSibling;
    return child;
}

// Undo for the path setters: the first element they created, removed again when a later step fails.
struct Created {
    XmlNode* parent = nullptr;
    XmlNode* node = nullptr;
    // Only the first element is kept, because those created after it lie below it and go with it
    // when it is removed.
    void Note(XmlNode* p, XmlNode* n) {
        if (node == nullptr) {
            parent = p;
            node = n;
        }
    }
    void Undo() {
        if (node != nullptr) XmlRemoveChild(parent, node, 1);
    }
};

// A new element of that name appended below parent and noted for undo; when it cannot be made, what
// was created before is undone and the result is NULL.
XmlNode* AppendNewChild(XmlNode* parent, const char* name, uint32_t n, Created& created) {
    XmlNode* child = XmlCreateNodeN(name, n, nullptr, 0);
    if (child == nullptr) {
        created.Undo();
        return nullptr;
    }
    // Linked before it is noted, because Undo finds the element through its parent's list.
    XmlAppendChild(parent, child);
    created.Note(parent, child);
    return child;
}

// The path setters' last step: the value, or the undo of what they created when it cannot be set.
PlatformError SetValueOrUndo(XmlNode* node, const char* value, Created& created) {
    PlatformError error = XmlSetValue(node, value);
    if (error != PLAT_OK) created.Undo();
    return error;
}

const char* Identity(const char* text) { return text; }

// These three are never null, since XmlSetNameMapper puts Identity in place of a null argument;
// XmlCloneMapped therefore calls them without a test.
XmlTextMapper g_mapElementName = Identity;
XmlTextMapper g_mapAttributeName = Identity;
XmlTextMapper g_mapAttributeValue = Identity;

}  // namespace

extern "C" {

// Orders by unsigned byte values, then by length, so "ab" comes before "abc". The result is
// exactly -1, 0 or 1. With a length of 0 memcmp is skipped, and the pointer may then be null.
int XmlCompareN(const char* a, uint32_t n, const char* b, uint32_t m) {
    uint32_t shorter = n < m ? n : m;
    int order = shorter != 0 ? std::memcmp(a, b, shorter) : 0;
    if (order != 0) return order < 0 ? -1 : 1;
    if (n == m) return 0;
    return n < m ? -1 : 1;
}

// The string still belongs to the node and is valid only until the name is replaced or the node
// freed; the other getters that return text hand out borrowed pointers in the same way.
const char* XmlGetName(const XmlNode* node) { return node != nullptr ? node->name : nullptr; }
const char* XmlGetValue(const XmlNode* node) { return node != nullptr ? node->value : nullptr; }

uint32_t XmlAttrCount(const XmlNode* node) {
    uint32_t count = 0;
    if (node != nullptr) {
        for (const XmlAttr* a = node->attributes; a != nullptr; a = a->next) ++count;
    }
    return count;
}

// Walks from the first attribute on every call, so visiting all of them by index takes quadratic
// time. An index past the end gives null, because the walk stops before it counts further.
static const XmlAttr* AttrAt(const XmlNode* node, uint32_t index) {
    if (node == nullptr) return nullptr;
    const XmlAttr* a = node->attributes;
    while (a != nullptr && index-- != 0) a = a->next;
    return a;
}

const char* XmlAttrNameAt(const XmlNode* node, uint32_t index) {
    const XmlAttr* a = AttrAt(node, index);
    return a != nullptr ? a->name : nullptr;
}

const char* XmlAttrValueAt(const XmlNode* node, uint32_t index) {
    const XmlAttr* a = AttrAt(node, index);
    return a != nullptr ? a->value : nullptr;
}

uint32_t XmlChildCount(const XmlNode* node) {
    uint32_t count = 0;
    if (node != nullptr) {
        for (const XmlNode* c = node->firstChild; c != nullptr; c = c->nextSibling) ++count;
    }
    return count;
}

XmlNode* XmlChildAt(const XmlNode* node, uint32_t index) {
    if (node == nullptr) return nullptr;
    XmlNode* c = node->firstChild;
    while (c != nullptr && index-- != 0) c = c->nextSibling;
    return c;
}

XmlNode* XmlNextSibling(const XmlNode* node) { return node != nullptr ? node->nextSibling : nullptr; }

const char* XmlGetAttrN(const XmlNode* node, const char* name, uint32_t n) {
    if (node == nullptr || name == nullptr) return nullptr;
    for (const XmlAttr* a = node->attributes; a != nullptr; a = a->next) {
        if (SameName(a->name, name, n)) return a->value;
    }
    return nullptr;
}

const char* XmlGetAttr(const XmlNode* node, const char* name) { return XmlGetAttrN(node, name, Length(name)); }

// Looks at direct children only and returns the first match in document order.
XmlNode* XmlFindChildN(const XmlNode* node, const char* name, uint32_t n) {
    if (node == nullptr || name == nullptr) return nullptr;
    for (XmlNode* c = node->firstChild; c != nullptr; c = c->nextSibling) {
        if (SameName(c->name, name, n)) return c;
    }
    return nullptr;
}

XmlNode* XmlFindChild(const XmlNode* node, const char* name) { return XmlFindChildN(node, name, Length(name)); }

// Goes on from a child found earlier, so together with XmlFindChild it visits all children of one
// name. It only looks at later siblings.
XmlNode* XmlFindNextChild(const XmlNode* child, const char* name) {
    if (child == nullptr || name == nullptr) return nullptr;
    uint32_t n = Length(name);
    for (XmlNode* c = child->nextSibling; c != nullptr; c = c->nextSibling) {
        if (SameName(c->name, name, n)) return c;
    }
    return nullptr;
}

uint32_t XmlCountChildrenNamed(const XmlNode* node, const char* name) {
    uint32_t count = 0;
    for (XmlNode* c = XmlFindChild(node, name); c != nullptr; c = XmlFindNextChild(c, name)) ++count;
    return count;
}

// Takes the first matching child at each step and never goes back. If the first "a" has no "b" but
// the second has, "a/b" is not found. An empty path or an empty step gives null too.
XmlNode* XmlFindPath(const XmlNode* node, const char* path) {
    if (node == nullptr || path == nullptr) return nullptr;
    const XmlNode* current = node;
    const char* rest = path;
    while (rest != nullptr) {
        Step step = NextStep(rest);
        if (step.length == 0) return nullptr;
        current = XmlFindChildN(current, step.start, step.length);
        if (current == nullptr) return nullptr;
        rest = step.rest;
    }
    return const_cast<XmlNode*>(current);
}

const char* XmlGetChildPathValue(const XmlNode* node, const char* path) {
    if (node == nullptr || path == nullptr) return nullptr;
    // The empty path means the node itself here, unlike in XmlFindPath, where it finds nothing.
    if (*path == '\0') return node->value;
    return XmlGetValue(XmlFindPath(node, path));
}

// The path starts with the name of the node itself, after one optional "/". Its last step may name
// an attribute or a child, and the attribute wins: "/a/b/c" on <a><b c="1"><c>2</c></b></a> gives
// "1".
const char* XmlGetPathValue(const XmlNode* node, const char* path) {
    if (node == nullptr || path == nullptr) return nullptr;
    if (*path == '/') ++path;
    Step step = NextStep(path);
    if (step.length == 0 || !SameName(node->name, step.start, step.length)) return nullptr;
    if (step.rest == nullptr) return node->value;
    const XmlNode* current = node;
    // Descends through the middle steps only and stops with the last one in step, since that one
    // may be an attribute.
    for (step = NextStep(step.rest); step.rest != nullptr; step = NextStep(step.rest)) {
        if (step.length == 0) return nullptr;
        current = XmlFindChildN(current, step.start, step.length);
        if (current == nullptr) return nullptr;
    }
    if (step.length == 0) return nullptr;
    for (const XmlAttr* a = current->attributes; a != nullptr; a = a->next) {
        if (SameName(a->name, step.start, step.length)) return a->value;
    }
    return XmlGetValue(XmlFindChildN(current, step.start, step.length));
}

// Order matters for attributes as well as for children, so the same attributes in another order
// make two elements unequal. Siblings of the two starting nodes are not compared. The recursion is
// as deep as the tree.
int XmlEqual(const XmlNode* a, const XmlNode* b) {
    if (a == nullptr || b == nullptr) return a == b ? 1 : 0;
    if (!SameText(a->name, b->name) || !SameText(a->value, b->value)) return 0;
    const XmlAttr* x = a->attributes;
    const XmlAttr* y = b->attributes;
    for (; x != nullptr && y != nullptr; x = x->next, y = y->next) {
        if (!SameText(x->name, y->name) || !SameText(x->value, y->value)) return 0;
    }
    if (x != nullptr || y != nullptr) return 0;
    const XmlNode* c = a->firstChild;
    const XmlNode* d = b->firstChild;
    for (; c != nullptr && d != nullptr; c = c->nextSibling, d = d->nextSibling) {
        if (!XmlEqual(c, d)) return 0;
    }
    return c == nullptr && d == nullptr ? 1 : 0;
}

// The node starts with every link and string null. It has no name yet, which the caller must set
// before using it as an element.
XmlNode* XmlAllocNode(void) {
    auto* node = static_cast<XmlNode*>(MemAlloc(sizeof(XmlNode)));
    if (node != nullptr) std::memset(node, 0, sizeof *node);
    return node;
}

// Null stands for a missing name as well as for no memory. An empty value is fine and is stored as
// null.
XmlNode* XmlCreateNodeN(const char* name, uint32_t n, const char* value, uint32_t m) {
    if (name == nullptr || n == 0) return nullptr;
    XmlNode* node = XmlAllocNode();
    if (node == nullptr) return nullptr;
    if (XmlSetNameN(node, name, n) != PLAT_OK || XmlSetValueN(node, value, m) != PLAT_OK) {
        XmlFreeNode(node);
        return nullptr;
    }
    return node;
}

XmlNode* XmlCreateNode(const char* name, const char* value) {
    return XmlCreateNodeN(name, Length(name), value, Length(value));
}

// The parent takes over the child. The child must not be in any list already; one that is has to
// be unlinked first with XmlRemoveChild and freeChild 0.
PlatformError XmlAppendChild(XmlNode* parent, XmlNode* child) {
    if (parent == nullptr || child == nullptr) return kBadArgument;
    // Without a first child the list is empty, whatever lastChild says, so the kept pointer is not
    // consulted.
    XmlNode* last = parent->firstChild == nullptr ? nullptr : LastChild(parent);
    if (last == nullptr) {
        parent->firstChild = child;
    } else {
        last->nextSibling = child;
    }
    // A child may bring siblings of its own; the list now ends where theirs does.
    while (child->nextSibling != nullptr) child = child->nextSibling;
    parent->lastChild = child;
    return PLAT_OK;
}

PlatformError XmlRemoveChild(XmlNode* parent, XmlNode* child, int freeChild) {
    if (parent == nullptr || child == nullptr) return kBadArgument;
    XmlNode* previous = nullptr;
    for (XmlNode** link = &parent->firstChild; *link != nullptr; previous = *link, link = &(*link)->nextSibling) {
        if (*link == child) {
            *link = child->nextSibling;
            // previous is null when the first child is removed, which is right for an only child.
            // Leaving the old pointer in place would make a later append write into a node that
            // may be freed.
            if (parent->lastChild == child || child->nextSibling == nullptr) parent->lastChild = previous;
            // Done even when the child is kept, because XmlAppendChild would otherwise bring its
            // former siblings along.
            child->nextSibling = nullptr;
            if (freeChild) XmlFreeNode(child);
            return PLAT_OK;
        }
    }
    return kNotFound;
}

PlatformError XmlSetNameN(XmlNode* node, const char* name, uint32_t n) {
    if (node == nullptr || name == nullptr || n == 0) return kBadArgument;
    // Copied before the old name is released, so name may point into the node's own name, and a
    // failed allocation changes nothing.
    char* copy = CopyText(name, n);
    if (copy == nullptr) return kNoMemory;
    MemFree(node->name);
    node->name = copy;
    return PLAT_OK;
}

PlatformError XmlSetName(XmlNode* node, const char* name) { return XmlSetNameN(node, name, Length(name)); }

PlatformError XmlSetValueN(XmlNode* node, const char* text, uint32_t n) {
    if (node == nullptr) return kBadArgument;
    // Empty text is stored as null, so an element without text and one with empty text look the
    // same and compare equal.
    char* copy = nullptr;
    if (text != nullptr && n != 0) {
        copy = CopyText(text, n);
        if (copy == nullptr) return kNoMemory;
    }
    MemFree(node->value);
    node->value = copy;
    return PLAT_OK;
}

PlatformError XmlSetValue(XmlNode* node, const char* text) { return XmlSetValueN(node, text, Length(text)); }

// Follows the path below node and sets the value of its last element. With create 0 a missing step
// gives kNotFound and the tree stays as it was. For "a/b" where only "a" exists, "b" is appended,
// and it is removed again if the value cannot be stored.
PlatformError XmlSetPathValue(XmlNode* node, const char* path, const char* value, int create) {
    if (node == nullptr || path == nullptr || *path == '\0' || *path == '/') return kBadArgument;
    // The whole path is checked first, so that a bad step near its end cannot leave new elements
    // behind.
    for (const char* rest = path; rest != nullptr; rest = NextStep(rest).rest) {
        if (NextStep(rest).length == 0) return kBadArgument;
    }
    Created created;
    XmlNode* current = node;
    for (const char* rest = path; rest != nullptr;) {
        Step step = NextStep(rest);
        XmlNode* next = XmlFindChildN(current, step.start, step.length);
        if (next == nullptr) {
            if (!create) return kNotFound;
            next = AppendNewChild(current, step.start, step.length, created);
            // Steps of length 0 were ruled out above, so a null here can only come from a failed
            // allocation.
            if (next == nullptr) return kNoMemory;
        }
        current = next;
        rest = step.rest;
    }
    return SetValueOrUndo(current, value, created);
}

PlatformError XmlSetPathUInt(XmlNode* node, const char* path, uint32_t value, int create) {
    // The largest value, 4294967295, takes ten digits and a terminator, so it always fits.
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIu32, value);
    return XmlSetPathValue(node, path, text, create);
}

XmlAttr* XmlCreateAttrN(const char* name, uint32_t n, const char* value, uint32_t m) {
    // A null value with length 0 is accepted and becomes an allocated empty string, so an
    // attribute made here never has a null value.
    if (name == nullptr || n == 0 || (value == nullptr && m != 0)) return nullptr;
    auto* attribute = static_cast<XmlAttr*>(MemAlloc(sizeof(XmlAttr)));
    if (attribute == nullptr) return nullptr;
    attribute->next = nullptr;
    attribute->name = CopyText(name, n);
    attribute->value = CopyText(value, m);
    // Tested only after both copies were tried: the block is not cleared when allocated, so
    // XmlFreeAttr may run only once both fields have been set.
    if (attribute->name == nullptr || attribute->value == nullptr) {
        XmlFreeAttr(attribute);
        return nullptr;
    }
    return attribute;
}

// Frees this attribute alone and leaves its successor to the caller, who must have unlinked it or
// saved next.
void XmlFreeAttr(XmlAttr* attribute) {
    if (attribute == nullptr) return;
    MemFree(attribute->name);
    MemFree(attribute->value);
    MemFree(attribute);
}

// The node takes over the attribute on success; after a bad argument it still belongs to the
// caller. An attribute of the same name is replaced, which keeps names unique, and the new one
// goes to the end of the list.
PlatformError XmlAppendAttr(XmlNode* node, XmlAttr* attribute) {
    if (node == nullptr || attribute == nullptr || attribute->name == nullptr) return kBadArgument;
    XmlAttr* old = UnlinkAttr(node, attribute->name, Length(attribute->name));
    if (old != attribute) XmlFreeAttr(old);  // re-appending an attribute the node holds just moves it
    // Looked up after the unlinking, which may have removed the very attribute that was last.
    XmlAttr* last = LastAttr(node);
    // Unlike XmlAppendChild, this takes a single attribute and drops whatever was linked behind
    // it.
    attribute->next = nullptr;
    if (last == nullptr) {
        node->attributes = attribute;
    } else {
        last->next = attribute;
    }
    node->lastAttr = attribute;
    return PLAT_OK;
}

PlatformError XmlSetAttrN(XmlNode* node, const char* name, uint32_t n, const char* value, uint32_t m) {
    if (node == nullptr || name == nullptr || n == 0) return kBadArgument;
    if (value == nullptr || m == 0) {
        // An empty value removes the attribute, and it is no error when there was none, whereas
        // XmlRemoveAttrN answers kNotFound.
        XmlFreeAttr(UnlinkAttr(node, name, n));
        return PLAT_OK;
    }
    // Made before the old one goes, so value may point into the attribute being replaced, and
    // running out of memory leaves that one in place.
    XmlAttr* attribute = XmlCreateAttrN(name, n, value, m);
    if (attribute == nullptr) return kNoMemory;
    return XmlAppendAttr(node, attribute);
}

PlatformError XmlSetAttr(XmlNode* node, const char* name, const char* value) {
    return XmlSetAttrN(node, name, Length(name), value, Length(value));
}

PlatformError XmlSetAttrLong(XmlNode* node, const char* name, int32_t value) {
    // The longest text, "-2147483648", takes 11 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    return XmlSetAttr(node, name, text);
}

PlatformError XmlSetAttrULong(XmlNode* node, const char* name, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%" PRIu32, value);
    return XmlSetAttr(node, name, text);
}

PlatformError XmlRemoveAttrN(XmlNode* node, const char* name, uint32_t n) {
    if (node == nullptr || name == nullptr || n == 0) return kBadArgument;
    XmlAttr* found = UnlinkAttr(node, name, n);
    if (found == nullptr) return kNotFound;
    XmlFreeAttr(found);
    return PLAT_OK;
}

// With withChildren 0 only the name, value and attributes are copied. The copy has no siblings,
// and the caller owns it. A failure anywhere below gives null, never a partial tree.
XmlNode* XmlClone(const XmlNode* node, int withChildren) {
    if (node == nullptr) return nullptr;
    XmlNode* copy = XmlAllocNode();
    if (copy == nullptr) return nullptr;
    // Each part is either absent in the source or must be copied successfully. The first failure
    // skips the rest, whose fields are still null, so the partial copy can be freed.
    bool ok = (node->name == nullptr || (copy->name = CopyText(node->name, Length(node->name))) != nullptr) &&
              (node->value == nullptr || (copy->value = CopyText(node->value, Length(node->value))) != nullptr) &&
              (node->attributes == nullptr ||
               (copy->attributes = CloneAttrList(node->attributes, &copy->lastAttr)) != nullptr);
    if (ok && withChildren) {
        XmlNode** tail = &copy->firstChild;
        for (const XmlNode* c = node->firstChild; c != nullptr && ok; c = c->nextSibling) {
            *tail = XmlClone(c, 1);
            // A failed clone stores null in the link, which leaves the children copied so far
            // properly ended for XmlFreeNode.
            ok = *tail != nullptr;
            if (ok) {
                copy->lastChild = *tail;
                tail = &(*tail)->nextSibling;
            }
        }
    }
    if (!ok) {
        XmlFreeNode(copy);
        return nullptr;
    }
    return copy;
}

PlatformError XmlAssign(XmlNode* target, const XmlNode* source) {
    if (target == nullptr || source == nullptr) return kBadArgument;
    // The clone is complete before the target changes, so a failure leaves the target alone, and
    // source may even be the target or lie inside it.
    XmlNode* copy = XmlClone(source, 1);
    if (copy == nullptr) return kNoMemory;
    // Swap the contents; the target keeps its place among its siblings.
    XmlNode old = *target;
    target->name = copy->name;
    target->value = copy->value;
    target->attributes = copy->attributes;
    target->lastAttr = copy->lastAttr;
    target->firstChild = copy->firstChild;
    target->lastChild = copy->lastChild;
    copy->name = old.name;
    copy->value = old.value;
    copy->attributes = old.attributes;
    copy->lastAttr = old.lastAttr;
    copy->firstChild = old.firstChild;
    copy->lastChild = old.lastChild;
    // The copy now holds the target's old contents, and they go with it. Pointers to the former
    // children and strings end here, source included if it was one of those children.
    XmlFreeNode(copy);
    return PLAT_OK;
}

// Frees the node and all below it, but not its siblings; a node in a list must be unlinked first,
// or its neighbours keep a pointer to it.
void XmlFreeNode(XmlNode* node) {
    if (node == nullptr) return;
    // Iterative: the node's descendants are threaded onto one work list through their sibling
    // links, so a deep tree cannot exhaust the stack.
    node->nextSibling = nullptr;
    XmlNode* head = node;
    XmlNode* tail = node;
    while (head != nullptr) {
        if (head->firstChild != nullptr) {
            // The children go to the end of the work list. For a with children b and c, and d
            // below c, the list grows to a, b, c, d.
            tail->nextSibling = head->firstChild;
            while (tail->nextSibling != nullptr) tail = tail->nextSibling;
            head->firstChild = nullptr;
        }
        // Read only after the children were added: when head is also the tail, they hang on this
        // very link.
        XmlNode* next = head->nextSibling;
        MemFree(head->name);
        MemFree(head->value);
        FreeAttrList(head->attributes);
        MemFree(head);
        head = next;
    }
}

void XmlFreeTree(XmlNode** root) {
    if (root == nullptr) return;
    XmlFreeNode(*root);
    *root = nullptr;
}

// Sets all three at once, so a null argument resets that mapper to Identity instead of keeping the
// earlier one.
void XmlSetNameMapper(XmlTextMapper elementName, XmlTextMapper attributeName, XmlTextMapper attributeValue) {
    g_mapElementName = elementName != nullptr ? elementName : Identity;
    g_mapAttributeName = attributeName != nullptr ? attributeName : Identity;
    g_mapAttributeValue = attributeValue != nullptr ? attributeValue : Identity;
}

// Copies a tree with the mappers applied to element names, attribute names and attribute values;
// the text of elements is copied unchanged. An element or attribute name mapped to null or to an
// empty string fails the whole copy.
XmlNode* XmlCloneMapped(const XmlNode* node) {
    if (node == nullptr) return nullptr;
    const char* name = g_mapElementName(node->name);
    XmlNode* copy = XmlCreateNode(name, node->value);
    if (copy == nullptr) return nullptr;
    bool ok = true;
    for (const XmlAttr* a = node->attributes; a != nullptr && ok; a = a->next) {
        const char* attributeName = g_mapAttributeName(a->name);
        // The mapped name is still in use while this mapper runs, so the two must not return the
        // same reused buffer. A value mapped to null or to an empty string leaves the attribute
        // out, and if two names map to one, the later attribute wins.
        const char* attributeValue = g_mapAttributeValue(a->value);
        ok = attributeName != nullptr && *attributeName != '\0' &&
             XmlSetAttr(copy, attributeName, attributeValue) == PLAT_OK;
    }
    for (const XmlNode* c = node->firstChild; c != nullptr && ok; c = c->nextSibling) {
        XmlNode* child = XmlCloneMapped(c);
        ok = child != nullptr && XmlAppendChild(copy, child) == PLAT_OK;
    }
    if (!ok) {
        XmlFreeNode(copy);
        return nullptr;
    }
    return copy;
}

// Like XmlSetPathValue with create set, but resolve decides whether a step is an element or an
// attribute, and a "+" at its end appends a new element even if one of that name exists. "a/b+/c"
// finds or creates "a", adds another "b" to it and puts "c" into that one.
PlatformError XmlSetPathResolved(XmlNode* node, const char* path, const char* value, XmlStepResolver resolve) {
    if (node == nullptr || path == nullptr || *path == '\0' || *path == '/' || resolve == nullptr) {
        return kBadArgument;
    }
    // Check every step before changing anything.
    for (const char* rest = path; rest != nullptr;) {
        Step step = NextStep(rest);
        bool append = step.length != 0 && step.start[step.length - 1] == '+';
        uint32_t n = step.length - (append ? 1 : 0);
        if (n == 0) return kBadArgument;
        for (uint32_t i = 0; i < n; ++i) {
            if (!XmlIsNameChar(step.start[i])) return kBadArgument;
        }
        // resolve sees the step without its "+" and must go by the length, as the text runs on
        // behind it. It is asked again in the second pass and has to give the same answer then.
        int kind = resolve(step.start, n);
        // An attribute has nothing below it and cannot occur twice, so it may only be the last
        // step and takes no "+".
        if (kind == XML_STEP_ATTRIBUTE && (append || step.rest != nullptr)) return kBadArgument;
        if (kind != XML_STEP_ATTRIBUTE && kind != XML_STEP_ELEMENT) return kBadArgument;
        rest = step.rest;
    }
    Created created;
    XmlNode* current = node;
    for (const char* rest = path; rest != nullptr;) {
        Step step = NextStep(rest);
        // The first pass has refused empty steps, so the index cannot go below zero.
        bool append = step.start[step.length - 1] == '+';
        uint32_t n = step.length - (append ? 1 : 0);
        if (resolve(step.start, n) == XML_STEP_ATTRIBUTE) {
            // An empty value removes the attribute and counts as success, so elements created on
            // the way stay.
            PlatformError error = XmlSetAttrN(current, step.start, n, value, Length(value));
            if (error != PLAT_OK) created.Undo();
            return error;
        }
        XmlNode* next = append ? nullptr : XmlFindChildN(current, step.start, n);
        if (next == nullptr) {
            next = AppendNewChild(current, step.start, n, created);
            if (next == nullptr) return kNoMemory;
        }
        current = next;
        rest = step.rest;
    }
    return SetValueOrUndo(current, value, created);
}

}  // extern "C"
