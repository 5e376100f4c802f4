#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/unicode.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Converter = std::function<PlatformError(const void*, size_t, void*, size_t*)>;

constexpr PlatformError kBadArg = 0x901b0004u;
constexpr PlatformError kNoRoom = 0x901b000au;
constexpr PlatformError kRange = 0x901b0801u;
constexpr PlatformError kMalformed = 0x901b0802u;
constexpr PlatformError kNoBom = 0x901b0803u;

struct Result {
    PlatformError rc;
    Bytes out;
};

// Counts first, then converts into exactly that room: both passes must agree.
Result Convert(const Converter& convert, const Bytes& in, size_t length) {
    size_t needed = 0;
    PlatformError rc = convert(in.data(), length, nullptr, &needed);
    if (rc) return {rc, {}};
    Bytes out(needed + 1, 0xCC);
    size_t size = needed;
    rc = convert(in.data(), length, out.data(), &size);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(out[needed], 0xCC) << "wrote past the counted size";
    out.resize(size);
    return {rc, out};
}

Converter Utf8To16(int bom, int mode) {
    return [=](const void* s, size_t n, void* o, size_t* z) { return Utf8ToUtf16(s, n, o, z, bom, mode); };
}

struct Case {
    const char* name;
    Converter convert;
    Bytes in;
    size_t length;  // 0: the converter's default (text plus terminator)
    PlatformError rc;
    Bytes out;
};
// Names the case in test listings instead of dumping its bytes (which hold addresses).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Converters : public ::testing::TestWithParam<Case> {};

TEST_P(Converters, ConvertsOrRefuses) {
    const Case& c = GetParam();
    Result r = Convert(c.convert, c.in, c.length);
    EXPECT_EQ(r.rc, c.rc);
    if (c.rc == 0) {
        EXPECT_EQ(r.out, c.out);
    }
}

#define TO8(fn) [](const void* s, size_t n, void* o, size_t* z) { return fn(s, n, o, z, 0); }
#define TO8_BOM(fn) [](const void* s, size_t n, void* o, size_t* z) { return fn(s, n, o, z, 1); }
#define TO_ORDER(fn, bom, mode) [](const void* s, size_t n, void* o, size_t* z) { return fn(s, n, o, z, bom, mode); }

