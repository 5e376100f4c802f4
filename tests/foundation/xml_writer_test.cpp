/*
 * Checks the XML text that XmlToString and XmlDocumentToText produce, byte for byte, and that
 * XmlParseStr turns such text back into an equal tree. Each test builds or parses a tree, writes
 * it and compares the result with a literal, so a change of one space or line break in the writer
 * shows up here. The last test covers the inputs and the memory state for which the writer must
 * return null.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/xml_parser.h"
#include "foundation/xml_writer.h"
#include "mem_test_support.h"

namespace {

using fa_test::Block;
using fa_test::Tree;

class XmlWriter : public fa_test::MemoryStarted {
protected:
    // A null result is reported with EXPECT, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. The empty string then lets the caller's comparison run and
    // fail in its turn.
    static std::string Write(const XmlNode* root, int declaration, int indentation, int lineBreaks) {
        Block<char> text(XmlToString(root, declaration, indentation, lineBreaks));
        EXPECT_NE(text, nullptr);
        return text ? std::string(text.get()) : std::string();
    }
};

// Indentation and line breaks are independent: with 0, 1, 0 the child still gets its two spaces
// although everything stays on one line.
TEST_F(XmlWriter, ExactOutputForEachFlagCombination) {
    Tree root(XmlCreateNode("root", nullptr));
    XmlAppendChild(root.get(), XmlCreateNode("child", "5"));
    struct {
        int declaration, indentation, lineBreaks;
        const char* text;
    } cases[] = {
        {1, 1, 1, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<root>\n  <child>5</child>\n</root>\n"},
        {0, 1, 1, "<root>\n  <child>5</child>\n</root>\n"},
        {0, 0, 1, "<root>\n<child>5</child>\n</root>\n"},
        {0, 1, 0, "<root>  <child>5</child></root>"},
        {1, 0, 0, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root><child>5</child></root>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Write(root.get(), c.declaration, c.indentation, c.lineBreaks), c.text)
            << c.declaration << c.indentation << c.lineBreaks;
    }
}

// A value beside child elements goes on an indented line of its own, while an element holding just
// a value stays on one line.
TEST_F(XmlWriter, NestedValuesAttributesAndEmptyElements) {
    Tree doc(XmlCreateNode("doc", "head"));
    XmlSetAttr(doc.get(), "id", "1");
    XmlSetAttr(doc.get(), "k", "v");
    XmlNode* group = XmlCreateNode("group", nullptr);
    XmlAppendChild(group, XmlCreateNode("leaf", "x"));
    XmlAppendChild(group, XmlCreateNode("empty", nullptr));
    XmlAppendChild(doc.get(), group);
    Block<char> text(XmlDocumentToText(doc.get(), 0));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(),
                 "<doc id=\"1\" k=\"v\">\n"
                 "  head\n"
                 "  <group>\n"
                 "    <leaf>x</leaf>\n"
                 "    <empty></empty>\n"
                 "  </group>\n"
                 "</doc>\n");
}

// The sample already contains "&amp;", which must become "&amp;amp;"; reading it back may undo one
// level of escaping and no more.
TEST_F(XmlWriter, EscapesAndReadsBackUnchanged) {
    const char* awkward = "a \"quoted\" <tag> & 'apostrophe' &amp;";
    Tree doc(XmlCreateNode("doc", awkward));
    XmlSetAttr(doc.get(), "attr", awkward);
    std::string text = Write(doc.get(), 1, 1, 1);
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<doc attr=\"a &quot;quoted&quot; &lt;tag&gt; &amp; &apos;apostrophe&apos; &amp;amp;\">"
              "a &quot;quoted&quot; &lt;tag&gt; &amp; &apos;apostrophe&apos; &amp;amp;</doc>\n");
    XmlNode* back = nullptr;
    ASSERT_EQ(XmlParseStr(text.c_str(), &back), 0u);
    Tree owned(back);
    EXPECT_TRUE(XmlEqual(back, doc.get()));
}

TEST_F(XmlWriter, ParsedDocumentRoundTrips) {
    const char* text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<q alg=\"x\" ver=\"2\">\n"
        "  <text>t</text>\n"
        "  <sig>\n"
        "    <v>1</v>\n"
        "    <v>2</v>\n"
        "  </sig>\n"
        "</q>\n";
    XmlNode* tree = nullptr;
    ASSERT_EQ(XmlParseStr(text, &tree), 0u);
    Tree owned(tree);
    // The input is laid out exactly as the writer does it, so equality also shows that the
    // whitespace between elements was not kept as values.
    EXPECT_EQ(Write(tree, 1, 1, 1), text);
}

TEST_F(XmlWriter, Failures) {
    EXPECT_EQ(XmlToString(nullptr, 1, 1, 1), nullptr);
    Tree unnamed(XmlAllocNode());
    EXPECT_EQ(XmlToString(unnamed.get(), 1, 1, 1), nullptr);
    Tree doc(XmlCreateNode("doc", "v"));
    // The tree is built first, so the shutdown affects just the writing. Memory is started again
    // before the check and before the trees go out of scope.
    ASSERT_EQ(MemShutdown(), 0u);
    char* text = XmlToString(doc.get(), 1, 1, 1);
    ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
    EXPECT_EQ(text, nullptr);
}

}  // namespace
