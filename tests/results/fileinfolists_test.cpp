// The list of file info lists without the component: its COM face, the album order, and the filters the
// engine uses on group collections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory.h"
#include "platform/typeinfo.h"
#include "tests/support/slot.h"
#include "tests/results/album_groups.h"

namespace {

using namespace album_test;
using Groups = std::vector<std::string>;

// Builds small groups of records, puts them into a list of groups and checks what that list
// answers through its COM methods. Group makes the input, and DescribeAll turns a sorted or
// filtered list into text such as "2[x:1]", list code first, so that order and content are
// compared at once. Positions count from 1. Each test makes its own list, so no groups pass from
// one test to the next.
class FileInfoListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }

    // A group of records named by `names` (scores fixed), with list code `code`.
    static ComPtr<CPoltFileInfoList> Group(std::vector<const char16_t*> names, LONG code = LIST_MATCH_NONE,
                                           LONG score = 50, LONG type = MATCH_TYPE_TXT) {
        auto list = NewList(code);
        for (const char16_t* name : names)
            list->AddFileInfo(Record(name, nullptr, 1, type, nullptr, score).Get());
        return list;
    }
};

TEST_F(FileInfoListsTest, InterfacesAndErrorInfo) {
    auto lists = NewLists();
    IUnknown* unk = static_cast<IPoltFileInfoLists*>(lists.Get());
    void* p = nullptr;
    EXPECT_EQ(S_OK, unk->QueryInterface(IID_IPoltFileInfoLists, &p));
    // A successful QueryInterface hands out a reference, dropped here at once. p keeps its old
    // non-null value, so the null check further down shows that a failed query clears the pointer.
    static_cast<IUnknown*>(p)->Release();
    ComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(S_OK, unk->QueryInterface(IidOf<ISupportErrorInfo>(), reinterpret_cast<void**>(&errorInfo)));
    EXPECT_EQ(S_OK, errorInfo->InterfaceSupportsErrorInfo(IID_IPoltFileInfoLists));
    EXPECT_EQ(S_FALSE, errorInfo->InterfaceSupportsErrorInfo(IID_IPoltFileInfoList));
    // The object refuses IDispatch by query although its interface has the dispatch methods;
    // LateBinding reaches them by a cast instead.
    EXPECT_EQ(E_NOINTERFACE, unk->QueryInterface(IidOf<IDispatch>(), &p));
    EXPECT_EQ(nullptr, p);

    // Slots 0 to 2 are IUnknown's and 3 to 6 IDispatch's, so the first own method lands on 7.
    // Reordering the declarations would break callers bound to these slots.
    EXPECT_EQ(7, SlotOf(&IPoltFileInfoLists::GetFileInfoList));
    EXPECT_EQ(8, SlotOf(&IPoltFileInfoLists::get_Count));
    EXPECT_EQ(9, SlotOf(&IPoltFileInfoLists::RemoveMatchAndFiles));
    EXPECT_EQ(10, SlotOf(&IPoltFileInfoLists::RemoveFileInfoList));
    EXPECT_EQ(11, SlotOf(&IPoltFileInfoLists::AddFileInfoList));
}

