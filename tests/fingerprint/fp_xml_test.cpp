/*
 * Runs XML text through the parser, the path and attribute lookups, the editing calls and the
 * writer, and compares what comes back as strings, counts or FPXML_ codes. Trees come from
 * FpXmlParseStr or are built up from a created root, and a Tree guard releases them when the test
 * scope ends. The writer test parses its own output again, which checks escaping and unescaping
 * against each other. Two tests use inputs of 200,000 items, one wide and one deep, to hold down
 * running time and stack use.
 */
#include "fingerprint/fp_xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Frees the nodes at scope exit, which also covers an ASSERT that returns early. The destructor
// runs with a null root after a failed parse too, so FpXmlFreeTree has to accept null. Don't copy
// a Tree: both copies would free the same nodes.
struct Tree {
    FpXmlElement* root = nullptr;
    ~Tree() { FpXmlFreeTree(root); }
};

// The writer's buffer belongs to the caller and is released with free, so the text is copied out
// first. A null result turns into an empty string, which then fails the comparison instead of
// crashing the test.
std::string Write(const FpXmlElement* e, bool decl, bool indent, bool breaks) {
    char* t = FpXmlToString(e, decl, indent, breaks);
    std::string s = t ? t : "";
    std::free(t);
    return s;
}

TEST(FpXml, ParseResults) {
    struct Case {
        const char* text;
        int32_t result;
    } cases[] = {
        {"<A x='1' y=\"2\"/>", FPXML_OK},
        {"  \xEF\xBB\xBF<A/>", FPXML_OK},
        {"<?xml version=\"1.0\" ?>\n<A>t</A>", FPXML_OK},
        {"<A>x</A> trailing text is not read <", FPXML_OK},
        {"<?xml version=\"1.0\"", FPXML_SYNTAX},  // no "?>"
        {"<?xml version=\"1.0\" ? >", FPXML_SYNTAX},
        {"<?xm?><A/>", FPXML_SYNTAX},
        {"text<A/>", FPXML_SYNTAX},
        {"<A></B>", FPXML_SYNTAX},
        {"<A x></A>", FPXML_SYNTAX},
        {"<A x=></A>", FPXML_SYNTAX},
        {"<A><!-- x --></A>", FPXML_BAD_CHARACTER},
        {"<A><</A>", FPXML_SYNTAX},
        {"<1/>", FPXML_BAD_CHARACTER},
        {"<A x=1/>", FPXML_BAD_CHARACTER},
        {"<A>", FPXML_UNEXPECTED_END},
        {"<A x='1", FPXML_UNEXPECTED_END},
        {"<A>text", FPXML_UNEXPECTED_END},
        {"", FPXML_UNEXPECTED_END},
    };
    for (const Case& c : cases) {
        Tree t;
        EXPECT_EQ(FpXmlParseStr(c.text, &t.root), c.result) << c.text;
        // A failed parse must leave root null, so that the caller has no partial tree to deal
        // with.
        EXPECT_EQ(t.root != nullptr, c.result == FPXML_OK) << c.text;
    }
}

TEST(FpXml, TextRunsAndAttributes) {
    Tree t;
    // The names arrive as a, b, a and end up as b, a. Both &#x41; and &#65; become A, while an
    // unknown name, a capital X or a reference without digits stays in the text as written.
    ASSERT_EQ(FpXmlParseStr("<R a='x' b=\"&lt;&#x41;&#65;&amp;\" a='y'>  12 34 <C/>last<D>&nope; &#X41; &#;</D></R>", &t.root),
              FPXML_OK);
    EXPECT_STREQ(FpXmlGetAttrN(t.root, "a", 1), "y");  // a repeated attribute replaces the earlier one
    EXPECT_STREQ(FpXmlAttrNameAt(t.root, 1), "a");     // ... and moves to the end
    EXPECT_STREQ(FpXmlGetAttrN(t.root, "b", 1), "<AA&");
    EXPECT_STREQ(FpXmlGetValue(t.root), "last");  // the last text run stays
    EXPECT_STREQ(FpXmlGetChildPathValue(t.root, "D"), "&nope; &#X41; &#;");

    Tree u;
    ASSERT_EQ(FpXmlParseStr("<R>  12 34 </R>", &u.root), FPXML_OK);
    // Blanks before a text run are dropped; those inside and after it are kept.
    EXPECT_STREQ(FpXmlGetValue(u.root), "12 34 ");

    Tree w;
    ASSERT_EQ(FpXmlParseStr("<R>&#8364;&#x10FFFF;&#4294967297;</R>", &w.root), FPXML_OK);
    // 8364 is U+20AC and takes three UTF-8 bytes, 0x10FFFF takes four. 4294967297 is 2^32 + 1,
    // which leaves 1.
    EXPECT_STREQ(FpXmlGetValue(w.root), "\xE2\x82\xAC\xF4\x8F\xBF\xBF\x01");  // the number wraps at 32 bits
}

