#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/textutil.h"

namespace {

class TextUtil : public ::testing::Test {
protected:
    void SetUp() override {
        if (MemState() != 0x90100005u) {
            ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
        }
    }
};

TEST_F(TextUtil, PathNames) {
    const struct {
        const char* path;
        const char* base;
        const char* dir;
    } cases[] = {
        {nullptr, "", "."},
        {"", "", "."},
        {"a", "a", "."},
        {"a/", "a", "."},
        {"a/b", "b", "a"},
        {"a/b/", "b", "a"},
        {"a//b", "b", "a"},
        {"/", "", "/"},
        {"//", "", "/"},
        {"/a", "a", "/"},
        {"/a/b/c.mp3", "c.mp3", "/a/b"},
        {"a\\b\\c", "c", "a\\b"},
        {"dir/sub\\file", "file", "dir/sub"},
        {"C:\\x\\song.mp3", "song.mp3", "C:\\x"},
        {"C:\\a", "a", "C:\\"},
        {"C:\\", "", "C:\\"},
        {"C:a", "a", "C:"},
        {"1:a", "1:a", "."},  // only a letter makes a drive
    };
    for (const auto& c : cases) {
        const char* label = c.path ? c.path : "(null)";
        EXPECT_STREQ(PathBaseName(c.path), c.base) << label;
        EXPECT_STREQ(PathDirName(c.path), c.dir) << label;
    }
    // The buffers are reused and grow with longer paths.
    std::string longPath = std::string(3000, 'd') + "/" + std::string(2000, 'f');
    EXPECT_EQ(std::string(PathBaseName(longPath.c_str())), std::string(2000, 'f'));
    EXPECT_EQ(std::string(PathDirName(longPath.c_str())), std::string(3000, 'd'));
    EXPECT_STREQ(PathBaseName("x/y"), "y");
}

TEST_F(TextUtil, FindDottedQuad) {
    const struct {
        const char* text;
        const char* quad;  // nullptr: none
    } cases[] = {
        {"10.0.0.1", "10.0.0.1"},
        {"host 1234.5.6.7", "234.5.6.7"},  // positions are tried one at a time
        {"10.0.0.256", nullptr},
        {"at 192.168.001.010 now", "192.168.1.10"},
        {"1.2.3", nullptr},
        {"-1.2.3.4", "1.2.3.4"},
        {"99999999999999999999.1.1.1", "99.1.1.1"},
        {"255.255.255.255", "255.255.255.255"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const char* found = FindDottedQuad(c.text);
        if (c.quad) {
            ASSERT_NE(found, nullptr) << c.text;
            EXPECT_STREQ(found, c.quad) << c.text;
        } else {
            EXPECT_EQ(found, nullptr) << c.text;
        }
    }
    EXPECT_EQ(FindDottedQuad(nullptr), nullptr);
}

TEST_F(TextUtil, CompareBytesAndSmallHelpers) {
    EXPECT_EQ(CompareBytes("ab", 2, "abc", 3), 1);
    EXPECT_EQ(CompareBytes("abc", 3, "ab", 2), -1);
    EXPECT_EQ(CompareBytes("ab", 2, "ab", 2), 0);
    EXPECT_EQ(CompareBytes("\xe9", 1, "a", 1), 1);  // unsigned bytes
    EXPECT_EQ(CompareBytes("a", 1, "b", 1), -1);

    EXPECT_TRUE(IsDotOrDotDot("."));
    EXPECT_TRUE(IsDotOrDotDot(".."));
    EXPECT_FALSE(IsDotOrDotDot("..."));
    EXPECT_FALSE(IsDotOrDotDot(".a"));

    char text[] = "song.mp3";
    EXPECT_EQ(StrCutSuffix(text, ".wav"), nullptr);
    EXPECT_EQ(StrCutSuffix(text, "longer than song.mp3"), nullptr);
    EXPECT_EQ(StrCutSuffix(text, ".mp3"), text);
    EXPECT_STREQ(text, "song");

    EXPECT_TRUE(StrIsBlank(""));
    EXPECT_TRUE(StrIsBlank(" \t\r\n"));
    EXPECT_FALSE(StrIsBlank("  x\n"));

    char dst[4] = "zzz";
    EXPECT_STREQ(StrBoundedCopy(dst, "abcdef", sizeof dst), "abc");
    EXPECT_STREQ(StrBoundedCopy(dst, "abcdef", 1), "");
    dst[0] = 'q';
    StrBoundedCopy(dst, "abcdef", 0);
    EXPECT_EQ(dst[0], 'q');
}

TEST_F(TextUtil, HexEncoding) {
    const uint8_t bytes[] = {0x00, 0x9f, 0xA0, 0xff};
    char out[16];
    HexEncodeLower(bytes, out, 4);
    EXPECT_STREQ(out, "009fa0ff");
    HexEncodeLower(bytes, out, 0);
    EXPECT_STREQ(out, "");
    char* end = HexEncodeUpper(bytes, out, 4);
    EXPECT_STREQ(out, "009FA0FF");
    EXPECT_EQ(end, out + 8);

    uint8_t decoded[4] = {};
    EXPECT_EQ(HexDecode("0a1B", decoded, 4), 2u);  // stops at the text's end
    EXPECT_EQ(decoded[0], 0x0a);
    EXPECT_EQ(decoded[1], 0x1b);
    EXPECT_EQ(HexDecode("12zz34", decoded, 3), 1u);

    std::memset(out, 'x', sizeof out);
    BytesToHexUpper(bytes, 2, out, 4);  // exact fit: not terminated
    EXPECT_EQ(std::string(out, 5), "009Fx");
    BytesToHexUpper(bytes, 2, out, 5);
    EXPECT_STREQ(out, "009F");
    std::memset(out, 'x', sizeof out);
    BytesToHexUpper(bytes, 2, out, 3);  // too small: nothing
    EXPECT_EQ(out[0], 'x');

    uint8_t b[2] = {0x11, 0x22};
    HexToBytes("ab", 2, b, 2);  // too short: nothing
    EXPECT_EQ(b[0], 0x11);
    HexToBytes("abCD", 4, b, 2);
    EXPECT_EQ(b[0], 0xab);
    EXPECT_EQ(b[1], 0xcd);
}

TEST_F(TextUtil, HexAllocating) {
    char* text = nullptr;
    size_t length = 0;
    ASSERT_EQ(HexEncodeAlloc("AZ", 0, &text, &length), 0);  // 0 takes the text length
    EXPECT_STREQ(text, "415a");
    EXPECT_EQ(length, 4u);
    MemFree(text);

    const struct {
        const char* hex;
        size_t length;
        int rc;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"415a", 0, 0, {0x41, 0x5a}},
        {"415aFF", 4, 0, {0x41, 0x5a}},
        {"41 5a", 0, 1, {}},
        {"4g", 0, 1, {}},
        {"zz", 0, 1, {}},
        {"415", 0, 0, {0x41}},  // an odd digit is left over
        {"", 0, 0, {}},
    };
    for (const auto& c : cases) {
        uint8_t* data = nullptr;
        size_t n = 99;
        EXPECT_EQ(HexDecodeAlloc(c.hex, c.length, &data, &n), c.rc) << c.hex;
        if (c.rc == 0) {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(data, data + n), c.bytes) << c.hex;
            MemFree(data);
        } else {
            EXPECT_EQ(data, nullptr) << c.hex;
        }
    }
}

