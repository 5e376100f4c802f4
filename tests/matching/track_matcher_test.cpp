/*
 * Scores how well a file name and a tag fit one track of a disc, using fake discs and tags instead
 * of a real component. A matcher is driven in a fixed order: Init with disc, file and tag, then
 * SelectTrack, then GetScore, and the Score helper wraps that sequence for the tests that need
 * just the number. Other tests hold one matcher across several selections to check bounds,
 * repeated scores and failures. The last two tests call the static text measures directly, without
 * disc or tag.
 */
#include "matching/track_matcher.h"

#include <gtest/gtest.h>

#include "fake_component.h"
#include "foundation/memory.h"
#include "platform/text.h"

namespace {

class TrackMatcher : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
    void SetUp() override {
        disc->artist = u"Artist";
        disc->title = u"Album";
        // "Title" is track 3, which most file names below aim at; the other titles share no
        // evidence with it and serve as the wrong track.
        disc->tracks = {{u"First", u""}, {u"Second", u""}, {u"Title", u""}, {u"Fourth", u""}};
        disc->matched = 1;
    }
    // Selects the track explicitly, so the result does not depend on the fake disc's current
    // track. The score starts at -1, which no expected value uses, to make a failed GetScore
    // visible.
    LONG Score(const char16_t* file, IPoltTag* t, LONG track) {
        CTrackMatcher m;
        EXPECT_EQ(m.Init(disc.p, SysAllocString(file), t), S_OK);
        EXPECT_EQ(m.SelectTrack(track), S_OK);
        LONG score = -1;
        EXPECT_EQ(m.GetScore(&score), S_OK);
        return score;
    }
    fake::Ref<fake::Disc> disc;
    fake::Ref<fake::Tag> tag;
};

TEST_F(TrackMatcher, FoldersAndNameCarryArtistAlbumAndTitle) {
    // Outer folder = artist, inner folder = album, name holds the title: (100 + 100 + 90) / 3 = 96.
    EXPECT_EQ(Score(u"C:\\Music\\Artist\\Album\\Title (live).mp3", nullptr, 3), 96);
    // With its own track number on the selected track: +10, capped at 100.
    EXPECT_EQ(Score(u"C:\\Music\\Artist\\Album\\03 Title.mp3", nullptr, 3), 100);
    // Forward slashes part the folders just as backslashes do.
    EXPECT_EQ(Score(u"/music/Artist/Album/03 Title.mp3", nullptr, 3), 100);
    // The same file against another track loses the title evidence.
    EXPECT_LT(Score(u"C:\\Music\\Artist\\Album\\03 Title.mp3", nullptr, 2), 80);
}

TEST_F(TrackMatcher, TagTextsScoreAndStripTheFolders) {
    tag->Artist = u"Artist";
    tag->Album = u"Album";
    tag->Title = u"Title";
    EXPECT_EQ(Score(u"x.mp3", tag.p, 3), 100);
    // A folder held in the tag album is emptied and then adds nothing.
    tag->Album = u"Abbey Road Remastered";
    // The disc title equals the folder below, so a folder that was not emptied would count as
    // album evidence and raise the first score above the second.
    disc->title = u"Abbey Road";
    tag->Artist = u"";
    tag->Title = u"";
    const LONG withAlbumFolder = Score(u"C:\\Music\\Abbey Road\\x.mp3", tag.p, 3);
    const LONG withoutFolder = Score(u"x.mp3", tag.p, 3);
    EXPECT_EQ(withAlbumFolder, withoutFolder);
}

TEST_F(TrackMatcher, NoFileNameStillScoresTheTag) {
    tag->Artist = u"Artist";
    tag->Album = u"Album";
    tag->Title = u"Title";
    EXPECT_EQ(Score(u"", tag.p, 3), 100);
    // With neither a name nor a tag there is no evidence, and the score is 0 instead of a failure.
    EXPECT_EQ(Score(u"", nullptr, 3), 0);
}

