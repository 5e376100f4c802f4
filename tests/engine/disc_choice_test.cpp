// Choosing a disc out of a lookup's candidates, against the stand-in's catalogue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/disc_choice.h"
#include "engine/manager.h"
#include "foundation/memory.h"
#include "matching/disc_text.h"
#include "matching/text_distance.h"
#include "tests/engine/standin.h"

namespace {

using platform::BStr;

class DiscChoice : public ::testing::Test {
protected:
    void SetUp() override {
        standin = &StandIn::Get();
        standin->Reset();
    }
    // trackCount is the count as the catalogue states it, in text, and may differ from the number
    // of tracks listed. The track count test relies on that.
    void Album(const char16_t* id, const char16_t* title, const char16_t* artist,
               std::initializer_list<const char16_t*> tracks, const char16_t* trackCount = nullptr) {
        standin->AddAlbumTracks(id, title, artist, tracks, trackCount);
    }
    // Each blank-separated item is an album id and its matched track, so "A:2 B:3" gives album A
    // matched on track 2 at index 1 and album B matched on track 3 at index 2. An empty text gives
    // an empty list. With full false the discs carry just their matched track.
    IPoltDiscs* Discs(const char16_t* items, bool full = false) {
        Bstr text(items);
        IPoltDiscs* list = nullptr;
        EXPECT_EQ(standin->Test()->MakeDiscs(text.s, full ? 1 : 0, &list), S_OK);
        return list;
    }
    // An empty title leaves the tag incomplete, which some of the functions under test treat like
    // having no tag. The track number is text, as in a file's tag, and is empty unless a test
    // wants a particular track.
    IPoltTag* Tag(const char16_t* artist, const char16_t* album, const char16_t* title,
                  const char16_t* track = u"") {
        IPoltTag* tag = standin->NewTag();
        SetTagText(tag, &IPoltTag::put_Artist, artist);
        SetTagText(tag, &IPoltTag::put_Album, album);
        SetTagText(tag, &IPoltTag::put_Title, title);
        SetTagText(tag, &IPoltTag::put_TrackNumberText, track);
        return tag;
    }
    // The caller owns the returned reference and calls Shutdown before letting go of it. The
    // reference to the control held here ends with this method.
    IPOLTFonolixManager3* InitializedManager() {
        IPOLTFonolixManager3* manager = nullptr;
        EXPECT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
        Ref<IPoltControl> control(standin->NewControl());
        EXPECT_EQ(manager->Initialize(control), S_OK);
        return manager;
    }
    StandIn* standin = nullptr;
};

// The path names artist, album and title of disc 1, so the search ends there although disc 2 fits
// equally well.
TEST_F(DiscChoice, FirstCandidateNamedByTheFileWinsAtOnce) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain"});
    Album(u"B", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Morning Light"});
    Ref<IPoltDiscs> list(Discs(u"A:1 B:2"));
    // The start value is no possible distance, so a score that was never written shows up.
    LONG score = -1;
    EXPECT_EQ(FindBestDiscIndex(list, 0, 0, 0, u"Alpha Band\\Blue Horizon\\Morning Light.mp3", nullptr, &score), 1);
    // This agrees with the arithmetic of the distance limit test below, where a part named in the
    // text counts 10: (10 + 10 + 10) / 3 = 10.
    EXPECT_EQ(score, 10);
    // A wanted track that disc 1 does not carry sends the search through the scan, where the disc
    // with that track wins among equals.
    EXPECT_EQ(FindBestDiscIndex(list, 0, 0, 0, u"Alpha Band\\Blue Horizon\\02 Morning Light.mp3", nullptr, &score), 2);
    EXPECT_EQ(score, 10);
}

// Both discs have the same texts, so their distances tie and the matched track alone can separate
// them: 2 for the first disc and 3 for the second.
TEST_F(DiscChoice, EqualDistancesFavourTheFrontUnlessTheBackHasTheWantedTrack) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Song", u"Song", u"Song"});
    Album(u"B", u"Blue Horizon", u"Alpha Band", {u"Song", u"Song", u"Song"});
    Ref<IPoltDiscs> list(Discs(u"A:2 B:3"));
    struct Case {
        const char16_t* trackText;
        // Track "3" moves the choice to disc 2, whose match is track 3. Track "2" is the front
        // disc's own match, while "1" is the match of neither, so both stay with disc 1, as does a
        // tag without a number.
        LONG expected;
    } cases[] = {{u"", 1}, {u"3", 2}, {u"2", 1}, {u"1", 1}};
    for (const Case& c : cases) {
        Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Song", c.trackText));
        LONG score = -1;
        EXPECT_EQ(FindBestDiscIndex(list, 0, 0, 0, u"x.mp3", tag, &score), c.expected) << "case " << (&c - cases);
        // Artist, album and title of the tag equal the disc's, so nothing is left to count
        // whichever disc wins.
        EXPECT_EQ(score, 0);
    }
}

