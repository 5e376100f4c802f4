/*
 * Turns digit strings into English words and checks the text together with the returned length. A
 * table covers the plain and the prose style, and further tests cover refused input, the largest
 * number and buffers that are too short. The return value is the length without the terminator, or
 * -1 when the input or buffer is refused.
 */
#include "matching/number_speller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The number is text, not an integer, so that leading zeros, the empty string and values beyond 64
// bits can be given.
struct SpellCase {
    const char* digits;
    int mode;
    const char* words;
};

// Plain style uses spaces only. Prose adds hyphens, "and" and commas between groups of three:
// 1234567 splits into 1, 234 and 567. In 1005 the last group is below a hundred, so "and" takes
// the place of the comma.
const SpellCase kCases[] = {
    {"2001", kNumberWordsPlain, "two thousand one"},
    {"115", kNumberWordsPlain, "one hundred fifteen"},
    {"219", kNumberWordsPlain, "two hundred nineteen"},
    {"1000000", kNumberWordsPlain, "one million"},
    {"1000001", kNumberWordsPlain, "one million one"},
    {"1000005", kNumberWordsPlain, "one million five"},
    {"007", kNumberWordsPlain, "seven"},
    {"0", kNumberWordsPlain, "zero"},
    {"000", kNumberWordsPlain, "zero"},
    {"", kNumberWordsPlain, "zero"},
    {"40", kNumberWordsPlain, "forty"},
    {"99", kNumberWordsPlain, "ninety nine"},
    {"100", kNumberWordsPlain, "one hundred"},
    {"1234567", kNumberWordsProse, "one million, two hundred and thirty-four thousand, five hundred and sixty-seven"},
    {"1005", kNumberWordsProse, "one thousand and five"},
    {"110", kNumberWordsProse, "one hundred and ten"},
    {"21", kNumberWordsProse, "twenty-one"},
    {"0", kNumberWordsProse, "zero"},
};

TEST(NumberToWords, PlainAndProseExamples) {
    for (const SpellCase& c : kCases) {
        char out[1024];
        const int n = NumberToWords(c.digits, out, sizeof(out), c.mode);
        EXPECT_STREQ(out, c.words) << c.digits;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.words))) << c.digits;
    }
    char out[64];
    // This form takes no mode and gives the prose style.
    NumberToWordsProse("1005", out, sizeof(out));
    EXPECT_STREQ(out, "one thousand and five");
}

TEST(NumberToWords, RefusesNonDigitsSmallBuffersAndTooManyGroups) {
    char out[1024];
    EXPECT_EQ(NumberToWords("-5", out, sizeof(out), kNumberWordsPlain), -1);
    EXPECT_EQ(NumberToWords("1.5", out, sizeof(out), kNumberWordsPlain), -1);
    EXPECT_EQ(NumberToWords("12", out, 0, kNumberWordsPlain), -1);
    // 66 digits make 22 groups of three, and the top group is the vigintillions. One more
    // significant digit would need a 23rd group and is refused, while a leading zero is not
    // counted.
    const std::string nines(66, '9');
    const int n = NumberToWords(nines.c_str(), out, sizeof(out), kNumberWordsPlain);
    ASSERT_GT(n, 0);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(std::string(out).rfind("nine hundred ninety nine vigintillion", 0), 0u);
    EXPECT_LE(n, 866);
    EXPECT_EQ(NumberToWords(("1" + std::string(66, '0')).c_str(), out, sizeof(out), kNumberWordsPlain), -1);
    EXPECT_GT(NumberToWords(("0" + nines).c_str(), out, sizeof(out), kNumberWordsPlain), 0);
}

TEST(NumberToWords, ShortBufferKeepsATerminatedPrefix) {
    char out[12];
    // Filled with a non-zero letter so that a missing terminator is not hidden by a zero that was
    // already there.
    std::memset(out, 'x', sizeof(out));
    const int n = NumberToWords("2001", out, sizeof(out), kNumberWordsPlain);
    EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    EXPECT_LT(n, static_cast<int>(sizeof(out)));
    // The roles are turned round here: the whole text is searched for out, so any cut passes as
    // long as what was written is its beginning.
    EXPECT_EQ(std::string("two thousand one").rfind(out, 0), 0u);
    char one[1];
    // One unit of room holds just the terminator and returns 0; a size of 0 returns -1 because not
    // even that fits.
    EXPECT_EQ(NumberToWords("7", one, 1, kNumberWordsPlain), 0);
    EXPECT_EQ(one[0], 0);
}

}  // namespace
