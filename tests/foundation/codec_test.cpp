/*
 * Tests the "tw-zip" codec, whose stream is the data length as eight lowercase hex digits followed
 * by a zlib stream. Pack and Unpack wrap the two calls, take over the returned blocks and check
 * the results that the cases share. The decoder must treat the length as an unproven claim: it is
 * checked for form and size, and then against what the zlib stream really yields.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/codec.h"
#include "mem_test_support.h"

namespace {

using fa_test::Block;
using fa_test::Bytes;

class Codec : public fa_test::MemoryStarted {};

std::string Pack(const std::string& data, const char* codec = "tw-zip") {
    uint8_t* out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(ZipCodecCompress(codec, data.data(), static_cast<uint32_t>(data.size()), &out, &length), 0u);
    Block<uint8_t> owned(out);
    return Bytes(out, length);
}

// Returns the code for the caller to judge. The presets are impossible results, so on failure the
// checks prove that both outputs were cleared. data is left untouched then.
PlatformError Unpack(const std::string& stream, std::string* data, const char* codec = "tw-zip") {
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    uint32_t length = 99;
    PlatformError error = ZipCodecDecompress(codec, stream.data(), static_cast<uint32_t>(stream.size()), &out, &length);
    Block<uint8_t> owned(out);
    if (error == 0) {
        *data = Bytes(out, length);
    } else {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(length, 0u);
    }
    return error;
}

// Nine characters hold the eight digits and the terminator. The longest 32-bit value, ffffffff,
// just fits.
std::string Header(uint32_t n) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", n);
    return text;
}

// The fixed start value gives the same data on each run. The top byte is taken because the low
// bits of such a generator repeat after short periods.
std::string PseudoRandom(size_t n) {
    std::string out;
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out.push_back(static_cast<char>(x >> 24));
    }
    return out;
}

TEST_F(Codec, RoundTripsIncludingHighlyRepetitiveData) {
    const std::string cases[] = {
        "",
        "a",
        "<doc>some ordinary text</doc>",
        std::string(1 << 20, '\0'),      // deflate at level 1 packs this far beyond 100:1
        std::string(300000, 'x') + "y",
        PseudoRandom(70000),             // incompressible: the stream is larger than the data
    };
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.size());
        std::string stream = Pack(data);
        // The header counts the data before compression, so "a" gives 00000001 whatever the
        // stream's length.
        EXPECT_EQ(stream.substr(0, 8), Header(static_cast<uint32_t>(data.size())));
        std::string back;
        ASSERT_EQ(Unpack(stream, &back), 0u);
        EXPECT_EQ(back, data);
    }
}

TEST_F(Codec, StreamEqualsCompress2AtLevelOne) {
    for (const std::string& data : {std::string("hello hello hello"), std::string(5000, 'q'), PseudoRandom(3000)}) {
        std::vector<Bytef> expected(compressBound(static_cast<uLong>(data.size())));
        // compress2 reads this as the room available and overwrites it with the length produced.
        uLongf expectedLength = static_cast<uLongf>(expected.size());
        ASSERT_EQ(compress2(expected.data(), &expectedLength, reinterpret_cast<const Bytef*>(data.data()),
                            static_cast<uLong>(data.size()), 1),
                  Z_OK);
        EXPECT_EQ(Pack(data).substr(8), Bytes(expected.data(), static_cast<uint32_t>(expectedLength)));
    }
}

TEST_F(Codec, CodecNameIgnoresCase) {
    std::string stream = Pack("abc", "TW-ZIP");
    std::string back;
    EXPECT_EQ(Unpack(stream, &back, "Tw-Zip"), 0u);
    EXPECT_EQ(back, "abc");
}

TEST_F(Codec, RefusedStreams) {
    // This text has 36 bytes, so its header is 00000024. The sign and blank cases below carry the
    // same digits, which a lenient number parser would accept.
    std::string good = Pack("some data to pack, some data to pack");
    std::string body = good.substr(8);
    std::string flipped = good;
    // Byte 8 is the first after the header. A level 1 stream starts 78 01, which becomes 2d 01, or
    // 11521, and that is not a multiple of 31 as zlib requires.
    flipped[8] ^= 0x55;  // the zlib header's check fails
    // A malformed header or an impossible claim gives 0x90150004, a broken or missing zlib stream
    // 0x90150441, and data longer than claimed 0x9015000a. Deflate reaches at most about 1032:1,
    // so 1033 times the body is just too much. Even a claim of 0 needs a zlib stream behind it.
    struct {
        const char* what;
        std::string stream;
        PlatformError result;
    } cases[] = {
        {"shorter than the header", "0000", 0x90150004u},
        {"header with a non-hex digit", "0000002g" + body, 0x90150004u},
        {"header with a sign", "-0000024" + body, 0x90150004u},
        {"header with blanks", "  000024" + body, 0x90150004u},
        {"claim beyond any deflate ratio", Header(static_cast<uint32_t>(body.size()) * 1033) + body, 0x90150004u},
        {"claim beyond the cap", Header(ZIP_CODEC_MAX_DATA + 1) + std::string(300000, '\0'), 0x90150004u},
        {"corrupt stream", flipped, 0x90150441u},
        {"truncated stream", good.substr(0, good.size() - 6), 0x90150441u},
        {"no stream at all", Header(0), 0x90150441u},
        {"claim smaller than the data", Header(10) + body, 0x9015000au},
    };
    for (const auto& c : cases) {
        std::string back;
        EXPECT_EQ(Unpack(c.stream, &back), c.result) << c.what;
    }
}

TEST_F(Codec, ArgumentErrors) {
    uint8_t* out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(ZipCodecCompress("zip", "a", 1, &out, &length), 0x901505c1u);
    // The whole name must match; a longer name that starts with "tw-zip" is unknown.
    EXPECT_EQ(ZipCodecDecompress("tw-zipx", "00000000", 8, &out, &length), 0x901505c1u);
    EXPECT_EQ(ZipCodecCompress(nullptr, "a", 1, &out, &length), 0x90150004u);
    EXPECT_EQ(ZipCodecCompress("tw-zip", nullptr, 1, &out, &length), 0x90150004u);
    EXPECT_EQ(ZipCodecCompress("tw-zip", "a", 1, nullptr, &length), 0x90150004u);
    EXPECT_EQ(ZipCodecDecompress("tw-zip", "00000000", 8, &out, nullptr), 0x90150004u);
}

TEST_F(Codec, AllocationFailureIsReported) {
    ASSERT_EQ(MemShutdown(), 0u);
    uint8_t* out = nullptr;
    uint32_t length = 0;
    // The code is kept and compared after MemInit, so the memory layer is running again whatever
    // the outcome.
    PlatformError error = ZipCodecCompress("tw-zip", "abc", 3, &out, &length);
    ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
    EXPECT_EQ(error, 0x90150001u);
}

}  // namespace
