// Operations on the component's discs that the jobs share.
#include "engine/jobs/disc_operations.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/comptr.h"

#include "tests/engine/jobs/initialized_job.h"

namespace {

// Adds a small catalogue to the initialised job and helpers that build result records and read
// them back. Records start with a "placeholder" title, while catalogue tracks are titled T1, T2
// and so on, so a title alone shows whether a record's tag was rebuilt.
class DiscOperations : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        AddAlbum(u"AL", 10, u"10");
        AddAlbum(u"OT", 10, u"10");
        AddAlbum(u"NC", 10, u"");  // no "track_count"
        // Twelve tracks make a full disc easy to tell from a partial one, whose track count reads
        // 1 in these tests.
        AddAlbum(u"BIG", 12, u"12");
    }

    // A result record of `file` on `disc` for `track`, with a placeholder tag.
    platform::ComPtr<CPoltFileInfo> AddRecord(CPoltFileInfoList* list, const char16_t* file, IPoltDisc* disc,
                                              LONG track) {
        platform::ComPtr<CPoltFileInfo> record;
        CPoltFileInfo::Create(&record);
        Bstr name(file);
        record->put_Filename(name.s);
        record->put_Disc(disc);
        record->put_TrackNum(track);
        Ref<IPoltTag> placeholder(standin->NewTag());
        SetTagText(placeholder, &IPoltTag::put_Title, u"placeholder");
        record->put_Tag(placeholder);
        // The tests keep the returned pointer and read results through it, which relies on the
        // list holding this same object.
        list->AddFileInfo(record.Get());
        return record;
    }
    // A record without a tag reads as an empty title, which differs from both the placeholder and
    // a rebuilt title.
    static std::u16string TagTitle(IPoltFileInfo* record) {
        Ref<IPoltTag> tag;
        record->get_Tag(&tag);
        return tag.p ? TagText(tag, &IPoltTag::get_Title) : u"";
    }
    // The returned pointer is the one held in `holder`, so it is valid only as long as the holder
    // keeps it. Callers go on using the holder after the call, for instance to read the matched
    // track.
    static IPoltDisc* DiscOf(IPoltFileInfo* record, Ref<IPoltDisc>& holder) {
        record->get_Disc(&holder);
        return holder.p;
    }
};

// Positions are in step when track minus position is the same. In "AL:3 AL:4 AL:9 AL:6" the
// differences are 2, 2, 6 and 2, so positions 1, 2 and 4 support each other and position 3 stands
// alone. In "AL:8 AL:9 AL:10 AL:1 AL:2" the last two differ by -3 and are only a pair, one short
// of the three needed.
TEST_F(DiscOperations, IsTrackSequenceConsistentNeedsThreePositionsInStepWithinTheAlbum) {
    struct Case {
        const char16_t* discs;
        // The length also sets how many positions are queried, so it must equal the number of
        // discs in the text.
        std::vector<bool> consistent;  // positions 1..n
    } cases[] = {
        {u"AL:4 AL:5", {false, false}},
        {u"AL:3 AL:4 AL:5 AL:6 AL:7", {true, true, true, true, true}},
        // The window stops at the album's last track (10) and first track (1).
        {u"AL:8 AL:9 AL:10 AL:1 AL:2", {true, true, true, false, false}},
        // A position out of step does not count; the others find each other across it.
        {u"AL:3 AL:4 AL:9 AL:6", {true, true, false, true}},
        // Another album in step does not count.
        {u"AL:3 OT:4 AL:5", {false, false, false}},
        // Without "track_count" the album has no track after the matched one.
        {u"NC:3 NC:4 NC:5", {false, false, false}},
        {u"AL:0 AL:4 AL:5", {false, false, false}},
        // The window reaches three positions to each side, not four.
        {u"AL:1 OT:1 OT:1 AL:4 OT:1 OT:1 AL:7", {false, false, false, true, false, false, false}},
        {u"AL:1 OT:1 OT:1 OT:1 AL:5 OT:1 OT:1 OT:1 AL:9", std::vector<bool>(9, false)},
    };
    for (const Case& c : cases) {
        Ref<IPoltDiscs> discs(Discs(c.discs));
        ASSERT_NE(discs.p, nullptr);
        std::vector<bool> got;
        for (LONG i = 1; i <= static_cast<LONG>(c.consistent.size()); ++i)
            got.push_back(IsTrackSequenceConsistent(*job, discs, i));
        EXPECT_EQ(got, c.consistent) << std::string(c.discs, c.discs + std::char_traits<char16_t>::length(c.discs));
        // Positions are 1-based, so 0 and n + 1 are the nearest values outside the list. Both must
        // answer false.
        EXPECT_FALSE(IsTrackSequenceConsistent(*job, discs, 0));
        EXPECT_FALSE(IsTrackSequenceConsistent(*job, discs, static_cast<LONG>(c.consistent.size()) + 1));
    }
    EXPECT_FALSE(IsTrackSequenceConsistent(*job, nullptr, 1));
    Ref<IPoltDiscs> inStep(Discs(u"AL:3 AL:4 AL:5"));
    // Tracks 3, 4 and 5 at positions 1 to 3 all differ by 2, so by the rule of the table position
    // 2 would be consistent if the comparison worked.
    standin->Test()->SetFailure(STANDIN_COMPARE_DISCS, E_FAIL, -1);
    EXPECT_FALSE(IsTrackSequenceConsistent(*job, inStep, 2)) << "a failing comparison reads as another album";
}