TEST_F(TextUtil, Utf16BEAndAscii) {
    const struct {
        std::vector<uint8_t> in;
        int terminate;
        int rc;
        std::vector<uint8_t> out;
    } toAscii[] = {
        {{0x00, 'h', 0x00, 'i'}, 0, 0, {'h', 'i'}},
        {{0x00, 'h', 0x00, 'i'}, 1, 0, {'h', 'i', 0}},
        {{0x00, 'h', 0x00, 0x00}, 1, 0, {'h', 0}},  // already ends with a zero unit
        {{0x01, 'h'}, 0, 0, {'h'}},                 // only the low byte is kept
        {{0x00, 'h', 0x00}, 0, 1, {}},
        {{0x00}, 0, 1, {}},
    };
    for (const auto& c : toAscii) {
        char* out = nullptr;
        size_t n = 0;
        ASSERT_EQ(Utf16BEBytesToAscii(c.in.data(), c.in.size(), &out, &n, c.terminate), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.out);
            MemFree(out);
        }
    }

    const struct {
        std::vector<uint8_t> in;
        int terminate;
        std::vector<uint8_t> out;
    } toUtf16[] = {
        {{'h', 'i'}, 0, {0x00, 'h', 0x00, 'i'}},
        {{'h', 'i'}, 1, {0x00, 'h', 0x00, 'i', 0x00, 0x00}},
        {{'h', 0}, 1, {0x00, 'h', 0x00, 0x00}},
    };
    for (const auto& c : toUtf16) {
        uint8_t* out = nullptr;
        size_t n = 0;
        ASSERT_EQ(AsciiBytesToUtf16BE(c.in.data(), c.in.size(), &out, &n, c.terminate), 0);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.out);
        MemFree(out);
    }
}

}  // namespace
