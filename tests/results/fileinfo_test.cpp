// The file info record: defaults, setters and their effect on the score cache and flags, copy, interfaces,
// slots, sort keys and the confidence test.
#include <gtest/gtest.h>

#include <string>

#include "foundation/memory.h"
#include "results/fileinfo.h"
#include "tests/support/slot.h"

// Tests a single file info record on its own, without a disc or the component. Most tests create a
// record through the holder below, set a few properties and read the effect back through getters,
// the cached score or the public flags. Scores are planted straight into the cache, under the
// record's lock, because a record without a disc yields only -1. The planted value also reveals
// which setters drop the cache. Further tests fix the interface layout, the text keys used for
// sorting and the confidence rules.
struct CPoltFileInfoTestAccess {
    static void SetScore(CPoltFileInfo* r, LONG score) {
        std::lock_guard<std::recursive_mutex> g(r->lock_);
        r->scoreCache_ = score;
    }
};

namespace {

// Owns the one reference from Create and releases it at the end of the scope.
struct Record {
    CPoltFileInfo* p = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot be
    // used in a constructor. If creation fails, `p` stays null and the destructor skips the
    // release.
    Record() { EXPECT_EQ(S_OK, CPoltFileInfo::Create(&p)); }
    ~Record() {
        if (p) p->Release();
    }
    CPoltFileInfo* operator->() const { return p; }
};

std::u16string Filename(CPoltFileInfo* r) {
    BSTR b = nullptr;
    EXPECT_EQ(S_OK, r->get_Filename(&b));
    // Builds the string from the stored length and not up to the first NUL, so text kept behind an
    // embedded NUL would be noticed. A null name becomes an empty string; SysStringLen gives 0 for
    // null.
    std::u16string s(b ? b : u"", SysStringLen(b));
    SysFreeString(b);
    return s;
}

void PutFilename(CPoltFileInfo* r, const char16_t* name) {
    BSTR b = SysAllocString(name);
    r->put_Filename(b);
    // The caller's string can go at once because the record keeps its own copy.
    SysFreeString(b);
}

class FileInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
};

TEST_F(FileInfoTest, NewRecordHasTheDefaults) {
    Record r;
    // A non-null marker that is never dereferenced: it proves that the getter writes null itself
    // and does not merely leave the variable alone.
    BSTR name = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(S_OK, r->get_Filename(&name));
    EXPECT_EQ(nullptr, name);
    FonolixMatchType type{};
    EXPECT_EQ(S_OK, r->get_MatchType(&type));
    EXPECT_EQ(MATCH_TYPE_NONE, type);
    LONG value = 0;
    EXPECT_EQ(S_OK, r->get_POLTMatchCode(&value));
    EXPECT_EQ(1, value);
    PoltFonolixMatchCode code{};
    EXPECT_EQ(S_OK, r->get_FonolixMatchCode(&code));
    EXPECT_EQ(FONOLIX_MATCH_NONE, code);
    EXPECT_EQ(S_OK, r->get_Options(&value));
    EXPECT_EQ(0x3310, value);
    // -1 in the cache means that no score is held.
    EXPECT_EQ(-1, r->CachedScore());
    LONG score = 5;
    EXPECT_EQ(S_OK, r->GetScore(&score));  // no disc: -1, not an error
    EXPECT_EQ(-1, score);
    IPoltTag* tag = reinterpret_cast<IPoltTag*>(0x1);
    EXPECT_EQ(S_OK, r->get_Tag(&tag));
    EXPECT_EQ(nullptr, tag);
    EXPECT_EQ(0, r->TagObtained);
    EXPECT_EQ(0, r->FingerprintObtained);
    EXPECT_EQ(0, r->DiscMatch);
}