// The file name in the path matches the second song. A disc with matched track 0 therefore gets 2,
// while a disc already on 3 keeps 3 although the name points elsewhere.
TEST_F(DiscOperations, EnsureDiscTrackNumInfersOnlyAMissingTrack) {
    Bstr id(u"SONGS"), title(u"Blue Horizon"), artist(u"Alpha Band"), rank(u""), count(u"3");
    standin->Test()->AddAlbum(id.s, title.s, artist.s, 0, rank.s, count.s);
    const char16_t* songs[] = {u"Morning Light", u"Evening Rain", u"Night Fall"};
    for (int k = 0; k < 3; ++k) {
        // Builds the ids SONGS-1 to SONGS-3. Adding k to the character '1' gives a single digit,
        // so this works for at most nine songs.
        std::u16string trackId = u"SONGS-" + std::u16string(1, static_cast<char16_t>(u'1' + k));
        Bstr tid(trackId.c_str()), name(songs[k]), none(u""), sig(u"");
        standin->Test()->AddTrack(id.s, tid.s, name.s, none.s, sig.s);
    }
    const char16_t* path = u"Alpha Band\\Blue Horizon\\Evening Rain.mp3";
    struct Case {
        LONG matched;
        LONG expected;
    } cases[] = {{0, 2}, {3, 3}};
    for (const Case& c : cases) {
        Ref<IPoltDisc> disc(standin->MakeDisc(u"SONGS", c.matched, true));
        EXPECT_EQ(EnsureDiscTrackNum(*job, path, nullptr, disc), S_OK) << c.matched;
        EXPECT_EQ(MatchedTrackOf(disc), c.expected) << c.matched;
    }
    AddAlbum(u"EMPTY", 0, u"0");
    // With no tracks in the album there is nothing to infer from: the call fails and the matched
    // track stays 0. A null disc is told apart by E_POINTER.
    Ref<IPoltDisc> trackless(standin->MakeDisc(u"EMPTY", 0, true));
    EXPECT_EQ(EnsureDiscTrackNum(*job, path, nullptr, trackless), E_FAIL) << "no track to choose";
    EXPECT_EQ(MatchedTrackOf(trackless), 0);
    EXPECT_EQ(EnsureDiscTrackNum(*job, path, nullptr, nullptr), E_POINTER);
}

