// Album building and the removal of a rejected album against the stand-in component: which files form an
// album, exact or fuzzy, one file per track, and where the other files end up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/results/album_groups.h"
#include "tests/support/process_control.h"

namespace standin_test {
namespace {

using namespace album_test;
using Groups = std::vector<std::string>;

class AlbumBuildingTest : public ProcessControlFixture {
protected:
    void SetUp() override {
        ProcessControlFixture::SetUp();
        // The last argument is the track count as text. D claims 10 although only three of its
        // tracks are described, so tracks such as 5 and 6 are still valid places on it.
        AddAlbum(u"D", u"Ten Songs", u"The Band", 0, u"", u"10");
        for (int t = 1; t <= 3; ++t) {
            // Gives the ids D1 to D3. Adding to u'0' yields a single digit, so this form works
            // only up to 9.
            std::u16string id = u"D" + std::u16string(1, static_cast<char16_t>(u'0' + t));
            AddTrack(u"D", id.c_str(), u"Song", u"", Signature(20000 + t * 1000));
        }
        AddAlbum(u"W", u"Elsewhere", u"Others", 0, u"", u"1");
        AddTrack(u"W", u"W1", u"Elsewhere", u"", Signature(40000));
        AddAlbum(u"L", u"Long Player", u"The Band", 0, u"", u"150");
        AddTrack(u"L", u"L1", u"Song", u"", Signature(50000));
        // This album has no count text but three described tracks, for the case where the limit
        // must come from the tracks themselves.
        AddAlbum(u"N", u"No Count", u"The Band", 0, u"", u"");
        for (const char16_t* id : {u"N1", u"N2", u"N3"}) AddTrack(u"N", id, u"Song", u"", Signature(60000));
        results_ = NewLists();
        lists_ = NewLists();
        lists_->SetResultLists(results_.Get());
    }
    void TearDown() override {
        // The collections are released in the reverse order of their creation, and before the base
        // class tears down what it set up.
        lists_.Reset();
        results_.Reset();
        ProcessControlFixture::TearDown();
    }

public:  // the case table's builders call these
    ComPtr<IPoltTag> Titled(const char16_t* title) {
        auto tag = Create<IPoltTag>(CLSID_PoltTag);
        tag->put_Title(BStr(title).Get());
        return tag;
    }

    // A record of `file` on track `track` of album `album`; waveform records disagree in title.
    ComPtr<CPoltFileInfo> On(const char16_t* file, const char16_t* album, LONG track, LONG type = MATCH_TYPE_TXT,
                             LONG score = -1, bool full = false) {
        // These titles match the tracks described in the set-up: "Elsewhere" is the track on W and
        // "Song" is the title used on D, L and N. A waveform record placed on D therefore carries
        // a title that its track does not have.
        const char16_t* title = type == MATCH_TYPE_WF ? u"Elsewhere" : u"Song";
        // Only the cases on album N, the one without a count, set `full`. A score of -1 is passed
        // on when the caller names none.
        return Record(file, Disc(album, track, full ? 1 : 0).Get(), track, type, Titled(title).Get(), score);
    }

    // A result list of one file's records, filed in the result lists.
    ComPtr<CPoltFileInfoList> File(std::vector<ComPtr<CPoltFileInfo>> records, LONG code = LIST_MATCH_TRACK_SINGLE) {
        auto list = NewList(code);
        for (auto& r : records) list->AddFileInfo(r.Get());
        results_->AddFileInfoList(list.Get());
        // Connected again on each call, because WorkedExamples replaces both collections for every
        // row and relies on this line to link the new pair. A test that creates new collections
        // and files nothing would have to connect them itself.
        lists_->SetResultLists(results_.Get());
        // Handed back so that a test can later look for this very object among the groups.
        return list;
    }

protected:
    // Runs one build and renders the groups as text, with file:track pairs in group order inside
    // the brackets. The result is checked with EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    Groups Build() {
        EXPECT_EQ(S_OK, lists_->BuildAlbumLists(&sink_));
        return DescribeAll(lists_.Get());
    }