TEST_F(FileInfoTest, NullOutPointersAreRefused) {
    // Missing output pointers give E_POINTER, whereas a missing input object, as in the last two
    // checks, gives E_INVALIDARG.
    Record r;
    EXPECT_EQ(E_POINTER, r->get_Filename(nullptr));
    EXPECT_EQ(E_POINTER, r->get_Fingerprint(nullptr));
    EXPECT_EQ(E_POINTER, r->get_TrackNum(nullptr));
    EXPECT_EQ(E_POINTER, r->get_TrackCount(nullptr));
    EXPECT_EQ(E_POINTER, r->get_Tag(nullptr));
    EXPECT_EQ(E_POINTER, r->get_Disc(nullptr));
    EXPECT_EQ(E_POINTER, r->get_FonolixMatchCode(nullptr));
    EXPECT_EQ(E_POINTER, r->get_MatchType(nullptr));
    EXPECT_EQ(E_POINTER, r->get_OrigTag(nullptr));
    EXPECT_EQ(E_POINTER, r->get_POLTMatchCode(nullptr));
    EXPECT_EQ(E_POINTER, r->get_Options(nullptr));
    EXPECT_EQ(E_POINTER, r->GetWFList(nullptr));
    EXPECT_EQ(E_POINTER, r->GetScore(nullptr));
    EXPECT_EQ(E_POINTER, r->IsHighConfidence(nullptr));
    EXPECT_EQ(E_POINTER, r->GetTagForScore(nullptr));
    EXPECT_EQ(E_POINTER, r->GetExtData(nullptr));
    // This record has no disc, which would otherwise give TYPE_E_ELEMENTNOTFOUND, so the pointer
    // is checked first.
    EXPECT_EQ(E_POINTER, r->GetDataListElement(1, 0, nullptr));
    EXPECT_EQ(E_POINTER, r->GetExtDataSerialized(nullptr));
    EXPECT_EQ(E_INVALIDARG, r->CopyPropertiesTo(nullptr));
    EXPECT_EQ(E_INVALIDARG, r->PutWFList(nullptr));
}

// Which setters drop the cached score and which set the acquisition flags.
TEST_F(FileInfoTest, SettersAndTheirEffects) {
    // The flags tell that a setter ran, not that a value is present: put_Tag(null) still sets
    // TagObtained. Likewise put_TrackNum(0) drops the score although 0 changes nothing.
    struct Case {
        const char* name;
        void (*set)(CPoltFileInfo*);
        bool dropsScore;
        bool setsTag;
        bool setsFingerprint;
    } cases[] = {
        {"put_Filename", [](CPoltFileInfo* r) { PutFilename(r, u"a.mp3"); }, true, false, false},
        {"put_TrackNum", [](CPoltFileInfo* r) { r->put_TrackNum(0); }, true, false, false},  // same value too
        {"put_Disc(null)", [](CPoltFileInfo* r) { r->put_Disc(nullptr); }, true, false, false},
        {"put_OrigTag(null)", [](CPoltFileInfo* r) { r->put_OrigTag(nullptr); }, true, false, false},
        {"put_TrackCount", [](CPoltFileInfo* r) { r->put_TrackCount(12); }, false, false, false},
        {"put_Tag(null)", [](CPoltFileInfo* r) { r->put_Tag(nullptr); }, false, true, false},
        {"put_Fingerprint(null)", [](CPoltFileInfo* r) { r->put_Fingerprint(nullptr); }, false, false, true},
        {"put_FonolixMatchCode", [](CPoltFileInfo* r) { r->put_FonolixMatchCode(FONOLIX_MATCH_FUZZY); }, false,
         false, false},
        {"put_MatchType", [](CPoltFileInfo* r) { r->put_MatchType(99); }, false, false, false},
        {"put_POLTMatchCode", [](CPoltFileInfo* r) { r->put_POLTMatchCode(3); }, false, false, false},
        {"set_Options", [](CPoltFileInfo* r) { r->set_Options(0x21); }, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        // 70 stands for a score computed earlier; it must survive the setters that do not affect
        // scoring and turn into -1 after the others.
        CPoltFileInfoTestAccess::SetScore(r.p, 70);
        c.set(r.p);
        EXPECT_EQ(c.dropsScore ? -1 : 70, r->CachedScore());
        EXPECT_EQ(c.setsTag ? 1 : 0, r->TagObtained);
        EXPECT_EQ(c.setsFingerprint ? 1 : 0, r->FingerprintObtained);
    }
}

TEST_F(FileInfoTest, ValuesAreStoredUnchecked) {
    Record r;
    // Neither the type, the match code nor the track number is range-checked, so code that reads
    // them has to cope with unknown and negative values.
    r->put_MatchType(99);
    FonolixMatchType type{};
    r->get_MatchType(&type);
    EXPECT_EQ(99, type);
    r->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(-7));
    PoltFonolixMatchCode code{};
    r->get_FonolixMatchCode(&code);
    EXPECT_EQ(-7, code);
    r->put_TrackNum(-3);
    LONG n = 0;
    r->get_TrackNum(&n);
    EXPECT_EQ(-3, n);
}

