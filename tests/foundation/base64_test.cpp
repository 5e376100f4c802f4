/*
 * Pins the results of the base64 encoder, decoder and size helpers with published vectors, round
 * trips and refused input. Both directions hand back a block through one out pointer and its
 * length through another, and the tests pass the pointer to a Block soon after the call. The last
 * argument asks for a terminating zero, which is then counted in the length. Failures come back as
 * codes, compared here in full.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/base64.h"
#include "mem_test_support.h"

namespace {

using fa_test::Block;
using fa_test::Bytes;
using fa_test::MemoryStarted;

// One pair serves both directions. Both sides are C strings, so a vector cannot hold a zero byte.
struct Vector {
    const char* data;
    const char* text;
};

// RFC 4648, section 10.
constexpr Vector kRfcVectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},     {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};

TEST_F(MemoryStarted, Base64EncodesRfcVectors) {
    for (const Vector& v : kRfcVectors) {
        SCOPED_TRACE(v.data);
        std::string data = v.data;
        char* text = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(Base64Encode(data.data(), static_cast<uint32_t>(data.size()), &text, &length, 0), 0u);
        // Takes the first text before the second call overwrites the pointer, which would
        // otherwise be lost.
        Block<char> owned(text);
        EXPECT_EQ(std::string(text, length), v.text);

        ASSERT_EQ(Base64Encode(data.data(), static_cast<uint32_t>(data.size()), &text, &length, 1), 0u);
        Block<char> terminated(text);
        EXPECT_EQ(length, std::string(v.text).size() + 1);  // the NUL is counted
        EXPECT_EQ(text[length - 1], '\0');
        EXPECT_STREQ(text, v.text);
    }
}

TEST_F(MemoryStarted, Base64DecodesRfcVectors) {
    for (const Vector& v : kRfcVectors) {
        if (*v.text == '\0') continue;  // an empty text is refused
        SCOPED_TRACE(v.text);
        uint8_t* data = nullptr;
        uint32_t length = 0;
        std::string text = v.text;
        ASSERT_EQ(Base64Decode(text.data(), static_cast<uint32_t>(text.size()), &data, &length, 1), 0u);
        Block<uint8_t> owned(data);
        // The terminator is part of the count: "Zg==" decodes to one byte and gives a length of 2.
        ASSERT_EQ(length, std::string(v.data).size() + 1);
        EXPECT_EQ(Bytes(data, length - 1), v.data);
        EXPECT_EQ(data[length - 1], 0);
    }
}

TEST_F(MemoryStarted, Base64RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // n runs 0, 37, 74 and so on up to 222. Since 37 leaves 1 when divided by 3, the remainders
    // cycle through 0, 1 and 2, giving texts with no, two and one padding characters.
    for (uint32_t n = 0; n <= all.size(); n += 37) {
        char* text = nullptr;
        uint32_t textLength = 0;
        ASSERT_EQ(Base64Encode(all.data(), n, &text, &textLength, 0), 0u);
        Block<char> ownedText(text);
        // Zero bytes encode to a text of length 0, which the decoder would refuse as a bad
        // argument.
        if (n == 0) continue;
        uint8_t* data = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(Base64Decode(text, textLength, &data, &length, 0), 0u);
        Block<uint8_t> owned(data);
        EXPECT_EQ(Bytes(data, length), all.substr(0, n));
    }
}

TEST_F(MemoryStarted, Base64EncodingNothingWithTerminatorGivesOnlyTheNul) {
    char* text = nullptr;
    uint32_t length = 99;
    ASSERT_EQ(Base64Encode("", 0, &text, &length, 1), 0u);
    Block<char> owned(text);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(text[0], '\0');
}

struct DecodeCase {
    const char* text;
    // Misplaced padding gives 0x900c000b, while a character outside the alphabet gives 0x900c0004,
    // the code also used for bad arguments.
    uint32_t result;
    const char* data;  // expected bytes on success
};

// The lenient decoder: padding ends decoding, an unpadded trailing partial group is dropped.
constexpr DecodeCase kDecodeCases[] = {
    {"Zm9vYm", 0, "foo"},           // six characters without padding: the first group only
    {"Zm9vY", 0, "foo"},            // five characters: the partial group is dropped
    {"Zg==Zm9v", 0, "f"},           // text after padding is not read
    {"Zm8=!!!!", 0, "fo"},          // not even when it is outside the alphabet
    {"Zg=", 0, "f"},                // "=" in third place is enough
    {"Z===", 0x900c000bu, nullptr}, // "=" in second place
    {"=AAA", 0x900c000bu, nullptr}, // "=" in first place
    {"Zm9v====", 0x900c000bu, nullptr},
    {"Zm9v\nYmFy", 0x900c0004u, nullptr},  // no line breaks in the alphabet
    {"Zm9-", 0x900c0004u, nullptr},         // URL-safe characters are not standard
    {"Zm9vYmF_", 0x900c0004u, nullptr},
};

TEST_F(MemoryStarted, Base64LenientDecoderCases) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.text);
        // Neither preset is a possible result, so the failure branch proves that the decoder
        // itself wrote the null pointer and the zero length.
        uint8_t* data = reinterpret_cast<uint8_t*>(1);
        uint32_t length = 99;
        std::string text = c.text;
        ASSERT_EQ(Base64Decode(text.data(), static_cast<uint32_t>(text.size()), &data, &length, 0), c.result);
        Block<uint8_t> owned(data);
        if (c.result == 0) {
            EXPECT_EQ(Bytes(data, length), c.data);
        } else {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(length, 0u);
        }
    }
}

// A null input is refused even with length 0, whereas an empty string with length 0 can be
// encoded.
TEST_F(MemoryStarted, Base64ArgumentErrors) {
    char* text = nullptr;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(Base64Encode(nullptr, 0, &text, &length, 0), 0x900c0004u);
    EXPECT_EQ(Base64Encode("a", 1, nullptr, &length, 0), 0x900c0004u);
    EXPECT_EQ(Base64Encode("a", 1, &text, nullptr, 0), 0x900c0004u);
    EXPECT_EQ(Base64Decode(nullptr, 4, &data, &length, 0), 0x900c0004u);
    EXPECT_EQ(Base64Decode("Zm9v", 0, &data, &length, 0), 0x900c0004u);
    EXPECT_EQ(Base64Decode("Zm9v", 4, nullptr, &length, 0), 0x900c0004u);
    EXPECT_EQ(Base64EncodedSize(1, nullptr, 0), 0x900c0004u);
    EXPECT_EQ(Base64DecodedSize(1, nullptr, 0), 0x900c0004u);
}

TEST_F(MemoryStarted, Base64SizeFormulas) {
    // n counts bytes for the encoder and characters for the decoder. The encoded size is an upper
    // bound: 3 bytes give 6, though "foo" needs 4 characters. The decoded size is three quarters
    // rounded down, so 3 gives 2, and the terminator adds one to either.
    struct {
        uint32_t n;
        int terminate;
        uint32_t encoded, decoded;
    } cases[] = {{0, 0, 2, 0}, {0, 1, 3, 1}, {3, 0, 6, 2}, {4, 1, 9, 4}, {300, 0, 402, 225}};
    for (const auto& c : cases) {
        uint32_t size = 0;
        ASSERT_EQ(Base64EncodedSize(c.n, &size, c.terminate), 0u);
        EXPECT_EQ(size, c.encoded) << c.n;
        ASSERT_EQ(Base64DecodedSize(c.n, &size, c.terminate), 0u);
        EXPECT_EQ(size, c.decoded) << c.n;
    }
    uint32_t size = 0;
    EXPECT_EQ(Base64EncodedSize(0xF0000000u, &size, 0), 0x900c0004u);  // would not fit 32 bits
}

}  // namespace