TEST(FpXml, PathReading) {
    Tree t;
    ASSERT_EQ(FpXmlParseStr("<F ALG='a'><B/><B><C>2</C></B><AUDIO><DURATION UNITS='ms'>5</DURATION></AUDIO>"
                            "<DATA>1 2</DATA><X Y='attr'><Y>child</Y></X></F>",
                            &t.root),
              FPXML_OK);
    // These paths begin with the root's own name, with or without a leading slash. The last step
    // can name an attribute or a child element; F/X/Y has both, and the attribute wins.
    struct Case {
        const char* path;
        const char* value;
    } get[] = {
        {"F/ALG", "a"}, {"/F/ALG", "a"}, {"F/DATA", "1 2"}, {"F/AUDIO/DURATION", "5"}, {"F/AUDIO/DURATION/UNITS", "ms"},
        {"F/X/Y", "attr"}, {"F/B/C", nullptr}, {"G/ALG", nullptr}, {"F", nullptr}, {"F/MISSING", nullptr},
    };
    for (const Case& c : get) {
        const char* v = FpXmlGetPathValue(t.root, c.path);
        if (c.value)
            EXPECT_STREQ(v, c.value) << c.path;
        else
            EXPECT_EQ(v, nullptr) << c.path;
    }
    EXPECT_STREQ(FpXmlGetChildPathValue(t.root, "AUDIO/DURATION"), "5");
    // Child paths start below the root, so F is searched for among the children of F and not
    // found.
    EXPECT_EQ(FpXmlGetChildPathValue(t.root, "F/AUDIO"), nullptr);
    EXPECT_EQ(FpXmlFindPath(t.root, "B/C"), nullptr);  // only the first B is looked at
}

TEST(FpXml, WriterLayoutAndEscaping) {
    Tree t;
    t.root = FpXmlCreateElementStr("FINGERPRINT", nullptr);
    // Each call takes the result so far and returns the new one, starting from 0. One check after
    // the last call therefore covers the whole chain.
    int32_t r = FpXmlAddAttribute(t.root, 0, "ALG", "a>b'c\"d<&");
    FpXmlElement* data = nullptr;
    r = FpXmlAddChild(t.root, r, "DATA", "1 < 2 & 'x' > \"y\"", &data);
    FpXmlElement* audio = nullptr;
    r = FpXmlAddChild(t.root, r, "AUDIO", nullptr, &audio);
    r = FpXmlAddChildInt(audio, r, "OFFSET", -5, nullptr);
    r = FpXmlAddChild(t.root, r, "EMPTY", nullptr, nullptr);
    ASSERT_EQ(r, FPXML_OK);
    // Attribute values have both quote characters, < and & escaped, while element text needs < and
    // & alone; > stays plain in both. An element without content is written as a start and end
    // tag, not in the short form.
    EXPECT_EQ(Write(t.root, false, true, true),
              "<FINGERPRINT ALG=\"a>b&apos;c&quot;d&lt;&amp;\">\n"
              "  <DATA>1 &lt; 2 &amp; 'x' > \"y\"</DATA>\n"
              "  <AUDIO>\n"
              "    <OFFSET>-5</OFFSET>\n"
              "  </AUDIO>\n"
              "  <EMPTY></EMPTY>\n"
              "</FINGERPRINT>\n");
    // Writing can start at an inner element. data still belongs to t.root, so it is not freed
    // separately.
    EXPECT_EQ(Write(data, true, false, false), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><DATA>1 &lt; 2 &amp; 'x' > \"y\"</DATA>");
    // What is written reads back.
    Tree back;
    ASSERT_EQ(FpXmlParseStr(Write(t.root, true, true, true).c_str(), &back.root), FPXML_OK);
    EXPECT_STREQ(FpXmlGetPathValue(back.root, "FINGERPRINT/ALG"), "a>b'c\"d<&");
    EXPECT_STREQ(FpXmlGetPathValue(back.root, "FINGERPRINT/DATA"), "1 < 2 & 'x' > \"y\"");
    // A running result stops the chain.
    EXPECT_EQ(FpXmlAddChild(t.root, FPXML_NO_MEMORY, "LATE", "x", nullptr), FPXML_NO_MEMORY);
    EXPECT_EQ(FpXmlFindChildStr(t.root, "LATE"), nullptr);
    EXPECT_EQ(FpXmlEscape("<>&'\"", FPXML_ESCAPE_ALL), "&lt;&gt;&amp;&apos;&quot;");
    EXPECT_EQ(FpXmlEscape("<>&'\"", FPXML_ESCAPE_NONE), "<>&'\"");
}

