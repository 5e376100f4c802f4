#include "matching/text_distance.h"

#include <gtest/gtest.h>

#include "fake_component.h"
#include "foundation/memory.h"

namespace {

class TextDistance : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
    void SetUp() override {
        disc->artist = u"Pink Floyd";
        disc->title = u"The Wall";
        disc->tracks = {{u"In the Flesh?", u""}, {u"The Thin Ice", u""}, {u"Another Brick in the Wall", u""}};
        disc->matched = 3;
    }
    fake::Ref<fake::Disc> disc;
    fake::Ref<fake::Tag> tag;
};

TEST_F(TextDistance, TagAlbumStartingWithTheArtistIsStripped) {
    tag->Artist = u"Pink Floyd";
    tag->Album = u"Pink Floyd - The Wall";
    tag->Title = u"Another Brick in the Wall";
    // Artist 0, album 0 after stripping, title 0; the file text names no track.
    EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"x.mp3", tag.p), 0u);
    tag->Album = u"The Wal";  // normalises like the disc title
    EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"x.mp3", tag.p), 0u);
}

TEST_F(TextDistance, TrackBonusNeedsBothNumbersAndComparesTheScoredTrack) {
    tag->Artist = u"Pink Floyd";
    tag->Album = u"The Wall";
    tag->Title = u"The Thin Ice";  // far from track 3's title
    const ULONG plain = GetTagTextDistance(disc.p, 3, u"x.mp3", tag.p);
    ASSERT_GE(plain, 10u);
    EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"03 x.mp3", tag.p), plain - 10);
    // The bonus follows the track scored, not the disc's current track.
    disc->matched = 2;
    EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"03 x.mp3", tag.p), plain - 10);
    disc->matched = 3;
    EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"02 x.mp3", tag.p), plain);
    // Without a track number on either side there is no bonus.
    EXPECT_EQ(GetTagTextDistance(disc.p, 0, u"x.mp3", tag.p), 100u);  // track 0 cannot be read
}

TEST_F(TextDistance, FileTextCarryingDiscTexts) {
    // No tag: disc artist, title and track title (each at least 4 characters normalised) are in the file text.
    disc->title = u"Wish You Were Here";
    const OLECHAR* file = u"Pink Floyd\\Wish You Were Here\\Another Brick in the Wall.mp3";
    EXPECT_EQ(GetFileTextDistance(disc.p, 3, file, nullptr), 10u);
    EXPECT_EQ(GetFileTextDistance(disc.p, 3, u"Pink Floyd/Wish You Were Here/03 Another Brick in the Wall.mp3",
                                  nullptr),
              0u);
    // An empty tag is no tag.
    EXPECT_EQ(GetFileTextDistance(disc.p, 3, file, tag.p), 10u);
    // Short texts are not taken as contained: "wal" is measured by its distance.
    disc->title = u"The Wall";
    EXPECT_GT(GetFileTextDistance(disc.p, 3, file, nullptr), 10u);
    // Tag texts take over their parts.
    tag->Artist = u"Pink Floyd";
    tag->Album = u"The Wall";
    tag->Title = u"Another Brick in the Wall";
    EXPECT_EQ(GetFileTextDistance(disc.p, 3, u"zzz.mp3", tag.p), 0u);
}

