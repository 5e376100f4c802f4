#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/codec.h"
#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "mem_test_support.h"

namespace {

using fa_test::Block;
using fa_test::Bytes;

constexpr uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                              0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01};
constexpr uint8_t kOtherKey[16] = {0x11};

class Kv1 : public fa_test::MemoryStarted {
protected:
    void TearDown() override { FoundationSetKv1CheckKey(nullptr); }

    static std::string Encode(const std::string& data, uint8_t flags, const uint8_t* key = kKey) {
        uint8_t* block = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(Kv1Encode(data.data(), static_cast<uint32_t>(data.size()), &block, &length, flags, key), 0u);
        Block<uint8_t> owned(block);
        return Bytes(block, length);
    }

    static PlatformError Decode(const std::string& block, std::string* data, const uint8_t* key = kKey) {
        uint8_t* out = reinterpret_cast<uint8_t*>(1);
        uint32_t length = 99;
        PlatformError error = Kv1Decode(block.data(), static_cast<uint32_t>(block.size()), &out, &length, key);
        Block<uint8_t> owned(out);
        if (error == 0) {
            *data = Bytes(out, length);
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0u);
        }
        return error;
    }

    static std::string Check(const std::string& bytes) {
        uint8_t out[4];
        EXPECT_EQ(KeyedDigest(4, bytes.data(), static_cast<uint32_t>(bytes.size()), FoundationKv1CheckKey(), 16, out),
                  0u);
        return Bytes(out, 4);
    }
};

TEST_F(Kv1, PlainBlockLayout) {
    const std::string data = "plain data";
    std::string block = Encode(data, 0, nullptr);
    ASSERT_EQ(block.size(), 12 + data.size());
    EXPECT_EQ(block.substr(0, 3), "KV1");
    EXPECT_EQ(block[3], 0);
    EXPECT_EQ(block.substr(4, 4), Check(data));  // payload and data are the same bytes here
    EXPECT_EQ(block.substr(8, 4), Check(data));
    EXPECT_EQ(block.substr(12), data);
    std::string back;
    ASSERT_EQ(Decode(block, &back, nullptr), 0u);  // no key needed
    EXPECT_EQ(back, data);
}

TEST_F(Kv1, EveryFlagCombinationRoundTripsWithItsSize) {
    const std::string data = std::string(2000, 'r') + "tail";
    uint8_t* packed = nullptr;
    uint32_t packedLength = 0;
    ASSERT_EQ(ZipCodecCompress("tw-zip", data.data(), static_cast<uint32_t>(data.size()), &packed, &packedLength), 0u);
    Block<uint8_t> ownedPacked(packed);
    struct {
        uint8_t flags;
        size_t size;
    } cases[] = {{0, 12 + data.size()},
                 {KV1_ENCIPHERED, 16 + data.size()},
                 {KV1_COMPRESSED, 12 + packedLength},
                 {KV1_ENCIPHERED | KV1_COMPRESSED, 16 + packedLength}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags));
        std::string block = Encode(data, c.flags);
        EXPECT_EQ(block.size(), c.size);
        EXPECT_EQ(uint8_t(block[3]), c.flags);
        EXPECT_EQ(block.substr(4, 4), Check(block.substr(12)));  // over the payload as stored
        EXPECT_EQ(block.substr(8, 4), Check(data));              // over the data as given
        if (c.flags == KV1_COMPRESSED) {
            EXPECT_EQ(block.substr(12), Bytes(packed, packedLength));
        }
        std::string back;
        ASSERT_EQ(Decode(block, &back), 0u);
        EXPECT_EQ(back, data);
    }
}

TEST_F(Kv1, EmptyDataRoundTrips) {
    for (uint8_t flags : {0, 1, 2, 3}) {
        std::string back = "x";
        ASSERT_EQ(Decode(Encode("", flags), &back), 0u) << int(flags);
        EXPECT_EQ(back, "");
    }
}

TEST_F(Kv1, AnyTamperedPayloadByteFailsThePayloadCheck) {
    std::string block = Encode("a payload worth protecting", KV1_ENCIPHERED | KV1_COMPRESSED);
    for (size_t i = 12; i < block.size(); ++i) {
        std::string tampered = block;
        tampered[i] ^= 0x01;
        std::string back;
        // Decoding with no key at all shows the check comes before any deciphering.
        EXPECT_EQ(Decode(tampered, &back), 0x901f000bu) << i;
    }
}