// With 10 files and a tolerance of 3 either way, the counts 7 to 13 are admitted, bounds included.
// So "12" passes, "14" and "6" do not, and an empty count is let through because there is nothing
// to compare.
TEST_F(DiscChoice, TrackCountAdmitsMissingAndExtraFiles) {
    struct Case {
        const char16_t* trackCount;
        bool considered;
    } cases[] = {{u"12", true}, {u"14", false}, {u"8", true}, {u"6", false}, {u"", true}, {u"10", true},
                 {u"13", true}, {u"7", true}};
    Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Song"));
    int n = 0;
    for (const Case& c : cases) {
        const std::string k = std::to_string(++n);
        const std::u16string id = u"C" + std::u16string(k.begin(), k.end());
        // The album lists one track whatever the count says, so the filter must go by the stated
        // count and not by the tracks present.
        Album(id.c_str(), u"Blue Horizon", u"Alpha Band", {u"Song"}, c.trackCount);
        Ref<IPoltDiscs> list(Discs((id + u":1").c_str()));
        LONG score = -1;
        EXPECT_EQ(FindBestDiscIndex(list, 10, 3, 3, u"x.mp3", tag, &score), c.considered ? 1 : 0)
            << "track_count " << k;
        // Without a count the filter is off.
        EXPECT_EQ(FindBestDiscIndex(list, 0, 3, 3, u"x.mp3", tag, nullptr), 1);
    }
}

TEST_F(DiscChoice, DistanceLimitsOfTheScans) {
    // No tag and a file text that names the artist, misses the album by four letters in ten and
    // says nothing of an empty track title: (10 + 40 + 100) / 3 = 50, exactly the limit.
    Album(u"L", u"abcdefwxyz", u"abcd", {u""});
    Ref<IPoltDiscs> list(Discs(u"L:1"));
    const char16_t* text = u"abcdefghij";
    Ref<IPoltDisc> disc;
    list->GetDisc(1, &disc);
    // The checks that follow depend on a distance of exactly 50, so the test stops here if the
    // measure itself gives something else.
    ASSERT_EQ(GetFileTextDistance(disc, 1, text, nullptr), 50u);
    LONG score = -1;
    EXPECT_EQ(FindBestDiscIndex(list, 0, 0, 0, text, nullptr, &score), 1);
    EXPECT_EQ(score, 50);
    // With a track count the limit is 55 and the reported distance 5 lower.
    EXPECT_EQ(FindBestDiscIndex(list, 1, 0, 0, text, nullptr, &score), 1);
    // The distance is still 50, and the report is 50 - 5 = 45.
    EXPECT_EQ(score, 45);
    // Below the limit only: 50 is not below 50, but anything is below the no-limit 1000.
    EXPECT_EQ(FindClosestDiscIndex(list, text, nullptr, 0, nullptr, false), 0);
    // A candidate count of 0 with no array searches the list itself. The last argument lifts the
    // limit, so the same disc that was refused is now accepted.
    EXPECT_EQ(FindClosestDiscIndex(list, text, nullptr, 0, nullptr, true), 1);
    // This album has nothing in common with the text. It shows that the limited search may come
    // back empty while the unlimited one still names the least bad disc.
    Album(u"U", u"Qqqq", u"Zzzz", {u"Kkkk"});
    Ref<IPoltDiscs> unrelated(Discs(u"U:1"));
    EXPECT_EQ(FindBestDiscIndex(unrelated, 0, 0, 0, text, nullptr, &score), 0);
    EXPECT_EQ(FindClosestDiscIndex(unrelated, text, nullptr, 0, nullptr, true), 1);
}