TEST_F(TrackMatcher, SelectTrackBoundsAndCaching) {
    CTrackMatcher m;
    ASSERT_EQ(m.Init(disc.p, SysAllocString(u"C:\\Artist\\Album\\Title.mp3"), nullptr), S_OK);
    // The disc has four tracks, so 0 and 5 are the nearest numbers outside the valid range 1 to 4.
    EXPECT_EQ(m.SelectTrack(0), E_INVALIDARG);
    EXPECT_EQ(m.SelectTrack(5), E_INVALIDARG);
    EXPECT_EQ(disc->matched, 1);  // the caller's disc is never touched
    // The refused selections leave the matcher on the disc's current track, so this is the score
    // of track 1.
    LONG first = -1;
    ASSERT_EQ(m.GetScore(&first), S_OK);
    ASSERT_EQ(m.SelectTrack(3), S_OK);
    EXPECT_EQ(m.SelectTrack(3), S_OK);  // already current
    LONG third = -1;
    ASSERT_EQ(m.GetScore(&third), S_OK);
    EXPECT_GT(third, first);
    // Going back must give the first score again: nothing loaded or stripped for track 3 may carry
    // over to track 1.
    ASSERT_EQ(m.SelectTrack(1), S_OK);
    LONG again = -1;
    ASSERT_EQ(m.GetScore(&again), S_OK);
    EXPECT_EQ(again, first);
    // Selection happens on the matcher's own clone, so the fake counts no writes to the caller's
    // disc.
    EXPECT_EQ(disc->puts, 0);
}

TEST_F(TrackMatcher, BestTrackWithTies) {
    // Two tracks share the title: the first of them scores highest and later equals do not replace it.
    disc->tracks = {{u"Intro", u""}, {u"Song", u""}, {u"Song", u""}, {u"Outro", u""}};
    CTrackMatcher m;
    ASSERT_EQ(m.Init(disc.p, SysAllocString(u"/Artist/Album/Song.mp3"), nullptr), S_OK);
    // Starting below 0 lets even a score of 0 be taken, and the strict comparison keeps the
    // earlier track on a tie: track 2 sets the best score and the equal track 3 does not replace
    // it.
    LONG best = 0, bestScore = -1;
    for (LONG n = 1; n <= 4; ++n) {
        ASSERT_EQ(m.SelectTrack(n), S_OK);
        LONG score = -1;
        ASSERT_EQ(m.GetScore(&score), S_OK);
        if (score > bestScore) {
            best = n;
            bestScore = score;
        }
    }
    EXPECT_EQ(best, 2);
}

TEST_F(TrackMatcher, FailedInitGivesNoScore) {
    // Each flag makes one disc call fail. Clearing all flags at the start of a round keeps the
    // failures apart.
    struct Case {
        bool fake::DiscFailures::*flag;
    } cases[] = {{&fake::DiscFailures::clone}, {&fake::DiscFailures::artist}, {&fake::DiscFailures::title}};
    for (const Case& c : cases) {
        disc->fail = {};
        disc->fail.*c.flag = true;
        CTrackMatcher m;
        EXPECT_TRUE(FAILED(m.Init(disc.p, SysAllocString(u"a\\b\\c.mp3"), nullptr)));
        // 1234 is a mark: a failing GetScore must leave the caller's variable as it was.
        LONG score = 1234;
        EXPECT_TRUE(FAILED(m.GetScore(&score)));
        EXPECT_EQ(score, 1234);
    }
    CTrackMatcher none;
    EXPECT_EQ(none.Init(nullptr, SysAllocString(u"x.mp3"), nullptr), E_POINTER);
    LONG score = 1234;
    EXPECT_EQ(none.GetScore(&score), E_POINTER);
    // After an Init without a disc, SelectTrack and GetScore report the missing pointer, while
    // LoadTrack gives the general failure.
    EXPECT_EQ(none.SelectTrack(1), E_POINTER);
    EXPECT_EQ(none.LoadTrack(), E_FAIL);
    EXPECT_EQ(score, 1234);
    disc->fail = {};
    CTrackMatcher m;
    ASSERT_EQ(m.Init(disc.p, nullptr, nullptr), S_OK);  // no file name is fine
    // This matcher is fully set up, so E_POINTER can only come from the null result pointer.
    EXPECT_EQ(m.GetScore(nullptr), E_POINTER);
}