TEST_F(Kv1, CheckOrderAndFailures) {
    const std::string data = "checked data";
    std::string enciphered = Encode(data, KV1_ENCIPHERED);
    std::string badDataCheck = enciphered;
    badDataCheck[9] ^= 0x80;
    std::string badMagic = enciphered;
    badMagic[2] = '2';
    // A payload too short to hold a cipher header, but with a valid payload check: the cipher says so.
    std::string shortPayload = "KV1\x01" + Check("abc") + Check("") + "abc";
    std::string back;
    struct {
        const char* what;
        std::string block;
        const uint8_t* key;
        PlatformError result;
    } cases[] = {
        {"wrong key passes the payload check, fails the data check", enciphered, kOtherKey, 0x901f000bu},
        {"tampered data check", badDataCheck, kKey, 0x901f000bu},
        {"enciphered without key", enciphered, nullptr, 0x901f0004u},
        {"bad magic", badMagic, kKey, 0x901f000bu},
        {"shorter than the header", enciphered.substr(0, 11), kKey, 0x901f000bu},
        {"payload shorter than the cipher header", shortPayload, kKey, 0x90070004u},
        {"compressed flag over raw data", "KV1\x02" + Check("raw") + Check("raw") + "raw", kKey, 0x90150004u},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.block, &back, c.key), c.result) << c.what;
}

TEST_F(Kv1, CheckKeyIsMixedIntoBothChecks) {
    std::string block = Encode("data", 0, nullptr);
    const uint8_t otherCheckKey[16] = {7, 7, 7};
    FoundationSetKv1CheckKey(otherCheckKey);
    std::string back;
    EXPECT_EQ(Decode(block, &back, nullptr), 0x901f000bu);
    std::string reencoded = Encode("data", 0, nullptr);
    EXPECT_NE(reencoded.substr(4, 8), block.substr(4, 8));
    EXPECT_EQ(Decode(reencoded, &back, nullptr), 0u);
}

TEST_F(Kv1, ArgumentErrors) {
    uint8_t* block = reinterpret_cast<uint8_t*>(1);
    uint32_t length = 99;
    EXPECT_EQ(Kv1Encode("a", 1, &block, &length, KV1_ENCIPHERED, nullptr), 0x901f0004u);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Kv1Encode(nullptr, 1, &block, &length, 0, nullptr), 0x901f0004u);
    EXPECT_EQ(Kv1Encode("a", 1, nullptr, &length, 0, nullptr), 0x901f0004u);
    EXPECT_EQ(Kv1Decode(nullptr, 12, &block, &length, kKey), 0x901f0004u);
    std::string plain = Encode("a", 0, nullptr);
    EXPECT_EQ(Kv1Decode(plain.data(), static_cast<uint32_t>(plain.size()), nullptr, &length, kKey), 0x901f0004u);
}

TEST_F(Kv1, KeyedDigestTruncatesAndZeroPads) {
    uint8_t full[16], longer[20], shorter[8];
    std::memset(shorter, 0xee, sizeof shorter);
    ASSERT_EQ(KeyedDigest(16, "data", 4, "key", 3, full), 0u);
    ASSERT_EQ(KeyedDigest(20, "data", 4, "key", 3, longer), 0u);
    ASSERT_EQ(KeyedDigest(4, "data", 4, "key", 3, shorter), 0u);
    EXPECT_EQ(std::memcmp(full, longer, 16), 0);
    for (int i = 16; i < 20; ++i) EXPECT_EQ(longer[i], 0);
    EXPECT_EQ(std::memcmp(full, shorter, 4), 0);
    EXPECT_EQ(shorter[4], 0xee);
    // MD5("datakey"): the key follows the data.
    uint8_t joined[16];
    ASSERT_EQ(KeyedDigest(16, "datakey", 7, nullptr, 0, joined), 0u);
    EXPECT_EQ(std::memcmp(full, joined, 16), 0);
    EXPECT_EQ(KeyedDigest(4, "data", 4, "key", 3, nullptr), 0x901f0004u);
}

}  // namespace