TEST_F(FileInfoListsTest, GroupsByPositionAndIdentity) {
    auto lists = NewLists();
    auto a = Group({u"a"});
    auto b = Group({u"b"});
    ComPtr<IPoltFileInfoList> out;
    EXPECT_EQ(E_INVALIDARG, lists->GetFileInfoList(1, &out));
    EXPECT_EQ(E_POINTER, lists->get_Count(nullptr));
    // A null and a repeated group are both accepted and each takes a position: the list becomes a,
    // null, a.
    EXPECT_EQ(S_OK, lists->AddFileInfoList(a.Get()));
    EXPECT_EQ(S_OK, lists->AddFileInfoList(nullptr));
    EXPECT_EQ(S_OK, lists->AddFileInfoList(a.Get()));
    EXPECT_EQ(3, Count(lists.Get()));
    EXPECT_EQ(E_INVALIDARG, lists->GetFileInfoList(0, &out));
    EXPECT_EQ(E_INVALIDARG, lists->GetFileInfoList(4, &out));
    EXPECT_EQ(E_INVALIDARG, lists->GetFileInfoList(1, nullptr));  // not E_POINTER
    // Position 2 is valid but holds the null, which gives E_FAIL rather than E_INVALIDARG.
    EXPECT_EQ(E_FAIL, lists->GetFileInfoList(2, &out));
    EXPECT_EQ(S_OK, lists->GetFileInfoList(3, &out));
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(a.Get()), out.Get());

    EXPECT_EQ(E_INVALIDARG, lists->RemoveFileInfoList(nullptr));
    EXPECT_EQ(E_INVALIDARG, lists->RemoveFileInfoList(b.Get()));
    EXPECT_EQ(3, Count(lists.Get()));
    EXPECT_EQ(S_OK, lists->RemoveFileInfoList(a.Get()));  // only the first of the two
    EXPECT_EQ(2, Count(lists.Get()));
    EXPECT_EQ(E_FAIL, lists->GetFileInfoList(1, &out));

    // Sorting puts the null element last; without result lists a removal only removes and sorts.
    EXPECT_EQ(S_OK, lists->SortAlbumsByMatchTypeCountScore());
    // The order null, a has become a, null: unlike a group without records, a null element
    // survives the sort.
    EXPECT_EQ(S_OK, lists->GetFileInfoList(1, &out));
    EXPECT_EQ(E_INVALIDARG, lists->RemoveMatchAndFiles(-1));
    EXPECT_EQ(E_INVALIDARG, lists->RemoveMatchAndFiles(3));
    EXPECT_EQ(S_OK, lists->RemoveMatchAndFiles(1));
    EXPECT_EQ(1, Count(lists.Get()));
}

TEST_F(FileInfoListsTest, LateBinding) {
    auto lists = NewLists();
    // The temporary group gives up its reference at the end of this statement, so the list has to
    // hold one of its own.
    lists->AddFileInfoList(Group({u"a"}).Get());
    IDispatch* d = static_cast<IPoltFileInfoLists*>(lists.Get());
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"GetFileInfoList", 1},
                 {u"Count", 2},
                 {u"RemoveMatchAndFiles", 3},
                 {u"RemoveFileInfoList", 4},
                 {u"AddFileInfoList", 5}};
    for (const Case& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        EXPECT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        EXPECT_EQ(c.id, id);
    }
    DISPPARAMS none{};
    VARIANT result{};
    // 2 is the id of Count in the table above. The zeroed VARIANT starts as VT_EMPTY, so the VT_I4
    // checked next comes from the call.
    ASSERT_EQ(S_OK, d->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    EXPECT_EQ(VT_I4, result.vt);
    EXPECT_EQ(1, result.lVal);
    ComPtr<ITypeInfo> ti;
    ASSERT_EQ(S_OK, d->GetTypeInfo(0, 0, &ti));
    BStr name;
    EXPECT_EQ(S_OK, ti->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr));
    EXPECT_EQ(u"IPoltFileInfoLists", name.View());
}

// The album order: list code first (3, 4, 5, 6, 2, then the rest alike), then more files, then the higher
// list score; fully equal groups keep their order.
TEST_F(FileInfoListsTest, AlbumOrder) {
    // aFirst is the answer to "a before b", bFirst to "b before a". Both false means that the two
    // rank alike; both true would be no valid ordering for a sort.
    struct Case {
        LONG codeA, filesA, scoreA, codeB, filesB, scoreB;
        bool aFirst, bFirst;
    } cases[] = {
        {3, 1, 50, 4, 5, 90, true, false},  // code beats size and score
        {6, 1, 50, 2, 5, 90, true, false},
        {2, 1, 50, 1, 5, 90, true, false},
        {2, 1, 50, 7, 1, 50, true, false},
        {1, 1, 50, 8, 2, 50, false, true},  // 1 and 8 alike: more files first
        {4, 2, 40, 4, 2, 60, false, true},  // equal sizes: higher score first
        {4, 2, 50, 4, 2, 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codeA << "/" << c.codeB);
        std::vector<const char16_t*> a(static_cast<size_t>(c.filesA), u"a");
        std::vector<const char16_t*> b(static_cast<size_t>(c.filesB), u"b");
        auto la = Group(a, c.codeA, c.scoreA);
        auto lb = Group(b, c.codeB, c.scoreB);
        VARIANT va{}, vb{};
        // The variants borrow the pointers without adding references and are not cleared; la and
        // lb keep the groups alive across both calls.
        va.vt = vb.vt = VT_DISPATCH;
        va.pdispVal = static_cast<IPoltFileInfoList*>(la.Get());
        vb.pdispVal = static_cast<IPoltFileInfoList*>(lb.Get());
        EXPECT_EQ(c.aFirst, CPoltFileInfoLists::CompareAlbumLists(va, vb));
        EXPECT_EQ(c.bFirst, CPoltFileInfoLists::CompareAlbumLists(vb, va));
    }
}

