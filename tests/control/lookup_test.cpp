// The lookup service: answer codes of the waveform and text lookups, the last answer they leave,
// the direct identifier lookups, full discs and same-album comparison.
#include <gtest/gtest.h>

#include "tests/support/standin.h"

namespace standin_test {
namespace {

// Gives each test one control and one lookup object made from it, and turns the kept answer into
// short text that a table of cases can compare.
class LookupTest : public StandInFixture {
protected:
    // The base SetUp runs first because the control is made with the fixture's own help. A failed
    // ASSERT here makes gtest skip the test body.
    void SetUp() override {
        StandInFixture::SetUp();
        control_ = NewControl();
        ASSERT_TRUE(control_);
        matcher_ = Aux<IPoltQueryFactory>(control_.Get(), POLT_OBJECT_DISC_MATCHER);
        ASSERT_TRUE(matcher_);
    }

    // "A1:2" per disc of the last answer: the album and the matched track.
    std::u16string DescribeLast() {
        ComPtr<IPoltDisc> disc;
        ComPtr<IPoltDiscs> discs;
        matcher_->GetLastResultDisc(&disc);
        matcher_->GetLastResultDiscs(&discs);
        // A single disc wins over a list, so a list shows up only when no disc is kept. With
        // neither, the text is empty.
        if (disc) return Describe(disc.Get());
        std::u16string text;
        LONG count = 0;
        if (discs) discs->get_Count(&count);
        // Discs in a list count from 1.
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IPoltDisc> d;
            discs->GetDisc(i, &d);
            if (!text.empty()) text += u' ';
            text += Describe(d.Get());
        }
        return text;
    }

    static std::u16string Describe(IPoltDisc* disc) {
        if (disc == nullptr) return u"";
        BStr id;
        // A start value of -1 would appear in the text if the track could not be read, while 0 is
        // a real answer meaning that no track was matched.
        LONG track = -1;
        disc->get_IdText(id.Out());
        disc->get_MatchedTrack(&track);
        std::string n = std::to_string(track);
        // Decimal digits and the minus sign are plain ASCII, so widening them one character at a
        // time gives correct UTF-16.
        return Text(id) + u":" + std::u16string(n.begin(), n.end());
    }

    ComPtr<IPoltTag> Tag(const char16_t* artist, const char16_t* title, const char16_t* album) {
        ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
        tag->put_Artist(B(artist).Get());
        tag->put_Title(B(title).Get());
        tag->put_Album(B(album).Get());
        return tag;
    }