// Albums A and C have the same texts, so a tie between them is decided by the order of the
// candidate array and not by their order in the list.
TEST_F(DiscChoice, ClosestOfTheGivenCandidatesFirstOfEqualsWins) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Song"});
    Album(u"B", u"Red Desert", u"Beta Group", {u"Tune"});
    Album(u"C", u"Blue Horizon", u"Alpha Band", {u"Song"});
    Ref<IPoltDiscs> list(Discs(u"A:1 B:1 C:1"));
    Ref<IPoltTag> tag(Tag(u"Beta Group", u"Red Desert", u"Tune"));
    const LONG all[] = {1, 2, 3}, outer[] = {3, 1};
    EXPECT_EQ(FindClosestDiscIndex(list, u"x.mp3", tag, 3, all, true), 2);
    // Disc 2, the exact match, is not among the candidates. Discs 3 and 1 are equally far away,
    // and 3 is named first.
    EXPECT_EQ(FindClosestDiscIndex(list, u"x.mp3", tag, 2, outer, true), 3);
    // The same candidates under the limit: both are too far from the tag, so none is chosen.
    EXPECT_EQ(FindClosestDiscIndex(list, u"x.mp3", tag, 2, outer, false), 0);
    EXPECT_EQ(FindClosestDiscIndex(nullptr, u"x.mp3", tag, 0, nullptr, true), 0);
}

// The file name is tried first and the tag's album is the fallback. B and C are identical, so a
// path naming both must settle on the earlier one.
TEST_F(DiscChoice, DiscIndexByFilenameThenByTagAlbum) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light"});
    Album(u"B", u"Red Desert", u"Beta Group", {u"Sand Storm"});
    Album(u"C", u"Red Desert", u"Beta Group", {u"Sand Storm"});
    Ref<IPoltDiscs> list(Discs(u"A:1 B:1 C:1"));
    // Artist and title match nothing in the list, so the album must decide. Its extra "!" shows
    // that a similar album text is enough.
    Ref<IPoltTag> complete(Tag(u"Someone", u"Blue Horizon!", u"Whatever"));
    // The album is even an exact match here, but the missing title keeps the tag from being used,
    // hence the 0 below.
    Ref<IPoltTag> incomplete(Tag(u"Someone", u"Blue Horizon", u""));
    struct Case {
        const char16_t* path;
        IPoltTag* tag;
        LONG expected;
    } cases[] = {
        {u"Alpha Band\\Blue Horizon\\Morning Light.mp3", nullptr, 1},
        {u"Beta Group\\Red Desert\\Sand Storm.mp3", nullptr, 2},  // two named: the closer, first of equals
        {u"x.mp3", complete, 1},                                  // by the tag's album
        {u"x.mp3", incomplete, 0},
        {u"x.mp3", nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindDiscIndexByFilename(list, c.path, c.tag), c.expected);
    Ref<IPoltDiscs> empty(Discs(u""));
    EXPECT_EQ(FindDiscIndexByFilename(empty, u"x.mp3", complete), 0);
    EXPECT_EQ(FindDiscIndexByFilename(nullptr, u"x.mp3", complete), 0);
}

