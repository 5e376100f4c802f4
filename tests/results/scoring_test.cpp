// The record against discs of the stand-in component: score and its cache, the scoring tag, the best track
// of a disc, tag-based sort keys, the metadata order, waveform texts and extended data.
#include <gtest/gtest.h>

#include <string>

#include "foundation/memory.h"
#include "module/exports.h"
#include "results/fileinfolist.h"
#include "tests/support/standin.h"

namespace standin_test {
namespace {

struct Record {
    CPoltFileInfo* p = nullptr;
    Record() { EXPECT_EQ(S_OK, CPoltFileInfo::Create(&p)); }
    ~Record() {
        if (p) p->Release();
    }
    CPoltFileInfo* operator->() const { return p; }
};

class ScoringTest : public StandInFixture {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
    void SetUp() override {
        StandInFixture::SetUp();
        DllSetPoltHINST(reinterpret_cast<HINSTANCE>(StandInHandle()));
        DllDisableCOMFallover(TRUE);
    }
    void TearDown() override {
        DllSetPoltHINST(nullptr);
        DllDisableCOMFallover(FALSE);
        StandInFixture::TearDown();
    }

    ComPtr<IPoltTag> Tag(const char16_t* artist, const char16_t* title, const char16_t* album = u"") {
        auto tag = Create<IPoltTag>(CLSID_PoltTag);
        EXPECT_TRUE(tag);
        tag->put_Artist(B(artist).Get());
        tag->put_Title(B(title).Get());
        tag->put_Album(B(album).Get());
        return tag;
    }

    static void SetName(CPoltFileInfo* r, const char16_t* name) { r->put_Filename(B(name).Get()); }

    static LONG Score(CPoltFileInfo* r) {
        // -2 differs from the -1 that CachedScore gives for no score, so a result left unwritten
        // can be told apart.
        LONG s = -2;
        EXPECT_EQ(S_OK, r->GetScore(&s));
        return s;
    }

    static std::u16string TextOf(IPoltTag* tag, HRESULT (STDMETHODCALLTYPE IPoltTag::*get)(BSTR*)) {
        BStr value;
        (tag->*get)(value.Out());
        return Text(value);
    }