const Case kCases[] = {
    // UTF-8 to UTF-16: marks, terminator, orders.
    {"Utf8BomSkippedTerminatorConverted", Utf8To16(0, 1), {0xEF, 0xBB, 0xBF, 0x41, 0x00}, 0, 0, {0x00, 0x41, 0x00, 0x00}},
    {"Utf8LittleEndian", Utf8To16(0, 2), {0x41}, 1, 0, {0x41, 0x00}},
    {"Utf8WritesBomBigEndian", Utf8To16(1, 1), {0x41}, 1, 0, {0xFE, 0xFF, 0x00, 0x41}},
    {"Utf8WritesBomLittleEndian", Utf8To16(1, 2), {0x41}, 1, 0, {0xFF, 0xFE, 0x41, 0x00}},
    {"Utf8OnlyBomIsACharacter", Utf8To16(0, 1), {0xEF, 0xBB, 0xBF}, 3, 0, {0xFE, 0xFF}},
    {"Utf8SupplementaryToPair", Utf8To16(0, 1), {0xF0, 0x9F, 0x98, 0x80}, 4, 0, {0xD8, 0x3D, 0xDE, 0x00}},
    {"Utf8TwoAndThreeBytes", Utf8To16(0, 1), {0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 5, 0, {0x00, 0xE9, 0x20, 0xAC}},
    {"Utf8BadModeZero", Utf8To16(0, 0), {0x41}, 1, kBadArg, {}},
    {"Utf8BadModeFour", Utf8To16(0, 4), {0x41}, 1, kBadArg, {}},
    // Malformed UTF-8.
    {"Utf8TruncatedAtEnd", Utf8To16(0, 1), {0x41, 0xC3}, 2, kMalformed, {}},
    {"Utf8TruncatedByLength", Utf8To16(0, 1), {0xE2, 0x82, 0xAC}, 2, kMalformed, {}},
    {"Utf8AboveMaximum", Utf8To16(0, 1), {0xF4, 0x90, 0x80, 0x80}, 4, kRange, {}},
    {"Utf8LoneContinuation", Utf8To16(0, 1), {0x80}, 1, kMalformed, {}},
    {"Utf8BadContinuation", Utf8To16(0, 1), {0xE2, 0x28, 0xA1}, 3, kMalformed, {}},
    {"Utf8FiveByteLead", Utf8To16(0, 1), {0xF8, 0x88, 0x80, 0x80, 0x80}, 5, kMalformed, {}},
    // Overlong forms and surrogate values read as the code points they spell.
    {"Utf8OverlongSlash", Utf8To16(0, 1), {0xC0, 0xAF}, 2, 0, {0x00, 0x2F}},
    {"Utf8OverlongNul", Utf8To16(0, 1), {0xE0, 0x80, 0x80}, 3, 0, {0x00, 0x00}},
    {"Utf8OverlongFourBytes", Utf8To16(0, 1), {0xF0, 0x8F, 0xBF, 0xBF}, 4, 0, {0xFF, 0xFF}},
    {"Utf8EncodedHighSurrogate", Utf8To16(0, 1), {0xED, 0xA0, 0x80}, 3, 0, {0xD8, 0x00}},
    {"Utf8EncodedLowSurrogate", Utf8To16(0, 1), {0xED, 0xBF, 0xBF}, 3, 0, {0xDF, 0xFF}},
    {"Utf8SurrogatesOneByOneMakeAPair", Utf8To16(0, 1), {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, 6, 0,
     {0xD8, 0x3D, 0xDE, 0x00}},
    {"Utf8OverlongToLatin1", [](const void* s, size_t n, void* o, size_t* z) { return Utf8ToLatin1(s, n, o, z); },
     {0xC1, 0xA9}, 2, 0, {0x69}},
    // UTF-16 with a required mark.
    {"Utf16NoBom", TO8(Utf16ToUtf8), {0x00, 0x41}, 2, kNoBom, {}},
    {"Utf16BigEndianBom", TO8(Utf16ToUtf8), {0xFE, 0xFF, 0x00, 0x41}, 4, 0, {0x41}},
    {"Utf16LittleEndianBom", TO8(Utf16ToUtf8), {0xFF, 0xFE, 0x41, 0x00}, 4, 0, {0x41}},
    {"Utf16BomDefaultLength", TO8(Utf16ToUtf8), {0xFF, 0xFE, 0xE9, 0x00, 0x00, 0x00}, 0, 0, {0xC3, 0xA9, 0x00}},
    {"Utf16WritesUtf8Bom", TO8_BOM(Utf16ToUtf8), {0xFE, 0xFF, 0x00, 0x41}, 4, 0, {0xEF, 0xBB, 0xBF, 0x41}},
    // Surrogates in UTF-16 sources.
    {"Utf16PairToUtf8", TO8(Utf16BEToUtf8Bom), {0xD8, 0x3D, 0xDE, 0x00}, 4, 0, {0xF0, 0x9F, 0x98, 0x80}},
    {"Utf16LEPairToUtf8", TO8(Utf16LEToUtf8Bom), {0x3D, 0xD8, 0x00, 0xDE}, 4, 0, {0xF0, 0x9F, 0x98, 0x80}},
    {"Utf16LoneLow", TO8(Utf16BEToUtf8Bom), {0xDC, 0x00}, 2, kMalformed, {}},
    {"Utf16HighAtEnd", TO8(Utf16BEToUtf8Bom), {0x00, 0x41, 0xD8, 0x3D}, 4, kMalformed, {}},
    {"Utf16HighBeforeNonLow", TO8(Utf16BEToUtf8Bom), {0xD8, 0x3D, 0x00, 0x41}, 4, kMalformed, {}},
    {"Utf16OddByteCount", TO8(Utf16BEToUtf8Bom), {0x00, 0x41, 0x00}, 3, kMalformed, {}},
    {"Utf16LEWritesBom", TO8_BOM(Utf16LEToUtf8Bom), {0x41, 0x00}, 2, 0, {0xEF, 0xBB, 0xBF, 0x41}},
    // UTF-32.
    {"Utf32NoBom", TO_ORDER(Utf32ToUtf16, 0, 1), {0x00, 0x00, 0x00, 0x41}, 4, kNoBom, {}},
    {"Utf32BigEndianBom", TO_ORDER(Utf32ToUtf16, 0, 2), {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}, 8, 0,
     {0x3D, 0xD8, 0x00, 0xDE}},
    {"Utf32LittleEndianBom", TO_ORDER(Utf32ToUtf16, 1, 1), {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, 8, 0,
     {0xFE, 0xFF, 0x00, 0x41}},
    {"Utf32AboveMaximum", TO_ORDER(Utf32BEToUtf16, 0, 1), {0x00, 0x11, 0x00, 0x00}, 4, kRange, {}},
    {"Utf32SurrogateValue", TO_ORDER(Utf32LEToUtf16, 0, 1), {0x00, 0xD8, 0x00, 0x00}, 4, kMalformed, {}},
    {"Utf32PartialUnit", TO_ORDER(Utf32BEToUtf16, 0, 1), {0x00, 0x00, 0x00, 0x41, 0x00}, 5, kMalformed, {}},
    {"Utf32BadMode", TO_ORDER(Utf32BEToUtf16, 0, 7), {0x00, 0x00, 0x00, 0x41}, 4, kBadArg, {}},
    {"Utf16ToUtf32NoBom", TO_ORDER(Utf16ToUtf32, 0, 1), {0x00, 0x41}, 2, kNoBom, {}},
    {"Utf16ToUtf32PairWithBom", TO_ORDER(Utf16ToUtf32, 1, 1), {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, 6, 0,
     {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}},
    {"Utf16BEToUtf32Little", TO_ORDER(Utf16BEToUtf32, 0, 2), {0x00, 0xE9}, 2, 0, {0xE9, 0x00, 0x00, 0x00}},
    {"Utf16LEToUtf32LoneHigh", TO_ORDER(Utf16LEToUtf32, 0, 1), {0x3D, 0xD8}, 2, kMalformed, {}},
    // Latin-1.
    {"Latin1ToUtf8", TO8(Latin1ToUtf8), {0x41, 0xE9, 0xFF}, 3, 0, {0x41, 0xC3, 0xA9, 0xC3, 0xBF}},
    {"Latin1ToUtf8Bom", TO8_BOM(Latin1ToUtf8), {0x41}, 1, 0, {0xEF, 0xBB, 0xBF, 0x41}},
    {"Utf8ToLatin1", [](const void* s, size_t n, void* o, size_t* z) { return Utf8ToLatin1(s, n, o, z); },
     {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, 5, 0, {0xE9}},
    {"Utf8ToLatin1AboveByte", [](const void* s, size_t n, void* o, size_t* z) { return Utf8ToLatin1(s, n, o, z); },
     {0xE2, 0x82, 0xAC}, 3, kRange, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, Converters, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Converters, OutputRoomAndArguments) {
    const uint8_t text[] = {0x41, 0x42};
    uint8_t out[4];
    size_t size = 3;  // one byte short of two units
    EXPECT_EQ(Utf8ToUtf16(text, 2, out, &size, 0, 2), kNoRoom);
    size = 4;
    EXPECT_EQ(Utf8ToUtf16(text, 2, out, &size, 1, 2), kNoRoom);  // the mark takes room too
    size = 4;
    EXPECT_EQ(Utf8ToUtf16(nullptr, 2, out, &size, 0, 2), kBadArg);
    EXPECT_EQ(Utf8ToUtf16(text, 2, out, nullptr, 0, 2), kBadArg);
    EXPECT_EQ(Utf16ToUtf8(nullptr, 2, out, &size, 0), kBadArg);
}

TEST(Converters, OutputHelpersCountAndGuardRoom) {
    uint8_t out[4] = {};
    size_t size = 0;
    EXPECT_EQ(PutUtf16Unit(0x1234, nullptr, 0, &size, 0), 0u);  // counting only
    EXPECT_EQ(size, 2u);
    size = 0;
    EXPECT_EQ(PutUtf16Unit(0x1234, out, 4, &size, HostNeedsByteSwap()), 0u);
    EXPECT_EQ(PutUtf16Unit(0x10000, out, 4, &size, 0), kRange);  // not a single unit
    EXPECT_EQ(PutUtf16Unit(0xABCD, out, 3, &size, 0), kNoRoom);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(PutBytes("xy", 2, out, 4, &size), 0u);
    EXPECT_EQ(PutBytes("z", 1, out, 4, &size), kNoRoom);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x12, 0x34, 'x', 'y'}));
    size = 0;
    EXPECT_EQ(PutUtf32Unit(0x1F600, out, 4, &size, HostNeedsByteSwap()), 0u);  // big-endian
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x00, 0x01, 0xF6, 0x00}));
    EXPECT_EQ(PutUtf32Unit(1, out, 4, &size, 0), kNoRoom);
    EXPECT_EQ(Utf16Len(u"abc"), 3u);
    EXPECT_EQ(Utf32Len(U"\U0001F600"), 1u);
}