// The chosen disc comes from a list of one-track discs, yet the caller receives the complete album
// and the number of the matched track.
TEST_F(DiscChoice, SelectionHandsOutTheFullDiscOfTheChoice) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall"});
    Album(u"B", u"Red Desert", u"Beta Group", {u"Sand Storm", u"Dune"});
    Ref<IPOLTFonolixManager3> manager(InitializedManager());
    // The wanted album is placed second, so an answer that merely took the front disc would fail.
    Ref<IPoltDiscs> list(Discs(u"B:2 A:3"));
    Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Night Fall"));

    Ref<IPoltDisc> disc;
    LONG track = -1, score = -1;
    ASSERT_EQ(SelectDiscByTrackCount(manager, list, 0, 0, 0, u"x.mp3", tag, &disc, &track, &score), S_OK);
    ASSERT_TRUE(disc.p);
    LONG tracks = 0;
    disc->get_TrackCount(&tracks);
    // The disc in the list carries a single track, so 3 tracks prove that the full disc was
    // requested.
    EXPECT_EQ(tracks, 3);
    EXPECT_EQ(track, 3);
    // The tag agrees with album A and its third track in all three texts, hence distance 0.
    EXPECT_EQ(score, 0);

    ASSERT_EQ(SelectDiscByFilename(manager, list, u"Beta Group\\Red Desert\\Dune.mp3", nullptr, &disc, &track), S_OK);
    ASSERT_TRUE(disc.p);
    disc->get_TrackCount(&tracks);
    EXPECT_EQ(tracks, 2);
    // "Dune" is track 2 of album B, which is also the track that the list item B:2 was matched on.
    EXPECT_EQ(track, 2);

    // Nothing qualifies; no list; the full-disc request fails.
    Ref<IPoltTag> other(Tag(u"Zzzz", u"Qqqq", u"Kkkk"));
    EXPECT_EQ(SelectDiscByTrackCount(manager, list, 0, 0, 0, u"x.mp3", other, &disc, &track, &score), E_FAIL);
    // Both outputs still held the result of the previous success, so a failure has to clear the
    // disc and set the track to 0.
    EXPECT_EQ(disc.p, nullptr);
    EXPECT_EQ(track, 0);
    EXPECT_EQ(SelectDiscByFilename(manager, list, u"x.mp3", nullptr, &disc, &track), E_FAIL);
    EXPECT_EQ(SelectDiscByTrackCount(manager, nullptr, 0, 0, 0, u"x.mp3", tag, &disc, &track, &score), E_INVALIDARG);
    EXPECT_EQ(SelectDiscByFilename(manager, nullptr, u"x.mp3", tag, &disc, &track), E_INVALIDARG);
    // The choice itself succeeds here and the request after it fails. The caller must see that
    // error code and not the E_FAIL of an empty choice.
    standin->Test()->SetFailure(STANDIN_GET_FULL_DISC, E_OUTOFMEMORY, 1);
    EXPECT_EQ(SelectDiscByTrackCount(manager, list, 0, 0, 0, u"x.mp3", tag, &disc, &track, &score), E_OUTOFMEMORY);
    EXPECT_EQ(disc.p, nullptr);
    manager->Shutdown();
}

// The track number can come from the disc's match, the file text or the title of a complete tag,
// and these cases show which one prevails.
TEST_F(DiscChoice, InferTrackNumFromText) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall"});
    Album(u"E", u"Empty", u"Nobody", {});
    // A matched track of 0 makes a disc without a match.
    Ref<IPoltDisc> matched(standin->MakeDisc(u"A", 2, true)), unmatched(standin->MakeDisc(u"A", 0, true));
    Ref<IPoltDisc> empty(standin->MakeDisc(u"E", 0, true));
    Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Night Fall"));
    LONG track = -1;
    // The file name and the disc's match both point to track 2 while the tag's title is track 3,
    // so the tag must not win.
    EXPECT_EQ(InferTrackNumFromText(u"Evening Rain.mp3", tag, matched, &track), S_OK);
    EXPECT_EQ(track, 2);
    EXPECT_EQ(InferTrackNumFromText(u"x.mp3", tag, unmatched, &track), S_OK);  // complete tag: its title
    EXPECT_EQ(track, 3);
    // Without tag and match the path is all there is, and it names the second track.
    EXPECT_EQ(InferTrackNumFromText(u"Alpha Band\\Blue Horizon\\Evening Rain.mp3", nullptr, unmatched, &track), S_OK);
    EXPECT_EQ(track, 2);
    // The output is set back so that the check after the failure shows it was left untouched,
    // unlike in SelectDiscByTrackCount, which writes 0.
    track = -1;
    EXPECT_EQ(InferTrackNumFromText(u"x.mp3", tag, empty, &track), E_FAIL);
    EXPECT_EQ(track, -1);
    EXPECT_EQ(InferTrackNumFromText(u"x.mp3", tag, nullptr, &track), E_INVALIDARG);
}