TEST_F(FileInfoTest, FilenameKeepsTextBeforeAnEmbeddedNul) {
    Record r;
    const char16_t raw[] = u"a.mp3\0tail";
    // Ten characters: five of "a.mp3", the NUL and four of "tail". Only the first five come back.
    BSTR b = SysAllocStringLen(raw, 10);
    r->put_Filename(b);
    SysFreeString(b);
    EXPECT_EQ(u"a.mp3", Filename(r.p));
    // Putting null clears the name, and the getter then returns null, not an empty string.
    r->put_Filename(nullptr);
    BSTR out = reinterpret_cast<BSTR>(0x1);
    r->get_Filename(&out);
    EXPECT_EQ(nullptr, out);
}

TEST_F(FileInfoTest, CopyPropertiesToCopiesTheResultAndSetsTheTargetFlags) {
    Record source, target;
    PutFilename(source.p, u"/music/a/01.mp3");
    source->put_TrackNum(4);
    source->put_TrackCount(11);
    source->put_FonolixMatchCode(FONOLIX_MATCH_EXACT);
    source->put_MatchType(MATCH_TYPE_TXT);
    source->put_POLTMatchCode(3);
    source->set_Options(0x21);
    source->DiscMatch = 1;
    // Gives the target an old score, so that the copy can be seen to drop it.
    CPoltFileInfoTestAccess::SetScore(target.p, 50);

    ASSERT_EQ(S_OK, source->CopyPropertiesTo(target.p));
    EXPECT_EQ(u"/music/a/01.mp3", Filename(target.p));
    LONG v = 0;
    target->get_TrackNum(&v);
    EXPECT_EQ(4, v);
    target->get_TrackCount(&v);
    EXPECT_EQ(11, v);
    PoltFonolixMatchCode code{};
    target->get_FonolixMatchCode(&code);
    EXPECT_EQ(FONOLIX_MATCH_EXACT, code);
    FonolixMatchType type{};
    target->get_MatchType(&type);
    EXPECT_EQ(MATCH_TYPE_TXT, type);
    target->get_POLTMatchCode(&v);
    EXPECT_EQ(3, v);
    target->get_Options(&v);
    EXPECT_EQ(0x21, v);
    EXPECT_EQ(1, target->DiscMatch);
    // Through the setters: a fresh score and both acquisition flags, though the source had neither.
    EXPECT_EQ(-1, target->CachedScore());
    EXPECT_EQ(1, target->TagObtained);
    EXPECT_EQ(1, target->FingerprintObtained);
    // The copy must change the flags of the target only.
    EXPECT_EQ(0, source->TagObtained);
}

