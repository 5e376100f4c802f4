/*
 * Scores how alike two texts are, by edit distance and by shared runs of characters, in byte,
 * UTF-16 and UTF-8 forms. Tables give the expected numbers, and the remaining tests cover null,
 * malformed and overlong input. The fixture sets up the memory module once, before the first test
 * of the suite.
 */
#include "matching/similarity.h"

#include <gtest/gtest.h>

#include "foundation/memory.h"

namespace {

class Similarity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
};

// The percentage divides by the longer text and rounds down: kitten and sitting give 300 / 7 = 42.
// Similarity is not simply 100 less that, as it is 50 here, which fits 300 / 6 with the shorter
// length.
struct EditCase {
    const char* a;
    const char* b;
    uint32_t distance;
    uint32_t percent;
    uint32_t similarity;
};

const EditCase kEditCases[] = {
    {"same", "same", 0, 0, 100},
    {"abc", "", 3, 100, 0},
    {"", "", 0, 0, 100},
    {"a", "", 1, 100, 0},
    {"kitten", "sitting", 3, 42, 50},
    {"flaw", "lawn", 2, 50, 50},
    {"abc", "xyz", 3, 100, 0},
    {"\xE9t\xE9", "ete", 2, 66, 34},  // bytes compared as unsigned
};

TEST_F(Similarity, EditDistances) {
    for (const EditCase& c : kEditCases) {
        EXPECT_EQ(StrEditDistance(c.a, c.b), c.distance) << c.a << "/" << c.b;
        EXPECT_EQ(StrEditDistancePercent(c.a, c.b), c.percent) << c.a << "/" << c.b;
        EXPECT_EQ(StrEditSimilarityPercent(c.a, c.b), c.similarity) << c.a << "/" << c.b;
    }
}

TEST_F(Similarity, WideEditDistanceKeepsLettersOutsideTheCodePage) {
    EXPECT_EQ(StrEditDistancePercentW(u"\u043C\u0438\u0440", u"\u043C\u0438\u0440"), 0u);
    // One of three letters differs, so 100 / 3 = 33. Had the letters been turned into a common
    // substitute character, the distance would be 0.
    EXPECT_EQ(StrEditDistancePercentW(u"\u043C\u0438\u0440", u"\u043C\u0438\u0444"), 33u);
    EXPECT_EQ(StrEditDistancePercentW(u"kitten", u"sitting"), 42u);
    EXPECT_EQ(StrEditDistancePercentW(nullptr, u""), 0u);
    EXPECT_EQ(EditDistanceW(u"ab", 2, u"", 0), 2u);
}

// A score of -1 means that a text was null or empty, and 0 that no run was long enough.
struct SubstringCase {
    const char16_t* a;
    const char16_t* b;
    int minRun;
    int score;
};

// The score is 200 * matched / (length a + length b), rounded down. "abcxabc" and "abc" share 3
// units of 10 and give 60, since a matched run is not used twice. "the wall" and "wall the" match
// "wall" and then "the", 7 units of 16, which gives 87.
const SubstringCase kSubstringCases[] = {
    {u"abcdef", u"abcdef", 3, 100},
    {u"abcxabc", u"abc", 3, 60},
    {u"abc", u"abcxabc", 3, 60},
    {u"ab", u"ab", 3, 0},            // shorter than the minimum run: 0, not -1
    {u"abc", u"", 3, -1},
    {u"", u"", 3, -1},
    {u"abcdefgh", u"xxabcdyyefgh", 3, 80},  // two runs in two rounds
    {u"abcd", u"wxyz", 3, 0},
    {u"the wall", u"wall the", 3, 87},
};

TEST_F(Similarity, CommonSubstringScores) {
    for (const SubstringCase& c : kSubstringCases)
        EXPECT_EQ(CommonSubstringScoreW(c.a, c.b, c.minRun), c.score)
            << static_cast<int>(c.a[0]) << " min " << c.minRun;
    EXPECT_EQ(CommonSubstringScoreW(nullptr, u"abc", 3), -1);
}

TEST_F(Similarity, OnlyTheFirst1023UnitsTakePart) {
    std::u16string longText(2000, u'a');
    // 1023 units match of 2000 + 1023: the cut counts, the full lengths divide.
    EXPECT_EQ(CommonSubstringScoreW(longText.c_str(), std::u16string(1023, u'a').c_str(), 3),
              200 * 1023 / (2000 + 1023));
}

TEST_F(Similarity, Utf8FormsConvertFirst) {
    EXPECT_EQ(StrCommonSubstringScore("caf\xC3\xA9 noir", "caf\xC3\xA9 noir", 3), 100);
    EXPECT_EQ(StrCommonSubstringScore("abcxabc", "abc", 3), 60);
    EXPECT_EQ(StrCommonSubstringScore(nullptr, "abc", 3), -1);
    // A malformed text gives the same -1 as a null one, not a score of 0.
    EXPECT_EQ(StrCommonSubstringScore("\xC3", "abc", 3), -1);  // malformed
    EXPECT_EQ(Utf16Length(nullptr), 0u);
    EXPECT_EQ(Utf16Length(u"abc"), 3u);
}

}  // namespace
