/*
 * Feeds text to the XML parser and checks two things: the error code for bad input and the tree
 * for good input. Most tests go through the fixture's Parse, which checks the root pointer and
 * hands a finished tree to a Tree owner that can be used again for the next parse. The tokenizer
 * test works one layer lower, pulling tokens straight from a parser state, and the last test goes
 * one layer higher, through a file on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/file.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_writer.h"
#include "mem_test_support.h"

namespace {

using fa_test::Block;
using fa_test::Tree;

// Inside these tests the plain name XmlParser means this fixture, so TokenizerSequence has to
// write ::XmlParser to reach the parser's own state type.
class XmlParser : public fa_test::MemoryStarted {
protected:
    static PlatformError Parse(const std::string& text, Tree* tree) {
        // The root starts as a bogus non-null pointer, so the check below shows that XmlParse
        // itself cleared it on failure. Starting from nullptr, that check would pass even if the
        // output were never written.
        XmlNode* root = reinterpret_cast<XmlNode*>(1);
        PlatformError error = XmlParse(text.data(), static_cast<uint32_t>(text.size()), &root);
        if (error != 0) {
            EXPECT_EQ(root, nullptr);
        }
        // Replaces whatever tree an earlier call left here. On failure the owner gets nullptr, so
        // the bogus start value can never reach its deleter.
        tree->reset(error == 0 ? root : nullptr);
        return error;
    }

    // Depth counts elements from the root to the innermost one: Nested(1) is a lone root and
    // Nested(2) gives "<e><e></e></e>".
    static std::string Nested(int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<e>";
        for (int i = 0; i < depth; ++i) text += "</e>";
        return text;
    }
};

// Input that runs out before the root is closed gives 0x90030363, but an unfinished prolog gives
// 0x90030361. That code also covers tokens or text in the wrong place, while the 0x90030362 cases
// hold a character that is not accepted where it stands.
TEST_F(XmlParser, ErrorCodesForEachKindOfBadInput) {
    struct {
        const char* what;
        // Owns its characters because the depth case is built at run time; a plain pointer into
        // the string Nested returns would dangle.
        std::string text;
        PlatformError result;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF<a/>", 0x90030361u},
        {"text before the root", "hello <a/>", 0x90030361u},
        {"prolog not xml", "<?xsl version=\"1.0\"?><a/>", 0x90030361u},
        {"prolog without ?>", "<?xml version=\"1.0\" <a/>", 0x90030361u},
        {"prolog ends with ? only", "<?xml ?", 0x90030361u},
        {"comment", "<!-- c --><a/>", 0x90030362u},
        {"single-quoted value", "<a x='1'/>", 0x90030362u},
        {"bad name character", "<a-b/>", 0x90030362u},
        {"text, child, text", "<a>one<b/>two</a>", 0x90030361u},
        {"text, child, text with closed child", "<a>one<b></b>two</a>", 0x90030361u},
        {"mismatched end tag", "<a><b></a></b>", 0x90030361u},
        {"end tag with other name", "<a></ab>", 0x90030361u},
        {"end tag not closed", "<a></a/>", 0x90030361u},
        {"attribute without =", "<a x \"1\"/>", 0x90030361u},
        {"attribute without value", "<a x=/>", 0x90030361u},
        {"quoted string as element name", "<\"a b\"/>", 0x90030361u},
        {"quoted string as attribute name", "<a \"x y\"=\"1\"/>", 0x90030361u},
        {"missing element name", "<>", 0x90030361u},
        {"empty quoted element name", "<\"\"/>", 0x90030361u},
        {"stray = in start tag", "<a = />", 0x90030361u},
        {"ends in a start tag", "<a x=\"1\"", 0x90030363u},
        {"ends in a value", "<a x=\"1", 0x90030363u},
        {"ends in text", "<a>text", 0x90030363u},
        {"ends after <", "<", 0x90030363u},
        {"ends in a name", "<abc", 0x90030363u},
        {"unclosed root", "<a><b/>", 0x90030363u},
        {"too deep", Nested(XML_MAX_DEPTH + 1), 0x90030361u},
    };
    for (const auto& c : cases) {
        Tree tree;
        EXPECT_EQ(Parse(c.text, &tree), c.result) << c.what;
    }
}

// Each call breaks one argument and keeps the other ones valid. An empty text counts as a bad
// argument here, not as a document that ends too early.
TEST_F(XmlParser, ArgumentErrors) {
    XmlNode* root = nullptr;
    EXPECT_EQ(XmlParse(nullptr, 4, &root), 0x90030004u);
    EXPECT_EQ(XmlParse("<a/>", 0, &root), 0x90030004u);
    EXPECT_EQ(XmlParse("<a/>", 4, nullptr), 0x90030004u);
    EXPECT_EQ(XmlParseStr(nullptr, &root), 0x90030004u);
    EXPECT_EQ(XmlParseStr("", &root), 0x90030004u);
}

TEST_F(XmlParser, NestingUpToTheLimitParses) {
    Tree tree;
    ASSERT_EQ(Parse(Nested(XML_MAX_DEPTH), &tree), 0u);
    int depth = 0;
    // Follows the first child from the root down, counting the root too, until a childless element
    // yields null.
    for (const XmlNode* n = tree.get(); n != nullptr; n = XmlChildAt(n, 0)) ++depth;
    EXPECT_EQ(depth, int{XML_MAX_DEPTH});
}

TEST_F(XmlParser, ReadsADocument) {
    // Covers leniencies at both ends: blanks may come before the prolog, and reading stops at the
    // root's end tag, so the stray "<<<" raises no error.
    const std::string text =
        "  <?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<doc id=\"7\" empty=\"\" id2=\"x\" id=\"8\">\n"
        "  <a>first</a>\n"
        "  <a>  second  </a>\n"
        "  <leaf k=\"v\"/>\n"
        "  <b></b>\n"
        "</doc> trailing text is not read <<<";
    Tree tree;
    ASSERT_EQ(Parse(text, &tree), 0u);
    XmlNode* doc = tree.get();
    EXPECT_STREQ(XmlGetName(doc), "doc");
    EXPECT_EQ(XmlGetValue(doc), nullptr);  // white space between children is no text run
    ASSERT_EQ(XmlAttrCount(doc), 2u);       // empty value sets nothing; the repeated id moved last
    EXPECT_STREQ(XmlAttrNameAt(doc, 0), "id2");
    EXPECT_STREQ(XmlAttrNameAt(doc, 1), "id");
    EXPECT_STREQ(XmlAttrValueAt(doc, 1), "8");
    ASSERT_EQ(XmlChildCount(doc), 4u);
    EXPECT_STREQ(XmlGetValue(XmlChildAt(doc, 0)), "first");
    EXPECT_STREQ(XmlGetValue(XmlChildAt(doc, 1)), "second  ");  // leading blanks skipped, trailing kept
    EXPECT_STREQ(XmlGetAttr(XmlChildAt(doc, 2), "k"), "v");
    EXPECT_EQ(XmlGetValue(XmlChildAt(doc, 3)), nullptr);
}

// Attributes of one tag end up as if set one by one: a name set again moves to its later place, an
// empty value removes the name.
TEST_F(XmlParser, RepeatedAttributesKeepTheLastSetting) {
    // In the last case z, y, x becomes z, x, y when y is set again, and the empty z then drops
    // out, leaving "x=3 y=5 ".
    struct Case {
        const char* attributes;
        const char* expected;  // name=value pairs in order
    } cases[] = {
        {"a=\"1\" b=\"2\" a=\"3\"", "b=2 a=3 "},
        {"a=\"1\" a=\"\"", ""},
        {"a=\"\" a=\"1\"", "a=1 "},
        {"a=\"1\" b=\"\" a=\"2\" b=\"3\" c=\"4\"", "a=2 b=3 c=4 "},
        {"z=\"1\" y=\"2\" x=\"3\" y=\"5\" z=\"\"", "x=3 y=5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Tree tree;
        ASSERT_EQ(Parse(std::string("<e ") + c.attributes + "/>", &tree), 0u);
        std::string got;
        for (uint32_t i = 0; i < XmlAttrCount(tree.get()); ++i)
            got += std::string(XmlAttrNameAt(tree.get(), i)) + "=" + XmlAttrValueAt(tree.get(), i) + " ";
        EXPECT_EQ(got, c.expected);
        // Checks that the end of the list is still right after names were moved or dropped,
        // including the case where no attribute is left and w becomes the only one.
        ASSERT_EQ(XmlSetAttr(tree.get(), "w", "9"), 0u);  // appending afterwards goes to the end
        EXPECT_STREQ(XmlAttrNameAt(tree.get(), XmlAttrCount(tree.get()) - 1), "w");
    }
}

// One element with 200,000 attributes and one with 200,000 children: parsing is linear, so this
// runs in a fraction of a second (bench_xml measures it); a quadratic parse takes minutes.
TEST_F(XmlParser, HugeElementsParseWhole) {
    constexpr uint32_t kCount = 200000;
    std::string attributes = "<e";
    std::string children = "<list>";
    for (uint32_t i = 0; i < kCount; ++i) {
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        children += "<i>" + std::to_string(i) + "</i>";
    }
    // Sets a0 a second time, behind all the others. The count therefore stays at kCount, a1
    // becomes the first attribute and a0 the last, with the value "last".
    attributes += " a0=\"last\"/>";
    children += "</list>";
    Tree tree;
    ASSERT_EQ(Parse(attributes, &tree), 0u);
    ASSERT_EQ(XmlAttrCount(tree.get()), kCount);
    EXPECT_STREQ(XmlAttrNameAt(tree.get(), 0), "a1");
    EXPECT_STREQ(XmlAttrValueAt(tree.get(), kCount - 1), "last");
    EXPECT_STREQ(XmlGetAttr(tree.get(), "a199999"), "199999");
    ASSERT_EQ(Parse(children, &tree), 0u);
    uint32_t n = 0;
    const XmlNode* last = nullptr;
    // Walks by sibling link, and last keeps the node visited just before c turned null.
    for (const XmlNode* c = XmlChildAt(tree.get(), 0); c != nullptr; c = XmlNextSibling(c), ++n) last = c;
    EXPECT_EQ(n, kCount);
    EXPECT_STREQ(XmlGetValue(last), "199999");
}

// An element carries at most one run of text, before or after its children. A second run is
// refused instead of being joined to the first.
TEST_F(XmlParser, TextAfterAnEmptyElementIsTheParentsText) {
    Tree tree;
    ASSERT_EQ(Parse("<a><b/> tail</a>", &tree), 0u);
    EXPECT_STREQ(XmlGetValue(tree.get()), "tail");
    ASSERT_EQ(Parse("<a>head<b/></a>", &tree), 0u);
    EXPECT_STREQ(XmlGetValue(tree.get()), "head");
    EXPECT_EQ(Parse("<a>head<b/>tail</a>", &tree), 0x90030361u);
}

// Decoding is a single pass: "a&amp;amp;b" becomes "a&amp;b" and is not decoded again. Anything
// that is not a complete known reference, such as "&amp" without its semicolon, is copied
// unchanged. As a worked value, 233 is 0xE9 and becomes the two bytes C3 A9.
TEST_F(XmlParser, DecodesEntitiesAndCharacterReferences) {
    struct {
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
        {"&#65;&#x42;&#x63;", "ABc"},
        {"&#233;", "\xC3\xA9"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#x7FFFFFFF;", "\xFD\xBF\xBF\xBF\xBF\xBF"},  // six-byte form of the old UTF-8 scheme
        {"&#x80000000;", "&#x80000000;"},              // beyond any code point: copied
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#X41;", "&#X41;"},  // only a lower-case x
        {"&#6A;&#x4a;&#x4A;", "&#6A;JJ"},  // hex digits only after the x, in either case
        {"&#;&#x;&#12", "&#;&#x;&#12"},
        {"&nbsp; & &amp", "&nbsp; & &amp"},
        {"a&amp;amp;b", "a&amp;b"},
    };
    for (const auto& c : cases) {
        // Puts the same text in an attribute and in the element body, since both must decode
        // alike. The table holds no raw double quote or "<", which would end the value or the text
        // early.
        std::string attr = std::string("<a v=\"") + c.encoded + "\">" + c.encoded + "</a>";
        Tree tree;
        ASSERT_EQ(Parse(attr, &tree), 0u) << c.encoded;
        EXPECT_STREQ(XmlGetAttr(tree.get(), "v"), c.decoded) << c.encoded;
        EXPECT_STREQ(XmlGetValue(tree.get()), c.decoded) << c.encoded;
    }
}

// Names, attribute values and text all arrive as XML_TOKEN_STRING; only their position tells them
// apart. The quotes around a value and the blank before "text" are not part of the token.
TEST_F(XmlParser, TokenizerSequence) {
    const std::string text = "<a x=\"1\"/> text<b></a>";
    ::XmlParser parser;
    XmlParserInit(&parser, text.data(), static_cast<uint32_t>(text.size()));
    struct {
        uint16_t kind;
        const char* text;
    } expected[] = {{XML_TOKEN_OPEN, "<"},        {XML_TOKEN_STRING, "a"},         {XML_TOKEN_STRING, "x"},
                    {XML_TOKEN_EQUALS, "="},      {XML_TOKEN_STRING, "1"},         {XML_TOKEN_EMPTY_CLOSE, "/>"},
                    {XML_TOKEN_STRING, "text"},   {XML_TOKEN_OPEN, "<"},           {XML_TOKEN_STRING, "b"},
                    {XML_TOKEN_CLOSE, ">"},       {XML_TOKEN_END_OPEN, "</"},      {XML_TOKEN_STRING, "a"},
                    {XML_TOKEN_CLOSE, ">"}};
    for (const auto& e : expected) {
        XmlToken token;
        ASSERT_EQ(XmlNextToken(&parser, &token), 0u) << e.text;
        EXPECT_EQ(token.kind, e.kind) << e.text;
        // The token is a start and a length, so the string is built from both instead of relying
        // on a terminating zero.
        EXPECT_EQ(std::string(token.start, token.length), e.text);
    }
    XmlToken token;
    EXPECT_EQ(XmlNextToken(&parser, &token), 0x90030363u);

    const std::string slash = "/ x";
    // Starts the same state over on new text. A "/" that is not followed by ">" is a token of its
    // own.
    XmlParserInit(&parser, slash.data(), static_cast<uint32_t>(slash.size()));
    ASSERT_EQ(XmlNextToken(&parser, &token), 0u);
    EXPECT_EQ(token.kind, XML_TOKEN_SLASH);
}

TEST_F(XmlParser, LoadFile) {
    // FsInit runs only if FsState does not already report 0x90110005.
    ASSERT_TRUE(FsState() == 0x90110005u || FsInit() == 0u);
    std::string path = ::testing::TempDir() + "fa_xml_load_test.xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<r><c>v</c></r>\n", f);
    // Closing flushes the buffered text, so XmlLoadFile sees the whole document.
    std::fclose(f);

    XmlNode* root = nullptr;
    ASSERT_EQ(XmlLoadFile(&root, path.c_str()), 0u);
    Tree owned(root);
    EXPECT_STREQ(XmlGetChildPathValue(root, "c"), "v");
    // Cleans up and also sets up the next check, which needs this path to be missing.
    std::remove(path.c_str());

    // The failed load clears root, but the first tree is still freed, because owned keeps its own
    // pointer to it.
    EXPECT_EQ(XmlLoadFile(&root, path.c_str()), 0x90110048u);  // the file layer's not-found
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(XmlLoadFile(nullptr, path.c_str()), 0x90170004u);
    EXPECT_EQ(XmlLoadFile(&root, nullptr), 0x90170004u);
}

}  // namespace