    ComPtr<IPoltControl> control_;
    ComPtr<IPoltQueryFactory> matcher_;
};

// The codes in the tables tell the form of the answer: 1 is nothing found, 3 is one disc, 5 is
// several near-exact discs and 2 is several fuzzy ones. The order of the discs matters too,
// because the text is compared as a whole.
TEST_F(LookupTest, WaveformAnswersByNearestSignatures) {
    struct Case {
        const char* name;
        std::u16string signature;
        LONG code;
        const char16_t* discs;
    } cases[] = {
        {"one near-exact, one fuzzy", Signature(3000), 3, u"A1:2"},
        {"one fuzzy only", Signature(12000, 20), 3, u"A3:1"},
        {"two near-exact", Signature(100), 5, u"A1:1 A2:1"},
        {"two fuzzy, closer first", Signature(3000, 14), 2, u"A1:2 A1:3"},
        {"nothing near", Signature(30000), 1, u""},
    };
    for (const Case& c : cases) {
        // The code is reset for each case, so a lookup that does not write it cannot pass on the
        // value of the case before.
        LONG code = 0;
        EXPECT_EQ(matcher_->LookupWaveform(B(u"ALG").Get(), B(u"1").Get(), BStr(c.signature).Get(), 0, &code), S_OK)
            << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(DescribeLast(), c.discs) << c.name;
    }
}

// Two albums whose tracks lie 6000 apart: the nearest answers alone only when clearly nearer than the other.
TEST_F(LookupTest, WaveformSeparatesTheNearestByRatioWithinAWideBound) {
    // The tracks differ by 200 in each of 30 values, hence 6000. A query shifted by 30 is 30 * 30
    // = 900 from the first and 170 * 30 = 5100 from the second.
    AddAlbum(u"B1", u"Left Side", u"West", 0, u"", u"1");
    AddTrack(u"B1", u"U1", u"Left", u"", Signature(50000));
    AddAlbum(u"B2", u"Right Side", u"East", 0, u"", u"1");
    AddTrack(u"B2", u"U2", u"Right", u"", Signature(50200));
    struct Case {
        const char* name;
        LONG bound;
        LONG separation;
        std::u16string signature;
        LONG code;
        const char16_t* discs;
    } cases[] = {
        {"900 against 5100: clearly nearer", 12000, 200, Signature(50000, 30), 3, u"B1:1"},
        {"2400 against 3600: about as near", 12000, 200, Signature(50000, 80), 2, u"B1:1 B2:1"},
        {"a smaller ratio separates them", 12000, 120, Signature(50000, 80), 3, u"B1:1"},
        {"10500, far but alone", 12000, 200, Signature(50000, -350), 3, u"B1:1"},
        {"13500, beyond the bound", 12000, 200, Signature(50000, -450), 1, u""},
        {"a tighter bound", 2000, 200, Signature(50000, 80), 1, u""},
    };
    // The separation acts as a percentage. Shifted by 80, the distances are 2400 and 3600, a ratio
    // of 1.5: below 200, so both are returned, but above 120, so the nearest stands alone. Shifted
    // by -350, the second album is 16500 away and outside the bound, which leaves the first
    // without a rival.
    for (const Case& c : cases) {
        // Both options are set for every case because they keep their values from one lookup to
        // the next.
        ASSERT_EQ(test_->SetOption(STANDIN_WAVEFORM_FUZZY_LIMIT, c.bound), S_OK);
        ASSERT_EQ(test_->SetOption(STANDIN_WAVEFORM_SEPARATION, c.separation), S_OK);
        LONG code = 0;
        EXPECT_EQ(matcher_->LookupWaveform(nullptr, nullptr, BStr(c.signature).Get(), 0, &code), S_OK) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(DescribeLast(), c.discs) << c.name;
    }
}

TEST_F(LookupTest, MalformedSignatureIsRefusedAndCodeMayBeOmitted) {
    // 7 is none of the answer codes used here, so finding it unchanged after the loop proves that
    // a refused signature leaves the caller's code alone.
    LONG code = 7;
    // The bad texts are empty, too short, not numeric and one value too long: 31 where 30 are
    // taken.
    const char16_t* bad[] = {u"", u"1 2 3", u"x y", u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31"};
    for (const char16_t* signature : bad) {
        EXPECT_EQ(matcher_->LookupWaveform(nullptr, nullptr, B(signature).Get(), 0, &code), E_INVALIDARG);
    }
    EXPECT_EQ(code, 7);
    // A null code pointer is allowed, and the answer is still kept for the getters.
    EXPECT_EQ(matcher_->LookupWaveform(nullptr, nullptr, BStr(Signature(3000)).Get(), 1, nullptr), S_OK);
    EXPECT_EQ(DescribeLast(), u"A1:2");
}

// An empty text does not narrow the search. Dawn by The Examples is on two albums and gives code
// 2, and naming the album brings it down to one disc and code 3. The file name is used only when
// the tag has no title, and blanks around a title are ignored.
TEST_F(LookupTest, TextLookupFoldsCaseAndNarrowsByArtistAndAlbum) {
    struct Case {
        const char* name;
        const char16_t* artist;
        const char16_t* title;
        const char16_t* album;
        const char16_t* filename;
        LONG code;
        const char16_t* discs;
    } cases[] = {
        {"title and artist, two albums", u"the examples", u"DAWN", u"", nullptr, 2, u"A1:1 A2:1"},
        {"album narrows to one", u"The Examples", u"Dawn", u"first light", nullptr, 3, u"A1:1"},
        {"track artist of a compilation", u"Someone", u"Other", u"", nullptr, 3, u"A2:2"},
        {"wrong artist", u"Nobody", u"Noon", u"", nullptr, 1, u""},
        {"title alone", u"", u"  noon ", u"", nullptr, 3, u"A1:2"},
        {"texts from the file name", u"", u"", u"", u"/music/Solo - 01 - Lonely.mp3", 3, u"A3:1"},
        {"file name ignored when the tag has a title", u"", u"Dusk", u"", u"/music/Solo - Lonely.mp3", 3, u"A1:3"},
        {"nothing to search with", u"", u"", u"", nullptr, 1, u""},
    };
    for (const Case& c : cases) {
        LONG code = 0;
        ComPtr<IPoltTag> tag = Tag(c.artist, c.title, c.album);
        // The temporary string made from the file name lives until the whole statement ends, so
        // its pointer is valid during the call.
        EXPECT_EQ(matcher_->LookupText(c.filename ? B(c.filename).Get() : nullptr, tag.Get(), 0, &code), S_OK) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(DescribeLast(), c.discs) << c.name;
    }
}

TEST_F(LookupTest, AnswersArePartialUnlessFullDiscsAreAsked) {
    LONG code = 0;
    ASSERT_EQ(matcher_->LookupWaveform(nullptr, nullptr, BStr(Signature(3000)).Get(), 0, &code), S_OK);
    ComPtr<IPoltDisc> partial;
    ASSERT_EQ(matcher_->GetLastResultDisc(&partial), S_OK);
    LONG count = 0;
    partial->get_TrackCount(&count);
    // A partial disc carries only the matched track, so its track count is 1 although the album
    // has 3. The size of the album has to be read from the named value instead.
    EXPECT_EQ(count, 1);
    BStr trackCount;
    partial->GetNamedValue(0, B(u"track_count").Get(), trackCount.Out());
    EXPECT_EQ(Text(trackCount), u"3");

    // The option affects lookups made after it is set, so the same signature is looked up again.
    ASSERT_EQ(test_->SetOption(STANDIN_LOOKUP_DISCS_FULL, 1), S_OK);
    ASSERT_EQ(matcher_->LookupWaveform(nullptr, nullptr, BStr(Signature(3000)).Get(), 0, &code), S_OK);
    ComPtr<IPoltDisc> full;
    ASSERT_EQ(matcher_->GetLastResultDisc(&full), S_OK);
    full->get_TrackCount(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(LookupTest, LastAnswerIsSharedWithinOneControlOnly) {
    ComPtr<IPoltDiscMatcher> second = Aux<IPoltDiscMatcher>(control_.Get(), POLT_OBJECT_DISC_MATCHER);
    ComPtr<IPoltControl> other = NewControl();
    ComPtr<IPoltQueryFactory> foreign = Aux<IPoltQueryFactory>(other.Get(), POLT_OBJECT_DISC_MATCHER);
    LONG code = 0;
    // The lookup goes through second, but the answer is read through matcher_ and through the
    // control. It is therefore kept per control and not per lookup object.
    ASSERT_EQ(second->LookupWaveform(nullptr, nullptr, BStr(Signature(3000)).Get(), 0, &code), S_OK);

    EXPECT_EQ(DescribeLast(), u"A1:2");
    ComPtr<IPoltDisc> fromControl;
    EXPECT_EQ(control_->GetLastResultDisc(&fromControl), S_OK);
    EXPECT_EQ(Describe(fromControl.Get()), u"A1:2");
    ComPtr<IPoltDisc> none;
    // Having no answer is reported as S_FALSE with a null disc. As this is a success code, callers
    // must check the pointer.
    EXPECT_EQ(foreign->GetLastResultDisc(&none), S_FALSE);
    EXPECT_FALSE(none);

    // A list answer replaces the disc; asking for a disc then gives nothing.
    ASSERT_EQ(second->LookupWaveform(nullptr, nullptr, BStr(Signature(100)).Get(), 0, &code), S_OK);
    ComPtr<IPoltDisc> afterList;
    EXPECT_EQ(control_->GetLastResultDisc(&afterList), S_FALSE);
    ComPtr<IPoltDiscs> list;
    EXPECT_EQ(control_->GetLastResultDiscs(&list), S_OK);
    EXPECT_TRUE(list);
}

TEST_F(LookupTest, TakenResultBecomesTheLastAnswer) {
    ComPtr<IPoltDisc> disc = Disc(u"A3", 1, 1);
    ComPtr<IPoltDiscLegacy> legacy;
    // TakeResultDisc accepts the legacy interface, so the disc has to be queried for it first.
    ASSERT_EQ(disc.QueryInterface(&legacy), S_OK);
    EXPECT_EQ(matcher_->TakeResultDisc(nullptr), E_INVALIDARG);
    ASSERT_EQ(matcher_->TakeResultDisc(legacy.Get()), S_OK);
    EXPECT_EQ(DescribeLast(), u"A3:1");
    ComPtr<IPoltDisc> taken;
    ComPtr<IPoltDiscs> takenList;
    ASSERT_EQ(test_->GetTakenResult(&taken, &takenList), S_OK);
    // Equal identity shows that the very object handed in is kept, not a copy of it.
    EXPECT_TRUE(platform::IsSameComObject(taken.Get(), disc.Get()));
    EXPECT_FALSE(takenList);

    ComPtr<IPoltDiscs> discs;
    ASSERT_EQ(test_->MakeDiscs(B(u"A1:3 A2:2").Get(), 0, &discs), S_OK);
    ASSERT_EQ(matcher_->TakeResultDiscs(discs.Get()), S_OK);
    // DescribeLast looks for a single disc first, so seeing the list here also shows that the disc
    // taken earlier is gone.
    EXPECT_EQ(DescribeLast(), u"A1:3 A2:2");
}

TEST_F(LookupTest, IdentifierLookupsAnswerDirectly) {
    struct Case {
        const char* name;
        const char16_t* id;
        LONG code;
        const char16_t* disc;
    } byTagId[] = {
        {"track identifier", u"T2", 3, u"A1:2"},
        {"album identifier", u"A3", 3, u"A3:0"},
        {"unknown", u"T99", 1, u""},
        {"empty", u"", 1, u""},
    };
    // An album identifier finds the album without choosing a track, hence "A3:0". Unknown and
    // empty identifiers are ordinary misses with code 1 and no disc, not errors.
    for (const Case& c : byTagId) {
        LONG code = 0;
        ComPtr<IPoltDisc> disc;
        EXPECT_EQ(matcher_->LookupByTagId(B(c.id).Get(), 0, &code, &disc), S_OK) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(Describe(disc.Get()), c.disc) << c.name;
    }
    struct Pair {
        const char16_t* a;
        const char16_t* b;
        const char16_t* disc;
        LONG tracks;  // the whole album: callers check the tag's track number against this count
    } pairs[] = {
        {u"A1", u"T3", u"A1:3", 3},
        {u"T3", u"A1", u"A1:3", 3},
        {u"A2", u"T1", u"A2:0", 2},  // a track of another album does not match
        {u"X", u"Y", u"", 0},
    };
    for (const Pair& p : pairs) {
        ComPtr<IPoltDisc> disc;
        // The two identifiers may come in either order. When the track belongs to another album,
        // the album is still returned, with matched track 0.
        EXPECT_EQ(matcher_->LookupByIds(B(p.a).Get(), B(p.b).Get(), 0, 0, 0, &disc), S_OK);
        EXPECT_EQ(Describe(disc.Get()), p.disc);
        // Without a disc the count stays 0, which is what the last row expects.
        LONG tracks = 0;
        if (disc) disc->get_TrackCount(&tracks);
        // The rows have no names, so the message gives the row's index.
        EXPECT_EQ(tracks, p.tracks) << static_cast<int>(&p - pairs);
    }
    // Direct lookups leave the kept answer alone.
    EXPECT_EQ(DescribeLast(), u"");
}

TEST_F(LookupTest, FullDiscKeepsTheMatchedTrack) {
    ComPtr<IPoltDisc> partial = Disc(u"A1", 2, 0);
    ComPtr<IPoltDisc> full;
    // The disc handed in has track 2 matched, and the full disc must bring all three tracks
    // without losing that choice.
    ASSERT_EQ(matcher_->GetFullDisc(partial.Get(), 1, 0, &full), S_OK);
    LONG count = 0;
    full->get_TrackCount(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Describe(full.Get()), u"A1:2");

    // The reset empties the catalogue, but the partial disc is still held and usable. Asking for
    // its full form is then a miss with S_FALSE, while a null disc is an error.
    ASSERT_EQ(test_->Reset(), S_OK);  // the album is no longer known
    ComPtr<IPoltDisc> none;
    EXPECT_EQ(matcher_->GetFullDisc(partial.Get(), 1, 0, &none), S_FALSE);
    EXPECT_FALSE(none);
    EXPECT_EQ(matcher_->GetFullDisc(nullptr, 1, 0, &none), E_INVALIDARG);
}

TEST_F(LookupTest, CompareDiscsByAlbumIdentifier) {
    struct Case {
        const char16_t* a;
        LONG trackA;
        const char16_t* b;
        LONG trackB;
        LONG result;
    } cases[] = {
        {u"A1", 1, u"A1", 3, 1},
        {u"A1", 1, u"A2", 1, 0},  // the same recording on another album
        {u"A3", 0, u"A3", 0, 1},
    };
    for (const Case& c : cases) {
        LONG result = -1;
        // The discs in the first row have different matched tracks and still compare equal, so
        // only the album decides.
        EXPECT_EQ(matcher_->CompareDiscs(Disc(c.a, c.trackA, 0).Get(), Disc(c.b, c.trackB, 1).Get(), 0, &result), S_OK);
        EXPECT_EQ(result, c.result);
    }
    LONG result = -1;
    // A refused comparison sets the result to 0, unlike a refused waveform lookup, which leaves
    // its code untouched. A caller that reads only the result sees two different albums.
    EXPECT_EQ(matcher_->CompareDiscs(nullptr, Disc(u"A1", 1, 1).Get(), 0, &result), E_INVALIDARG);
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace standin_test
