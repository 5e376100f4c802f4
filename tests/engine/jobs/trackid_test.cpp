// The single-file job: the mode and options matrix (stages run, events, list code, match code, per-file
// codes), an abort at each event, lookups that all fail, the single-result list, and the COM TrackID.
#include "engine/jobs/trackid_job.h"

#include <gtest/gtest.h>

#include "engine/jobs/identify_file.h"
#include "tests/engine/jobs/job_fixture.h"

using platform::ComPtr;

namespace {

// Runs one file's identification against scripted lookup answers and checks the outcome through
// the journal of events, the returned codes and the text form of the resulting list. Some tests go
// through Run, which calls TrackIDCore with an explicit mode; the others call IdentifyFile,
// MakeSingleResultList or the manager's TrackID. Answers must be scripted before the run that uses
// them. The loops that compare the journal clear the sink and reset the catalogue, so that one row
// cannot feed the next.
constexpr LONG kAll = 0x3320;
constexpr LONG kSingle = 0x3310;

class TrackIDTest : public SongFixture {
protected:
    struct Outcome {
        HRESULT hr;
        LONG code;
        ComPtr<IPoltFileInfoList> list;
    };
    Outcome Run(CPoltFileInfo* info, LONG options, LONG mode) {
        Outcome o{E_UNEXPECTED, -1, nullptr};
        o.hr = TrackIDCore(*job, info, options, &o.code, &o.list, mode);
        return o;
    }
};

TEST_F(TrackIDTest, ModesAndOptionsDecideTheStages) {
    struct Case {
        const char* name;
        LONG mode;
        LONG options;
        const char16_t* id;       // the tag's identifier
        LONG waveCode;            // scripted waveform answer (0: the catalogue's, which knows no waveform)
        const char16_t* waveDiscs;
        LONG textCode;            // scripted answer of the first `textScripts` text lookups (0: the catalogue's)
        const char16_t* textDiscs;
        // With a textCode of 1 and a count of 2 both text lookups come back empty and the row ends
        // without a match; with a count of 1 the second lookup reaches the catalogue and finds
        // AL#3.
        int textScripts;
        // S entries are the stages in the order reported, and the closing C entry is the
        // completion with its match code. In the row with three candidates, S3 is followed by one
        // S4 S5 pair per candidate and a last S4 for the plain text.
        const char* events;
        LONG listCode;
        LONG matchCode;
        // In these rows the number after the track follows the lookup that found it: 1 for the
        // identifier, 5 for the waveform, 8 for plain text, 11 for album and title, and 14 where
        // there is no match.
        const char* items;
    } cases[] = {
        {"single: identifier found, nothing else asked", 2, kSingle, u"AL-3", 0, u"", 0, u"", 1, "S4 C3", 5, 3,
         "AL#3/1/3/1"},
        {"single: good waveform result stops", 2, kSingle, u"", 3, u"AL:3", 0, u"", 1, "S3 C3", 5, 3, "AL#3/5/3/1"},
        {"single + extra: candidates and plain text as well", 2, kSingle | FONOLIX_EXTRA_TEXT_QUERIES, u"", 3,
         u"AL:3", 0, u"", 1, "S3 S4 S5 S4 C3", 5, 3, "AL#3/5/3/1"},
        {"single: no waveform result, plain text", 2, kSingle, u"", 1, u"", 0, u"", 1, "S3 S4 C3", 5, 3, "AL#3/8/3/1"},
        {"single: nothing anywhere", 2, kSingle, u"", 1, u"", 1, u"", 2, "S3 S4 S4 C1", 2, 1, "-/14/1/0"},
        {"all: candidates and plain text", 1, kAll, u"", 3, u"AL:3", 0, u"", 1, "S3 S4 S5 S4 C2", 6, 2, "AL#3/5/3/3"},
        {"all: three candidates, best first", 1, kAll, u"", 5, u"AL:1 AL:2 AL:3", 0, u"", 1,
         "S3 S4 S5 S4 S5 S4 S5 S4 C2", 6, 2, "AL#3/5/5/3 AL#1/5/5/3 AL#2/5/5/3"},
        {"all: no plain text lookup", 1, kAll | FONOLIX_DISABLE_TEXT_LOOKUPS, u"", 3, u"AL:3", 0, u"", 1, "S3 S4 S5 C2",
         6, 2, "AL#3/5/3/3"},
        {"all: album and title after an empty text answer", 1, kAll, u"", 1, u"", 1, u"", 1, "S3 S4 S4 C2", 6, 2,
         "AL#3/11/3/3"},
        {"all: no waveform queries", 1, kAll | FONOLIX_DISABLE_WF_QUERIES, u"", 3, u"AL:3", 0, u"", 1, "S4 C2", 6, 2,
         "AL#3/8/3/3"},
        {"all: no text queries", 1, kAll | FONOLIX_DISABLE_TEXT_QUERIES, u"", 3, u"AL:3", 0, u"", 1, "S3 S5 C2", 6, 2,
         "AL#3/5/3/3"},
        {"album: like all", 3, kAll, u"", 3, u"AL:3", 0, u"", 1, "S3 S4 S5 S4 C2", 6, 2, "AL#3/5/3/3"},
        // The single-result core always identifies as TrackID does: every candidate is looked up.
        {"album single through the core", 4, kSingle | FONOLIX_EXTRA_TEXT_QUERIES, u"", 5, u"AL:3 OT:1", 0, u"", 1,
         "S3 S4 S5 S4 S5 S4 C3", 5, 3, "AL#3/5/5/1"},
        {"library file", 5, kAll, u"", 3, u"AL:3", 0, u"", 1, "S3 S4 S5 S4 C2", 6, 2, "AL#3/5/3/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        standin->Test()->ClearCallLog();
        if (c.waveCode) Script(STANDIN_LOOKUP_WAVEFORM, c.waveCode, c.waveDiscs);
        for (int i = 0; c.textCode && i < c.textScripts; ++i) Script(STANDIN_LOOKUP_TEXT, c.textCode, c.textDiscs);
        ComPtr<CPoltFileInfo> info = Song(u"AL", c.id);
        Outcome o = Run(info.Get(), c.options, c.mode);
        EXPECT_EQ(o.hr, S_OK);
        EXPECT_EQ(sink.JournalText(), c.events);
        EXPECT_EQ(ListCode(o.list.Get()), c.listCode);
        EXPECT_EQ(o.code, c.matchCode);
        EXPECT_EQ(Describe(o.list.Get()), c.items);
        // The completion event and the caller must be handed the very same list object, so
        // pointers are compared, not contents.
        EXPECT_EQ(sink.completedList.Get(), o.list.Get());
        // Every item carries the input's fingerprint.
        ComPtr<IPoltFileInfo> first;
        ComPtr<IPoltFonolixFingerprint> fp;
        if (o.list && SUCCEEDED(o.list->GetFileInfo(1, &first))) first->get_Fingerprint(&fp);
        EXPECT_EQ(fp.Get(), fingerprint.Get());
        ResetCatalogue();
    }
}

// Calls IdentifyFile itself, so the journals hold no completion entry. The waveform answer names
// two discs, yet with extra text queries just one S4 S5 pair appears before the plain text's S4,
// and both discs stay in the list. The core's album single row above looks up both and returns
// one.
TEST_F(TrackIDTest, TheAlbumSingleModeStopsEarlyAndTakesTheFirstCandidate) {
    struct Case {
        const char* name;
        LONG options;
        const char16_t* id;
        const char* events;
        const char* items;
    } cases[] = {
        {"identifier stops", kSingle, u"AL-3", "S4", "AL#3/1/3/1"},
        {"no candidates or text without extra", kSingle, u"", "S3", "AL#3/5/5/1 OT#1/5/5/1"},
        {"extra: the first candidate only", kSingle | FONOLIX_EXTRA_TEXT_QUERIES, u"", "S3 S4 S5 S4",
         "AL#3/5/5/1 OT#1/5/5/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        Script(STANDIN_LOOKUP_WAVEFORM, 5, u"AL:3 OT:1");
        ComPtr<CPoltFileInfo> info = Song(u"AL", c.id);
        ComPtr<IPoltFileInfoList> list;
        HRESULT result = E_UNEXPECTED;
        EXPECT_EQ(IdentifyFile(*job, info.Get(), &list, &result, c.options, IDENTIFY_ALBUM_SINGLE), S_OK);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(sink.JournalText(), c.events);
        EXPECT_EQ(Describe(list.Get()), c.items);
        ResetCatalogue();
    }
}

// An aborted run still completes: it returns S_OK, raises the completion event with code 1 and
// hands back a list holding just the copy of the input. The record has no tag or fingerprint, so
// that the events for obtaining them are among the abort points.
TEST_F(TrackIDTest, AnAbortAtEachEventEndsTheRunWithoutResult) {
    // A record without tag or fingerprint: "GTI GT S10 GFI GF S3 S4 S5 S4 S4" up to TrackIDComplete.
    const char* full[] = {"GTI", "GT", "S10", "GFI", "GF", "S3", "S4", "S5", "S4"};
    const int n = sizeof(full) / sizeof(full[0]);
    for (int at = 0; at < n; ++at) {
        SCOPED_TRACE(full[at]);
        sink.Clear();
        // Counts events from 0, and the aborting event is itself journaled: at 2 the journal reads
        // GTI GT S10 C1.
        sink.abortAt = at;
        sink.tagForGetTag = ComPtr<IDispatch>(Tag(u"Band", u"T3", u"AL").Get());
        sink.fingerprintForGet = ComPtr<IDispatch>(fingerprint.Get());
        Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
        ComPtr<CPoltFileInfo> info = Record(u"/m/x.mp3");
        Outcome o = Run(info.Get(), kAll, IDENTIFY_TRACK_ALL);
        EXPECT_EQ(o.hr, S_OK);
        std::string expected;
        for (int i = 0; i <= at; ++i) expected += std::string(full[i]) + " ";
        EXPECT_EQ(sink.JournalText(), expected + "C1");
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(ListCode(o.list.Get()), LIST_MATCH_NONE);
        EXPECT_EQ(Describe(o.list.Get()), "-/14/1/0");  // the copy of the input
        ResetCatalogue();
    }
    sink.abortAt = -1;
    sink.tagForGetTag = nullptr;
    sink.fingerprintForGet = nullptr;
}

// The two lookups fail with different codes so that the returned one shows its source: the text
// lookup's E_ACCESSDENIED wins over the waveform's E_OUTOFMEMORY. The outputs are filled in on
// this failure too, with the copy of the input ending in 5 where a plain miss ends in 0.
TEST_F(TrackIDTest, WhenEveryLookupFailsTheTextErrorIsReturned) {
    Fail(STANDIN_LOOKUP_WAVEFORM, E_OUTOFMEMORY, -1);
    Fail(STANDIN_LOOKUP_TEXT, E_ACCESSDENIED, -1);
    ComPtr<CPoltFileInfo> info = Song();
    Outcome o = Run(info.Get(), kSingle, IDENTIFY_TRACK_SINGLE);
    EXPECT_EQ(o.hr, E_ACCESSDENIED);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(ListCode(o.list.Get()), LIST_MATCH_ERROR);
    EXPECT_EQ(Describe(o.list.Get()), "-/14/1/5");
    EXPECT_EQ(sink.JournalText(), "S3 S4 S4 C1");
    // A failing waveform lookup alone is not a failure of the identification.
    Fail(STANDIN_LOOKUP_TEXT, S_OK, 0);
    // The waveform lookup still fails here; only the text failure was lifted, so the match with
    // code 3 has to come from the text side.
    ComPtr<CPoltFileInfo> again = Song(u"ZZ");
    o = Run(again.Get(), kSingle, IDENTIFY_TRACK_SINGLE);
    EXPECT_EQ(o.hr, S_OK);
    EXPECT_EQ(o.code, 3);
    Fail(STANDIN_LOOKUP_WAVEFORM, S_OK, 0);
}

// Both rows return match code 3. Confidence shows only in the item's last number: 1 when tag and
// path agree with the track found, 2 when the tag names someone else and the path gives no
// support.
TEST_F(TrackIDTest, TheSingleResultIsCodedByItsConfidence) {
    struct Case {
        const char* name;
        const char16_t* artist;
        const char16_t* title;
        LONG matchCode;
        const char* items;
    } cases[] = {
        {"high confidence", u"Band", u"T3", 3, "AL#3/5/3/1"},
        {"low confidence", u"Someone", u"Else", 3, "AL#3/5/3/2"},
    };
    // Taken by position, one path per row of cases, so a new row needs a path here as well.
    const char16_t* names[] = {u"/m/Band/AL/03 - T3.mp3", u"/m/song.mp3"};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
        Script(STANDIN_LOOKUP_TEXT, 1, u"");
        Script(STANDIN_LOOKUP_TEXT, 1, u"");
        ComPtr<CPoltFileInfo> info = Record(names[row++]);
        info->put_Tag(Tag(c.artist, c.title, u"AL").Get());
        info->put_Fingerprint(fingerprint.Get());
        Outcome o = Run(info.Get(), kSingle, IDENTIFY_TRACK_SINGLE);
        EXPECT_EQ(o.code, c.matchCode);
        EXPECT_EQ(Describe(o.list.Get()), c.items);
    }
}

// An empty source is an error, but an entry without a match is a valid single result, and the new
// list is coded LIST_MATCH_TRACK_SINGLE even then.
TEST_F(TrackIDTest, MakeSingleResultList) {
    ComPtr<CPoltFileInfoList> source;
    ASSERT_EQ(CPoltFileInfoList::Create(&source), S_OK);
    ComPtr<IPoltFileInfoList> out;
    EXPECT_EQ(MakeSingleResultList(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(MakeSingleResultList(source.Get(), nullptr), E_POINTER);
    EXPECT_TRUE(FAILED(MakeSingleResultList(source.Get(), &out)));  // empty
    ComPtr<CPoltFileInfo> none = Record(u"x");
    source->AddFileInfo(none.Get());  // MATCH_TYPE_NONE
    EXPECT_EQ(MakeSingleResultList(source.Get(), &out), S_OK);
    EXPECT_EQ(Describe(out.Get()), "-/14/1/0");
    EXPECT_EQ(ListCode(out.Get()), LIST_MATCH_TRACK_SINGLE);
}

TEST_F(TrackIDTest, TheComMethodNormalisesTheOptionsAndRunsHere) {
    IPOLTFonolixManager3* m = manager;
    ComPtr<CPoltFileInfo> info = Song(u"AL", u"AL-3");
    LONG code = -1;
    ComPtr<IPoltFileInfoList> list;
    EXPECT_EQ(m->TrackID(nullptr, 0, &code, &list), E_INVALIDARG);
    // 1 is the asynchronous bit alone, and 48 is 0x10 plus 0x20, the single and the all bit
    // together. Options other than 0 need exactly one of those two.
    EXPECT_EQ(m->TrackID(info.Get(), 1, &code, &list), E_INVALIDARG);   // no return bit
    EXPECT_EQ(m->TrackID(info.Get(), 48, &code, &list), E_INVALIDARG);  // both
    EXPECT_EQ(sink.JournalText(), "");
    EXPECT_EQ(m->TrackID(info.Get(), 0, &code, &list), S_OK);
    LONG stored = 0;
    info->get_Options(&stored);
    // Options of 0 stand for the defaults, which are written back to the record as the value of
    // kSingle.
    EXPECT_EQ(stored, 0x3310);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Describe(list.Get()), "AL#3/1/3/1");
    EXPECT_EQ(sink.JournalText(), "S4 C3");
    // Outcome arguments may be null.
    EXPECT_EQ(m->TrackID(info.Get(), kAll, nullptr, nullptr), S_OK);
    // A host's own file info is refused, not cast.
    // (Only QueryInterface is called on it, so any object will do.)
    auto* foreign = reinterpret_cast<IPoltFileInfo*>(static_cast<IDispatch*>(&sink));
    EXPECT_EQ(m->TrackID(foreign, 0, &code, &list), E_INVALIDARG);
}

// The run reports its first stage and stops there as an aborted one does: S_OK, code 1 and no call
// to either lookup.
TEST_F(TrackIDTest, AnUninitialisedManagerCompletesWithoutResult) {
    manager->Shutdown();
    IPOLTFonolixManager3* m = manager;
    ComPtr<CPoltFileInfo> info = Song();
    LONG code = -1;
    ComPtr<IPoltFileInfoList> list;
    EXPECT_EQ(m->TrackID(info.Get(), kAll, &code, &list), S_OK);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ListCode(list.Get()), LIST_MATCH_NONE);
    EXPECT_EQ(sink.JournalText(), "S3 C1");
    EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM) + CallCount(STANDIN_LOOKUP_TEXT), 0);
}

}  // namespace
