// The file info list: indexes, insertion and removal, searches, ordered insertion, sorts, score upkeep,
// folder and batch extraction, foreign records and slots.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/memory.h"
#include "idl/fileinfolists.h"
#include "results/fileinfolist.h"
#include "tests/support/slot.h"

// Tests CPoltFileInfoList through a fixture that initialises memory once for the suite: a test
// builds records and lists with the Make helpers, works on them, then checks result codes, counts,
// 1-based positions or the cached score. Ref owns the one reference that Create hands out, while a
// list holds its own references, so a test can still look at a record after the list has dropped
// it. Scores are planted directly in a record's cache under that record's lock, which lets the
// sort and score tests run without discs. The last two tests add threads, to show that list and
// record locks work together.
struct CPoltFileInfoTestAccess {
    static void SetScore(CPoltFileInfo* r, LONG score) {
        std::lock_guard<std::recursive_mutex> g(r->lock_);
        r->scoreCache_ = score;
    }
};

namespace {

// Adopts the pointer it is given without calling AddRef and releases it once on destruction.
// Wrapping a borrowed pointer, such as one from At, would release a reference the test does not
// own.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* q) : p(q) {}
    ~Ref() {
        if (p) p->Release();
    }
    // A copy would release the same reference twice, so Ref can only be moved.
    Ref(const Ref&) = delete;
    // Emptying the source keeps its destructor from releasing. This is what lets a std::vector of
    // Ref grow while records are being added.
    Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// EXPECT is used because gtest's fatal assertions can return only from a void function. The name
// is set before the score is planted, since a new name drops a record's score.
Ref<CPoltFileInfo> MakeRecord(const char16_t* filename = nullptr, LONG type = MATCH_TYPE_NONE, LONG score = -1) {
    CPoltFileInfo* r = nullptr;
    EXPECT_EQ(S_OK, CPoltFileInfo::Create(&r));
    if (filename) {
        BSTR b = SysAllocString(filename);
        r->put_Filename(b);
        SysFreeString(b);
    }
    r->put_MatchType(type);
    // A score of -1 means "plant nothing", so the record keeps whatever its cache held after
    // creation.
    if (score != -1) CPoltFileInfoTestAccess::SetScore(r, score);
    return Ref<CPoltFileInfo>(r);
}

Ref<CPoltFileInfoList> MakeList() {
    CPoltFileInfoList* l = nullptr;
    EXPECT_EQ(S_OK, CPoltFileInfoList::Create(&l));
    return Ref<CPoltFileInfoList>(l);
}

LONG Count(IPoltFileInfoList* list) {
    // Starting at -1 keeps a call that writes nothing from passing as an empty list.
    LONG n = -1;
    EXPECT_EQ(S_OK, list->get_Count(&n));
    return n;
}

// Asks for the name alone, as the other out pointers may be null. The result code is not checked:
// a call that leaves b null, for instance on a bad index, shows up as an empty string and fails
// the caller's comparison.
std::u16string NameAt(IPoltFileInfoList* list, LONG index) {
    BSTR b = nullptr;
    list->GetFileInfoFields(index, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::u16string s(b ? b : u"");
    SysFreeString(b);
    return s;
}

// The match type is read through the 2_6 interface, so two references are taken, one from
// GetFileInfo and one from QueryInterface, and both are given back.
LONG TypeAt(IPoltFileInfoList* list, LONG index) {
    IPoltFileInfo* info = nullptr;
    EXPECT_EQ(S_OK, list->GetFileInfo(index, &info));
    IPoltFileInfo2_6* v26 = nullptr;
    info->QueryInterface(IID_IPoltFileInfo2_6, reinterpret_cast<void**>(&v26));
    FonolixMatchType t{};
    v26->get_MatchType(&t);
    v26->Release();
    info->Release();
    return t;
}

// Returns a borrowed pointer, or null if the index is refused. It stays valid only while the list
// or a Ref in the test holds the record.
IPoltFileInfo* At(IPoltFileInfoList* list, LONG index) {
    IPoltFileInfo* info = nullptr;
    list->GetFileInfo(index, &info);
    if (info) info->Release();  // the list still holds it
    return info;
}

class FileInfoListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
};

TEST_F(FileInfoListTest, NewListAndIndexChecks) {
    auto list = MakeList();
    EXPECT_EQ(0, Count(list.get()));
    LONG value = 0;
    EXPECT_EQ(S_OK, list->GetListMatchCode(&value));
    EXPECT_EQ(LIST_MATCH_NONE, value);
    EXPECT_EQ(S_OK, list->get_Options(&value));
    EXPECT_EQ(0x3310, value);
    // -1 marks a score that has not been computed yet.
    EXPECT_EQ(-1, list->CachedScore());
    auto r = MakeRecord(u"a");
    list->AddFileInfo(r.get());
    IPoltFileInfo* out = nullptr;
    // Indexes start at 1, so with one record in the list 0 is as invalid as 2 or -1.
    for (LONG bad : {0, 2, -1}) EXPECT_EQ(E_INVALIDARG, list->GetFileInfo(bad, &out)) << bad;
    EXPECT_EQ(E_INVALIDARG, list->GetFileInfo(1, nullptr));  // not E_POINTER
    EXPECT_EQ(E_POINTER, list->get_Count(nullptr));
    EXPECT_EQ(E_POINTER, list->GetListMatchCode(nullptr));
    EXPECT_EQ(E_POINTER, list->get_Options(nullptr));
    EXPECT_EQ(E_INVALIDARG, list->GetFileInfoFields(2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Each out pointer of GetFileInfoFields is optional: with a valid index, asking for nothing
    // still succeeds.
    EXPECT_EQ(S_OK, list->GetFileInfoFields(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The setter stores the number as given and does not hold it to the named LIST_MATCH codes.
    EXPECT_EQ(S_OK, list->SetListMatchCode(42));
    list->GetListMatchCode(&value);
    EXPECT_EQ(42, value);
}

TEST_F(FileInfoListTest, SameRecordTwiceAndRemoval) {
    auto list = MakeList();
    auto r = MakeRecord(u"/m/a.mp3");
    auto other = MakeRecord(u"/m/b.mp3");
    EXPECT_EQ(E_INVALIDARG, list->AddFileInfo(nullptr));
    ASSERT_EQ(S_OK, list->AddFileInfo(r.get()));
    ASSERT_EQ(S_OK, list->AddFileInfo(other.get()));
    // AddFileInfo accepts a record that is already present, so the list is now r, other, r.
    ASSERT_EQ(S_OK, list->AddFileInfo(r.get()));
    EXPECT_EQ(3, Count(list.get()));
    // A duplicate is reported as S_OK although nothing is added. Callers who need to know must
    // compare the count.
    EXPECT_EQ(S_OK, list->AddFileInfoNoDuplicate(r.get()));
    EXPECT_EQ(3, Count(list.get()));
    bool in = false;
    EXPECT_EQ(S_OK, list->IsFileInfoInList(r.get(), &in));
    EXPECT_TRUE(in);

    EXPECT_EQ(S_OK, list->RemoveFileInfo(r.get()));  // only the first entry goes
    EXPECT_EQ(2, Count(list.get()));
    // With the first r gone the order is other, r. AsOwnFileInfo turns the interface pointer back
    // into the class pointer so that the two can be compared.
    EXPECT_EQ(other.get(), AsOwnFileInfo(At(list.get(), 1)));
    EXPECT_EQ(r.get(), AsOwnFileInfo(At(list.get(), 2)));
    auto stranger = MakeRecord(u"/m/c.mp3");
    // A record that is not in the list gives E_FAIL, while a null argument gives E_INVALIDARG.
    EXPECT_EQ(E_FAIL, list->RemoveFileInfo(stranger.get()));
    EXPECT_EQ(E_INVALIDARG, list->RemoveFileInfo(nullptr));
    EXPECT_EQ(S_OK, list->IsFileInfoInList(stranger.get(), &in));
    EXPECT_FALSE(in);
    EXPECT_EQ(S_OK, list->AddFileInfoNoDuplicate(stranger.get()));
    EXPECT_EQ(3, Count(list.get()));
}

// Lookups by name are case-sensitive, removal by name is not. A name that IsFilenameInList denies
// can therefore still remove a record.
TEST_F(FileInfoListTest, NameComparisonsDifferByMember) {
    auto list = MakeList();
    auto r = MakeRecord(u"c:\\music\\A.MP3");
    list->AddFileInfo(r.get());
    IPoltFileInfo* found = nullptr;
    // A miss is S_OK with a null result, so callers must test the pointer and not just the result
    // code.
    EXPECT_EQ(S_OK, list->GetFileInfoByFilename(u"C:\\MUSIC\\a.mp3", &found));
    EXPECT_EQ(nullptr, found);
    EXPECT_FALSE(list->IsFilenameInList(u"C:\\MUSIC\\a.mp3"));
    EXPECT_TRUE(list->IsFilenameInList(u"c:\\music\\A.MP3"));
    EXPECT_FALSE(list->IsFilenameInList(u""));
    EXPECT_FALSE(list->IsFilenameInList(nullptr));
    EXPECT_EQ(S_OK, list->GetFileInfoByFilename(u"c:\\music\\A.MP3", &found));
    ASSERT_NE(nullptr, found);
    // A hit hands the caller a reference of its own, which has to be released.
    found->Release();
    EXPECT_EQ(E_INVALIDARG, list->GetFileInfoByFilename(u"", &found));
    EXPECT_EQ(E_INVALIDARG, list->GetFileInfoByFilename(u"x", nullptr));

    BSTR wrongCase = SysAllocString(u"C:\\MUSIC\\a.mp3");
    EXPECT_EQ(S_OK, list->RemoveFile(wrongCase));  // case-insensitive
    EXPECT_EQ(0, Count(list.get()));
    // The first removal emptied the list, so the same name now finds nothing.
    EXPECT_EQ(E_FAIL, list->RemoveFile(wrongCase));
    SysFreeString(wrongCase);
    BSTR empty = SysAllocString(u"");
    EXPECT_EQ(E_INVALIDARG, list->RemoveFile(empty));
    EXPECT_EQ(E_INVALIDARG, list->RemoveFile(nullptr));
    SysFreeString(empty);
}

TEST_F(FileInfoListTest, LongNamesAreFoundWhole) {
    auto list = MakeList();
    // The name is 1 + 300 + 4 = 305 characters long. The 259-character prefix below must not match
    // it, which shows that the comparison does not stop at a shorter length.
    std::u16string longName = u"/" + std::u16string(300, u'n') + u".mp3";
    auto r = MakeRecord(longName.c_str());
    list->AddFileInfo(r.get());
    EXPECT_TRUE(list->IsFilenameInList(longName.c_str()));
    EXPECT_FALSE(list->IsFilenameInList(longName.substr(0, 259).c_str()));
}

// Once the list is flagged as sorted by folder, AddFileInfo no longer appends but inserts at the
// place the folder calls for, which keeps the order without another sort. For /c/x.mp3 that is
// index 3, and /c/2.mp3 moves to 4.
TEST_F(FileInfoListTest, FolderOrderedInsertion) {
    struct Case {
        const char16_t* added;
        LONG expectedIndex;
    } cases[] = {
        {u"/a/x.mp3", 1},  // before every folder
        {u"/z/x.mp3", 7},  // after all of them
        {u"/c/x.mp3", 3},  // in front of the first entry of an equal folder
        {u"/C/x.mp3", 3},  // folders compare ignoring case
    };
    for (const Case& c : cases) {
        // The list is rebuilt for every case because the insertion under test changes it.
        auto list = MakeList();
        std::vector<Ref<CPoltFileInfo>> records;
        // The /b and /c entries are mixed on purpose, so the check at index 3 can tell a stable
        // sort from one that shuffles equal folders.
        for (const char16_t* n : {u"/d/1.mp3", u"/c/2.mp3", u"/b/3.mp3", u"/c/4.mp3", u"/c/5.mp3", u"/b/6.mp3"}) {
            records.push_back(MakeRecord(n));
            list->AddFileInfo(records.back().get());
        }
        ASSERT_EQ(S_OK, list->SortItemsByFolder());
        EXPECT_TRUE(list->IsSortedByFolder());
        // The sort is stable: /b/3, /b/6, /c/2, /c/4, /c/5, /d/1.
        EXPECT_EQ(u"/c/2.mp3", NameAt(list.get(), 3));
        auto added = MakeRecord(c.added);
        ASSERT_EQ(S_OK, list->AddFileInfo(added.get()));
        EXPECT_EQ(c.added, NameAt(list.get(), c.expectedIndex));
    }
}

TEST_F(FileInfoListTest, FolderSortIsNotRepeatedWhileFlagged) {
    auto list = MakeList();
    auto a = MakeRecord(u"/a/1.mp3", MATCH_TYPE_TXT);
    auto b = MakeRecord(u"/b/1.mp3", MATCH_TYPE_TAGID);
    list->AddFileInfo(b.get());
    list->AddFileInfo(a.get());
    list->SortItemsByFolder();
    EXPECT_EQ(u"/a/1.mp3", NameAt(list.get(), 1));
    // Sorting by quality puts the TAGID record ahead of the TXT one, which breaks the folder order
    // but leaves the folder flag set.
    list->SortItemsByMatchQuality();
    EXPECT_EQ(u"/b/1.mp3", NameAt(list.get(), 1));
    // The flag is still set, so this call leaves the order alone and /b stays first. Clear is what
    // resets the flag here.
    list->SortItemsByFolder();
    EXPECT_EQ(u"/b/1.mp3", NameAt(list.get(), 1));
    list->Clear();
    EXPECT_FALSE(list->IsSortedByFolder());
}

TEST_F(FileInfoListTest, AddFileInfoFieldsSetsOnlyWhatIsGiven) {
    auto list = MakeList();
    BSTR empty = SysAllocString(u"");
    ASSERT_EQ(S_OK, list->AddFileInfoFields(empty, nullptr, 9, 0, nullptr, nullptr, 2));
    SysFreeString(empty);
    // The junk start value has to be overwritten by the call. An empty name comes back as an
    // allocated string of length zero, not as null.
    BSTR name = reinterpret_cast<BSTR>(0x1);
    // trackNum starts at -5 so that the 0 read back is known to come from the call.
    LONG trackCount = 0, trackNum = -5, code = 0;
    ASSERT_EQ(S_OK, list->GetFileInfoFields(1, &name, nullptr, &trackCount, &trackNum, nullptr, nullptr, &code));
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(0u, SysStringLen(name));
    SysFreeString(name);
    EXPECT_EQ(9, trackCount);
    EXPECT_EQ(0, trackNum);
    EXPECT_EQ(2, code);
}

// The rank of a type is not simply its number: 13 comes before 12, and 1 and 2 share a rank. For
// equal ranks the order of insertion decides, as {2, 1} in the second case shows. No scores are
// planted, so type alone is at work.
TEST_F(FileInfoListTest, MatchQualityOrderByType) {
    struct Case {
        std::vector<LONG> types;
        std::vector<LONG> sorted;
    } cases[] = {
        {{8, 14, 5, 1, 12, 2}, {1, 2, 5, 8, 12, 14}},
        {{8, 14, 5, 2, 12, 1}, {2, 1, 5, 8, 12, 14}},  // identifier matches keep their order
        {{12, 13}, {13, 12}},
        {{14, 3}, {3, 14}},
    };
    for (const Case& c : cases) {
        auto list = MakeList();
        std::vector<Ref<CPoltFileInfo>> records;
        for (LONG t : c.types) {
            records.push_back(MakeRecord(nullptr, t));
            list->AddFileInfo(records.back().get());
        }
        ASSERT_EQ(S_OK, list->SortItemsByMatchQuality());
        std::vector<LONG> got;
        // Positions run from 1 up to and including the count.
        for (LONG i = 1; i <= Count(list.get()); ++i) got.push_back(TypeAt(list.get(), i));
        EXPECT_EQ(c.sorted, got);
    }
}

TEST_F(FileInfoListTest, MatchQualityByConfidenceAndScore) {
    struct Case {
        LONG typeA, scoreA, typeB, scoreB;
        bool aFirst;
    } cases[] = {
        {7, 58, 7, 61, false},   // 61 passes the good-score step
        {7, 61, 7, 58, true},
        {4, 10, 8, 100, true},   // waveform before text whatever the score
        {8, 95, 8, 91, true},    // both high-confidence: higher score
        {8, 90, 8, 89, true},    // high-confidence first
        {7, 56, 7, 54, true},    // fair score
        {7, 50, 7, 40, false},   // nothing decides before the disc step; neither has a disc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typeA << "/" << c.scoreA << " vs " << c.typeB << "/" << c.scoreB);
        auto a = MakeRecord(u"a", c.typeA, c.scoreA);
        auto b = MakeRecord(u"b", c.typeB, c.scoreB);
        auto list = MakeList();
        // b goes in first, so a can lead only if the comparison really prefers it. In the 50
        // against 40 case no step decides, and the stable sort leaves b in front.
        list->AddFileInfo(b.get());
        list->AddFileInfo(a.get());
        list->SortItemsByMatchQuality();
        EXPECT_EQ(c.aFirst ? u"a" : u"b", NameAt(list.get(), 1));
    }
}

TEST_F(FileInfoListTest, ScoreIsComputedOnceAndKeptCurrent) {
    auto list = MakeList();
    LONG score = -5;
    EXPECT_EQ(S_OK, list->GetScore(&score));
    EXPECT_EQ(0, score);  // empty list; the cache stays as it was
    EXPECT_EQ(-1, list->CachedScore());
    EXPECT_EQ(E_POINTER, list->GetScore(nullptr));

    auto r80 = MakeRecord(u"a", MATCH_TYPE_TXT, 80);
    auto r90 = MakeRecord(u"b", MATCH_TYPE_TXT, 90);
    auto noDisc = MakeRecord(u"c", MATCH_TYPE_TXT);
    // noDisc has no planted score, yet it counts in the average: it adds -1 to the sum and 1 to
    // the divisor, giving 10000 * 169 / 3 = 563333.
    for (auto* r : {r80.get(), r90.get(), noDisc.get()}) list->AddFileInfo(r);
    EXPECT_EQ(S_OK, list->GetScore(&score));
    EXPECT_EQ(563333, score);  // MulDiv(10000, 80 + 90 - 1, 3)

    auto two = MakeList();
    auto r50 = MakeRecord(u"d", MATCH_TYPE_TXT, 50);
    auto r70 = MakeRecord(u"e", MATCH_TYPE_TXT, 70);
    auto r90b = MakeRecord(u"f", MATCH_TYPE_TXT, 90);
    two->AddFileInfo(r50.get());
    two->AddFileInfo(r70.get());
    // This first GetScore fills the cache with 10000 * (50 + 70) / 2 = 600000. The additions and
    // removals that follow then update it themselves.
    two->GetScore(&score);
    EXPECT_EQ(600000, score);
    two->AddFileInfo(r90b.get());
    // CachedScore reads the stored value without computing, so it proves that the addition did the
    // update: 10000 * 210 / 3 = 700000.
    EXPECT_EQ(700000, two->CachedScore());
    two->RemoveFileInfo(r90b.get());
    EXPECT_EQ(600000, two->CachedScore());
    BSTR name = SysAllocString(u"D");
    // "D" matches the record named "d" because RemoveFile ignores case. Only the 70 is left, so
    // the average becomes 700000.
    EXPECT_EQ(S_OK, two->RemoveFile(name));  // by name; the record is still alive for the update
    SysFreeString(name);
    EXPECT_EQ(700000, two->CachedScore());
    two->RemoveFileInfo(r70.get());
    EXPECT_EQ(-1, two->CachedScore());  // the last one went

    // Clear keeps the cache; the next addition recomputes it from the one new record.
    list->Clear();
    EXPECT_EQ(563333, list->CachedScore());
    // An empty list reports 0 whatever the cache holds, here still 563333.
    EXPECT_EQ(S_OK, list->GetScore(&score));
    EXPECT_EQ(0, score);
    list->AddFileInfo(r90.get());
    EXPECT_EQ(900000, list->CachedScore());
}

// A record that gets a new disc, track, name or original tag drops its score; the list's average follows.
TEST_F(FileInfoListTest, ScoreFollowsARecordWhoseScoreWasDropped) {
    auto list = MakeList();
    auto r50 = MakeRecord(u"d", MATCH_TYPE_TXT, 50);
    auto r70 = MakeRecord(u"e", MATCH_TYPE_TXT, 70);
    list->AddFileInfo(r50.get());
    list->AddFileInfo(r70.get());
    LONG score = 0;
    list->GetScore(&score);
    EXPECT_EQ(600000, score);
    // Changing the track number drops the record's own score, so the 600000 cached by the list no
    // longer holds.
    r70->put_TrackNum(4);
    CPoltFileInfoTestAccess::SetScore(r70.get(), 90);  // what the record now scores
    // GetScore has to notice the dropped score and not return the cached value: 10000 * (50 + 90)
    // / 2 = 700000.
    list->GetScore(&score);
    EXPECT_EQ(700000, score);
    // A record added and removed again leaves the cache usable.
    auto r30 = MakeRecord(u"f", MATCH_TYPE_TXT, 30);
    list->AddFileInfo(r30.get());
    // With r30 the sum was 170 over three records; taking it out must lead back to exactly 140
    // over two.
    list->RemoveFileInfo(r30.get());
    EXPECT_EQ(700000, list->CachedScore());
}

TEST_F(FileInfoListTest, BatchSizesAndLimits) {
    auto list = MakeList();
    IPoltFileInfoList* batch = nullptr;
    // 9 is just too small, as the first case below pops with a size of 10, and 100001 is too
    // large.
    EXPECT_EQ(E_INVALIDARG, list->PopBatch(9, &batch));
    EXPECT_EQ(E_INVALIDARG, list->PopBatch(100001, &batch));
    EXPECT_EQ(E_POINTER, list->PopBatch(10, nullptr));

    // The size is an upper limit, not a fill level. 250 records by 100 come off as 63, 63, 63, 61
    // and not as 100, 100, 50, and 101 split into 51 and 50. A queue that fits the limit leaves in
    // one piece.
    struct Case {
        int records;
        LONG size;
        std::vector<LONG> batches;
        bool sharedPrefix = false;  // untagged names with the same first four characters
    } cases[] = {
        {5, 10, {5}},
        {250, 100, {63, 63, 63, 61}},
        {101, 100, {51, 50}},
        {100, 100, {100}},
        // Empty album and artist texts are no shared album: a flat untagged folder is still cut.
        {250, 100, {63, 63, 63, 61}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.records << " by " << c.size << (c.sharedPrefix ? " shared" : ""));
        auto queue = MakeList();
        std::vector<Ref<CPoltFileInfo>> records;
        for (int i = 0; i < c.records; ++i) {
            // Distinct first four characters, no album or artist: every batch ends at its size.
            std::u16string n = c.sharedPrefix ? u"/q/trk" : u"/q/";
            // Writes i as four digits with leading zeros, so 42 becomes 0042. With the trk prefix
            // the first four characters are then trk0 for every record, as i stays below 1000.
            for (int d = 1000; d > 0; d /= 10) n += static_cast<char16_t>(u'0' + (i / d) % 10);
            n += u".mp3";
            records.push_back(MakeRecord(n.c_str()));
            queue->AddFileInfo(records.back().get());
        }
        std::vector<LONG> got;
        while (Count(queue.get()) > 0) {
            IPoltFileInfoList* b = nullptr;
            ASSERT_EQ(S_OK, queue->PopBatch(c.size, &b));
            got.push_back(Count(b));
            // The popped batch belongs to the caller, and its records have already left the queue.
            b->Release();
            // Ends the loop if the queue does not shrink, so that a failure shows as a wrong batch
            // list and not as a hang.
            if (got.size() > 10) break;
        }
        EXPECT_EQ(c.batches, got);
        // A queue that has been emptied drops both of its sort flags.
        EXPECT_FALSE(queue->IsSortedByFolder());
        EXPECT_FALSE(queue->IsSortedByMetadata());
    }
}

TEST_F(FileInfoListTest, FolderListsComeOffInFolderOrder) {
    auto queue = MakeList();
    auto b1 = MakeRecord(u"/B/1.mp3");
    auto a1 = MakeRecord(u"/A/1.mp3");
    auto b2 = MakeRecord(u"/B/2.mp3");
    for (auto* r : {b1.get(), a1.get(), b2.get()}) queue->AddFileInfo(r);
    IPoltFileInfoList* folder = nullptr;
    // The queue was filled as B, A, B. PopFolderList brings it into folder order and takes the
    // whole first folder, here the single /A record.
    ASSERT_EQ(S_OK, queue->PopFolderList(&folder));
    EXPECT_EQ(1, Count(folder));
    EXPECT_EQ(u"/A/1.mp3", NameAt(folder, 1));
    folder->Release();
    EXPECT_EQ(2, Count(queue.get()));
    // The two records left are still in folder order, so the flag stays set until the queue runs
    // empty.
    EXPECT_TRUE(queue->IsSortedByFolder());
    // The folder is compared ignoring case, so /b matches the remaining /B records, while /A left
    // with the first pop.
    EXPECT_TRUE(queue->IsFileInMyFolder(u"/b/other.mp3"));
    EXPECT_FALSE(queue->IsFileInMyFolder(u"/A/other.mp3"));
    EXPECT_FALSE(queue->IsFileInMyFolder(u""));
    ASSERT_EQ(S_OK, queue->PopFolderList(&folder));
    EXPECT_EQ(2, Count(folder));
    folder->Release();
    EXPECT_EQ(0, Count(queue.get()));
    EXPECT_FALSE(queue->IsSortedByFolder());
    EXPECT_EQ(E_POINTER, queue->PopFolderList(nullptr));
}

TEST_F(FileInfoListTest, QueryResultsAndAppending) {
    auto list = MakeList();
    // The flag starts as true, so the false checked next must have been written by the call.
    bool flag = true;
    EXPECT_EQ(S_OK, list->HasQueryResults(&flag));
    EXPECT_FALSE(flag);
    // An album-associated record alone does not count as a query result, but a record of type
    // MATCH_TYPE_NONE, added below, does.
    auto assoc = MakeRecord(u"a", MATCH_TYPE_ALBUM_ASSOCIATED);
    list->AddFileInfo(assoc.get());
    list->HasQueryResults(&flag);
    EXPECT_FALSE(flag);
    auto none = MakeRecord(u"b", MATCH_TYPE_NONE);
    list->AddFileInfo(none.get());
    list->HasQueryResults(&flag);
    EXPECT_TRUE(flag);

    auto other = MakeList();
    // AppendList shares the records and leaves the source list as it was. A null source is
    // accepted and adds nothing.
    EXPECT_EQ(S_OK, other->AppendList(list.get()));
    EXPECT_EQ(2, Count(other.get()));
    EXPECT_EQ(2, Count(list.get()));
    EXPECT_EQ(S_OK, other->AppendList(nullptr));
    // Onto itself: the count is read once, so the walk ends with every record held twice.
    EXPECT_EQ(S_OK, other->AppendList(other.get()));
    EXPECT_EQ(4, Count(other.get()));
    // Removal takes the first entry that holds the record, not the entry at the index. From a, b,
    // a, b the two calls lead to a, a, b and then a, a, which brings the count back to 2.
    other->RemoveFileInfo(At(other.get(), 4));
    other->RemoveFileInfo(At(other.get(), 3));
    // Records without a match code are never merged.
    EXPECT_EQ(S_OK, other->AppendFileInfoListMatchesNoDuplicate(list.get()));
    EXPECT_EQ(2, Count(other.get()));
}

// A host's own record: answers the record's interfaces but is not one of ours.
struct ForeignRecord final : IPoltFileInfo {
    // Succeeds without counting a reference, because the object lives on the test's stack and its
    // lifetime does not depend on counts.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid == IidOf<IUnknown>() || riid == IID_IPoltFileInfo) {
            *ppv = this;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // Fixed counts: neither AddRef nor Release may ever lead to the object being deleted.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Filename(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Filename(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Fingerprint(IPoltFonolixFingerprint**) override { return E_NOTIMPL; }
    STDMETHODIMP put_Fingerprint(IPoltFonolixFingerprint*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrackNum(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrackNum(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrackCount(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrackCount(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Tag(IPoltTag**) override { return E_NOTIMPL; }
    STDMETHODIMP put_Tag(IPoltTag*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Disc(IPoltDisc**) override { return E_NOTIMPL; }
    STDMETHODIMP put_Disc(IPoltDisc*) override { return E_NOTIMPL; }
    STDMETHODIMP get_FonolixMatchCode(PoltFonolixMatchCode*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FonolixMatchCode(PoltFonolixMatchCode) override { return E_NOTIMPL; }
};

// A record that merely implements IPoltFileInfo is turned away with E_INVALIDARG, the same code as
// for null, and the list stays empty.
TEST_F(FileInfoListTest, ForeignRecordsAreRefused) {
    ForeignRecord foreign;
    EXPECT_EQ(nullptr, AsOwnFileInfo(&foreign));
    EXPECT_EQ(nullptr, AsOwnFileInfoList(&foreign));
    auto list = MakeList();
    EXPECT_EQ(E_INVALIDARG, list->AddFileInfo(&foreign));
    EXPECT_EQ(E_INVALIDARG, list->AddFileInfoNoDuplicate(&foreign));
    EXPECT_EQ(0, Count(list.get()));
    // Starting from the interface pointer, the conversion must arrive at the very same list
    // object.
    EXPECT_EQ(list.get(), AsOwnFileInfoList(static_cast<IPoltFileInfoList*>(list.get())));
}

// The list refuses IDispatch although its interfaces reserve the IDispatch slots, so callers have
// to ask for the list interfaces by their own IDs.
TEST_F(FileInfoListTest, AnswersItsInterfacesOnly) {
    auto list = MakeList();
    struct Case {
        const IID* iid;
        HRESULT expected;
    } cases[] = {{&IidOf<IUnknown>(), S_OK},
                 {&IID_IPoltFileInfoList, S_OK},
                 {&IID_IPoltFileInfoList2_6, S_OK},
                 {&IidOf<IDispatch>(), E_NOINTERFACE},
                 {&IidOf<ISupportErrorInfo>(), E_NOINTERFACE}};
    for (const Case& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(c.expected, list->QueryInterface(*c.iid, &out));
        // Gives back the reference that a successful query took.
        if (out) static_cast<IUnknown*>(out)->Release();
    }
}

// Callers of a COM interface reach methods by their place in the vtable, so moving a declaration
// breaks them without any compile error. Slots 0 to 2 belong to IUnknown and 3 to 6 to IDispatch,
// so a list's own methods start at 7. RetrieveData, added by the 2_6 interface, follows the last
// base method at 16.
TEST_F(FileInfoListTest, InterfaceSlots) {
    struct Case {
        const char* name;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    } cases[] = {
        {"GetFileInfo", SlotOf(&IPoltFileInfoList::GetFileInfo), 7},
        {"AddFileInfo", SlotOf(&IPoltFileInfoList::AddFileInfo), 8},
        {"get_Count", SlotOf(&IPoltFileInfoList::get_Count), 9},
        {"AddFileInfoFields", SlotOf(&IPoltFileInfoList::AddFileInfoFields), 10},
        {"GetFileInfoFields", SlotOf(&IPoltFileInfoList::GetFileInfoFields), 11},
        {"GetListMatchCode", SlotOf(&IPoltFileInfoList::GetListMatchCode), 12},
        {"SetListMatchCode", SlotOf(&IPoltFileInfoList::SetListMatchCode), 13},
        {"RemoveFileInfo", SlotOf(&IPoltFileInfoList::RemoveFileInfo), 14},
        {"RemoveFile", SlotOf(&IPoltFileInfoList::RemoveFile), 15},
        {"RetrieveData", SlotOf(&IPoltFileInfoList2_6::RetrieveData), 16},
        {"lists: GetFileInfoList", SlotOf(&IPoltFileInfoLists::GetFileInfoList), 7},
        {"lists: get_Count", SlotOf(&IPoltFileInfoLists::get_Count), 8},
        {"lists: RemoveMatchAndFiles", SlotOf(&IPoltFileInfoLists::RemoveMatchAndFiles), 9},
        {"lists: RemoveFileInfoList", SlotOf(&IPoltFileInfoLists::RemoveFileInfoList), 10},
        {"lists: AddFileInfoList", SlotOf(&IPoltFileInfoLists::AddFileInfoList), 11},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.slot) << c.name;
}

TEST_F(FileInfoListTest, ListMatchCodeRetrieveDataOnListsWithoutResults) {
    auto list = MakeList();
    for (LONG code : {LIST_MATCH_ERROR, LIST_MATCH_NONE}) {
        list->SetListMatchCode(code);
        // S_FALSE passes a SUCCEEDED check, so callers have to compare with S_OK to learn whether
        // there was data.
        EXPECT_EQ(S_FALSE, list->RetrieveData(0));
    }
}

// The count is read under the list's lock, so a caller holding the lock sees no count change under it.
TEST_F(FileInfoListTest, CountWaitsForAHeldLock) {
    auto list = MakeList();
    auto r = MakeRecord(u"a");
    list->Lock(u"test");
    std::atomic<bool> done{false};
    std::thread reader([&] {
        LONG n = -1;
        list->get_Count(&n);
        done = true;
    });
    // Gives the reader time to reach the lock. If the thread starts late, done is still false, so
    // a slow machine cannot make this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // The thread that holds the lock can still use the list, so the lock must be recursive.
    list->AddFileInfo(r.get());
    // Must come before the join, as the reader cannot finish while the lock is held.
    list->Unlock(u"test");
    reader.join();
    EXPECT_TRUE(done.load());
}

// Additions, sorts, score upkeep and record changes from several threads: list first, then record.
TEST_F(FileInfoListTest, ConcurrentUse) {
    auto list = MakeList();
    std::vector<Ref<CPoltFileInfo>> records;
    // Scores run from 0 to 100 for the first 101 records and from 0 to 98 for the other 99, a sum
    // of 5050 + 4851 = 9901.
    for (int i = 0; i < 200; ++i) records.push_back(MakeRecord(u"/m/x.mp3", MATCH_TYPE_TXT, i % 101));
    // One record has to be present before GetScore, because an empty list leaves the cache at -1
    // and there would be nothing to keep up to date.
    list->AddFileInfo(records[0].get());
    LONG score = 0;
    list->GetScore(&score);  // the cache is kept up to date from here on
    std::atomic<bool> stop{false};
    auto adder = [&](int from) {
        for (int i = from; i < 200; i += 2) list->AddFileInfo(records[static_cast<size_t>(i)].get());
    };
    // One thread adds the even indexes from 2 and the other the odd ones. With record 0 already
    // in, each record is added exactly once and the count must be 200.
    std::thread a(adder, 2), b(adder, 1);
    std::thread sorter([&] {
        while (!stop) {
            list->SortItemsByMatchQuality();
            list->SortItemsByTrackNum();
        }
    });
    // Changes the types while the sorter compares them. The match type does not affect a record's
    // planted score, so the final average stays predictable.
    std::thread changer([&] {
        for (int round = 0; !stop; ++round)
            for (auto& r : records) r->put_MatchType(round % 2 ? MATCH_TYPE_WF : MATCH_TYPE_TXT);
    });
    a.join();
    b.join();
    // Set only after both adders are done, so sorting and type changes can overlap with the
    // additions to the end.
    stop = true;
    sorter.join();
    changer.join();
    EXPECT_EQ(200, Count(list.get()));
    EXPECT_EQ(495050, list->CachedScore());  // 10000 * (0 + 1 + ... + 100 + 0 + ... + 98) / 200
}

}  // namespace
