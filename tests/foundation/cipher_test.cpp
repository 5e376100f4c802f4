/*
 * Tests the TEA block function, its output-feedback key stream, and the cipher format built on
 * them. An enciphered block is a 4-byte header followed by the payload at its own length. The
 * header is drawn from the random pool and hashed with a process-wide constant into the IV, so
 * reading a block takes both the key and the same constant. Sizes are passed by pointer, as
 * capacity going in and as bytes used coming out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cipher.h"
#include "foundation/keys.h"
#include "foundation/md5.h"
#include "foundation/random.h"
#include "mem_test_support.h"

namespace {

constexpr uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                              0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
// Differs from kKey in the lowest bit of the last byte, so a key that is only partly used would
// show up.
constexpr uint8_t kOtherKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                   0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x11};

// The block is 4 bytes longer than the payload, for the header. The helpers return values, so they
// must use EXPECT, because gtest's ASSERT macros need a void function.
std::vector<uint8_t> Encrypt(const uint8_t* key, const std::string& payload) {
    std::vector<uint8_t> block(payload.size() + 4);
    uint32_t size = static_cast<uint32_t>(block.size());
    EXPECT_EQ(CipherEncrypt(key, payload.data(), static_cast<uint32_t>(payload.size()), block.data(), &size), 0u);
    EXPECT_EQ(size, payload.size() + 4);
    return block;
}

// The block must hold at least the 4 header bytes, or the subtraction wraps around. A wrong key or
// constant still gives result 0 and the full size, just with other bytes, so callers compare the
// text.
std::string Decrypt(const uint8_t* key, const std::vector<uint8_t>& block) {
    std::string out(block.size() - 4, '?');
    uint32_t size = static_cast<uint32_t>(out.size());
    EXPECT_EQ(CipherDecrypt(key, block.data(), static_cast<uint32_t>(block.size()),
                            reinterpret_cast<uint8_t*>(out.data()), &size),
              0u);
    EXPECT_EQ(size, out.size());
    return out;
}

TEST(Tea, PublishedAllZeroVector) {
    const uint32_t key[4] = {0, 0, 0, 0};
    uint32_t v[2] = {0, 0};
    TeaEncryptBlock(v, key);
    EXPECT_EQ(v[0], 0x41ea3a0au);
    EXPECT_EQ(v[1], 0x94baa940u);
}

TEST(Tea, OfbKeyStreamIsTeaOfTheIvInLittleEndian) {
    // Enciphering zeros yields the key stream: TEA of the IV words, then TEA of that, each block's
    // words written little-endian.
    uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t zeros[16] = {};
    uint8_t stream[16];
    TeaOfbApply(kKey, iv, zeros, stream, sizeof stream);

    uint32_t k[4];
    // Loads the key bytes as the cipher does: 01 23 45 67 becomes the word 0x67452301.
    for (int i = 0; i < 4; ++i) std::memcpy(&k[i], kKey + 4 * i, 4);  // host is little-endian
    uint32_t v[2] = {0x04030201, 0x08070605};
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex) {
        // v is enciphered in place and goes into the next round, which is the feedback that makes
        // the second 8 bytes of the stream.
        TeaEncryptBlock(v, k);
        uint8_t expected[8];
        std::memcpy(expected, v, 8);
        EXPECT_EQ(std::memcmp(stream + 8 * blockIndex, expected, 8), 0) << blockIndex;
    }

    uint8_t back[16];
    // This call uses the same iv array again, so it matches only if the first call left iv
    // unchanged.
    TeaOfbApply(kKey, iv, stream, back, sizeof back);  // the same step deciphers
    EXPECT_EQ(std::memcmp(back, zeros, sizeof zeros), 0);
}

class Cipher : public fa_test::MemoryStarted {};

TEST_F(Cipher, RoundTripsAtEveryLengthAroundTheBlockSize) {
    // The lengths lie on both sides of the 8-byte block, as a partial last block must work without
    // padding. At 0 the block is just the header.
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 100u}) {
        std::string payload;
        for (size_t i = 0; i < n; ++i) payload.push_back(static_cast<char>('a' + i % 26));
        std::vector<uint8_t> block = Encrypt(kKey, payload);
        EXPECT_EQ(Decrypt(kKey, block), payload) << n;
        // Below 4 bytes, enciphered and plain text could be equal by chance; for a single byte
        // that is 1 in 256.
        if (n >= 4) {
            EXPECT_NE(std::memcmp(block.data() + 4, payload.data(), n), 0) << n;
            EXPECT_NE(Decrypt(kOtherKey, block), payload) << n;
        }
    }
}

TEST_F(Cipher, EqualPayloadsEncipherDifferently) {
    std::string payload = "the same payload twice";
    std::vector<uint8_t> a = Encrypt(kKey, payload);
    std::vector<uint8_t> b = Encrypt(kKey, payload);
    EXPECT_NE(std::memcmp(a.data(), b.data(), 4), 0);
    // The differing headers give differing IVs and so different key streams for the same payload.
    EXPECT_NE(std::memcmp(a.data() + 4, b.data() + 4, payload.size()), 0);
}

TEST_F(Cipher, HeaderComesFromTheRandomPoolAndIvFromTheConstant) {
    const uint8_t seed[16] = {9, 9, 9};
    // With a fixed seed, the draw below and the one inside CipherEncrypt must yield the same 4
    // bytes, which makes the header predictable.
    ASSERT_EQ(RandomSetFixedSeed(seed, sizeof seed), 0u);
    uint8_t header[4];
    ASSERT_EQ(RandomBytes(header, 4), 0u);
    std::vector<uint8_t> block = Encrypt(kKey, "payload");
    ASSERT_EQ(RandomClearFixedSeed(), 0u);
    EXPECT_EQ(std::memcmp(block.data(), header, 4), 0);

    // IV = MD5(constant | header | constant), first 8 bytes as the state.
    const uint8_t* constant = FoundationCipherIvConstant();
    Md5Context md5;
    Md5Init(&md5);
    Md5Update(&md5, constant, 16);
    Md5Update(&md5, header, 4);
    Md5Update(&md5, constant, 16);
    Md5Final(&md5);
    uint8_t iv[16];
    ASSERT_EQ(CipherDeriveIv(header, 4, constant, 16, iv, sizeof iv), 0u);
    EXPECT_EQ(std::memcmp(iv, md5.digest, 16), 0);
    uint8_t body[7];
    // Rebuilds the payload without CipherDecrypt, which proves the layout: header first, then the
    // payload put through the key stream.
    TeaOfbApply(kKey, iv, block.data() + 4, body, sizeof body);
    EXPECT_EQ(std::memcmp(body, "payload", 7), 0);

    // Another IV constant cannot read the block.
    const uint8_t otherConstant[16] = {1};
    // The constant is shared by the whole process. Passing null brings back the default, and
    // without that later tests would run with this one.
    FoundationSetCipherIvConstant(otherConstant);
    EXPECT_NE(Decrypt(kKey, block), "payload");
    FoundationSetCipherIvConstant(nullptr);
    EXPECT_EQ(Decrypt(kKey, block), "payload");
}

TEST_F(Cipher, DeriveIvTruncatesAndZeroPads) {
    uint8_t full[16], shortIv[20];
    ASSERT_EQ(CipherDeriveIv("abcd", 4, "k", 1, full, 16), 0u);
    // The 0xee fill tells bytes that were written, zeros included, from bytes left alone. The
    // digest has 16 bytes, so a 20-byte request ends in 4 zeros.
    std::memset(shortIv, 0xee, sizeof shortIv);
    ASSERT_EQ(CipherDeriveIv("abcd", 4, "k", 1, shortIv, 20), 0u);
    EXPECT_EQ(std::memcmp(full, shortIv, 16), 0);
    for (int i = 16; i < 20; ++i) EXPECT_EQ(shortIv[i], 0);
    std::memset(shortIv, 0xee, sizeof shortIv);
    ASSERT_EQ(CipherDeriveIv("abcd", 4, "k", 1, shortIv, 5), 0u);
    EXPECT_EQ(std::memcmp(full, shortIv, 5), 0);
    EXPECT_EQ(shortIv[5], 0xee);  // nothing past outlen
    EXPECT_EQ(CipherDeriveIv(nullptr, 4, "k", 1, full, 16), 0x90070004u);
}

TEST_F(Cipher, SizesAndArgumentErrors) {
    uint32_t size = 0;
    EXPECT_EQ(CipherEncryptedSize(10, &size), 0u);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(CipherDecryptedSize(10, &size), 0u);
    EXPECT_EQ(size, 6u);
    // Three bytes cannot even hold the header.
    EXPECT_EQ(CipherDecryptedSize(3, &size), 0x90070004u);
    EXPECT_EQ(CipherEncryptedSize(1, nullptr), 0x90070004u);

    uint8_t buffer[32];
    size = sizeof buffer;
    EXPECT_EQ(CipherDecrypt(kKey, "abc", 3, buffer, &size), 0x90070004u);
    size = sizeof buffer;
    EXPECT_EQ(CipherEncrypt(nullptr, "abc", 3, buffer, &size), 0x90070004u);
    EXPECT_EQ(CipherEncrypt(kKey, "abc", 3, buffer, nullptr), 0x90070004u);

    // A capacity one byte short, in both directions; the buffer is zero-filled over its capacity.
    std::memset(buffer, 0xaa, sizeof buffer);
    // Three payload bytes need 7. The refused call clears the 6 bytes it was given and leaves byte
    // 6 as it was.
    size = 6;
    EXPECT_EQ(CipherEncrypt(kKey, "abc", 3, buffer, &size), 0x9007000au);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[6], 0xaa);
    // Seven bytes decipher to 3, one more than the capacity.
    size = 2;
    EXPECT_EQ(CipherDecrypt(kKey, "abcdefg", 7, buffer, &size), 0x9007000au);
}

}  // namespace