// The matched track gives the title, and its own artist goes before the album's. Track 2 of the
// second album has no artist, so "Various Artists" is the answer there.
TEST_F(DiscChoice, ArtistAndTitleOfADisc) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall"});
    // This album is added by hand because the Album helper has no place for an artist per track.
    Bstr comp(u"V"), title(u"Hits"), various(u"Various Artists"), rank(u""), count(u"2");
    standin->Test()->AddAlbum(comp.s, title.s, various.s, 1, rank.s, count.s);
    Bstr t1(u"V-1"), t1Title(u"Solo Song"), t1Artist(u"Joe Smith"), t2(u"V-2"), t2Title(u"Duet"), none(u""), sig(u"");
    standin->Test()->AddTrack(comp.s, t1.s, t1Title.s, t1Artist.s, sig.s);
    standin->Test()->AddTrack(comp.s, t2.s, t2Title.s, none.s, sig.s);

    Ref<IPoltDisc> full(standin->MakeDisc(u"A", 2, true)), single(standin->MakeDisc(u"A", 3, false));
    Ref<IPoltDisc> compilation(standin->MakeDisc(u"V", 1, true)), plain(standin->MakeDisc(u"V", 2, true));
    single->put_MatchedTrack(7);  // a one-track disc speaks of its one track whatever it claims
    struct Case {
        IPoltDisc* disc;
        const char16_t* artist;
        const char16_t* title;
    } cases[] = {
        {full, u"Alpha Band", u"Evening Rain"},
        {single, u"Alpha Band", u"Night Fall"},
        {compilation, u"Joe Smith", u"Solo Song"},
        {plain, u"Various Artists", u"Duet"},
    };
    for (const Case& c : cases) {
        BStr artist, text;
        ASSERT_EQ(GetDiscArtistAndTitle(c.disc, nullptr, &artist, &text), S_OK);
        EXPECT_EQ(artist.View(), c.artist);
        EXPECT_EQ(text.View(), c.title);
    }
    BStr artist, text;
    // With neither a disc nor a list there is nothing to answer from.
    EXPECT_EQ(GetDiscArtistAndTitle(nullptr, nullptr, &artist, &text), E_INVALIDARG);
}

// The odd album C stands first in the list, so the answer cannot simply be the first disc. "Alpha
// Band" and "Alpha Band!" count as one text with two votes against one, and the spelling of the
// earlier one is returned.
TEST_F(DiscChoice, ArtistAndTitleOfAListByVote) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light"});
    Album(u"B", u"Best Of", u"Alpha Band!", {u"Morning Light!"});
    Album(u"C", u"Other", u"Gamma", {u"Noise"});
    Ref<IPoltDiscs> list(Discs(u"C:1 A:1 B:1"));
    BStr artist, title;
    ASSERT_EQ(GetDiscArtistAndTitle(nullptr, list, &artist, &title), S_OK);
    EXPECT_EQ(artist.View(), u"Alpha Band");
    EXPECT_EQ(title.View(), u"Morning Light");
}

// The result is a 0-based position in the array, unlike the 1-based disc indexes. It names the
// first member of the largest group of similar texts, and 0 is also the answer when there is
// nothing to count.
TEST_F(DiscChoice, MostCommonStringCountsSimilarTextsAndLeavesEmptyOnesOut) {
    struct Case {
        std::initializer_list<const char16_t*> texts;
        LONG expected;
    } cases[] = {
        {{u"Alpha Centauri", u"Blue Moon", u"Blue Moon!", u"Zebra Crossing"}, 1},
        {{u"Alpha Centauri", u"Zebra Crossing"}, 0},  // no two similar: the first
        {{u"", u"", u"Zebra Crossing"}, 2},           // two unread texts do not outvote a real one
        {{u"", u"Blue Moon", u"", u"Zebra", u"Blue Moon"}, 1},
        {{u"", u""}, 0},
        {{u"Only"}, 0},
    };
    for (const Case& c : cases) {
        // The texts live in this vector for the length of one case, and the function reads them in
        // place as an array.
        std::vector<BStr> texts;
        for (const char16_t* t : c.texts) texts.emplace_back(t);
        EXPECT_EQ(FindMostCommonString(texts.data(), static_cast<LONG>(texts.size())), c.expected);
    }
    EXPECT_EQ(FindMostCommonString(nullptr, 0), 0);
}