TEST_F(DiscOperations, ExpandTrackResultsToFullDiscGivesEachRecordTheFullDiscAndARebuiltTag) {
    Ref<CPoltFileInfoList> list;
    ASSERT_EQ(CPoltFileInfoList::Create(&list), S_OK);
    // The last argument selects a full disc. Only `whole` starts with all 12 tracks, so it is the
    // one that needs no replacement.
    Ref<IPoltDisc> partial(standin->MakeDisc(u"BIG", 3, false)), whole(standin->MakeDisc(u"BIG", 7, true)),
        unmatched(standin->MakeDisc(u"BIG", 5, false));
    auto first = AddRecord(list, u"/m/03.mp3", partial, 3);
    auto second = AddRecord(list, u"/m/07.mp3", whole, 7);
    auto noDisc = AddRecord(list, u"/m/none.mp3", nullptr, 2);
    auto zero = AddRecord(list, u"/m/zero.mp3", unmatched, 0);

    // These codes leave the records alone. They run before the expanding codes because the checks
    // need the original disc and placeholder tag, which a successful expansion replaces.
    for (LONG code : {LIST_MATCH_NONE, LIST_MATCH_ALBUM_SINGLE, LIST_MATCH_LIBRARY_SINGLE, LIST_MATCH_ERROR}) {
        list->SetListMatchCode(code);
        EXPECT_EQ(ExpandTrackResultsToFullDisc(*job, list), S_FALSE) << code;
        Ref<IPoltDisc> kept;
        EXPECT_EQ(DiscOf(first.Get(), kept), partial.p);
        EXPECT_EQ(TagTitle(first.Get()), u"placeholder");
    }

    // The second code runs on records the first has already expanded, so this also checks that
    // repeating the expansion gives the same result.
    for (LONG code : {LIST_MATCH_TRACK_SINGLE, LIST_MATCH_TRACK_MULTIPLE}) {
        list->SetListMatchCode(code);
        standin->Test()->ClearCallLog();
        EXPECT_EQ(ExpandTrackResultsToFullDisc(*job, list), S_OK) << code;
        Ref<IPoltDisc> d1, d2, d3, d4;
        // DiscOf fills d1 while this line is evaluated, which lets the next line read the matched
        // track from the same disc.
        EXPECT_EQ(TrackCountOf(DiscOf(first.Get(), d1)), 12);
        EXPECT_EQ(MatchedTrackOf(d1), 3);
        EXPECT_EQ(TagTitle(first.Get()), u"T3");
        EXPECT_EQ(DiscOf(second.Get(), d2), whole.p) << "a full disc stays in place";
        EXPECT_EQ(TagTitle(second.Get()), u"T7");
        // A track number of 2 is not enough: without a disc the record gets neither a disc nor a
        // new tag.
        EXPECT_EQ(DiscOf(noDisc.Get(), d3), nullptr);
        EXPECT_EQ(TagTitle(noDisc.Get()), u"placeholder");
        // Track 0 gets the full disc but no tag: the record stays partly updated.
        EXPECT_EQ(TrackCountOf(DiscOf(zero.Get(), d4)), 12);
        EXPECT_EQ(TagTitle(zero.Get()), u"placeholder");
    }
    EXPECT_EQ(ExpandTrackResultsToFullDisc(*job, nullptr), E_INVALIDARG);
}

TEST_F(DiscOperations, ApplyFullDiscToAlbumListAnswersByListCode) {
    struct Case {
        LONG code;
        HRESULT hr;
    } cases[] = {{LIST_MATCH_ERROR, S_FALSE},         {LIST_MATCH_NONE, S_FALSE},
                 {LIST_MATCH_ALBUM_SINGLE, S_OK},     {LIST_MATCH_ALBUM_MULTIPLE, S_OK},
                 {LIST_MATCH_TRACK_SINGLE, S_OK},     {LIST_MATCH_ALBUM_SINGLE_ASSOCIATED, S_OK}};
    for (const Case& c : cases) {
        Ref<CPoltFileInfoList> list;
        // A fresh list for each code keeps one case's full disc from reaching the next.
        ASSERT_EQ(CPoltFileInfoList::Create(&list), S_OK);
        Ref<IPoltDisc> partial(standin->MakeDisc(u"BIG", 2, false));
        auto record = AddRecord(list, u"/m/02.mp3", partial, 2);
        list->SetListMatchCode(c.code);
        EXPECT_EQ(ApplyFullDiscToAlbumList(*job, list), c.hr) << c.code;
        Ref<IPoltDisc> now;
        // On S_FALSE the record still has its partial disc, with a track count of 1.
        EXPECT_EQ(TrackCountOf(DiscOf(record.Get(), now)), c.hr == S_OK ? 12 : 1) << c.code;
    }
    EXPECT_EQ(ApplyFullDiscToAlbumList(*job, nullptr), E_INVALIDARG);
    Ref<CPoltFileInfoList> empty;
    ASSERT_EQ(CPoltFileInfoList::Create(&empty), S_OK);
    empty->SetListMatchCode(LIST_MATCH_ALBUM_SINGLE);
    // S_FALSE is a success code, so FAILED also rules out the "nothing to do" answer.
    EXPECT_TRUE(FAILED(ApplyFullDiscToAlbumList(*job, empty))) << "no record to take the disc from";
}

