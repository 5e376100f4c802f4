/*
 * Counts pairs of texts whose spellings match after normalising, and checks the stored spelling,
 * the order by count and the limits. Entries reads the whole tally back by index through the
 * public calls, so the tests compare plain values. A full tally still counts pairs that it already
 * holds.
 */
#include "matching/pair_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Pair {
    std::u16string a, b;
    LONG count;
};

// Reads the count first and then asks for every index below it. EXPECT is used because the ASSERT
// macros return without a value and cannot be used in a function that returns one. The buffers
// hold 64 units, so test texts must stay below that.
std::vector<Pair> Entries(const CPairTally& tally) {
    LONG n = 0;
    tally.GetCount(&n);
    std::vector<Pair> out;
    for (LONG i = 0; i < n; ++i) {
        OLECHAR a[64], b[64];
        LONG count = 0;
        EXPECT_EQ(tally.GetEntry(i, a, 64, b, 64, &count), S_OK);
        out.push_back({a, b, count});
    }
    return out;
}

// "The Beatles" and "Beatles" both reduce to "beatle", so the second call raises the count of the
// first entry and leaves its texts alone.
TEST(PairTally, SpellingsOfOnePairCountTogetherAndKeepTheFirst) {
    CPairTally tally;
    ASSERT_EQ(tally.Add(u"The Beatles", u"Help!"), S_OK);
    ASSERT_EQ(tally.Add(u"Beatles", u"HELP"), S_OK);
    const auto entries = Entries(tally);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].a, u"The Beatles");
    EXPECT_EQ(entries[0].b, u"Help!");
    EXPECT_EQ(entries[0].count, 2);
}

// Blank texts give no key, so artists of three and of two spaces count as equal, and the titles
// differ only in case.
TEST(PairTally, TextsThatDoNotNormaliseCompareAsEmpty) {
    CPairTally tally;
    ASSERT_EQ(tally.Add(u"   ", u"Song"), S_OK);
    ASSERT_EQ(tally.Add(u"  ", u"song"), S_OK);
    EXPECT_EQ(Entries(tally).size(), 1u);
}

TEST(PairTally, OrderedByCountMostFrequentFirst) {
    CPairTally tally;
    // Added with the rarest first, so the order of adding is the reverse of the one expected.
    const char16_t* adds[][2] = {{u"A", u"one"},   {u"B", u"two"},  {u"B", u"two"}, {u"C", u"three"},
                                 {u"C", u"three"}, {u"C", u"three"}};
    for (auto& add : adds) ASSERT_EQ(tally.Add(add[0], add[1]), S_OK);
    const auto entries = Entries(tally);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].count, 3);
    EXPECT_EQ(entries[0].a, u"C");
    EXPECT_EQ(entries[1].count, 2);
    EXPECT_EQ(entries[2].count, 1);
}

TEST(PairTally, SortKeepsDescendingOrderForManyCounts) {
    CPairTally tally;
    for (int i = 0; i < 20; ++i) {
        const std::u16string a = u"artist q" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        // Gives between one and five adds in a scattered order: i = 0, 1, 2, 3, 4 give 1, 3, 5, 2,
        // 4. With twenty entries there are many ties, and the check below allows them in any
        // order.
        for (int k = 0; k <= (i * 7) % 5; ++k) ASSERT_EQ(tally.Add(a.c_str(), u"t"), S_OK);
    }
    const auto entries = Entries(tally);
    ASSERT_EQ(entries.size(), 20u);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_GE(entries[i - 1].count, entries[i].count);
}

TEST(PairTally, LimitsAndArgumentErrors) {
    CPairTally tally;
    EXPECT_EQ(tally.Add(nullptr, u"x"), E_INVALIDARG);
    EXPECT_EQ(tally.Add(u"x", u""), E_INVALIDARG);
    for (int i = 0; i < CPairTally::kMaxEntries; ++i) {
        const std::u16string a = u"artist q" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        ASSERT_EQ(tally.Add(a.c_str(), u"title"), S_OK);
    }
    // The refused pair leaves no trace: the count read below is still 20.
    EXPECT_EQ(tally.Add(u"one more", u"title"), E_OUTOFMEMORY);  // a 21st pair
    EXPECT_EQ(tally.Add(u"Artist QA", u"TITLE"), S_OK);           // an existing pair still counts
    LONG count = 0;
    EXPECT_EQ(tally.GetCount(&count), S_OK);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(tally.GetCount(nullptr), E_POINTER);

    OLECHAR a[64], b[64];
    LONG n = 0;
    EXPECT_EQ(tally.GetEntry(20, a, 64, b, 64, &n), E_INVALIDARG);  // index equal to the count
    EXPECT_EQ(tally.GetEntry(-1, a, 64, b, 64, &n), E_INVALIDARG);
    EXPECT_EQ(tally.GetEntry(0, nullptr, 64, b, 64, &n), E_INVALIDARG);
    EXPECT_EQ(tally.GetEntry(0, a, 64, b, 64, nullptr), E_INVALIDARG);
    // Nine units and the terminator need room for 10, so 9 is refused as well. The artists here
    // all have the same length, so it does not matter which of them sorts to index 0.
    EXPECT_EQ(tally.GetEntry(0, a, 8, b, 64, &n), E_OUTOFMEMORY);  // "artist qa" needs 10
    EXPECT_EQ(tally.GetEntry(0, a, 9, b, 64, &n), E_OUTOFMEMORY);
    EXPECT_EQ(tally.GetEntry(0, a, 10, b, 64, &n), S_OK);
    EXPECT_EQ(std::u16string(a).size(), 9u);

    // A pair that is not there is no error: the call succeeds and the entry stays null, so callers
    // must test the pointer and not the code.
    CPairTally::Entry* entry = nullptr;
    EXPECT_EQ(tally.Find(u"nobody", u"title", &entry), S_OK);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(tally.Find(u"x", u"y", nullptr), E_INVALIDARG);
}

}  // namespace