TEST_F(FileInfoListsTest, SortDropsEmptyGroupsAndKeepsEqualOnesInOrder) {
    auto lists = NewLists();
    lists->AddFileInfoList(Group({u"x"}, LIST_MATCH_NONE).Get());
    lists->AddFileInfoList(Group({}, LIST_MATCH_ALBUM_SINGLE).Get());
    lists->AddFileInfoList(Group({u"y"}, LIST_MATCH_NONE).Get());
    lists->AddFileInfoList(Group({u"z", u"z"}, LIST_MATCH_ALBUM_MULTIPLE).Get());
    EXPECT_EQ(S_OK, lists->SortAlbumsByMatchTypeCountScore());
    // Code 4 ranks before 2, so the z group moves from last to first. x and y tie on code, size
    // and score and stay in the order they were added.
    EXPECT_EQ((Groups{"4[z:1 z:1]", "2[x:1]", "2[y:1]"}), DescribeAll(lists.Get()));
}

TEST_F(FileInfoListsTest, FindingAGroupByItsFile) {
    auto lists = NewLists();
    auto a = Group({u"/m/a.mp3"});
    auto b = Group({u"/m/b.mp3"});
    auto b2 = Group({u"/m/b.mp3"});
    for (auto* g : {a.Get(), b.Get(), b2.Get()}) lists->AddFileInfoList(g);
    ComPtr<IPoltFileInfoList> found;
    EXPECT_EQ(S_OK, lists->GetFileInfoListByFilename(u"/m/b.mp3", &found));
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(b.Get()), found.Get());
    // A miss is a success with a null pointer, so a caller has to test the pointer and not the
    // status.
    EXPECT_EQ(S_OK, lists->GetFileInfoListByFilename(u"/m/B.mp3", &found));  // case-sensitive
    EXPECT_FALSE(found);
    EXPECT_EQ(E_INVALIDARG, lists->GetFileInfoListByFilename(u"", &found));
    EXPECT_EQ(E_INVALIDARG, lists->GetFileInfoListByFilename(nullptr, &found));
    EXPECT_EQ(E_POINTER, lists->GetFileInfoListByFilename(u"/m/a.mp3", nullptr));

    // The lookup follows changes of the groups: a renamed first record, a new first record, a removal.
    ComPtr<IPoltFileInfo> first;
    b->GetFileInfo(1, &first);
    // The rename goes straight to the record, past both the group and the list, and the next
    // lookup must still see it. With b now under c.mp3, the name b.mp3 leads to b2.
    first->put_Filename(BStr(u"/m/c.mp3").Get());
    lists->GetFileInfoListByFilename(u"/m/b.mp3", &found);
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(b2.Get()), found.Get());
    lists->GetFileInfoListByFilename(u"/m/c.mp3", &found);
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(b.Get()), found.Get());
    ComPtr<IPoltFileInfo> aFirst;
    a->GetFileInfo(1, &aFirst);
    a->RemoveFileInfo(aFirst.Get());
    a->AddFileInfo(Record(u"/m/d.mp3", nullptr, 1, MATCH_TYPE_TXT, nullptr).Get());
    lists->GetFileInfoListByFilename(u"/m/a.mp3", &found);
    EXPECT_FALSE(found);
    lists->GetFileInfoListByFilename(u"/m/d.mp3", &found);
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(a.Get()), found.Get());
    lists->RemoveFileInfoList(b2.Get());
    lists->GetFileInfoListByFilename(u"/m/b.mp3", &found);
    EXPECT_FALSE(found);
}

