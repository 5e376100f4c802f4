// List members that compare discs through the component: searches by disc and album, merging without
// duplicate discs, the waveform check and the full-data retrieval that shares a disc's data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/fileinfolist.h"
#include "tests/support/process_control.h"

struct CPoltFileInfoTestAccess {
    static void SetScore(CPoltFileInfo* r, LONG score) {
        std::lock_guard<std::recursive_mutex> g(r->lock_);
        r->scoreCache_ = score;
    }
};

namespace standin_test {
namespace {

class DiscListsTest : public ProcessControlFixture {
protected:
    void SetUp() override {
        ProcessControlFixture::SetUp();
        CPoltFileInfoList* list = nullptr;
        ASSERT_EQ(S_OK, CPoltFileInfoList::Create(&list));
        // Create's reference passes to list_, so no Release follows here.
        list_.Attach(list);
    }
    void TearDown() override {
        // The list's reference goes before the base fixture is torn down, the reverse of the order
        // in SetUp.
        list_.Reset();
        ProcessControlFixture::TearDown();
    }

    // The downcast holds because list_ is filled only from CPoltFileInfoList::Create; tests need
    // the class for members such as IsDiscInList.
    CPoltFileInfoList* List() { return static_cast<CPoltFileInfoList*>(list_.Get()); }

    ComPtr<IPoltTag> Tag(const char16_t* title) {
        auto tag = Create<IPoltTag>(CLSID_PoltTag);
        tag->put_Title(B(title).Get());
        return tag;
    }

    // A record on `album` at `track` (null album: no disc), added to `list`.
    CPoltFileInfo* Add(IPoltFileInfoList* list, const char16_t* album, LONG track, LONG type = MATCH_TYPE_TXT,
                       LONG code = FONOLIX_MATCH_EXACT, const char16_t* title = nullptr) {
        CPoltFileInfo* r = nullptr;
        CPoltFileInfo::Create(&r);
        if (album) r->put_Disc(Disc(album, track, 1).Get());
        r->put_TrackNum(track);
        r->put_MatchType(type);
        r->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(code));
        if (title) r->put_Tag(Tag(title).Get());
        list->AddFileInfo(r);
        // Gives up the reference from Create, so the returned pointer is a borrowed one: use it
        // only while the list still holds the record.
        r->Release();
        return r;
    }

    // `index` is 1-based, as in the list. The detour through AsOwnFileInfo is needed because
    // get_MatchType belongs to IPoltFileInfo2_6, not to the IPoltFileInfo that GetFileInfo hands
    // out.
    static LONG TypeAt(IPoltFileInfoList* list, LONG index) {
        ComPtr<IPoltFileInfo> info;
        list->GetFileInfo(index, &info);
        FonolixMatchType t{};
        AsOwnFileInfo(info.Get())->get_MatchType(&t);
        return t;
    }