TEST(Converters, RoundTripThroughEveryForm) {
    const std::u32string text = U"a\u00e9\u07ff\u0800\ufffd\U00010000\U0001F600\U0010FFFF";
    std::string utf8;
    for (char32_t c : text) {
        uint8_t b[4];
        size_t n = 0;
        ASSERT_EQ(EncodeUtf8Char(c, b, &n, 0), 0u);
        utf8.append(reinterpret_cast<char*>(b), n);
    }
    for (int mode : {1, 2, 3}) {
        Result u16 = Convert(Utf8To16(1, mode), Bytes(utf8.begin(), utf8.end()), utf8.size());
        ASSERT_EQ(u16.rc, 0u);
        Result u32 = Convert(TO_ORDER(Utf16ToUtf32, 1, 3), u16.out, u16.out.size());
        ASSERT_EQ(u32.rc, 0u);
        Result back16 = Convert(TO_ORDER(Utf32ToUtf16, 1, 1), u32.out, u32.out.size());
        ASSERT_EQ(back16.rc, 0u);
        Result back8 = Convert(TO8(Utf16ToUtf8), back16.out, back16.out.size());
        ASSERT_EQ(back8.rc, 0u);
        EXPECT_EQ(std::string(back8.out.begin(), back8.out.end()), utf8) << "mode " << mode;
    }
}