TEST_F(FileInfoListsTest, FilingResultLists) {
    auto lists = NewLists();
    auto unnamed = Group({u""});
    // A result list is filed under the file name of its record. An empty name fails, and neither
    // of the two bad calls adds a group.
    EXPECT_EQ(E_FAIL, lists->AddTrackIDResult(unnamed.Get()));
    EXPECT_EQ(E_INVALIDARG, lists->AddTrackIDResult(nullptr));
    EXPECT_EQ(0, Count(lists.Get()));
    auto a = Group({u"a"});
    EXPECT_EQ(S_OK, lists->AddTrackIDResult(a.Get()));
    EXPECT_EQ(S_OK, lists->AddTrackIDResult(Group({u"b"}).Get()));
    EXPECT_EQ(S_OK, lists->AddTrackIDResult(Group({u"a"}).Get()));  // merged into a's group
    EXPECT_EQ(2, Count(lists.Get()));
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(a.Get()), GroupAt(lists.Get(), 1).Get());
}

TEST_F(FileInfoListsTest, QueryResultCounts) {
    auto lists = NewLists();
    auto groupA = Group({u"a"}, LIST_MATCH_NONE, 50, MATCH_TYPE_WF);
    groupA->AddFileInfo(Record(u"a2", nullptr, 2, MATCH_TYPE_ALBUM_ASSOCIATED, nullptr).Get());
    auto groupB = Group({u"b"}, LIST_MATCH_NONE, 50, MATCH_TYPE_ALBUM_ASSOCIATED);
    auto groupC = Group({u"c"}, LIST_MATCH_NONE, 50, MATCH_TYPE_TXT);
    for (auto* g : {groupA.Get(), groupB.Get(), groupC.Get()}) lists->AddFileInfoList(g);
    LONG count = 0;
    EXPECT_EQ(S_OK, lists->GetQueryResultCount(&count));
    // groupB, whose one record is ALBUM_ASSOCIATED, does not count. groupA has such a record too
    // but also a waveform match, so the two results are A and C.
    EXPECT_EQ(2, count);
    ComPtr<IPoltFileInfoList> g;
    // Query results have their own numbering that skips groupB: result 2 is groupC, which sits at
    // position 3 of the list.
    EXPECT_EQ(S_OK, lists->GetQueryResult(2, &g));
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(groupC.Get()), g.Get());
    EXPECT_EQ(E_INVALIDARG, lists->GetQueryResult(3, &g));
    EXPECT_EQ(E_INVALIDARG, lists->GetQueryResult(0, &g));
    EXPECT_EQ(E_POINTER, lists->GetQueryResult(1, nullptr));
    EXPECT_EQ(E_POINTER, lists->GetQueryResultCount(nullptr));
    lists->AddFileInfoList(nullptr);
    // The null element comes after the three groups, so the count has reached 2 before the call
    // fails.
    EXPECT_EQ(E_FAIL, lists->GetQueryResultCount(&count));
    EXPECT_EQ(2, count);  // what was counted stays written
}

TEST_F(FileInfoListsTest, HighConfidenceDropsOneFileGroupsOfFilesInAlbums) {
    auto lists = NewLists();
    lists->AddFileInfoList(Group({u"x", u"y", u"z"}).Get());
    lists->AddFileInfoList(Group({u"x"}).Get());
    lists->AddFileInfoList(Group({u"w"}).Get());
    // 9 is neither of the two answers checked below, so a 0 proves that the call wrote the flag.
    BYTE flag = 9;
    EXPECT_EQ(S_OK, lists->FileInGoodAlbumIDResult(u"w", &flag));
    EXPECT_EQ(0, flag);
    // y lies in the three-file group and gives 1, while w has just a one-file group and gives 0.
    EXPECT_EQ(S_OK, lists->FileInGoodAlbumIDResult(u"y", &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(S_OK, lists->FileInGoodAlbumIDResult(u"Y", &flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(E_INVALIDARG, lists->FileInGoodAlbumIDResult(u"", &flag));
    EXPECT_EQ(E_INVALIDARG, lists->FileInGoodAlbumIDResult(u"w", nullptr));
    EXPECT_EQ(S_OK, lists->HighConfidenceResults());
    // The one-file x group goes because x is also in the three-file group. w stays, as no larger
    // group has it.
    EXPECT_EQ((Groups{"2[x:1 y:1 z:1]", "2[w:1]"}), DescribeAll(lists.Get()));
}

}  // namespace