TEST_F(FileInfoTest, CopyOntoItself) {
    Record r;
    PutFilename(r.p, u"/m/self.mp3");
    // Source and target are the same object, so the name would be lost if the copy cleared the
    // target before reading the source.
    ASSERT_EQ(S_OK, r->CopyPropertiesTo(r.p));
    EXPECT_EQ(u"/m/self.mp3", Filename(r.p));
}

TEST_F(FileInfoTest, AnswersItsInterfacesButNotIDispatch) {
    Record r;
    struct Case {
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {&IidOf<IUnknown>(), S_OK},          {&IID_IPoltFileInfo, S_OK}, {&IID_IPoltFileInfo2, S_OK},
        {&IID_IPoltFileInfo2_6, S_OK},       {&IidOf<ISupportErrorInfo>(), S_OK},
        {&IidOf<IDispatch>(), E_NOINTERFACE}, {&IID_IPoltFileInfoList, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(c.expected, r->QueryInterface(*c.iid, &out));
        // `out` stays null for the refused interfaces; each successful query added a reference
        // that is given back here.
        if (out) static_cast<IUnknown*>(out)->Release();
    }
    ISupportErrorInfo* sei = nullptr;
    ASSERT_EQ(S_OK, r->QueryInterface(IidOf<ISupportErrorInfo>(), reinterpret_cast<void**>(&sei)));
    EXPECT_EQ(S_OK, sei->InterfaceSupportsErrorInfo(IID_IPoltFileInfo));
    // Rich error information is announced for IPoltFileInfo only, although QueryInterface also
    // answers the later interface.
    EXPECT_EQ(S_FALSE, sei->InterfaceSupportsErrorInfo(IID_IPoltFileInfo2_6));
    sei->Release();
    EXPECT_EQ(r.p, AsOwnFileInfo(static_cast<IPoltFileInfo*>(r.p)));
}

TEST_F(FileInfoTest, InterfaceSlots) {
    // IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so the record's first own method is at 7.
    // IPoltFileInfo runs to 20, IPoltFileInfo2 to 25 and IPoltFileInfo2_6 to 27. Binary clients
    // call by slot, so inserting or reordering a method would send them to the wrong one.
    struct Case {
        const char* name;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    } cases[] = {
        {"get_Filename", SlotOf(&IPoltFileInfo::get_Filename), 7},
        {"put_Filename", SlotOf(&IPoltFileInfo::put_Filename), 8},
        {"get_Fingerprint", SlotOf(&IPoltFileInfo::get_Fingerprint), 9},
        {"put_Fingerprint", SlotOf(&IPoltFileInfo::put_Fingerprint), 10},
        {"get_TrackNum", SlotOf(&IPoltFileInfo::get_TrackNum), 11},
        {"put_TrackNum", SlotOf(&IPoltFileInfo::put_TrackNum), 12},
        {"get_TrackCount", SlotOf(&IPoltFileInfo::get_TrackCount), 13},
        {"put_TrackCount", SlotOf(&IPoltFileInfo::put_TrackCount), 14},
        {"get_Tag", SlotOf(&IPoltFileInfo::get_Tag), 15},
        {"put_Tag", SlotOf(&IPoltFileInfo::put_Tag), 16},
        {"get_Disc", SlotOf(&IPoltFileInfo::get_Disc), 17},
        {"put_Disc", SlotOf(&IPoltFileInfo::put_Disc), 18},
        {"get_FonolixMatchCode", SlotOf(&IPoltFileInfo::get_FonolixMatchCode), 19},
        {"put_FonolixMatchCode", SlotOf(&IPoltFileInfo::put_FonolixMatchCode), 20},
        {"GetExtData", SlotOf(&IPoltFileInfo2::GetExtData), 21},
        {"PutExtData", SlotOf(&IPoltFileInfo2::PutExtData), 22},
        {"GetDataListElement", SlotOf(&IPoltFileInfo2::GetDataListElement), 23},
        {"GetExtDataSerialized", SlotOf(&IPoltFileInfo2::GetExtDataSerialized), 24},
        {"PutExtDataSerialized", SlotOf(&IPoltFileInfo2::PutExtDataSerialized), 25},
        {"get_MatchType", SlotOf(&IPoltFileInfo2_6::get_MatchType), 26},
        {"RetrieveData", SlotOf(&IPoltFileInfo2_6::RetrieveData), 27},
        {"Invoke", SlotOf(&IPoltFileInfo::Invoke), 6},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.slot) << c.name;
}

TEST_F(FileInfoTest, FolderAndFilenameKeys) {
    // The name is split at its last separator, slash or backslash, and a mixed path keeps the
    // earlier ones as they are. With no separator both keys are the whole name.
    struct Case {
        const char16_t* filename;
        const char16_t* folder;
        const char16_t* name;
    } cases[] = {
        {u"C:\\Music\\Album\\01.mp3", u"C:\\Music\\Album", u"01.mp3"},
        {u"/music/album/01.mp3", u"/music/album", u"01.mp3"},
        {u"/music/mixed\\dir/02.mp3", u"/music/mixed\\dir", u"02.mp3"},
        {u"track.mp3", u"track.mp3", u"track.mp3"},
    };
    for (const Case& c : cases) {
        // A new record for each case, because a key once filled is not computed again.
        Record r;
        PutFilename(r.p, c.filename);
        WCHAR folder[260] = {}, name[260] = {};
        EXPECT_EQ(S_OK, r->get_SortFolder(folder, 260));
        EXPECT_EQ(S_OK, r->get_SortFilename(name, 260));
        EXPECT_EQ(std::u16string(c.folder), folder);
        EXPECT_EQ(std::u16string(c.name), name);
    }
}

TEST_F(FileInfoTest, LongNamesStillLoseTheirFilePartInTheFolderKey) {
    Record r;
    // The folder has 301 characters, a slash and 300 letters. The key ends at 259 although the
    // buffer has room for 400, and no part of "song.mp3" appears in it.
    std::u16string folder = u"/" + std::u16string(300, u'f');
    PutFilename(r.p, (folder + u"/song.mp3").c_str());
    WCHAR key[400] = {};
    ASSERT_EQ(S_OK, r->get_SortFolder(key, 400));
    EXPECT_EQ(folder.substr(0, 259), key);
}

TEST_F(FileInfoTest, KeyBufferBounds) {
    Record r;
    PutFilename(r.p, u"/m/abcdef.mp3");
    WCHAR buffer[8];
    std::fill(buffer, buffer + 8, u'#');
    // The size counts the terminator: 5 leaves room for the four characters "abcd" and the NUL.
    EXPECT_EQ(S_OK, r->get_SortFilename(buffer, 5));
    EXPECT_EQ(std::u16string(u"abcd"), buffer);
    EXPECT_EQ(u'#', buffer[5]);  // nothing written past the size
    std::fill(buffer, buffer + 8, u'#');
    // A size of 1 holds the terminator alone, so the result is an empty string and still a
    // success.
    EXPECT_EQ(S_OK, r->get_SortFilename(buffer, 1));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(u'#', buffer[1]);
    EXPECT_EQ(E_INVALIDARG, r->get_SortFilename(buffer, 0));
    EXPECT_EQ(E_INVALIDARG, r->get_SortFolder(buffer, -1));
    EXPECT_EQ(E_POINTER, r->get_SortAlbum(nullptr, 8));

    // An empty key leaves the buffer as it was: no tag, no waveform artist, no name.
    Record empty;
    // Filled with a marker because success does not mean that something was written; callers must
    // initialise the buffer themselves to read an empty key as empty.
    std::fill(buffer, buffer + 8, u'#');
    EXPECT_EQ(S_OK, empty->get_SortAlbum(buffer, 8));
    EXPECT_EQ(S_OK, empty->get_SortArtist(buffer, 8));
    EXPECT_EQ(S_OK, empty->get_SortFolder(buffer, 8));
    EXPECT_EQ(u'#', buffer[0]);
}

TEST_F(FileInfoTest, KeysOnceFilledStay) {
    Record r;
    PutFilename(r.p, u"/a/one.mp3");
    WCHAR key[64] = {};
    // The first read fixes the key at "one.mp3". Renaming the record afterwards does not refresh
    // it, so the filename has to be set before any sort key is read.
    r->get_SortFilename(key, 64);
    PutFilename(r.p, u"/b/two.mp3");
    WCHAR again[64] = {};
    r->get_SortFilename(again, 64);
    EXPECT_EQ(std::u16string(u"one.mp3"), again);
}

TEST_F(FileInfoTest, HighConfidenceByMatchTypeAndScore) {
    // Any value other than 0 and 1 would do, as those two stand for a definite answer.
    constexpr int kUntouched = 7;  // the flag the caller set
    // Types 1 and 2 are confident whatever the score, and type 14 is not even at 100. Type 4
    // passes at 80 and fails at 79; type 7 passes at 90, while type 8 fails at 89. Types 0, 3, 15
    // and -1 leave the caller's flag alone, so a caller has to set it beforehand.
    struct Case {
        LONG type;
        LONG score;
        int expected;
    } cases[] = {
        {1, 0, 1},    {2, -1, 1},   {3, 100, kUntouched},
        {4, 80, 1},   {4, 79, 0},   {5, 100, 1},   {6, 79, 0},
        {7, 90, 1},   {8, 89, 0},   {10, 95, 1},   {12, 90, 1},   {13, 89, 0},
        {14, 100, 0}, {0, 100, kUntouched},  {15, 100, kUntouched},  {-1, 100, kUntouched},
        {4, -1, 0},   {13, -1, 0},  // a record without a disc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " score " << c.score);
        Record r;
        r->put_MatchType(c.type);
        // A planted -1 is the same as no cached score; with no disc the record arrives at -1
        // again, which is below the limits.
        CPoltFileInfoTestAccess::SetScore(r.p, c.score);
        // Trying both start values separates a flag that was written from one that was left as it
        // was.
        for (bool initial : {false, true}) {
            bool flag = initial;
            EXPECT_EQ(S_OK, r->IsHighConfidence(&flag));
            EXPECT_EQ(c.expected == kUntouched ? initial : c.expected == 1, flag);
        }
    }
}

TEST_F(FileInfoTest, WaveformListNeedsAListAndStoresNothingElseOnRefusal) {
    Record r;
    EXPECT_EQ(E_INVALIDARG, r->PutWFList(nullptr));
    IPoltFileInfoList* list = reinterpret_cast<IPoltFileInfoList*>(0x1);
    // After the refused put, the getter succeeds with null: having no list is not an error.
    EXPECT_EQ(S_OK, r->GetWFList(&list));
    EXPECT_EQ(nullptr, list);
}

TEST_F(FileInfoTest, RecordWithoutDiscHasNoExtendedDataOrElement) {
    Record r;
    IPoltExtData* ext = reinterpret_cast<IPoltExtData*>(0x1);
    // A missing disc means different things here: no extended data is a success with null, a
    // missing element is an error. Both calls still overwrite the marker with null.
    EXPECT_EQ(S_OK, r->GetExtData(&ext));
    EXPECT_EQ(nullptr, ext);
    IPoltDataListElement* element = reinterpret_cast<IPoltDataListElement*>(0x1);
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, r->GetDataListElement(1, 0, &element));
    EXPECT_EQ(nullptr, element);
    // Retrieval needs a disc to work on, so its absence is reported as a bad argument although the
    // argument itself is not at fault.
    EXPECT_EQ(E_INVALIDARG, r->RetrieveData(0));
    LONG track = 0, score = 0;
    EXPECT_EQ(E_INVALIDARG, r->GetBestTrackNumForDisc(nullptr, &track, &score));
}

}  // namespace
