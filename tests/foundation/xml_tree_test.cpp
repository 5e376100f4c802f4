/*
 * Builds small trees by hand and checks lookups, edits, copies, comparison and freeing. Most tests
 * start from the tree made by Sample or from a single node, change it through the Xml functions,
 * and read it back by path, by position or as a string of names. A Tree owns the root, and
 * appended nodes belong to their parent, so a raw node pointer needs freeing only when it was
 * never attached or has been detached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/xml_tree.h"
#include "mem_test_support.h"

namespace {

using fa_test::Tree;

class XmlTree : public fa_test::MemoryStarted {
protected:
    // <doc id="7"><a>first<b>b1</b></a><a><b>b2</b><c>c2</c></a><v>text</v></doc>
    static Tree Sample() {
        Tree doc(XmlCreateNode("doc", nullptr));
        XmlSetAttr(doc.get(), "id", "7");
        // Both "a" elements are filled before they are attached. They differ on purpose: the first
        // has a value and no "c", the second has a "c" and no value, which shows which of the two
        // a lookup picked.
        XmlNode* a1 = XmlCreateNode("a", "first");
        XmlAppendChild(a1, XmlCreateNode("b", "b1"));
        XmlNode* a2 = XmlCreateNode("a", nullptr);
        XmlAppendChild(a2, XmlCreateNode("b", "b2"));
        XmlAppendChild(a2, XmlCreateNode("c", "c2"));
        XmlAppendChild(doc.get(), a1);
        XmlAppendChild(doc.get(), a2);
        XmlAppendChild(doc.get(), XmlCreateNode("v", "text"));
        return doc;
    }

    // Puts a comma after each name, so z and x give "z,x," and a node without attributes gives an
    // empty string.
    static std::string AttrNames(const XmlNode* node) {
        std::string names;
        for (uint32_t i = 0; i < XmlAttrCount(node); ++i) names += std::string(XmlAttrNameAt(node, i)) + ",";
        return names;
    }
};

// The two lookups start at different places. XmlGetChildPathValue takes its first step among the
// node's children, while XmlGetPathValue expects the first step to name the node itself. Each step
// settles on the first match and never goes back to try a later sibling, which is why "a/c" finds
// nothing.
TEST_F(XmlTree, PathLookups) {
    Tree doc = Sample();
    struct {
        const char* path;
        const char* childPathValue;  // XmlGetChildPathValue
        const char* pathValue;       // XmlGetPathValue
    } cases[] = {
        {"a/b", "b1", nullptr},
        {"a/c", nullptr, nullptr},  // only the second <a> holds <c>: the first <a> wins
        {"a", "first", nullptr},
        {"v", "text", nullptr},
        {"", nullptr, nullptr},  // the node's own value (none here)
        {"a//b", nullptr, nullptr},
        {"a/", nullptr, nullptr},
        {"x", nullptr, nullptr},
        {"doc/id", nullptr, "7"},       // last step: an attribute ...
        {"/doc/id", nullptr, "7"},      // leading "/" skipped
        {"doc/v", nullptr, "text"},     // ... or else a child's value
        {"doc/a/b", nullptr, "b1"},
        {"doc/a/c", nullptr, nullptr},
        {"doc", nullptr, nullptr},      // the root alone: its value (none)
        {"other/id", nullptr, nullptr}, // the first step must name the node
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const char* childPathValue = XmlGetChildPathValue(doc.get(), c.path);
        if (c.childPathValue == nullptr) {
            EXPECT_EQ(childPathValue, nullptr);
        } else {
            EXPECT_STREQ(childPathValue, c.childPathValue);
        }
        const char* pathValue = XmlGetPathValue(doc.get(), c.path);
        if (c.pathValue == nullptr) {
            EXPECT_EQ(pathValue, nullptr);
        } else {
            EXPECT_STREQ(pathValue, c.pathValue);
        }
    }
    EXPECT_EQ(XmlFindPath(doc.get(), "a/c"), nullptr);
    // The empty path gives the starting node's own value. The table could only show null for this,
    // because "doc" has no value.
    EXPECT_STREQ(XmlGetChildPathValue(XmlChildAt(doc.get(), 0), ""), "first");
    // Starting from the second "a" reaches the "c" that the path from the root misses.
    EXPECT_STREQ(XmlGetValue(XmlFindPath(XmlChildAt(doc.get(), 1), "c")), "c2");
}

// An index one past the end gives null instead of an error, for children and attributes alike.
TEST_F(XmlTree, PositionalAccessIsZeroBased) {
    Tree doc = Sample();
    EXPECT_EQ(XmlChildCount(doc.get()), 3u);
    EXPECT_STREQ(XmlGetValue(XmlChildAt(doc.get(), 0)), "first");
    EXPECT_STREQ(XmlGetName(XmlChildAt(doc.get(), 2)), "v");
    EXPECT_EQ(XmlChildAt(doc.get(), 3), nullptr);
    EXPECT_EQ(XmlNextSibling(XmlChildAt(doc.get(), 2)), nullptr);
    EXPECT_EQ(XmlAttrCount(doc.get()), 1u);
    EXPECT_STREQ(XmlAttrNameAt(doc.get(), 0), "id");
    EXPECT_STREQ(XmlAttrValueAt(doc.get(), 0), "7");
    EXPECT_EQ(XmlAttrNameAt(doc.get(), 1), nullptr);
    EXPECT_EQ(XmlCountChildrenNamed(doc.get(), "a"), 2u);
    XmlNode* first = XmlFindChild(doc.get(), "a");
    // The search resumes behind the given node, so feeding each result back in visits all children
    // of one name and ends with null.
    EXPECT_EQ(XmlFindNextChild(first, "a"), XmlChildAt(doc.get(), 1));
    EXPECT_EQ(XmlFindNextChild(XmlChildAt(doc.get(), 1), "a"), nullptr);
    // Only the first character of "abc" counts here, so this looks for "a".
    EXPECT_EQ(XmlFindChildN(doc.get(), "abc", 1), first);  // explicit lengths
    EXPECT_EQ(XmlFindChild(doc.get(), "A"), nullptr);       // case matters
}

TEST_F(XmlTree, SetPathValueCreatesOnlyWhenAsked) {
    Tree doc = Sample();
    // The last argument decides whether missing steps are created. Here "a" exists but "x" does
    // not, so with 0 the call changes nothing and reports 0x90030002.
    EXPECT_EQ(XmlSetPathValue(doc.get(), "a/x/y", "1", 0), 0x90030002u);
    EXPECT_EQ(XmlFindPath(doc.get(), "a/x"), nullptr);  // nothing half-built
    ASSERT_EQ(XmlSetPathValue(doc.get(), "a/x/y", "1", 1), 0u);
    EXPECT_STREQ(XmlGetChildPathValue(doc.get(), "a/x/y"), "1");
    // The new "x" lands in the first "a", behind its existing child "b", hence index 1.
    EXPECT_STREQ(XmlGetName(XmlChildAt(XmlChildAt(doc.get(), 0), 1)), "x");  // appended at the end
    ASSERT_EQ(XmlSetPathValue(doc.get(), "a/b", "changed", 0), 0u);
    EXPECT_STREQ(XmlGetChildPathValue(doc.get(), "a/b"), "changed");
    // The number is above 2147483647, so it would come out negative if it were formatted as a
    // signed 32-bit value.
    ASSERT_EQ(XmlSetPathUInt(doc.get(), "n", 4000000000u, 1), 0u);
    EXPECT_STREQ(XmlGetChildPathValue(doc.get(), "n"), "4000000000");
    // A path with an empty step is refused even when creation is allowed. This is stricter than
    // XmlGetPathValue, which skips a leading "/".
    for (const char* bad : {"", "/a", "a//b", "a/"}) {
        EXPECT_EQ(XmlSetPathValue(doc.get(), bad, "v", 1), 0x90030004u) << bad;
    }
    EXPECT_EQ(XmlSetPathValue(nullptr, "a", "v", 1), 0x90030004u);
    EXPECT_EQ(XmlSetPathValue(doc.get(), nullptr, "v", 1), 0x90030004u);
}

TEST_F(XmlTree, ValuesAndAttributes) {
    Tree node(XmlCreateNode("n", "v"));
    // An empty value is stored as no value at all, so it reads back as null and not as "".
    ASSERT_EQ(XmlSetValue(node.get(), ""), 0u);
    EXPECT_EQ(XmlGetValue(node.get()), nullptr);
    ASSERT_EQ(XmlSetValueN(node.get(), "abcdef", 3), 0u);
    EXPECT_STREQ(XmlGetValue(node.get()), "abc");

    ASSERT_EQ(XmlSetAttr(node.get(), "x", "1"), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "y", "2"), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "z", "3"), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "x", "4"), 0u);  // replaced and moved to the end
    EXPECT_EQ(AttrNames(node.get()), "y,z,x,");
    EXPECT_STREQ(XmlGetAttr(node.get(), "x"), "4");
    ASSERT_EQ(XmlSetAttr(node.get(), "y", ""), 0u);  // an empty value removes
    EXPECT_EQ(AttrNames(node.get()), "z,x,");
    ASSERT_EQ(XmlSetAttrLong(node.get(), "neg", -5), 0u);
    ASSERT_EQ(XmlSetAttrULong(node.get(), "big", 4294967295u), 0u);
    EXPECT_STREQ(XmlGetAttr(node.get(), "neg"), "-5");
    EXPECT_STREQ(XmlGetAttr(node.get(), "big"), "4294967295");
    // The length 1 cuts "zz" down to "z", which exists. The same name fails on the next line
    // because it is already gone.
    EXPECT_EQ(XmlRemoveAttrN(node.get(), "zz", 1), 0u);
    EXPECT_EQ(XmlRemoveAttrN(node.get(), "z", 1), 0x90030002u);
    EXPECT_EQ(AttrNames(node.get()), "x,neg,big,");

    // Names must not be empty, whereas an empty attribute value is a valid request to remove.
    // XmlCreateNode has no error code to return, so it answers an empty name with null.
    EXPECT_EQ(XmlSetAttr(node.get(), "", "v"), 0x90030004u);
    EXPECT_EQ(XmlSetAttr(nullptr, "a", "v"), 0x90030004u);
    EXPECT_EQ(XmlSetName(node.get(), ""), 0x90030004u);
    EXPECT_EQ(XmlSetValue(nullptr, "v"), 0x90030004u);
    EXPECT_EQ(XmlCreateNode("", "v"), nullptr);
    ASSERT_EQ(XmlSetName(node.get(), "renamed"), 0u);
    EXPECT_STREQ(XmlGetName(node.get()), "renamed");
}

// Each setter must get its memory before it lets go of the old content; otherwise a failure would
// leave the node half changed.
TEST_F(XmlTree, FailedAllocationLeavesTheNodeAsItWas) {
    Tree node(XmlCreateNode("n", "old"));
    XmlSetAttr(node.get(), "a", "1");
    // With the memory system shut down, every allocation the four calls below attempt fails. The
    // node made beforehand stays in place and is read again after the restart.
    ASSERT_EQ(MemShutdown(), 0u);
    PlatformError value = XmlSetValue(node.get(), "new");
    PlatformError name = XmlSetName(node.get(), "m");
    PlatformError attr = XmlSetAttr(node.get(), "a", "2");
    PlatformError path = XmlSetPathValue(node.get(), "p/q", "v", 1);
    // Memory is started again before any result is compared, so the checks and the freeing of the
    // node run with it available.
    ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
    EXPECT_EQ(value, 0x90030001u);
    EXPECT_EQ(name, 0x90030001u);
    EXPECT_EQ(attr, 0x90030001u);
    EXPECT_EQ(path, 0x90030001u);
    EXPECT_STREQ(XmlGetValue(node.get()), "old");
    EXPECT_STREQ(XmlGetName(node.get()), "n");
    EXPECT_STREQ(XmlGetAttr(node.get(), "a"), "1");
    // The failed path call must not leave a "p" behind without its "q".
    EXPECT_EQ(XmlChildCount(node.get()), 0u);
}

TEST_F(XmlTree, EqualCloneAndAssign) {
    Tree doc = Sample();
    // The second argument chooses the depth: 1 copies the whole subtree, 0 only the node with its
    // attributes.
    Tree copy(XmlClone(doc.get(), 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(XmlEqual(doc.get(), copy.get()));
    Tree shallow(XmlClone(doc.get(), 0));
    EXPECT_EQ(XmlChildCount(shallow.get()), 0u);
    EXPECT_STREQ(XmlGetAttr(shallow.get(), "id"), "7");
    EXPECT_FALSE(XmlEqual(doc.get(), shallow.get()));
    EXPECT_TRUE(XmlEqual(nullptr, nullptr));
    EXPECT_FALSE(XmlEqual(doc.get(), nullptr));

    // Each edit touches a different part of the tree, down to a grandchild, so a comparison that
    // skipped one of these parts would be caught.
    struct {
        const char* what;
        void (*edit)(XmlNode*);
    } edits[] = {
        {"value", [](XmlNode* d) { XmlSetValue(XmlChildAt(d, 2), "other"); }},
        {"attribute value", [](XmlNode* d) { XmlSetAttr(d, "id", "8"); }},
        {"attribute order", [](XmlNode* d) { XmlSetAttr(d, "q", "1"); XmlSetAttr(d, "id", "7"); }},
        {"extra child", [](XmlNode* d) { XmlAppendChild(d, XmlCreateNode("w", nullptr)); }},
        {"grandchild", [](XmlNode* d) { XmlSetValue(XmlChildAt(XmlChildAt(d, 1), 0), "x"); }},
    };
    for (const auto& e : edits) {
        // A fresh copy for each edit keeps the changes from adding up, so every failure belongs to
        // the edit named in the message.
        Tree changed(XmlClone(doc.get(), 1));
        e.edit(changed.get());
        EXPECT_FALSE(XmlEqual(doc.get(), changed.get())) << e.what;
    }

    // Assign keeps the target's place among its siblings.
    XmlNode* v = XmlChildAt(doc.get(), 2);
    // Both pointers are taken before the assignment and used after it: XmlAssign refills the
    // target node in place and does not swap in a new one.
    XmlNode* a2 = XmlChildAt(doc.get(), 1);
    ASSERT_EQ(XmlAssign(a2, XmlChildAt(doc.get(), 0)), 0u);
    EXPECT_EQ(XmlNextSibling(a2), v);
    EXPECT_TRUE(XmlEqual(a2, XmlChildAt(doc.get(), 0)));
    ASSERT_EQ(XmlAssign(a2, a2), 0u);  // self-assignment is harmless
    EXPECT_TRUE(XmlEqual(a2, XmlChildAt(doc.get(), 0)));
}

// Appends go to the end of the lists however they were changed before.
TEST_F(XmlTree, AppendsAfterRemovalsAndMoves) {
    Tree node(XmlCreateNode("n", nullptr));
    // Writes child names, a bar, then attribute names, so one string shows the order of both
    // lists.
    auto names = [&] {
        std::string out;
        for (const XmlNode* c = XmlChildAt(node.get(), 0); c != nullptr; c = XmlNextSibling(c)) out += XmlGetName(c);
        out += "|";
        for (uint32_t i = 0; i < XmlAttrCount(node.get()); ++i) out += XmlAttrNameAt(node.get(), i);
        return out;
    };
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_EQ(XmlAppendChild(node.get(), XmlCreateNode(name, nullptr)), 0u);
        ASSERT_EQ(XmlSetAttr(node.get(), name, "1"), 0u);
    }
    // Removes the last entry of each list. The next append has to follow the new last entry "b",
    // or "d" would be lost or hung on a freed node.
    ASSERT_EQ(XmlRemoveChild(node.get(), XmlChildAt(node.get(), 2), 1), 0u);
    ASSERT_EQ(XmlRemoveAttrN(node.get(), "c", 1), 0u);
    ASSERT_EQ(XmlAppendChild(node.get(), XmlCreateNode("d", nullptr)), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "d", "1"), 0u);
    EXPECT_EQ(names(), "abd|abd");
    // Now "b" leaves from the middle, so the children are a, d. The attributes a, b, d become b,
    // d, a once a is set again, and adding e to both gives "ade|bdae".
    ASSERT_EQ(XmlRemoveChild(node.get(), XmlChildAt(node.get(), 1), 1), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "a", "2"), 0u);  // moves to the end
    ASSERT_EQ(XmlAppendChild(node.get(), XmlCreateNode("e", nullptr)), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "e", "1"), 0u);
    EXPECT_EQ(names(), "ade|bdae");
    // Copying and assigning must also leave both lists ready for appending: f goes onto the copy,
    // and g onto the node that took over the copy's content.
    Tree copy(XmlClone(node.get(), 1));
    ASSERT_EQ(XmlAppendChild(copy.get(), XmlCreateNode("f", nullptr)), 0u);
    ASSERT_EQ(XmlSetAttr(copy.get(), "f", "1"), 0u);
    ASSERT_EQ(XmlAssign(node.get(), copy.get()), 0u);
    ASSERT_EQ(XmlAppendChild(node.get(), XmlCreateNode("g", nullptr)), 0u);
    ASSERT_EQ(XmlSetAttr(node.get(), "g", "1"), 0u);
    EXPECT_EQ(names(), "adefg|bdaefg");
}

TEST_F(XmlTree, RemoveChildAndFreeTree) {
    Tree doc = Sample();
    XmlNode* a2 = XmlChildAt(doc.get(), 1);
    // With 0 the child is only unlinked and now belongs to the caller, who frees it below. Its
    // sibling link is cleared, so it no longer leads to "v".
    ASSERT_EQ(XmlRemoveChild(doc.get(), a2, 0), 0u);
    EXPECT_EQ(XmlChildCount(doc.get()), 2u);
    EXPECT_EQ(XmlNextSibling(a2), nullptr);
    // The node is no longer a child here, so the call fails. It must not free the node despite the
    // 1, because the next line does.
    EXPECT_EQ(XmlRemoveChild(doc.get(), a2, 1), 0x90030002u);
    XmlFreeNode(a2);
    ASSERT_EQ(XmlRemoveChild(doc.get(), XmlChildAt(doc.get(), 0), 1), 0u);
    EXPECT_STREQ(XmlGetName(XmlChildAt(doc.get(), 0)), "v");

    // The Tree gives up ownership first; otherwise the root would be freed a second time when doc
    // goes out of scope.
    XmlNode* root = doc.release();
    XmlFreeTree(&root);
    EXPECT_EQ(root, nullptr);
    // The pointer is null by now, and freeing it again must do nothing.
    XmlFreeTree(&root);
}

// One stack frame per level could overflow the stack at 200,000 levels. There is no result to
// compare: the test passes by getting past the free.
TEST_F(XmlTree, FreeingAVeryDeepTreeDoesNotRecurse) {
    XmlNode* root = XmlCreateNode("r", nullptr);
    XmlNode* tip = root;
    for (int i = 0; i < 200000; ++i) {
        XmlNode* child = XmlCreateNode("c", "v");
        XmlAppendChild(tip, child);
        XmlAppendChild(tip, XmlCreateNode("s", nullptr));  // siblings on the way down
        // Descends into "c", not "s", so every level has one branch that goes on and one that
        // ends, 400,001 nodes with the root.
        tip = child;
    }
    XmlFreeNode(root);
}

// The result is exactly -1, 0 or 1, and a prefix sorts before the longer text. The byte 0xE9 is
// 233 unsigned and so follows 'a' (97); as a signed char it would be -23 and come first.
TEST_F(XmlTree, CompareN) {
    struct {
        const char *a, *b;
        int order;
    } cases[] = {{"abc", "abc", 0}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"abd", "abc", 1},
                 {"a", "\xe9", -1},  // unsigned bytes
                 {"", "", 0},        {"", "a", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(XmlCompareN(c.a, static_cast<uint32_t>(std::strlen(c.a)), c.b, static_cast<uint32_t>(std::strlen(c.b))),
                  c.order)
            << c.a << " vs " << c.b;
    }
}

// The returned pointer is good only until the next call, which overwrites the shared buffer.
// Subtracting 32 is right only for lower-case ASCII letters, as in Sample's names: 'd' (100)
// becomes 'D' (68).
const char* UpperFirst(const char* text) {
    static std::string buffer;
    buffer = text;
    if (!buffer.empty()) buffer[0] = static_cast<char>(buffer[0] - 32);
    return buffer.c_str();
}

TEST_F(XmlTree, CloneMappedRenamesThroughTheMappers) {
    Tree doc = Sample();
    XmlSetNameMapper(UpperFirst, UpperFirst, nullptr);
    Tree mapped(XmlCloneMapped(doc.get()));
    // The mappers are global state, so they are cleared before the first ASSERT; a failure there
    // would otherwise leave them set for later tests.
    XmlSetNameMapper(nullptr, nullptr, nullptr);
    ASSERT_NE(mapped, nullptr);
    EXPECT_STREQ(XmlGetName(mapped.get()), "Doc");
    EXPECT_STREQ(XmlGetAttr(mapped.get(), "Id"), "7");
    EXPECT_STREQ(XmlGetChildPathValue(mapped.get(), "A/B"), "b1");
    // Without mappers the names pass through unchanged and the copy equals its source.
    Tree plain(XmlCloneMapped(doc.get()));
    EXPECT_TRUE(XmlEqual(plain.get(), doc.get()));
}

// The step is given with its length, and only the first two characters are compared. "atName" is
// an attribute, while "at" alone, with n of 2, stays an element.
int AttributeWhenNamedAt(const char* step, uint32_t n) {
    return n > 2 && std::strncmp(step, "at", 2) == 0 ? XML_STEP_ATTRIBUTE : XML_STEP_ELEMENT;
}

// A plain step reuses the first child of that name and creates one only if there is none, while a
// trailing "+" always adds another. So "item/text" goes into the first item even though "item+"
// has just made a second.
TEST_F(XmlTree, SetPathResolved) {
    Tree doc(XmlCreateNode("doc", nullptr));
    ASSERT_EQ(XmlSetPathResolved(doc.get(), "item/atName", "one", AttributeWhenNamedAt), 0u);
    ASSERT_EQ(XmlSetPathResolved(doc.get(), "item/atKind", "k", AttributeWhenNamedAt), 0u);  // same item
    ASSERT_EQ(XmlSetPathResolved(doc.get(), "item+/atName", "two", AttributeWhenNamedAt), 0u);
    ASSERT_EQ(XmlSetPathResolved(doc.get(), "item/text", "t", AttributeWhenNamedAt), 0u);
    ASSERT_EQ(XmlCountChildrenNamed(doc.get(), "item"), 2u);
    EXPECT_STREQ(XmlGetAttr(XmlChildAt(doc.get(), 0), "atName"), "one");
    EXPECT_STREQ(XmlGetAttr(XmlChildAt(doc.get(), 0), "atKind"), "k");
    EXPECT_STREQ(XmlGetAttr(XmlChildAt(doc.get(), 1), "atName"), "two");
    EXPECT_STREQ(XmlGetChildPathValue(doc.get(), "item/text"), "t");
    // An attribute step must come last and cannot take "+", and every step needs a valid,
    // non-empty name.
    for (const char* bad : {"atName/item", "item/atX+", "it-em", "item//x", "/item", "+", ""}) {
        EXPECT_EQ(XmlSetPathResolved(doc.get(), bad, "v", AttributeWhenNamedAt), 0x90030004u) << bad;
    }
    // None of the refused paths may have added an item before failing, not even "item/atX+", whose
    // first step is valid.
    EXPECT_EQ(XmlChildCount(doc.get()), 2u);
}

}  // namespace