TEST(CharacterCodecs, Utf16Units) {
    char16_t units[2];
    size_t count = 0;
    ASSERT_EQ(EncodeUtf16Char(0x1F600, 0, units, &count, 0), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(units[0], u'\xD83D');
    EXPECT_EQ(units[1], u'\xDE00');
    ASSERT_EQ(EncodeUtf16Char(0x1F600, 0, units, &count, 1), 0u);
    EXPECT_EQ(units[0], u'\x3DD8');
    ASSERT_EQ(EncodeUtf16Char(0x00F60100, 1, units, &count, 0), 0u);  // swapped input reads 0x1F600
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(EncodeUtf16Char(0x110000, 0, units, &count, 0), kRange);

    uint32_t cp = 0;
    size_t consumed = 0;
    const char16_t pair[2] = {u'\xD83D', u'\xDE00'};
    ASSERT_EQ(DecodeUtf16Char(pair, 2, HostIsBigEndian(), &cp, 0, &consumed), 0u);
    EXPECT_EQ(cp, 0x1F600u);
    EXPECT_EQ(consumed, 2u);
    const char16_t swapped[2] = {u'\x3DD8', u'\x00DE'};
    ASSERT_EQ(DecodeUtf16Char(swapped, 2, !HostIsBigEndian(), &cp, 0, &consumed), 0u);
    EXPECT_EQ(cp, 0x1F600u);
    ASSERT_EQ(DecodeUtf16Char(pair, 2, HostIsBigEndian(), &cp, 1, &consumed), 0u);
    EXPECT_EQ(cp, 0x00F60100u);
    EXPECT_EQ(DecodeUtf16Char(pair, 1, HostIsBigEndian(), &cp, 0, &consumed), kMalformed);
    EXPECT_EQ(DecodeUtf16Char(pair + 1, 1, HostIsBigEndian(), &cp, 0, &consumed), kMalformed);
}

TEST(CharacterCodecs, Utf8AndLatin1) {
    uint8_t b[4];
    size_t n = 0;
    ASSERT_EQ(EncodeUtf8Char(0x20AC, b, &n, 0), 0u);
    EXPECT_EQ(Bytes(b, b + n), (Bytes{0xE2, 0x82, 0xAC}));
    ASSERT_EQ(EncodeUtf8Char(0xAC200000, b, &n, 1), 0u);  // byte-reversed 0x20AC
    EXPECT_EQ(Bytes(b, b + n), (Bytes{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(EncodeUtf8Char(0x110000, nullptr, &n, 0), kRange);
    ASSERT_EQ(EncodeUtf8Char(0x10FFFF, nullptr, &n, 0), 0u);
    EXPECT_EQ(n, 4u);

    uint8_t latin = 0;
    EXPECT_EQ(EncodeLatin1Char(0xFF, &latin), 0u);
    EXPECT_EQ(latin, 0xFF);
    EXPECT_EQ(EncodeLatin1Char(0x100, &latin), kRange);
}

TEST(CharacterCodecs, CodePointToUtf8Lengths) {
    struct {
        uint32_t cp;
        Bytes bytes;
    } const cases[] = {
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x1FFFFF, {0xF7, 0xBF, 0xBF, 0xBF}},
        {0x200000, {0xF8, 0x88, 0x80, 0x80, 0x80}},
        {0x4000000, {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}},
        {0x7FFFFFFF, {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}},
        {0x80000000u, {}},
    };
    for (const auto& c : cases) {
        char out[6] = {};
        EXPECT_EQ(CodePointToUtf8(c.cp, nullptr), c.bytes.size()) << std::hex << c.cp;
        size_t n = CodePointToUtf8(c.cp, out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes) << std::hex << c.cp;
    }
}

}  // namespace
