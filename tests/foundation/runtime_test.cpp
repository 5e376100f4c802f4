#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "foundation/runtime.h"

namespace {

TEST(RuntimeWrappers, NumbersHaveThirtyTwoBitRange) {
    const struct {
        const char* text;
        int base;
        int32_t value;
        int consumed;
        bool range;
    } signedCases[] = {
        {"42", 10, 42, 2, false},
        {"  -17x", 10, -17, 5, false},
        {"7fffffff", 16, INT32_MAX, 8, false},
        {"80000000", 16, INT32_MAX, 8, true},  // saturates like a 32-bit strtol
        {"-2147483649", 10, INT32_MIN, 11, true},
        {"0x1A", 16, 26, 4, false},
        {"zz", 10, 0, 0, false},
    };
    for (const auto& c : signedCases) {
        char* end = nullptr;
        EXPECT_EQ(StrToLong(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(errno == ERANGE, c.range) << c.text;
    }

    const struct {
        const char* text;
        uint32_t value;
        int consumed;
        bool range;
    } unsignedCases[] = {
        {"4294967295", UINT32_MAX, 10, false},
        {"4294967296", UINT32_MAX, 10, true},
        {"-1", UINT32_MAX, 2, false},  // negated modulo 2^32
        {" +5", 5, 3, false},
        {"-+5", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const auto& c : unsignedCases) {
        char* end = nullptr;
        EXPECT_EQ(StrToULong(c.text, &end, 10), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(errno == ERANGE, c.range) << c.text;
    }
    EXPECT_EQ(StrToInt("-12abc"), -12);
    EXPECT_EQ(StrToUInt("99"), 99u);
}

TEST(RuntimeWrappers, CharactersAcceptPlainChars) {
    const char accented = '\xe9';  // negative as a plain char
    EXPECT_FALSE(CharIsAlpha(accented));
    EXPECT_FALSE(CharIsSpace(accented));
    EXPECT_EQ(CharToLower(accented), 0xe9);
    EXPECT_TRUE(CharIsXDigit('F'));
    EXPECT_EQ(CharToUpper('q'), 'Q');
    struct HexCase {
        int c;
        int value;
    };
    for (const HexCase& h : {HexCase{'0', 0}, HexCase{'9', 9}, HexCase{'a', 10}, HexCase{'F', 15}, HexCase{'g', -1},
                             HexCase{'/', -1}, HexCase{accented, -1}, HexCase{0, -1}})
        EXPECT_EQ(CharHexValue(h.c), h.value) << h.c;

    char buffer[5];
    EXPECT_EQ(StrPrintf(buffer, sizeof buffer, "%d-%s", 12, "abc"), 6);
    EXPECT_STREQ(buffer, "12-a");
}

}  // namespace
