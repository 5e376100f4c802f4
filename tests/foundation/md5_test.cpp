#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/md5.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out;
    char pair[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

std::string Digest(const std::string& data) {
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, data.data(), static_cast<uint32_t>(data.size()));
    Md5Final(&context);
    return Hex(context.digest, 16);
}

struct Vector {
    const char* data;
    const char* digest;
};

// RFC 1321, appendix A.5.
constexpr Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, RfcVectors) {
    for (const Vector& v : kRfcVectors) EXPECT_EQ(Digest(v.data), v.digest) << '"' << v.data << '"';
}

TEST(Md5, IncrementalEqualsOneGo) {
    // Split points around the 64-byte block and the 56-byte padding boundary.
    std::string data;
    for (int i = 0; i < 200; ++i) data.push_back(static_cast<char>(i * 7));
    for (size_t total : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string whole = data.substr(0, total);
        for (size_t split : {size_t{0}, size_t{1}, size_t{55}, size_t{64}, total}) {
            if (split > total) continue;
            Md5Context context;
            ASSERT_EQ(Md5Op(MD5_OP_INIT, &context, nullptr, 0), 0);
            ASSERT_EQ(Md5Op(MD5_OP_UPDATE, &context, whole.data(), static_cast<uint32_t>(split)), 0);
            ASSERT_EQ(Md5Op(MD5_OP_UPDATE, &context, whole.data() + split, static_cast<uint32_t>(total - split)), 0);
            ASSERT_EQ(Md5Op(MD5_OP_FINAL, &context, nullptr, 0), 0);
            EXPECT_EQ(Hex(context.digest, 16), Digest(whole)) << total << " split " << split;
        }
    }
}

TEST(Md5, UnknownOperation) {
    Md5Context context;
    EXPECT_EQ(Md5Op(3, &context, nullptr, 0), -1);
    EXPECT_EQ(Md5Op(-1, &context, nullptr, 0), -1);
    EXPECT_EQ(Md5Op(MD5_OP_INIT, nullptr, nullptr, 0), -1);
}

}  // namespace