    ComPtr<IPoltFileInfoList> list_;
};

TEST_F(DiscListsTest, SearchesByDiscAndAlbum) {
    Add(List(), u"A3", 1);
    CPoltFileInfo* second = Add(List(), u"A1", 2);
    // The answer is the 1-based position of the record, here 2, and 0 means not found. Album and
    // track must both agree, and a null disc counts as not found rather than as an error.
    EXPECT_EQ(2, List()->IsDiscInList(Disc(u"A1", 2, 0).Get()));
    EXPECT_EQ(0, List()->IsDiscInList(Disc(u"A1", 3, 0).Get()));  // same album, other track
    EXPECT_EQ(0, List()->IsDiscInList(Disc(u"A2", 1, 0).Get()));
    EXPECT_EQ(0, List()->IsDiscInList(nullptr));

    ComPtr<IPoltFileInfo> found;
    // The disc searched for has track 0 while the stored one has track 2, yet the record is found:
    // this lookup does not compare tracks as IsDiscInList does. A null disc is an error here.
    EXPECT_EQ(S_OK, List()->GetFileInfoByDisc(Disc(u"A1", 0, 1).Get(), &found));
    EXPECT_EQ(second, AsOwnFileInfo(found.Get()));
    EXPECT_EQ(E_INVALIDARG, List()->GetFileInfoByDisc(nullptr, &found));

    // The argument is an album title, not one of the ids such as A1 that the discs are made from.
    // An empty title matches nothing.
    EXPECT_TRUE(List()->IsAlbumInList(u"FIRST LIGHT"));
    EXPECT_FALSE(List()->IsAlbumInList(u"Compilation Hits"));
    EXPECT_FALSE(List()->IsAlbumInList(u""));
}

TEST_F(DiscListsTest, MergingKeepsOneRecordPerDiscTrackWithTheBetterType) {
    struct Case {
        // Both orders are tried, so neither keeping the first record nor keeping the last one
        // would satisfy the two cases; the waveform type has to win by its rank.
        LONG firstType, secondType, kept;
    } cases[] = {{MATCH_TYPE_TXT, MATCH_TYPE_WF, MATCH_TYPE_WF}, {MATCH_TYPE_WF, MATCH_TYPE_TXT, MATCH_TYPE_WF}};
    for (const Case& c : cases) {
        ComPtr<IPoltFileInfoList> other;
        CPoltFileInfoList* raw = nullptr;
        CPoltFileInfoList::Create(&raw);
        other.Attach(raw);
        Add(other.Get(), u"A1", 2, c.firstType);
        Add(other.Get(), u"A1", 2, c.secondType);
        Add(other.Get(), u"A3", 1, MATCH_TYPE_TXT, FONOLIX_MATCH_NONE);   // no match: never merged
        Add(other.Get(), u"A3", 1, MATCH_TYPE_TXT, FONOLIX_MATCH_ERROR);  // likewise
        Add(other.Get(), nullptr, 0);                                      // no disc
        CPoltFileInfoList* target = nullptr;
        CPoltFileInfoList::Create(&target);
        // Five records go in: the two for A1 track 2 collapse into one, and the two without a
        // match and the one without a disc are left out, which gives a count of 1.
        ASSERT_EQ(S_OK, target->AppendFileInfoListMatchesNoDuplicate(other.Get()));
        LONG n = 0;
        target->get_Count(&n);
        EXPECT_EQ(1, n);
        EXPECT_EQ(c.kept, TypeAt(target, 1));
        target->Release();
    }
}

TEST_F(DiscListsTest, WaveformCheck) {
    // Expected results are 1 for agreement, 0 for disagreement and 2 when no waveform match exists
    // to compare with. The order of the checks shows in the cases: a waveform record gives 1 even
    // with an empty title, and an empty title gives 0 even though the list holds no waveform
    // match.
    struct Case {
        const char* name;
        LONG recordType;
        const char16_t* recordTitle;
        const char16_t* waveformTitle;  // null: the list holds no waveform match
        LONG expected;
    } cases[] = {
        {"nothing to check against", MATCH_TYPE_TXT, u"Dawn", nullptr, 2},
        {"empty title", MATCH_TYPE_TXT, u"", nullptr, 0},
        {"a waveform match itself", MATCH_TYPE_WF_HINT, u"", nullptr, 1},
        {"similar waveform title", MATCH_TYPE_TXT, u"Dawn", u"dawn", 1},
        {"other waveform title", MATCH_TYPE_TXT, u"Dawn", u"Completely Elsewhere", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoltFileInfoList* list = nullptr;
        CPoltFileInfoList::Create(&list);
        Add(list, u"A1", 1, c.recordType, FONOLIX_MATCH_EXACT, c.recordTitle);
        // Added second, so the record under test stays at index 1.
        if (c.waveformTitle) Add(list, u"A1", 1, MATCH_TYPE_WF, FONOLIX_MATCH_EXACT, c.waveformTitle);
        LONG result = -1;
        EXPECT_EQ(S_OK, list->VerifyWFAgainstInfo(1, &result));
        EXPECT_EQ(c.expected, result);
        // Index 3 is past the end whether the list holds one record or two. The failed call still
        // resets the result to 0.
        EXPECT_EQ(E_INVALIDARG, list->VerifyWFAgainstInfo(3, &result));
        EXPECT_EQ(0, result);
        EXPECT_EQ(E_POINTER, list->VerifyWFAgainstInfo(1, nullptr));
        list->Release();
    }
    CPoltFileInfoList* list = nullptr;
    CPoltFileInfoList::Create(&list);
    Add(list, u"A1", 1, MATCH_TYPE_NONE, FONOLIX_MATCH_NONE, u"Dawn");
    LONG result = -1;
    EXPECT_EQ(E_FAIL, list->VerifyWFAgainstInfo(1, &result));
    list->Release();
}

TEST_F(DiscListsTest, RetrieveDataSharesTheFirstRecordsDisc) {
    CPoltFileInfo* first = Add(List(), u"A1", 1);
    CPoltFileInfo* later = Add(List(), u"A1", 3);
    Add(List(), u"A3", 1);
    later->put_Filename(B(u"/m/03.mp3").Get());
    // Holding the old disc keeps its address from being reused by a new object, so the pointer
    // comparison after RetrieveData really shows a replacement.
    ComPtr<IPoltDisc> laterDisc;
    later->get_Disc(&laterDisc);
    List()->SetListMatchCode(LIST_MATCH_ALBUM_SINGLE);
    ASSERT_EQ(S_OK, List()->RetrieveData(0));

    ComPtr<IPoltDisc> replaced;
    later->get_Disc(&replaced);
    EXPECT_NE(laterDisc.Get(), replaced.Get());
    LONG matched = 0;
    // The new disc must still point at the record's own track, 3, and not at track 1 of the first
    // record.
    replaced->get_MatchedTrack(&matched);
    EXPECT_EQ(3, matched);
    ComPtr<IPoltTag> tag;
    later->get_Tag(&tag);
    ASSERT_TRUE(tag);
    BStr title;
    tag->get_Title(title.Out());
    EXPECT_EQ(u"Dusk", Text(title));
    ComPtr<IPoltTag> firstTag;
    first->get_Tag(&firstTag);
    EXPECT_TRUE(firstTag);
}

TEST_F(DiscListsTest, RetrieveDataStopsAtADiscWithoutFullData) {
    // Set before Add, because Add is what creates the disc.
    ASSERT_EQ(S_OK, test_->SetOption(STANDIN_NEW_DISCS_RETRIEVE, 0));
    CPoltFileInfo* only = Add(List(), u"A1", 2);
    List()->SetListMatchCode(LIST_MATCH_TRACK_SINGLE);
    EXPECT_EQ(E_FAIL, List()->RetrieveData(0));
    // After the failure the record must not be left with a tag.
    ComPtr<IPoltTag> tag;
    only->get_Tag(&tag);
    EXPECT_FALSE(tag);
}

// Records whose type, confidence and score steps leave them equal are ordered by their discs: compilation,
// certified level, disc number, data-list element, then score.
TEST_F(DiscListsTest, MatchQualityFallsBackOnTheDiscs) {
    ComPtr<IPoltDataLists> dataLists;
    ASSERT_EQ(S_OK, CreateControlAuxObject(control_.Get(), POLT_OBJECT_DATA_LISTS, IPoltDataLists::iid,
                                           reinterpret_cast<void**>(&dataLists)));
    ASSERT_TRUE(dataLists);
    // The records reach the data lists through the process-wide object, as after a manager's Initialize.
    struct ProcessDataLists {
        // Publishes the data lists for the lifetime of this object. The destructor clears them
        // even when an ASSERT leaves the test early, and it runs before `dataLists` drops its
        // reference, since locals are destroyed in reverse order.
        explicit ProcessDataLists(IPoltDataLists* lists) { Set(lists); }
        ~ProcessDataLists() { Set(nullptr); }
        static void Set(IPoltDataLists* lists) {
            ProcessState& state = GetProcessState();
            std::lock_guard<std::mutex> guard(state.mutex);
            state.dataLists = lists;
        }
    } processDataLists(dataLists.Get());
    struct Side {
        LONG compilation;
        const char16_t* certified;  // null: no value
        const char16_t* rank;
        LONG element;  // value of data list 1, level 0; -1: no element
        LONG score;
    };
    // Some values need care: a rank of " 3rd" reads as 3 and so precedes 7, while zero or empty
    // ranks go after real numbers. An element of value 0 beats having none, but loses to 4.
    struct Case {
        const char* name;
        Side a, b;
        bool aFirst;
    } cases[] = {
        {"not a compilation first", {0, nullptr, u"", -1, 50}, {1, nullptr, u"", -1, 50}, true},
        {"compilation after", {1, nullptr, u"", -1, 50}, {0, nullptr, u"", -1, 50}, false},
        {"higher certified level", {0, u"2", u"", -1, 70}, {0, u"1", u"", -1, 70}, true},
        {"lower certified level", {0, u"1", u"", -1, 70}, {0, u"2", u"", -1, 70}, false},
        {"empty level counts as 0", {0, u"", u"", -1, 70}, {0, u"1", u"", -1, 70}, false},
        {"level beats number", {0, u"3", u"9", -1, 70}, {0, u"0", u"1", -1, 70}, true},
        {"lower disc number", {0, u"1", u"3", -1, 70}, {0, u"1", u"7", -1, 70}, true},
        {"number before zero", {0, nullptr, u"7", -1, 70}, {0, nullptr, u"0", -1, 70}, true},
        {"number before empty", {0, nullptr, u"7", -1, 70}, {0, nullptr, u"", -1, 70}, true},
        {"zero after a number", {0, nullptr, u"0", -1, 70}, {0, nullptr, u"3", -1, 70}, false},
        {"number read as the runtime does", {0, nullptr, u" 3rd", -1, 70}, {0, nullptr, u"7", -1, 70}, true},
        {"element before none", {0, nullptr, u"", 0, 70}, {0, nullptr, u"", -1, 70}, true},
        {"non-zero element before zero", {0, nullptr, u"", 0, 70}, {0, nullptr, u"", 4, 70}, false},
        {"score last", {0, nullptr, u"", -1, 50}, {0, nullptr, u"", -1, 40}, true},
        {"all equal keeps the order", {0, u"1", u"2", 3, 70}, {0, u"1", u"2", 3, 70}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoltFileInfoList* list = nullptr;
        ASSERT_EQ(S_OK, CPoltFileInfoList::Create(&list));
        // b is added first: a comes first only when the order puts it there.
        for (const Side* side : {&c.b, &c.a}) {
            // Gives each case its own ids: the first uses QaA and QbA, and the fifteenth, with n
            // at 14, uses QaO and QbO.
            const std::u16string album = u"Q" + std::u16string(side == &c.a ? u"a" : u"b") +
                                         std::u16string(1, static_cast<char16_t>(u'A' + n));
            const std::u16string track = album + u"T";
            AddAlbum(album.c_str(), u"Ranked", u"Someone", side->compilation, side->rank, u"1");
            // Both sides of a case get the same signature value, 20000 in the first case and 20500
            // in the second, so it does not tell them apart.
            AddTrack(album.c_str(), track.c_str(), u"Only", u"", Signature(20000 + 500 * n));
            // A null level stores nothing, while an empty one is stored as an empty value.
            if (side->certified) {
                ASSERT_EQ(S_OK, test_->SetAlbumValue(B(album.c_str()).Get(), B(u"certified_level").Get(),
                                                     B(side->certified).Get()));
            }
            // Zero is a real element value, so only -1 skips this.
            if (side->element >= 0) {
                ASSERT_EQ(S_OK, test_->SetTrackDataListValue(B(track.c_str()).Get(), 1, 0, side->element));
            }
            CPoltFileInfo* r = Add(list, album.c_str(), 1);
            r->put_Filename(B(side == &c.a ? u"a" : u"b").Get());
            // Must follow put_Disc and put_Filename, both of which drop the cached score.
            CPoltFileInfoTestAccess::SetScore(r, side->score);
        }
        ++n;
        ASSERT_EQ(S_OK, list->SortItemsByMatchQuality());
        BSTR first = nullptr;
        list->GetFileInfoFields(1, &first, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // With all steps equal, b stays in front because it was added first, hence `aFirst` is
        // false in that case.
        EXPECT_EQ(std::u16string(c.aFirst ? u"a" : u"b"), std::u16string(first ? first : u""));
        SysFreeString(first);
        list->Release();
    }
}

}  // namespace
}  // namespace standin_test
