#include <gtest/gtest.h>

#include <string>

#include "foundation/base64.h"
#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "foundation/tagged_text.h"
#include "foundation/xml_tree.h"
#include "mem_test_support.h"

namespace {

using fa_test::Block;
using fa_test::Tree;

class TaggedText : public fa_test::MemoryStarted {
protected:
    void TearDown() override { FoundationSetTaggedTextKey(nullptr); }

    static std::string Encode(const char* tag, const std::string& text) {
        char* out = nullptr;
        EXPECT_EQ(TaggedTextEncode(tag, text.c_str(), &out), 0u);
        Block<char> owned(out);
        return out != nullptr ? std::string(out) : std::string();
    }

    static PlatformError Decode(const char* tag, const std::string& tagged, std::string* text) {
        char* out = reinterpret_cast<char*>(1);
        PlatformError error = TaggedTextDecode(tag, tagged.c_str(), &out);
        Block<char> owned(out);
        if (error == 0) {
            *text = out;
        } else {
            EXPECT_EQ(out, nullptr);
        }
        return error;
    }
};

TEST_F(TaggedText, BeginsWithItsTagAndAnEncipheredKv1Block) {
    std::string tagged = Encode("TWFP", "<q>query</q>");
    // "S1YxA" is the Base64 of "KV1" and a flags byte with only the enciphered bit.
    EXPECT_EQ(tagged.substr(0, 9), "TWFPS1YxA");
    uint8_t* block = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(Base64Decode(tagged.data() + 4, static_cast<uint32_t>(tagged.size() - 4), &block, &length, 0), 0u);
    Block<uint8_t> owned(block);
    EXPECT_EQ(block[3], KV1_ENCIPHERED);
    EXPECT_EQ(length, 12u + 4u + 12u);  // header, cipher header, the text without its NUL
}

TEST_F(TaggedText, RoundTrips) {
    const std::string texts[] = {"", "x", "<q>query</q>", std::string(5000, 'z'), "caf\xC3\xA9"};
    for (const std::string& text : texts) {
        std::string back = "unchanged";
        ASSERT_EQ(Decode("TWFP", Encode("TWFP", text), &back), 0u) << text.size();
        EXPECT_EQ(back, text);
    }
}

TEST_F(TaggedText, Refusals) {
    std::string tagged = Encode("TWFP", "some fingerprint query");
    std::string badChar = tagged;
    badChar[10] = '*';
    std::string badPadding = tagged.substr(0, 5) + "=" + tagged.substr(6);
    std::string flippedPayload = tagged;
    flippedPayload[30] = flippedPayload[30] == 'A' ? 'B' : 'A';
    std::string back;
    struct {
        const char* what;
        const char* tag;
        std::string tagged;
        PlatformError result;
    } cases[] = {
        {"three-character tag", "TWF", tagged, 0x901f0004u},
        {"five-character tag", "TWFPX", tagged, 0x901f0004u},
        {"other tag", "TWFQ", tagged, 0x901f0004u},
        {"tag only", "TWFP", "TWFP", 0x900c0004u},
        {"character outside Base64", "TWFP", badChar, 0x900c0004u},
        {"misplaced padding", "TWFP", badPadding, 0x900c000bu},
        {"tampered payload", "TWFP", flippedPayload, 0x901f000bu},
        {"truncated", "TWFP", tagged.substr(0, tagged.size() - 8), 0x901f000bu},
        {"at the length limit", "TWFP", "TWFP" + std::string(TAGGED_TEXT_MAX_LENGTH - 4, 'A'), 0x901f000bu},
        {"over the length limit", "TWFP", "TWFP" + std::string(TAGGED_TEXT_MAX_LENGTH - 3, 'A'), 0x901f000au},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.tag, c.tagged, &back), c.result) << c.what;

    char* out = nullptr;
    EXPECT_EQ(TaggedTextEncode("TWF", "text", &out), 0x901f0004u);
    EXPECT_EQ(TaggedTextEncode("TWFP", nullptr, &out), 0x901f0004u);
    EXPECT_EQ(TaggedTextEncode("TWFP", "text", nullptr), 0x901f0004u);
    EXPECT_EQ(TaggedTextDecode("TWFP", nullptr, &out), 0x901f0004u);
}

TEST_F(TaggedText, AnotherPartysKeyFailsTheDataCheck) {
    std::string tagged = Encode("TWFP", "secret text");
    const uint8_t otherKey[16] = {0xde, 0xad};
    FoundationSetTaggedTextKey(otherKey);
    std::string back;
    EXPECT_EQ(Decode("TWFP", tagged, &back), 0x901f000bu);
    std::string theirs = Encode("TWFP", "their text");
    EXPECT_EQ(Decode("TWFP", theirs, &back), 0u);
    EXPECT_EQ(back, "their text");
    FoundationSetTaggedTextKey(nullptr);
    EXPECT_EQ(Decode("TWFP", theirs, &back), 0x901f000bu);
    EXPECT_EQ(Decode("TWFP", tagged, &back), 0u);
}

TEST_F(TaggedText, XmlTreesRoundTrip) {
    Tree doc(XmlCreateNode("TWFPX_FP_QUERY", nullptr));
    XmlSetAttr(doc.get(), "alg", "a&b");
    XmlSetPathValue(doc.get(), "QUERY/TEXT", "some <text>", 1);
    XmlSetPathValue(doc.get(), "SIG/V", "12", 1);
    char* tagged = nullptr;
    ASSERT_EQ(XmlToTaggedText("TWFP", doc.get(), &tagged), 0u);
    Block<char> owned(tagged);
    XmlNode* back = nullptr;
    ASSERT_EQ(TaggedTextToXml("TWFP", tagged, &back), 0u);
    Tree ownedBack(back);
    EXPECT_TRUE(XmlEqual(doc.get(), back));

    // The inner text is the written document, declaration included.
    std::string text;
    ASSERT_EQ(Decode("TWFP", tagged, &text), 0u);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<TWFPX_FP_QUERY", 0), 0u);

    EXPECT_EQ(XmlToTaggedText("TWFP", nullptr, &tagged), 0x901f0004u);
    EXPECT_EQ(XmlToTaggedText("TWFP", doc.get(), nullptr), 0x901f0004u);
    EXPECT_EQ(TaggedTextToXml("TWFP", tagged, nullptr), 0x901f0004u);
    char* notXml = nullptr;
    ASSERT_EQ(TaggedTextEncode("TWFP", "not xml", &notXml), 0u);
    Block<char> ownedNotXml(notXml);
    EXPECT_EQ(TaggedTextToXml("TWFP", notXml, &back), 0x90030361u);
    EXPECT_EQ(back, nullptr);
}

}  // namespace