TEST(FpXml, TreeEdits) {
    Tree t;
    t.root = FpXmlCreateElementStr("R", "v");
    EXPECT_EQ(FpXmlCreateElementStr("", nullptr), nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(FpXmlAddChildInt(t.root, 0, "C", i, nullptr), FPXML_OK);  // the array grows
    EXPECT_EQ(FpXmlChildCount(t.root), 40u);
    EXPECT_STREQ(FpXmlGetValue(FpXmlChildAt(t.root, 39)), "39");
    // The later children move down one place, so the element with value 1 is now at index 0.
    ASSERT_EQ(FpXmlRemoveChild(t.root, FpXmlChildAt(t.root, 0), true), FPXML_OK);
    EXPECT_STREQ(FpXmlGetValue(FpXmlChildAt(t.root, 0)), "1");
    EXPECT_EQ(FpXmlSetValueStr(t.root, ""), FPXML_OK);
    EXPECT_EQ(FpXmlGetValue(t.root), nullptr);
    EXPECT_EQ(FpXmlSetAttributeStr(t.root, "a", "1"), FPXML_OK);
    EXPECT_EQ(FpXmlSetAttributeStr(t.root, "a", nullptr), FPXML_OK);  // NULL value only removes
    EXPECT_EQ(FpXmlAttrCount(t.root), 0u);
    // Tells the path setter which steps are attributes. The step comes with a length, so the
    // length is compared before four characters are read.
    auto attr = [](void*, const char* step, size_t len) { return (len == 4 && std::string(step, 4) == "UNIT") ? 1 : 0; };
    ASSERT_EQ(FpXmlSetPathValue(t.root, "A/B/UNIT", "ms", attr, nullptr), FPXML_OK);
    // The trailing + adds another B beside the existing one instead of overwriting it, which is
    // why the second B is looked up at index 1 below.
    ASSERT_EQ(FpXmlSetPathValue(t.root, "A/B+", "second", attr, nullptr), FPXML_OK);
    // An attribute can't have anything below it, so UNIT is refused as an inner step.
    EXPECT_EQ(FpXmlSetPathValue(t.root, "UNIT/B", "x", attr, nullptr), FPXML_REFUSED);
    EXPECT_STREQ(FpXmlGetPathValue(t.root, "R/A/B/UNIT"), "ms");
    EXPECT_STREQ(FpXmlGetValue(FpXmlChildAt(FpXmlFindChildStr(t.root, "A"), 1)), "second");
}

// Appends keep the list's tail: removing the last attribute must not leave the next append dangling.
TEST(FpXml, AttributeAppendsAfterRemovingTheLast) {
    Tree t;
    t.root = FpXmlCreateElementStr("R", nullptr);
    for (const char* n : {"a", "b", "c"}) ASSERT_EQ(FpXmlSetAttributeStr(t.root, n, n), FPXML_OK);
    ASSERT_EQ(FpXmlRemoveAttrN(t.root, "c", 1), FPXML_OK);
    ASSERT_EQ(FpXmlSetAttributeStr(t.root, "d", "d"), FPXML_OK);
    ASSERT_EQ(FpXmlSetAttributeStr(t.root, "a", "a2"), FPXML_OK);  // replaced, moves to the end
    // The list goes a b c, then a b, then a b d, and replacing a gives b d a.
    EXPECT_EQ(Write(t.root, false, false, false), "<R b=\"b\" d=\"d\" a=\"a2\"></R>");
}

// One element with 200,000 attributes (a repeated name among them) and 200,000 siblings: linear, so
// this takes a fraction of a second where appends that walk the list took minutes.
TEST(FpXml, ManyAttributesAndSiblingsParse) {
    const int n = 200000;
    std::string text = "<R";
    for (int i = 0; i < n; ++i) text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    text += " a7='again'>";
    for (int i = 0; i < n; ++i) text += "<C/>";
    text += "</R>";
    Tree t;
    ASSERT_EQ(FpXmlParseStr(text.c_str(), &t.root), FPXML_OK);
    EXPECT_EQ(FpXmlAttrCount(t.root), static_cast<uint32_t>(n));
    // The second a7 removes the first and goes to the end. The count stays at n, a8 moves up to
    // index 7 and a7 is last.
    EXPECT_STREQ(FpXmlAttrNameAt(t.root, 7), "a8");
    EXPECT_STREQ(FpXmlAttrNameAt(t.root, n - 1), "a7");
    EXPECT_STREQ(FpXmlGetAttrN(t.root, "a7", 2), "again");
    EXPECT_STREQ(FpXmlGetAttrN(t.root, "a199999", 7), "199999");
    EXPECT_EQ(FpXmlChildCount(t.root), static_cast<uint32_t>(n));
}

// Freeing is part of the test: the Tree destructor has to take down 200,000 levels, where one call
// per level could exhaust the stack.
TEST(FpXml, DeepNestingParsesAndFreesWithoutRecursion) {
    std::string text;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    Tree t;
    EXPECT_EQ(FpXmlParseStr(text.c_str(), &t.root), FPXML_OK);
    // Four characters are the length of one end tag, so the outermost element stays open.
    text.resize(text.size() - 4);  // one end tag short
    Tree u;
    EXPECT_EQ(FpXmlParseStr(text.c_str(), &u.root), FPXML_UNEXPECTED_END);
}

}  // namespace