TEST_F(DiscOperations, ApplyFullDiscToAlbumListGivesEveryRecordItsOwnCloneOfTheFirstFullDisc) {
    Ref<CPoltFileInfoList> list;
    ASSERT_EQ(CPoltFileInfoList::Create(&list), S_OK);
    Ref<IPoltDisc> single(standin->MakeDisc(u"BIG", 1, false)), other(standin->MakeDisc(u"BIG", 2, false)),
        full(standin->MakeDisc(u"BIG", 3, true)), last(standin->MakeDisc(u"BIG", 4, false));
    auto r1 = AddRecord(list, u"/m/01.mp3", single, 1);
    auto r2 = AddRecord(list, u"/m/02.wma", other, 0);  // no track: keeps its disc and tag
    auto r3 = AddRecord(list, u"/m/03.mp3", full, 3);
    auto r4 = AddRecord(list, u"/m/04.mp3", last, 4);
    list->SetListMatchCode(LIST_MATCH_ALBUM_SINGLE);
    // Clears the calls logged during setup, so the counts below belong to the one call under test.
    standin->Test()->ClearCallLog();

    ASSERT_EQ(ApplyFullDiscToAlbumList(*job, list), S_OK);
    EXPECT_EQ(CallCount(STANDIN_GET_FULL_DISC), 0) << "the third record's disc is full";
    // Four clone calls are expected for four records, although the second record does not end up
    // with a new disc.
    EXPECT_EQ(CallCount(STANDIN_CLONE), 4);
    struct Expect {
        platform::ComPtr<CPoltFileInfo> record;
        LONG track;
        const char16_t* title;
    } expected[] = {{r1, 1, u"T1"}, {r3, 3, u"T3"}, {r4, 4, u"T4"}};
    for (const Expect& e : expected) {
        Ref<IPoltDisc> disc;
        DiscOf(e.record.Get(), disc);
        EXPECT_NE(disc.p, full.p) << "a clone of its own";
        EXPECT_EQ(TrackCountOf(disc), 12);
        // Read after all records were updated: a clone shared by them could hold only one matched
        // track, so 1, 3 and 4 together show separate discs.
        EXPECT_EQ(MatchedTrackOf(disc), e.track);
        EXPECT_EQ(TagTitle(e.record.Get()), e.title);
    }
    Ref<IPoltDisc> kept;
    EXPECT_EQ(DiscOf(r2.Get(), kept), other.p);
    EXPECT_EQ(TagTitle(r2.Get()), u"placeholder");
    // Writing the records' track numbers to the source itself would have left another number here,
    // such as 4 from the last record.
    EXPECT_EQ(MatchedTrackOf(full), 3) << "the source disc is not changed";
}

TEST_F(DiscOperations, ApplyFullDiscToAlbumListFetchesTheFullDiscOfTheFirstRecordWhenNoneIsFull) {
    Ref<CPoltFileInfoList> list;
    ASSERT_EQ(CPoltFileInfoList::Create(&list), S_OK);
    Ref<IPoltDisc> d1(standin->MakeDisc(u"BIG", 5, false)), d2(standin->MakeDisc(u"BIG", 6, false));
    auto r1 = AddRecord(list, u"/m/05.mp3", d1, 5);
    auto r2 = AddRecord(list, u"/m/06.mp3", d2, 6);
    list->SetListMatchCode(LIST_MATCH_ALBUM_SINGLE);

    // The failure applies to one call. The fetch error is returned unchanged and the record keeps
    // its disc, so the same list can be used for the second attempt.
    standin->Test()->SetFailure(STANDIN_GET_FULL_DISC, E_ACCESSDENIED, 1);
    EXPECT_EQ(ApplyFullDiscToAlbumList(*job, list), E_ACCESSDENIED);
    Ref<IPoltDisc> unchanged;
    EXPECT_EQ(DiscOf(r1.Get(), unchanged), d1.p);

    // A failing clone leaves that record alone; the next one is updated.
    standin->Test()->SetFailure(STANDIN_CLONE, E_OUTOFMEMORY, 1);
    // Drops the failed fetch from the log. The single fetch counted afterwards serves both
    // records.
    standin->Test()->ClearCallLog();
    ASSERT_EQ(ApplyFullDiscToAlbumList(*job, list), S_OK);
    EXPECT_EQ(CallCount(STANDIN_GET_FULL_DISC), 1);
    Ref<IPoltDisc> first, second;
    // The one failing clone falls on the first record, which keeps its disc and tag, yet the whole
    // call still returns S_OK.
    EXPECT_EQ(DiscOf(r1.Get(), first), d1.p);
    EXPECT_EQ(TagTitle(r1.Get()), u"placeholder");
    EXPECT_EQ(TrackCountOf(DiscOf(r2.Get(), second)), 12);
    EXPECT_EQ(MatchedTrackOf(second), 6);
    EXPECT_EQ(TagTitle(r2.Get()), u"T6");
}

}  // namespace