TEST_F(TrackMatcher, DiscWithoutCurrentTrackScoresAfterSelectTrack) {
    // No current track is no reason for Init to fail; the track data is loaded by the later
    // SelectTrack.
    disc->matched = 0;
    CTrackMatcher m;
    ASSERT_EQ(m.Init(disc.p, SysAllocString(u"C:\\Artist\\Album\\03 Title.mp3"), nullptr), S_OK);
    ASSERT_EQ(m.SelectTrack(3), S_OK);
    LONG score = -1;
    ASSERT_EQ(m.GetScore(&score), S_OK);
    EXPECT_EQ(score, 100);
}

// One pair of raw texts with its expected similarity; the normalised forms are passed as null for
// these rows.
struct SimilarityCase {
    const char16_t* a;
    const char16_t* b;
    LONG expected;
};

TEST(TrackMatcherMeasures, FieldSimilarity) {
    MemInit(nullptr, nullptr);
    const SimilarityCase cases[] = {
        {u"Same Text", u"Same Text", 100},
        {u"", u"x", 0},
        {u"ab", u"ab", 100},                  // equal two-character texts
        {u"ab", u"ac", 25},                   // edit 50, no shared run
        {u"03 Title", u"Title", 90},          // containment lifts to 90
        {u"abc", u"xyz", 0},
    };
    for (const SimilarityCase& c : cases)
        EXPECT_EQ(CTrackMatcher::FieldSimilarity(c.a, nullptr, c.b, nullptr), c.expected)
            << platform::ToUtf8(c.a) << "/" << platform::ToUtf8(c.b);
    // The normalised forms count too.
    EXPECT_EQ(CTrackMatcher::FieldSimilarity(u"THE BEATLES", u"beatle", u"Beatles", u"beatle"), 100);
    // A null raw text gives 0 even though the normalised forms are equal.
    EXPECT_EQ(CTrackMatcher::FieldSimilarity(nullptr, u"x", u"x", u"x"), 0);
}

// RemoveSubstring works in both directions: it cuts the given text out of the buffer, and it
// empties the buffer when the buffer itself is held in the given text. Unrelated text stays as it
// is, and null or empty input is refused.
TEST(TrackMatcherMeasures, RemoveSubstringAndCopyAndStrip) {
    OLECHAR buffer[32] = u"Artist - Album";
    EXPECT_EQ(CTrackMatcher::RemoveSubstring(buffer, u"Artist"), S_OK);
    EXPECT_EQ(std::u16string(buffer), u" - Album");
    OLECHAR folder[32] = u"Abbey Road";
    EXPECT_EQ(CTrackMatcher::RemoveSubstring(folder, u"Abbey Road Remastered"), S_OK);
    EXPECT_EQ(folder[0], 0);
    OLECHAR other[32] = u"Other";
    EXPECT_EQ(CTrackMatcher::RemoveSubstring(other, u"Nothing"), S_OK);
    EXPECT_EQ(std::u16string(other), u"Other");
    EXPECT_EQ(CTrackMatcher::RemoveSubstring(other, u""), E_INVALIDARG);
    EXPECT_EQ(CTrackMatcher::RemoveSubstring(nullptr, u"x"), E_INVALIDARG);

    // Must start as null, since CopyAndStrip replaces a buffer it finds here. The caller owns the
    // result and releases it with free.
    OLECHAR* out = nullptr;
    EXPECT_EQ(CTrackMatcher::CopyAndStrip(u"Artist Album", u"Artist ", &out), S_OK);
    EXPECT_EQ(std::u16string(out), u"Album");
    EXPECT_EQ(CTrackMatcher::CopyAndStrip(u"Album", u"", &out), S_OK);  // replaces the old buffer
    EXPECT_EQ(std::u16string(out), u"Album");
    EXPECT_EQ(CTrackMatcher::CopyAndStrip(u"", u"x", &out), E_INVALIDARG);
    EXPECT_EQ(CTrackMatcher::CopyAndStrip(u"x", u"x", nullptr), E_POINTER);
    std::free(out);
}

}  // namespace