// These tests need real files, so each one works in a temporary folder of its own that is removed
// again afterwards.
class FolderCount : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X letters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/polt_folder_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        // Three names count as mp3 whatever their case. "e.mp3x" begins with the same extension
        // and catches a comparison that stops too early.
        for (const char* name : {"a.mp3", "b.MP3", "c.mp3", "d.ogg", "e.mp3x"}) Touch(dir + "/" + name);
    }
    void TearDown() override {
        // rmdir removes an empty folder and nothing else, so a name added in SetUp has to be added
        // here as well.
        for (const char* name : {"a.mp3", "b.MP3", "c.mp3", "d.ogg", "e.mp3x"}) unlink((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    static void Touch(const std::string& path) {
        if (FILE* f = fopen(path.c_str(), "w")) fclose(f);
    }
    // Widening byte by byte is right for ASCII, which is all that the folder pattern and the names
    // use.
    std::u16string Wide(const std::string& s) const {
        const std::string full = dir + s;
        return std::u16string(full.begin(), full.end());
    }
    std::string dir;
};

TEST_F(FolderCount, CountsTheFilesWithTheFilesExtension) {
    struct Case {
        std::string suffix;
        HRESULT hr;
        LONG count;
    } cases[] = {
        {"/a.mp3", S_OK, 3},           // the file need not exist; the extension decides, in any case
        {"/new.Mp3", S_OK, 3},
        {"/d.ogg", S_OK, 1},
        {"/z.flac", S_OK, 0},
        {"/noextension", S_OK, 0},
        {"/missing/a.mp3", E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        LONG count = -1;
        EXPECT_EQ(CountFilesInFolder(Wide(c.suffix).c_str(), &count), c.hr) << c.suffix;
        // On an error the count is not checked, so the 0 in the row with the missing folder has no
        // meaning.
        if (c.hr == S_OK) {
            EXPECT_EQ(count, c.count) << c.suffix;
        }
    }
    LONG count = -1;
    EXPECT_EQ(CountFilesInFolder(nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(CountFilesInFolder(u"a.mp3", &count), E_INVALIDARG);  // no folder
}

// An empty suffix makes the path of the folder itself. A plain file, a missing entry, an empty
// path and null all answer false.
TEST_F(FolderCount, DirectoryTest) {
    EXPECT_TRUE(IsDirectoryPath(Wide("").c_str()));
    EXPECT_FALSE(IsDirectoryPath(Wide("/a.mp3").c_str()));
    EXPECT_FALSE(IsDirectoryPath(Wide("/missing").c_str()));
    EXPECT_FALSE(IsDirectoryPath(u""));
    EXPECT_FALSE(IsDirectoryPath(nullptr));
}

// The whole album name must occur in the path, in any case: "Blue" alone does not stand for "Blue
// Horizon".
TEST_F(DiscChoice, AlbumNameInFilenameAndSeparatorBlanks) {
    Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Song"});
    Ref<IPoltDisc> disc(standin->MakeDisc(u"A", 1, true));
    EXPECT_TRUE(IsDiscNameInFilename(u"Music\\BLUE HORIZON\\01.mp3", disc));
    EXPECT_FALSE(IsDiscNameInFilename(u"Music\\Blue\\01.mp3", disc));
    EXPECT_FALSE(IsDiscNameInFilename(nullptr, disc));
    EXPECT_FALSE(IsDiscNameInFilename(u"Blue Horizon", nullptr));

    Bstr text(u"a_b-c d");
    // The text is changed in place. Underscore and hyphen become blanks and the existing blank
    // stays, so the length does not change.
    ReplaceSeparatorsWithSpaces(text.s);
    EXPECT_EQ(text.str(), u"a b c d");
    ReplaceSeparatorsWithSpaces(nullptr);
}

}  // namespace