    ComPtr<CPoltFileInfoLists> results_;
    ComPtr<CPoltFileInfoLists> lists_;
    // Collects the events of a build or removal and can ask for an abort. Events pile up until a
    // test clears them.
    RecordingSink sink_;
};

// Worked examples of album building, each a set of result lists and the groups they give.
TEST_F(AlbumBuildingTest, WorkedExamples) {
    struct Case {
        const char* name;
        // Files the row's input through the fixture. It is a plain function pointer, so the
        // lambdas capture nothing and receive the fixture as their argument.
        void (*files)(AlbumBuildingTest*);
        // Compared as a whole vector, so the order of the groups counts as well as their contents.
        Groups groups;
    } cases[] = {
        {"three files on one disc, the first waveform-matched: exact album in track order",
         [](AlbumBuildingTest* t) {
             // Filed out of track order on purpose: groups kept in filing order would read f3, f1,
             // f2.
             t->File({t->On(u"f3", u"D", 3)});
             t->File({t->On(u"f1", u"D", 1, MATCH_TYPE_WF)});
             t->File({t->On(u"f2", u"D", 2)});
         },
         {"4[f1:1 f2:2 f3:3]"}},
        {"no waveform evidence anywhere: fuzzy album",
         [](AlbumBuildingTest* t) {
             for (LONG i = 1; i <= 3; ++i) {
                 std::u16string name = u"f" + std::u16string(1, static_cast<char16_t>(u'0' + i));
                 t->File({t->On(name.c_str(), u"D", i)});
             }
         },
         {"4[f1:1 f2:2 f3:3]"}},
        {"waveform lists that disagree with the candidates: no album, one group per file",
         [](AlbumBuildingTest* t) {
             for (LONG i = 1; i <= 3; ++i) {
                 std::u16string name = u"f" + std::u16string(1, static_cast<char16_t>(u'0' + i));
                 // Both records score 50, so the score cannot decide between D and W. W has a
                 // single track, so the three files cannot share one album there either.
                 t->File({t->On(name.c_str(), u"D", i, MATCH_TYPE_TXT, 50),
                          t->On(name.c_str(), u"W", 1, MATCH_TYPE_WF, 50)});
             }
         },
         // Each waveform record is an exact album of one file; the D candidates stand alone.
         {"4[f1:1]", "4[f2:1]", "4[f3:1]", "2[f1:1]", "2[f2:2]", "2[f3:3]"}},
        {"two files on one track: the strictly higher score holds it, the loser is placed later",
         [](AlbumBuildingTest* t) {
             t->File({t->On(u"f1", u"D", 1, MATCH_TYPE_TXT, 50)});
             // f2 comes to track 2 with 60 and f3 then displaces it with 80. f2 is not dropped but
             // ends in a group of its own.
             t->File({t->On(u"f2", u"D", 2, MATCH_TYPE_TXT, 60)});
             t->File({t->On(u"f3", u"D", 2, MATCH_TYPE_TXT, 80)});
         },
         {"4[f1:1 f3:2]", "4[f2:2]"}},
        {"two files on one track with equal scores: the first reached keeps it",
         [](AlbumBuildingTest* t) {
             t->File({t->On(u"f1", u"D", 1, MATCH_TYPE_TXT, 50)});
             t->File({t->On(u"f2", u"D", 2, MATCH_TYPE_TXT, 60)});
             // 60 is not strictly higher than 60, so the earlier file stays and f3 gets its own
             // group.
             t->File({t->On(u"f3", u"D", 2, MATCH_TYPE_TXT, 60)});
         },
         {"4[f1:1 f2:2]", "4[f3:2]"}},
        {"seeds of match type 14 and 12 stay alone even beside files of their disc",
         [](AlbumBuildingTest* t) {
             t->File({t->On(u"f1", u"D", 1, MATCH_TYPE_NONE, 50)});
             t->File({t->On(u"f2", u"D", 2, MATCH_TYPE_TXT_ALBUM_LEVEL, 50)});
             // The only ordinary text match here. It finds no partner, since the other two may not
             // join it, and its group comes out ahead of theirs although it was filed last.
             t->File({t->On(u"f3", u"D", 3)});
         },
         {"4[f3:3]", "2[f1:1]", "2[f2:2]"}},
        {"150 tracks: the table covers them all; a track past the count stays unplaced, not lost",
         [](AlbumBuildingTest* t) {
             t->File({t->On(u"f1", u"L", 1, MATCH_TYPE_TXT, 50)});
             t->File({t->On(u"f2", u"L", 120, MATCH_TYPE_TXT, 50)});
             t->File({t->On(u"f3", u"L", 150, MATCH_TYPE_TXT, 50)});
             // Tracks 1, 120 and 150 lie within 1 to 150 and share the album. 151 and 0 fall just
             // outside at either end, and each gets a separate group.
             t->File({t->On(u"f4", u"L", 151, MATCH_TYPE_TXT, 50)});
             t->File({t->On(u"f5", u"L", 0, MATCH_TYPE_TXT, 50)});
         },
         {"4[f1:1 f2:120 f3:150]", "2[f4:151]", "2[f5:0]"}},
        {"no \"track_count\": the disc's own track count bounds the album",
         [](AlbumBuildingTest* t) {
             t->File({t->On(u"f1", u"N", 1, MATCH_TYPE_TXT, -1, true)});
             // Track 3 is the last one described on N and is accepted, while track 4 in the next
             // line is one too many.
             t->File({t->On(u"f2", u"N", 3, MATCH_TYPE_TXT, -1, true)});
             t->File({t->On(u"f3", u"N", 4, MATCH_TYPE_TXT, -1, true)});
         },
         {"4[f1:1 f2:3]", "2[f3:4]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs fresh collections, or the files of earlier rows would compete for the
        // same tracks. File connects the two again.
        results_ = NewLists();
        lists_ = NewLists();
        c.files(this);
        EXPECT_EQ(c.groups, Build());
        // Building again clears the groups and the flags first and gives the same answer.
        EXPECT_EQ(c.groups, Build());
    }
}

TEST_F(AlbumBuildingTest, ErrorListIsTakenWholeAndItsRecordsAreNotLookedAt) {
    // Two records on different tracks of D, which a build could try to place. The error code on
    // the list must prevent that and send the list to the output as it is.
    auto failed = File({On(u"f1", u"D", 1), On(u"f1", u"D", 2)}, LIST_MATCH_ERROR);
    File({On(u"f2", u"W", 1)});
    Build();
    // One group is the error list of f1, the other holds f2.
    ASSERT_EQ(2, Count(lists_.Get()));
    bool found = false;
    // Looks for the same object and not for equal contents. The position is not part of the check,
    // so both places are searched, and numbering starts at 1.
    for (LONG i = 1; i <= 2; ++i) found |= GroupAt(lists_.Get(), i).Get() == static_cast<IPoltFileInfoList*>(failed.Get());
    EXPECT_TRUE(found);
    ComPtr<IPoltFileInfo> first;
    failed->GetFileInfo(1, &first);
    // A placed record carries 1 here, as the removal test below shows, so 0 means that the build
    // left this one unmarked.
    EXPECT_EQ(0, AsOwnFileInfo(first.Get())->DiscMatch.load());
}

TEST_F(AlbumBuildingTest, ProgressEventsAndAbort) {
    // Records of this match type stay alone, so three files give three groups and exactly three
    // events.
    File({On(u"f1", u"D", 1, MATCH_TYPE_NONE)});
    File({On(u"f2", u"D", 2, MATCH_TYPE_NONE)});
    File({On(u"f3", u"D", 3, MATCH_TYPE_NONE)});
    Build();
    ASSERT_EQ(3u, sink_.events.size());
    EXPECT_EQ(STATUS_ALBUMID_Processing, sink_.events[1].status);
    EXPECT_EQ(u"f2", sink_.events[1].name);
    // The position counts from 1, so the event at index 1 reports file 2 of 3.
    EXPECT_EQ(2, sink_.events[1].current);
    EXPECT_EQ(3, sink_.events[1].total);

    sink_.events.clear();
    sink_.abortAt = 2;
    EXPECT_EQ(E_ABORT, lists_->BuildAlbumLists(&sink_));
    // The group of f1 was finished before the abort and is kept. f2 and f3 give no group.
    EXPECT_EQ(Groups{"2[f1:1]"}, DescribeAll(lists_.Get()));
}

TEST_F(AlbumBuildingTest, ArgumentChecks) {
    // Unlike lists_, this collection never had result lists set, so the calls below show what each
    // method does without them.
    auto bare = NewLists();
    // A null sink is accepted only because there are no result lists. The same call on lists_,
    // which has them, is refused further down.
    EXPECT_EQ(S_OK, bare->BuildAlbumLists(nullptr));  // nothing to build from
    EXPECT_EQ(E_FAIL, bare->SetResultsListDiscMatches(1));
    EXPECT_EQ(E_INVALIDARG, bare->SetResultLists(nullptr));
    EXPECT_EQ(E_INVALIDARG, bare->GetResultLists(nullptr));
    ComPtr<IPoltFileInfoLists> none;
    EXPECT_EQ(S_OK, bare->GetResultLists(&none));
    // Having no result lists is a success with a null pointer, so a caller must test the pointer
    // and not just the code.
    EXPECT_FALSE(none);
    ComPtr<IPoltFileInfoList> group;
    LONG code = 0;
    auto seed = On(u"f1", u"D", 1);
    // The arguments are valid and the object's state is not, hence E_UNEXPECTED and not
    // E_INVALIDARG.
    EXPECT_EQ(E_UNEXPECTED, bare->BuildAlbumMatch(seed.Get(), &group, &code));

    EXPECT_EQ(E_INVALIDARG, lists_->BuildAlbumLists(nullptr));
    EXPECT_EQ(E_INVALIDARG, lists_->BuildAlbumMatch(nullptr, &group, &code));
    EXPECT_EQ(E_INVALIDARG, lists_->BuildAlbumMatch(seed.Get(), nullptr, &code));
    auto discless = Record(u"f9", nullptr, 1, MATCH_TYPE_TXT, nullptr);
    // The seed itself is not null, but it has no disc to build an album from, and that gives
    // E_POINTER.
    EXPECT_EQ(E_POINTER, lists_->BuildAlbumMatch(discless.Get(), &group, &code));
    File({On(u"f2", u"D", 2)});
    EXPECT_EQ(S_OK, lists_->GetResultLists(&none));
    EXPECT_EQ(static_cast<IPoltFileInfoLists*>(results_.Get()), none.Get());
    EXPECT_EQ(1, lists_->ResultListCount());
}

// RemoveMatchAndFiles: the rejected group's file leaves the other groups, and the best unplaced record of
// another file on the same disc and track takes its place.
TEST_F(AlbumBuildingTest, RemovingAGroupRefillsTheTracksItsFilesHeld) {
    // File a has a record on W and one on track 5 of D. Rejecting the W group must also take a out
    // of the D group, which leaves track 5 open. The candidates for it are b with 99, c with 70,
    // and d and e with 90 each. b already holds track 6, so d wins as the first of the tied pair.
    auto aOnW = On(u"a", u"W", 1);
    auto aOnD = On(u"a", u"D", 5);
    auto bOnD = On(u"b", u"D", 6);
    auto bOnD5 = On(u"b", u"D", 5, MATCH_TYPE_TXT, 99);  // b is in the group already: never a second record
    auto c = On(u"c", u"D", 5, MATCH_TYPE_TXT, 70);
    auto d = On(u"d", u"D", 5, MATCH_TYPE_TXT, 90);
    auto e = On(u"e", u"D", 5, MATCH_TYPE_TXT, 90);  // a tie keeps the first
    File({aOnW, aOnD});
    File({bOnD, bOnD5});
    File({c});
    File({d});
    File({e});
    // Marks the record as placed, since the groups here are put together by hand without a build.
    // d carries the same value once it has been placed.
    bOnD->DiscMatch = 1;
    auto rejected = NewList(LIST_MATCH_ALBUM_SINGLE);
    rejected->AddFileInfo(aOnW.Get());
    auto other = NewList(LIST_MATCH_ALBUM_MULTIPLE);
    other->AddFileInfo(aOnD.Get());
    other->AddFileInfo(bOnD.Get());
    auto empty = NewList(LIST_MATCH_NONE);
    lists_->AddFileInfoList(rejected.Get());
    lists_->AddFileInfoList(other.Get());
    lists_->AddFileInfoList(empty.Get());
    lists_->SetOwnerManager(&sink_);

    // Three groups were added and numbering starts at 1, so 0 and 4 are the nearest invalid
    // positions.
    EXPECT_EQ(E_INVALIDARG, lists_->RemoveMatchAndFiles(0));
    EXPECT_EQ(E_INVALIDARG, lists_->RemoveMatchAndFiles(4));
    EXPECT_EQ(S_OK, lists_->RemoveMatchAndFiles(1));
    EXPECT_EQ(Groups{"4[d:5 b:6]"}, DescribeAll(lists_.Get()));  // the empty group is dropped by the sort
    EXPECT_EQ(1, d->DiscMatch.load());
    // Five lists were filed, one for each of the files a to e.
    EXPECT_EQ(4, Count(results_.Get()));  // a's own result list was withdrawn
    ASSERT_EQ(1u, sink_.events.size());
    EXPECT_EQ(STATUS_ALBUMID_Processed, sink_.events[0].status);
    EXPECT_EQ(u"a", sink_.events[0].name);
    EXPECT_EQ(1, sink_.events[0].current);
    // The total is 5, the number of lists filed, and not the 4 that remain.
    EXPECT_EQ(5, sink_.events[0].total);

    // An empty group asked for is removed; numbering goes on; an abort keeps the group.
    lists_->AddFileInfoList(empty.Get());
    // After the sort dropped the first empty group, the D group is number 1 and the one just added
    // is number 2.
    EXPECT_EQ(S_OK, lists_->RemoveMatchAndFiles(2));
    EXPECT_EQ(1, Count(lists_.Get()));
    sink_.abortAt = 3;
    EXPECT_EQ(E_ABORT, lists_->RemoveMatchAndFiles(1));
    EXPECT_EQ(1, Count(lists_.Get()));
    // Counts the two removals and the aborted one, but not the two calls refused for their
    // position.
    EXPECT_EQ(3, lists_->ProcessedCount());
}

// Filing per-file result lists: a second list of the same file joins the first one's group.
TEST_F(AlbumBuildingTest, ResultListsOfOneFileMerge) {
    auto first = NewList();
    first->AddFileInfo(On(u"f1", u"D", 1).Get());
    auto second = NewList();
    // The second list brings a new track, 2, and a waveform record for track 1, which the first
    // list holds as a text match. Three records go in and two must remain.
    second->AddFileInfo(On(u"f1", u"D", 2, MATCH_TYPE_WF).Get());
    second->AddFileInfo(On(u"f1", u"D", 1, MATCH_TYPE_WF).Get());
    auto collection = NewLists();
    collection->AddFileInfoList(first.Get());
    collection->AddFileInfoList(second.Get());
    auto query = NewLists();
    EXPECT_EQ(S_OK, query->AddTrackIDResults(collection.Get()));
    ASSERT_EQ(1, Count(query.Get()));
    ComPtr<IPoltFileInfoList> group = GroupAt(query.Get(), 1);
    // The first list itself becomes the group and takes in the records of the second, so a holder
    // of that list sees the merged content.
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(first.Get()), group.Get());
    ASSERT_EQ(2, Count(group.Get()));  // one record per disc and track, the waveform ones kept
    for (LONG i = 1; i <= 2; ++i) {
        ComPtr<IPoltFileInfo> r;
        group->GetFileInfo(i, &r);
        FonolixMatchType type{};
        AsOwnFileInfo(r.Get())->get_MatchType(&type);
        EXPECT_EQ(MATCH_TYPE_WF, type);
    }
    EXPECT_EQ(E_INVALIDARG, query->AddTrackIDResults(nullptr));
}

}  // namespace
}  // namespace standin_test