    // A waveform result list whose one record lies on `album` at `track`.
    ComPtr<IPoltFileInfoList> WaveformList(const char16_t* album, LONG track) {
        CPoltFileInfoList* list = nullptr;
        EXPECT_EQ(S_OK, CPoltFileInfoList::Create(&list));
        ComPtr<IPoltFileInfoList> owner;
        // Attach takes over the reference from Create without adding one. list stays usable as a
        // plain pointer while owner lives.
        owner.Attach(list);
        CPoltFileInfo* hit = nullptr;
        CPoltFileInfo::Create(&hit);
        hit->put_Disc(Disc(album, track, 1).Get());
        hit->put_MatchType(MATCH_TYPE_WF);
        list->AddFileInfo(hit);
        // The list keeps its own reference, so the local one can go.
        hit->Release();
        return owner;
    }
};

TEST_F(ScoringTest, ScoreIsCachedUntilAnInputOfItChanges) {
    Record r;
    SetName(r.p, u"/music/The Examples/First Light/01 Dawn.mp3");
    r->put_OrigTag(Tag(u"The Examples", u"Dawn").Get());
    r->put_Disc(Disc(u"A1", 1, 1).Get());
    LONG good = Score(r.p);
    EXPECT_GE(good, 0);
    EXPECT_LE(good, 100);
    // GetScore leaves its result in the cache, which CachedScore reads without scoring.
    EXPECT_EQ(good, r->CachedScore());

    // The tag shown to the host is not the scoring text: the cached score stays.
    r->put_Tag(Tag(u"Nobody", u"Nothing").Get());
    r->put_MatchType(MATCH_TYPE_TXT);
    EXPECT_EQ(good, r->CachedScore());
    // A new own tag drops it; the next call scores the new text.
    r->put_OrigTag(Tag(u"Nobody", u"Nothing").Get());
    EXPECT_EQ(-1, r->CachedScore());
    // The name is changed as well, because folder and file name feed the score too: the old path
    // still holds The Examples and Dawn and could keep the score up.
    SetName(r.p, u"/x/y.mp3");
    LONG poor = Score(r.p);
    EXPECT_LT(poor, good);
}

TEST_F(ScoringTest, FilenameParsingCanBeSwitchedOff) {
    Record withName, withoutName;
    for (CPoltFileInfo* r : {withName.p, withoutName.p}) {
        SetName(r, u"/music/The Examples/First Light/02 Noon.mp3");
        // With an empty own tag the file name is what can still supply text. Both records share
        // name and disc, so a difference in score can come from the option alone.
        r->put_OrigTag(Tag(u"", u"").Get());
        r->put_Disc(Disc(u"A1", 2, 1).Get());
    }
    withoutName->set_Options(0x3310 | kOptionDisableFilenameParsing);
    EXPECT_GT(Score(withName.p), Score(withoutName.p));
}

TEST_F(ScoringTest, ScoringTagFallsBackOnTheWaveformTextsExceptForWaveformMatches) {
    struct Case {
        LONG type;
        const char16_t* artist;
        const char16_t* title;
    } cases[] = {
        {MATCH_TYPE_TXT, u"The Examples", u"Dawn"},
        {MATCH_TYPE_WF, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Record r;
        // An empty own tag opens the way for the fallback. The list's record has a disc and no
        // tag, so The Examples and Dawn come from track 1 of A1.
        r->put_OrigTag(Tag(u"", u"").Get());
        ASSERT_EQ(S_OK, r->PutWFList(WaveformList(u"A1", 1).Get()));
        r->put_MatchType(c.type);
        ComPtr<IPoltTag> scoring;
        ASSERT_EQ(S_OK, r->GetTagForScore(&scoring));
        EXPECT_EQ(c.artist, TextOf(scoring.Get(), &IPoltTag::get_Artist));
        EXPECT_EQ(c.title, TextOf(scoring.Get(), &IPoltTag::get_Title));
    }
    // The record's own texts win over the waveform's.
    Record own;
    own->put_OrigTag(Tag(u"Me", u"Mine").Get());
    own->PutWFList(WaveformList(u"A1", 1).Get());
    ComPtr<IPoltTag> scoring;
    ASSERT_EQ(S_OK, own->GetTagForScore(&scoring));
    EXPECT_EQ(u"Me", TextOf(scoring.Get(), &IPoltTag::get_Artist));
}

TEST_F(ScoringTest, CopyCarriesTheResultButNotTheOwnTag) {
    Record source, target;
    ComPtr<IPoltTag> shown = Tag(u"Shown", u"Tag");
    ComPtr<IPoltDisc> disc = Disc(u"A1", 2, 1);
    source->put_Tag(shown.Get());
    source->put_Disc(disc.Get());
    source->put_OrigTag(Tag(u"Source", u"Own").Get());
    ComPtr<IPoltTag> targetOwn = Tag(u"Target", u"Own");
    target->put_OrigTag(targetOwn.Get());
    ASSERT_EQ(S_OK, source->CopyPropertiesTo(target.p));
    ComPtr<IPoltTag> tag, own;
    ComPtr<IPoltDisc> copiedDisc;
    target->get_Tag(&tag);
    target->get_OrigTag(&own);
    target->get_Disc(&copiedDisc);
    // Tag and disc are compared by pointer: the copy shares the objects of the source instead of
    // cloning them, and the target's own tag stays the very object it had.
    EXPECT_EQ(shown.Get(), tag.Get());
    EXPECT_EQ(targetOwn.Get(), own.Get());
    EXPECT_EQ(disc.Get(), copiedDisc.Get());
}

TEST_F(ScoringTest, ArtistKeyTakesTheFirstWaveformArtistAndKeepsIt) {
    Record r;
    r->put_Tag(Tag(u"", u"Untitled").Get());
    r->PutWFList(WaveformList(u"A1", 1).Get());
    WCHAR key[128] = {};
    ASSERT_EQ(S_OK, r->get_SortArtist(key, 128));
    EXPECT_EQ(std::u16string(u"The Examples"), key);
    // The first request fixed the key; a new list on another album does not change it.
    r->PutWFList(WaveformList(u"A3", 1).Get());
    WCHAR again[128] = {};
    r->get_SortArtist(again, 128);
    EXPECT_EQ(std::u16string(u"The Examples"), again);
}

TEST_F(ScoringTest, BestTrackOfADisc) {
    struct Case {
        const char16_t* filename;
        const char16_t* title;
        LONG track;
    } cases[] = {
        {u"/m/The Examples/First Light/03 Dusk.mp3", u"Dusk", 3},
        {u"/m/The Examples/First Light/Noon.mp3", u"Noon", 2},
        {u"/m/The Examples/First Light/09 Dawn.mp3", u"Dawn", 1},  // a guess past the last track is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        Record r;
        SetName(r.p, c.filename);
        r->put_OrigTag(Tag(u"The Examples", c.title).Get());
        LONG track = -1, score = -1;
        // Track 0 leaves the disc without a chosen track, so the call has to pick one. Noon.mp3
        // has no number and is found by its title; 09 is out of range, and the title Dawn gives 1.
        ASSERT_EQ(S_OK, r->GetBestTrackNumForDisc(Disc(u"A1", 0, 1).Get(), &track, &score));
        EXPECT_EQ(c.track, track);
        EXPECT_GT(score, 0);
        EXPECT_EQ(-1, r->CachedScore());  // the record's own score is not touched
    }
    Record r;
    LONG track = 0, score = 0;
    // A0 gets no track, so there is nothing to choose from, and the disc is refused as an invalid
    // argument.
    AddAlbum(u"A0", u"Empty", u"Nobody", 0, u"", u"");
    EXPECT_EQ(E_INVALIDARG, r->GetBestTrackNumForDisc(Disc(u"A0", 0, 1).Get(), &track, &score));
    EXPECT_EQ(E_POINTER, r->GetBestTrackNumForDisc(Disc(u"A1", 0, 1).Get(), nullptr, &score));
    EXPECT_EQ(E_POINTER, r->GetBestTrackNumForDisc(Disc(u"A1", 0, 1).Get(), &track, nullptr));
}

TEST_F(ScoringTest, BestTrackTiesGoToTheGuessThenTheLowestTrack) {
    AddAlbum(u"A5", u"Repeats", u"Echo", 0, u"", u"5");
    for (const char16_t* id : {u"R1", u"R2", u"R3", u"R4", u"R5"}) AddTrack(u"A5", id, u"Same", u"", u"");
    struct Case {
        const char16_t* trackText;  // the tag's track number, the guess
        LONG expected;
    } cases[] = {{u"4", 4}, {u"", 1}, {u"9", 1}};
    // "4" names one of the five equal tracks and wins the tie. An empty text gives no guess and 9
    // is past track 5, so both fall to track 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Record r;
        SetName(r.p, u"/m/Echo/Repeats/Same.mp3");
        ComPtr<IPoltTag> tag = Tag(u"Echo", u"Same", u"Repeats");
        tag->put_TrackNumberText(B(c.trackText).Get());
        r->put_OrigTag(tag.Get());
        LONG track = -1, score = -1;
        ASSERT_EQ(S_OK, r->GetBestTrackNumForDisc(Disc(u"A5", 0, 1).Get(), &track, &score));
        EXPECT_EQ(c.expected, track);
    }
}

TEST_F(ScoringTest, MetadataOrderPutsEmptyAlbumsLast) {
    CPoltFileInfoList* list = nullptr;
    ASSERT_EQ(S_OK, CPoltFileInfoList::Create(&list));
    ComPtr<IPoltFileInfoList> owner;
    owner.Attach(list);
    struct Entry {
        const char16_t* album;
        const char16_t* artist;
        const char16_t* name;
    } entries[] = {
        {u"", u"", u"/m/zzzz.mp3"},   {u"", u"", u"/m/aaaa.mp3"},     {u"blue ", u"", u"/m/1.mp3"},
        {u"Blue", u"b", u"/m/2.mp3"}, {u"blue", u"A", u"/m/3.mp3"},
    };
    for (const Entry& e : entries) {
        CPoltFileInfo* r = nullptr;
        CPoltFileInfo::Create(&r);
        SetName(r, e.name);
        r->put_Tag(Tag(e.artist, u"t", e.album).Get());
        list->AddFileInfo(r);
        r->Release();
    }
    ASSERT_EQ(S_OK, list->SortItemsByMetadata());
    std::u16string order;
    for (LONG i = 1; i <= 5; ++i) {
        BStr name;
        list->GetFileInfoFields(i, name.Out(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        order += Text(name) + u" ";
    }
    // Case does not count in the album, so Blue and blue stand together, and artist A comes before
    // b. "blue ", with no artist, follows them. Records without an album come last, ordered by
    // file name: aaaa before zzzz.
    EXPECT_EQ(u"/m/3.mp3 /m/2.mp3 /m/1.mp3 /m/aaaa.mp3 /m/zzzz.mp3 ", order);
    // Inserting keeps the order: a "Blue" record by artist "B" goes between A and b.
    CPoltFileInfo* r = nullptr;
    CPoltFileInfo::Create(&r);
    SetName(r, u"/m/4.mp3");
    r->put_Tag(Tag(u"Ab", u"t", u"BLUE").Get());
    list->AddFileInfo(r);
    r->Release();
    BStr second;
    // Ab sorts after A and before b, so the record takes position 2 instead of being appended.
    list->GetFileInfoFields(2, second.Out(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(u"/m/4.mp3", Text(second));
}

TEST_F(ScoringTest, ExtendedDataIsBuiltOnceFromTheDisc) {
    Record r;
    r->put_Disc(Disc(u"A1", 2, 1).Get());
    r->put_TrackNum(2);
    LONG before = 0;
    test_->GetLiveObjects(STANDIN_OBJECT_EXT_DATA, &before);
    ComPtr<IPoltExtData> first, second;
    ASSERT_EQ(S_OK, r->GetExtData(&first));
    ASSERT_TRUE(first);
    ASSERT_EQ(S_OK, r->GetExtData(&second));
    EXPECT_EQ(first.Get(), second.Get());
    LONG after = 0;
    test_->GetLiveObjects(STANDIN_OBJECT_EXT_DATA, &after);
    // Two requests raise the number of live objects by one, so the second was answered with the
    // object of the first.
    EXPECT_EQ(before + 1, after);

    BStr text;
    ASSERT_EQ(S_OK, r->GetExtDataSerialized(text.Out()));
    // A text the component rejects leaves the object in place.
    BStr rejected(u"not extended data");
    EXPECT_TRUE(FAILED(r->PutExtDataSerialized(rejected.Get())));
    ComPtr<IPoltExtData> kept;
    r->GetExtData(&kept);
    EXPECT_EQ(first.Get(), kept.Get());
    // A clear builds a new one on the next request.
    ASSERT_EQ(S_OK, r->PutExtData(nullptr));
    ComPtr<IPoltExtData> third;
    ASSERT_EQ(S_OK, r->GetExtData(&third));
    // first still holds its object, so a new one cannot get the same address and unequal pointers
    // are sound proof of a rebuild. The same goes for third further down.
    EXPECT_NE(first.Get(), third.Get());
    // An object made from text is served as it is.
    ASSERT_EQ(S_OK, r->PutExtDataSerialized(text.Get()));
    ComPtr<IPoltExtData> fromText;
    r->GetExtData(&fromText);
    EXPECT_NE(third.Get(), fromText.Get());
    BStr again;
    ASSERT_EQ(S_OK, r->GetExtDataSerialized(again.Out()));
    EXPECT_EQ(Text(text), Text(again));
}

TEST_F(ScoringTest, RetrieveDataRebuildsTheTagOnlyWhenTheDiscOffersIt) {
    for (LONG offered : {0, 1}) {
        SCOPED_TRACE(offered);
        Record r;
        ComPtr<IPoltDisc> disc = Disc(u"A1", 3, 0);
        test_->SetDiscRetrieve(disc.Get(), offered);
        SetName(r.p, u"/m/03.mp3");
        r->put_Disc(disc.Get());
        r->put_TrackNum(3);
        ComPtr<IPoltTag> old = Tag(u"x", u"y");
        r->put_Tag(old.Get());
        HRESULT hr = r->RetrieveData(0);
        ComPtr<IPoltTag> now;
        r->get_Tag(&now);
        if (offered) {
            EXPECT_EQ(S_OK, hr);
            EXPECT_NE(old.Get(), now.Get());
            // Dusk is the title of track 3 on A1: the new tag takes its text from the disc and
            // drops the title y.
            EXPECT_EQ(u"Dusk", TextOf(now.Get(), &IPoltTag::get_Title));
        } else {
            EXPECT_EQ(E_FAIL, hr);
            // A failed retrieval leaves the shown tag in place, the same object as before.
            EXPECT_EQ(old.Get(), now.Get());
        }
    }
}

}  // namespace
}  // namespace standin_test