TEST_F(TextDistance, FailuresAndEmptiesReadFar) {
    EXPECT_EQ(GetTagTextDistance(nullptr, 1, u"x", tag.p), 100u);
    EXPECT_EQ(GetTagTextDistance(disc.p, 1, u"x", nullptr), 100u);
    EXPECT_EQ(GetFileTextDistance(disc.p, 1, nullptr, nullptr), 100u);
    EXPECT_EQ(GetFileTextDistance(nullptr, 1, u"x", nullptr), 100u);
    tag->Artist = u"Pink Floyd";
    tag->Album = u"The Wall";
    tag->Title = u"Another Brick in the Wall";
    struct Failure {
        bool fake::DiscFailures::*flag;
    } failures[] = {{&fake::DiscFailures::artist}, {&fake::DiscFailures::title},
                    {&fake::DiscFailures::trackTitle}, {&fake::DiscFailures::matchedTrack}};
    for (const Failure& f : failures) {
        disc->fail = {};
        disc->fail.*f.flag = true;
        EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"x", tag.p), 100u);
        EXPECT_EQ(GetFileTextDistance(disc.p, 3, u"x", tag.p), 100u);
    }
    disc->fail = {};
    EXPECT_EQ(GetTagTextDistance(disc.p, 9, u"x", tag.p), 100u);  // no such track
    // An empty tag title against a track title is its part at 100: (0 + 0 + 100) / 3.
    tag->Title = u"";
    EXPECT_EQ(GetTagTextDistance(disc.p, 3, u"x", tag.p), 33u);
}

TEST_F(TextDistance, DiscTagDistance) {
    EXPECT_EQ(GetDiscTagDistance(disc.p, nullptr), 100u);
    EXPECT_EQ(GetDiscTagDistance(disc.p, tag.p), 100u);  // empty album
    tag->Album = u"THE WALL";
    EXPECT_EQ(GetDiscTagDistance(disc.p, tag.p), 0u);
    tag->Album = u"The Wallx";
    EXPECT_EQ(GetDiscTagDistance(disc.p, tag.p), 25u);  // "walx" against "wal"
}

TEST_F(TextDistance, AcceptanceBoundaries) {
    EXPECT_FALSE(IsMatchAcceptable(nullptr, tag.p, u"x"));
    disc->fail.matchedTrack = true;
    EXPECT_FALSE(IsMatchAcceptable(disc.p, tag.p, u"x"));
    disc->fail = {};

    // Complete tag: accepted below 25 only, and at 25 the file-name test decides, not the file distance.
    disc->artist = u"abcd";
    disc->title = u"efgh";
    disc->tracks = {{u"wxyz", u""}};
    disc->matched = 1;
    tag->Artist = u"abcd";
    tag->Album = u"efgh";
    tag->Title = u"wxbc";  // title 50: (0 + 0 + 50) / 3 = 16
    EXPECT_TRUE(IsMatchAcceptable(disc.p, tag.p, u"x.mp3"));
    tag->Title = u"wabc";  // title 75: exactly 25
    EXPECT_EQ(GetTagTextDistance(disc.p, 1, u"x.mp3", tag.p), 25u);
    EXPECT_LT(GetFileTextDistance(disc.p, 1, u"x.mp3", tag.p), 50u);
    EXPECT_FALSE(IsMatchAcceptable(disc.p, tag.p, u"x.mp3"));
    SetUp();

    // Incomplete tag: the file text at a distance below 50.
    tag->Artist = u"Pink Floyd";
    tag->Title = u"";
    tag->Album = u"";
    EXPECT_TRUE(IsMatchAcceptable(disc.p, tag.p, u"The Wall\\Another Brick in the Wall.mp3"));
    EXPECT_FALSE(IsMatchAcceptable(disc.p, tag.p, u"Unrelated\\Song.mp3"));
}

TEST_F(TextDistance, SimilarTexts) {
    EXPECT_TRUE(IsSimilarText(SysAllocString(u"The Beatles"), SysAllocString(u"Beatles")));
    EXPECT_TRUE(IsSimilarText(SysAllocString(u"   "), SysAllocString(u"")));  // both normalise to nothing
    EXPECT_FALSE(IsSimilarText(SysAllocString(u"Abbey Road"), SysAllocString(u"Let It Be")));
    EXPECT_TRUE(IsSimilarText(SysAllocString(u"\u041C\u0438\u0440"), SysAllocString(u"\u043C\u0438\u0440")));
    EXPECT_FALSE(IsSimilarText(SysAllocString(u"\u041C\u0438\u0440"), SysAllocString(u"\u0414\u043E\u043C")));
}

}  // namespace
