// One file's lookups: every answer code of the identifier, waveform and text lookups, the lookup lock
// around lookup and fetch, failures of each component call, and the abort answers.
#include "engine/jobs/lookup_queries.h"

#include <gtest/gtest.h>

#include "tests/engine/jobs/job_fixture.h"

using platform::ComPtr;

namespace {

class LookupQueries : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        AddAlbum(u"AL", 5, u"5");
        AddAlbum(u"TW", 2, u"2");
        fingerprint = WavFingerprint();
        standin->Test()->ClearCallLog();
    }
    // A record with a tag (and the fingerprint), so no acquisition event is fired.
    ComPtr<CPoltFileInfo> Tagged(const char16_t* name, IPoltTag* tag, bool withFingerprint = true) {
        ComPtr<CPoltFileInfo> info = Record(name);
        info->put_Tag(tag);
        if (withFingerprint) info->put_Fingerprint(fingerprint.Get());
        return info;
    }
    ComPtr<IPoltFonolixFingerprint> fingerprint;
};

// Shows the order of the two identifier lookups: the tag's own identifier is tried first, and the
// iTunes_POLT_IDs field is the fallback. E_FAIL means neither gave anything to go on, while a
// well-formed field ends in S_OK even when no disc comes out of it.
TEST_F(LookupQueries, IdentifiersCarriedByTheTag) {
    struct Case {
        const char* name;
        const char16_t* file;
        const char16_t* id;
        const char16_t* itunes;  // the "iTunes_POLT_IDs" field
        const char16_t* trackText;
        HRESULT result;
        // Separate from the result: it reports the service call alone, so it stays S_OK in rows
        // where the helper itself returns E_FAIL.
        HRESULT lookupHr;
        const char* events;
        // Expected text from Describe: album, # and track, then the match type and the answer
        // code. AL#3/1/3/1 is track 3 of AL, found by type 1 (the tag's identifier) with code 3; a
        // pair match has type 2. "null" means no list was handed back.
        const char* items;
    } cases[] = {
        {"identifier known", u"a.ogg", u"AL-3", u"5+AL+AL-3", u"3", S_OK, S_OK, "S4", "AL#3/1/3/1"},
        {"identifier unknown, no field", u"a.ogg", u"ZZ-1", u"", u"3", E_FAIL, S_OK, "S4", "null"},
        {"pair with track 3", u"a.ogg", u"", u"12+AL+AL-3", u"3", S_OK, S_OK, "S4", "AL#3/2/3/1"},
        {"pair, album known only", u"a.ogg", u"", u"12+X+AL", u"4", S_OK, S_OK, "S4", "AL#4/2/3/1"},
        {"pair, track beyond the count", u"a.ogg", u"", u"12+AL+AL-3", u"13", S_OK, S_OK, "", "null"},
        {"pair, no track number", u"a.ogg", u"", u"12+AL+AL-3", u"", S_OK, S_OK, "", "null"},
        {"pair, disc too short", u"a.ogg", u"", u"12+TW+TW-1", u"3", S_OK, S_OK, "S4", "null"},
        {"pair unknown", u"a.ogg", u"", u"12+Q+R", u"3", S_OK, S_OK, "S4", "null"},
        {"field without two plus signs", u"a.ogg", u"", u"12+AL", u"3", E_FAIL, S_OK, "", "null"},
        {"no field", u"a.ogg", u"", u"", u"3", E_FAIL, S_OK, "", "null"},
    };
    // The track comes from the tag's track number, not from the pair: 12+X+AL with track 4 gives
    // AL#4. The leading 12 is the track count and is checked before asking, so track 13 leaves the
    // journal empty. Track 3 of TW passes that check, is asked for (S4) and then fails because the
    // disc has two tracks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        ComPtr<IPoltTag> tag = Tag(u"Band", u"T3", u"AL", c.id);
        SetTagText(tag.Get(), &IPoltTag::put_TrackNumberText, c.trackText);
        Bstr field(u"iTunes_POLT_IDs"), value(c.itunes);
        tag->SetNamedField(field.s, value.s);
        ComPtr<CPoltFileInfo> info = Tagged(c.file, tag.Get());
        ComPtr<IPoltFileInfoList> list;
        // Starts as a value no row expects, so a helper that forgets to write it fails the test.
        HRESULT lookupHr = E_UNEXPECTED;
        EXPECT_EQ(IdentifyByTagIds(*job, info.Get(), &list, &lookupHr, 0x3310), c.result);
        EXPECT_EQ(lookupHr, c.lookupHr);
        EXPECT_EQ(sink.JournalText(), c.events);
        EXPECT_EQ(Describe(list.Get()), c.items);
    }
    // Without the lookup lock: the two lookups hand back their disc directly.
    EXPECT_EQ(CallCount(STANDIN_LOCK), 0);
}

TEST_F(LookupQueries, IdentifierLookupFailuresAndAborts) {
    ComPtr<IPoltTag> tag = Tag(u"Band", u"T3", u"AL", u"AL-3");
    {
        SCOPED_TRACE("the lookup fails");
        // The failure has to be used up by one call: the abort rows below reuse this tag and
        // expect the same lookup to succeed when the abort value is 2.
        Fail(STANDIN_LOOKUP_BY_TAG_ID, E_OUTOFMEMORY);
        ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", tag.Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        EXPECT_EQ(IdentifyByTagIds(*job, info.Get(), &list, &lookupHr, 0x3310), E_FAIL);  // no pair field
        // The error of the first lookup survives the fall through to the missing pair field, so
        // the caller can tell a failed service from an unknown identifier.
        EXPECT_EQ(lookupHr, E_OUTOFMEMORY);
        EXPECT_EQ(list.Get(), nullptr);
    }
    {
        SCOPED_TRACE("the pair lookup fails");
        Fail(STANDIN_LOOKUP_BY_IDS, E_OUTOFMEMORY);
        ComPtr<IPoltTag> paired = Tag(u"Band", u"T3");
        SetTagText(paired.Get(), &IPoltTag::put_TrackNumberText, u"3");
        Bstr field(u"iTunes_POLT_IDs"), value(u"5+AL+AL-3");
        paired->SetNamedField(field.s, value.s);
        ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", paired.Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        // Unlike the case above, a failing pair lookup still returns S_OK, because the field
        // itself was usable. The failure shows in lookupHr alone.
        EXPECT_EQ(IdentifyByTagIds(*job, info.Get(), &list, &lookupHr, 0x3310), S_OK);
        EXPECT_EQ(lookupHr, E_OUTOFMEMORY);
        EXPECT_EQ(list.Get(), nullptr);
    }
    struct Abort {
        LONG value;
        HRESULT result;
    } aborts[] = {{1, E_ABORT}, {2, S_OK}};  // only 1 stops the identifier lookups
    for (const Abort& a : aborts) {
        SCOPED_TRACE(a.value);
        sink.Clear();
        // Counts journal events from zero, so 0 answers the very first event with the abort value;
        // -1 turns aborting off.
        sink.abortAt = 0;
        sink.abortValue = a.value;
        ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", tag.Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        EXPECT_EQ(IdentifyByTagIds(*job, info.Get(), &list, &lookupHr, 0x3310), a.result);
        EXPECT_EQ(list.Get() != nullptr, a.result == S_OK);
    }
    // Without this the next block would still run with the last row's abort setting.
    sink.abortAt = -1;
    {
        SCOPED_TRACE("an MP3 tag without the second interface");
        ComPtr<IPoltTag> old = Tag(u"Band", u"T3");
        standin->Test()->SetTagInterfaces(old.Get(), 0, 0);
        ComPtr<CPoltFileInfo> info = Tagged(u"a.mp3", old.Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        // The missing interface has its own error code, distinct from the E_FAIL that a tag
        // without identifiers gives.
        EXPECT_EQ(IdentifyByTagIds(*job, info.Get(), &list, &lookupHr, 0x3310), POLTFonolix_POLTControlVersion);
        EXPECT_EQ(list.Get(), nullptr);
    }
}

// The answer codes of the waveform and the text lookups and the lists they give.
struct AnswerCase {
    const char* name;
    LONG code;
    const char16_t* discs;
    const char* items;  // with the type of the path replaced by `T`; the no-match record keeps no code
};
// Shared by the waveform and text tests, which must treat the codes alike. Code 3 gives one disc,
// 2 and 5 give a list in the service's order. Codes 4 and 7 end in the no-match record although a
// disc is scripted, and so does code 3 without a disc. That record shows type 14 and code 1
// whatever the service answered.
const AnswerCase kAnswers[] = {
    {"one disc", 3, u"AL:2", "AL#2/T/3/1"},
    {"several, fuzzy", 2, u"AL:1 TW:2", "AL#1/T/2/1 TW#2/T/2/1"},
    {"several, near exact", 5, u"TW:1 AL:4", "TW#1/T/5/1 AL#4/T/5/1"},
    {"none", 1, u"", "-/14/1/0"},
    {"code 4", 4, u"AL:2", "-/14/1/0"},
    {"code 7", 7, u"AL:2", "-/14/1/0"},
    {"one disc but none kept", 3, u"", "-/14/1/0"},
};

std::string WithType(std::string items, int type) {
    // Searching from the start again is fine because the inserted number can never form another
    // /T/, so the loop ends. With type 8, AL#1/T/2/1 becomes AL#1/8/2/1; the T in TW is left
    // alone, as the slashes are part of the match.
    for (size_t at = items.find("/T/"); at != std::string::npos; at = items.find("/T/"))
        items.replace(at, 3, "/" + std::to_string(type) + "/");
    return items;
}

TEST_F(LookupQueries, EveryWaveformAnswerCode) {
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        standin->Test()->ClearCallLog();
        Script(STANDIN_LOOKUP_WAVEFORM, c.code, c.discs);
        // Artist and title are empty on purpose: the waveform lookup has to work from the
        // fingerprint without any text.
        ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", Tag(u"", u"").Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = E_UNEXPECTED;
        EXPECT_EQ(WaveformLookupHelper(*job, info.Get(), &list, &lookupHr, 0x3310), S_OK);
        EXPECT_EQ(lookupHr, S_OK);
        EXPECT_EQ(sink.JournalText(), "S3");
        EXPECT_EQ(Describe(list.Get()), WithType(c.items, MATCH_TYPE_WF));
        // The lock covers the lookup and the fetch of its answer.
        std::vector<LONG> calls = Calls();
        // Stops the test here if the log is too short, since front(), [1] and back() below would
        // otherwise read past its end.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), STANDIN_LOCK);
        EXPECT_EQ(calls[1], STANDIN_LOOKUP_WAVEFORM);
        EXPECT_EQ(calls.back(), STANDIN_UNLOCK);
        EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"WaveformLookupHelper", u"WaveformLookupHelper"}));
        // Kept on the record and reused without a second lookup.
        ComPtr<IPoltFileInfoList> stored, again;
        info->GetWFList(&stored);
        EXPECT_EQ(stored.Get(), list.Get());
        // The repeat must return the same list object, add no event and make no service call. This
        // holds for the no-match rows too, so a miss is remembered and not asked again.
        EXPECT_EQ(WaveformLookupHelper(*job, info.Get(), &again, &lookupHr, 0x3310), S_OK);
        EXPECT_EQ(again.Get(), list.Get());
        EXPECT_EQ(lookupHr, S_OK);
        EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM), 1);
        EXPECT_EQ(sink.JournalText(), "S3");
    }
}

TEST_F(LookupQueries, EveryTextAnswerCode) {
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        standin->Test()->ClearCallLog();
        Script(STANDIN_LOOKUP_TEXT, c.code, c.discs);
        ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", Tag(u"Band", u"T2").Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = E_UNEXPECTED;
        EXPECT_EQ(TextLookupHelper(*job, u"shown.ogg", info.Get(), &list, &lookupHr, 0x3310, 1), S_OK);
        EXPECT_EQ(lookupHr, S_OK);
        EXPECT_EQ(sink.JournalText(), "S4");
        EXPECT_EQ(Describe(list.Get()), WithType(c.items, MATCH_TYPE_TXT));
        std::vector<LONG> calls = Calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), STANDIN_LOCK);
        EXPECT_EQ(calls[1], STANDIN_LOOKUP_TEXT);
        EXPECT_EQ(calls.back(), STANDIN_UNLOCK);
        EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"TextLookupHelper", u"TextLookupHelper"}));
    }
}

// The two helpers differ when the lookup call itself fails: waveform gives no list, text gives the
// no-match list, and both report the error in lookupHr. When the lookup succeeds but its answer
// cannot be fetched, both give the no-match list and lookupHr stays S_OK.
TEST_F(LookupQueries, FailingComponentCallsGiveTheNoMatchListOrNone) {
    struct Case {
        const char* name;
        bool waveform;
        LONG failing;
        HRESULT lookupHr;
        const char* items;
    } cases[] = {
        {"waveform lookup fails", true, STANDIN_LOOKUP_WAVEFORM, E_OUTOFMEMORY, "null"},
        {"waveform answer cannot be fetched", true, STANDIN_GET_LAST_RESULT_DISC, S_OK, "-/14/1/0"},
        {"text lookup fails", false, STANDIN_LOOKUP_TEXT, E_OUTOFMEMORY, "-/14/1/0"},
        {"text answer cannot be fetched", false, STANDIN_GET_LAST_RESULT_DISC, S_OK, "-/14/1/0"},
        {"a disc list cannot be fetched", true, STANDIN_GET_LAST_RESULT_DISCS, S_OK, "-/14/1/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool discList = c.failing == STANDIN_GET_LAST_RESULT_DISCS;
        // The disc list is fetched for an answer with several discs, so that row scripts code 2
        // with two discs; the other rows use code 3 with one.
        Script(c.waveform ? STANDIN_LOOKUP_WAVEFORM : STANDIN_LOOKUP_TEXT, discList ? 2 : 3, discList ? u"AL:2 TW:1" : u"AL:2");
        Fail(c.failing, E_OUTOFMEMORY);
        ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", Tag(u"Band", u"T2").Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        HRESULT hr = c.waveform ? WaveformLookupHelper(*job, info.Get(), &list, &lookupHr, 0x3310)
                                : TextLookupHelper(*job, u"a.ogg", info.Get(), &list, &lookupHr, 0x3310, 1);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(lookupHr, c.lookupHr);
        EXPECT_EQ(Describe(list.Get()), c.items);
        LONG depth = -1;
        DWORD owner = 0;
        standin->Test()->GetLookupLockState(&depth, &owner);
        EXPECT_EQ(depth, 0);  // unlocked on every path
        // Clears the injected failure and the script for the next row. The albums have to be added
        // again afterwards, as in SetUp.
        standin->Reset();
        AddAlbum(u"AL", 5, u"5");
        AddAlbum(u"TW", 2, u"2");
    }
}

TEST_F(LookupQueries, WithoutTheQueryFactoryTheControlAnswers) {
    standin->Test()->SetOption(STANDIN_OFFER_QUERY_FACTORY, 0);
    Script(STANDIN_LOOKUP_TEXT, 2, u"AL:1 TW:2");
    ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", Tag(u"Band", u"T2").Get());
    ComPtr<IPoltFileInfoList> list;
    HRESULT lookupHr = S_OK;
    EXPECT_EQ(TextLookupHelper(*job, u"a.ogg", info.Get(), &list, &lookupHr, 0x3310, 1), S_OK);
    // Same list as the "several, fuzzy" row gives with type 8, so callers cannot tell which route
    // answered.
    EXPECT_EQ(Describe(list.Get()), "AL#1/8/2/1 TW#2/8/2/1");
}

// The record's path is "Other - T4.mp3" while the tag's artist is Band. An empty title is filled
// with T4, yet the artist stays Band, so the file name fills the gap and does not replace what the
// tag has. With parsing disabled the title is sent empty.
TEST_F(LookupQueries, TheTextLookupTakesTheFileNameOnlyWithoutATitle) {
    struct Case {
        const char* name;
        const char16_t* title;
        LONG options;
        const char16_t* query;  // what the service saw: artist / title
    } cases[] = {
        {"titled tag", u"T2", 0x3310, u"Band / T2"},
        {"untitled tag", u"", 0x3310, u"Band / T4"},
        {"untitled, no file-name parsing", u"", 0x3310 | FONOLIX_DISABLE_FILENAME_PARSING, u"Band / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin->Test()->ClearCallLog();
        ComPtr<CPoltFileInfo> info = Tagged(u"/m/Other - T4.mp3", Tag(u"Band", c.title).Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        EXPECT_EQ(TextLookupHelper(*job, u"x", info.Get(), &list, &lookupHr, c.options, 1), S_OK);
        LONG n = 0;
        standin->Test()->GetCallLogSize(&n);
        std::u16string detail;
        for (LONG i = 0; i < n; ++i) {
            LONG method = 0;
            Bstr text;
            standin->Test()->GetCallEntry(i, &method, nullptr, &text);
            // Picks the query text out of the log by method, since lock and fetch calls are logged
            // as well.
            if (method == STANDIN_LOOKUP_TEXT) detail = text.str();
        }
        EXPECT_EQ(detail, c.query);
    }
}

TEST_F(LookupQueries, TheHostsTagKeepsItsIdentifier) {
    ComPtr<IPoltTag> tag = Tag(u"Band", u"T2", u"AL", u"AL-2");
    ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", tag.Get());
    ComPtr<IPoltFileInfoList> list;
    HRESULT lookupHr = S_OK;
    EXPECT_EQ(TextLookupHelper(*job, u"a.ogg", info.Get(), &list, &lookupHr, 0x3310, 1), S_OK);
    EXPECT_EQ(TextOf(tag.Get(), &IPoltTag::get_IdText), u"AL-2");
    // Type 8 shows that the match came from the text lookup, even though the tag carries an
    // identifier that would also lead to AL-2.
    EXPECT_EQ(Describe(list.Get()), "AL#2/8/3/1");  // the copy still carried the texts
}

TEST_F(LookupQueries, DisabledQueriesAndAMissingFingerprintAskNothing) {
    ComPtr<CPoltFileInfo> info = Tagged(u"a.ogg", Tag(u"Band", u"T2").Get(), false);
    // Marks the fingerprint as already asked for, so the helper does not request it from the host
    // and the journal stays empty.
    info->FingerprintObtained = 1;  // nothing to be had
    ComPtr<IPoltFileInfoList> list;
    HRESULT lookupHr = E_UNEXPECTED;
    EXPECT_EQ(WaveformLookupHelper(*job, info.Get(), &list, &lookupHr, 0x3310), S_OK);
    EXPECT_EQ(lookupHr, S_OK);
    // Nothing was asked, so there is no list at all, in contrast to the no-match list that follows
    // an answer of "none".
    EXPECT_EQ(list.Get(), nullptr);
    EXPECT_EQ(WaveformLookupHelper(*job, info.Get(), &list, &lookupHr, 0x3310 | FONOLIX_DISABLE_WF_QUERIES), S_OK);
    EXPECT_EQ(TextLookupHelper(*job, u"a", info.Get(), &list, &lookupHr, 0x3310 | FONOLIX_DISABLE_TEXT_QUERIES, 1),
              S_OK);
    EXPECT_EQ(list.Get(), nullptr);
    EXPECT_EQ(sink.JournalText(), "");
    // Not even the lookup lock is taken when there is nothing to ask.
    EXPECT_EQ(Calls(), std::vector<LONG>{});
}

// Here an answer of 2 to the status event ends the lookup with E_ABORT, whereas the identifier
// lookups carry on after it. In the acquisition rows the abort answers the host request itself:
// for the fingerprint that is event 1, after S10, and for the tag it is event 0.
TEST_F(LookupQueries, AnAbortBeforeTheLookupOrInTheAcquisitionEndsIt) {
    struct Case {
        const char* name;
        bool waveform;
        bool acquire;  // the record still needs its tag or fingerprint from the host
        int abortAt;
        LONG value;
        const char* events;
    } cases[] = {
        {"waveform status, Abort 2", true, false, 0, 2, "S3"},
        {"text status, Abort 2", false, false, 0, 2, "S4"},
        {"fingerprint request", true, true, 1, 1, "S10 GFI"},
        {"tag request", false, true, 0, 1, "GTI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        sink.abortAt = c.abortAt;
        sink.abortValue = c.value;
        ComPtr<CPoltFileInfo> info = c.acquire ? Record(u"/missing/x.mp3") : Tagged(u"a.ogg", Tag(u"B", u"T").Get());
        ComPtr<IPoltFileInfoList> list;
        HRESULT lookupHr = S_OK;
        HRESULT hr = c.waveform ? WaveformLookupHelper(*job, info.Get(), &list, &lookupHr, 0x3310)
                                : TextLookupHelper(*job, u"a", info.Get(), &list, &lookupHr, 0x3310, 1);
        EXPECT_EQ(hr, E_ABORT);
        EXPECT_EQ(sink.JournalText(), c.events);
        // The abort must take effect before the service is reached. The log is kept across the
        // rows, so a call made by an earlier one would show up here as well.
        EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM) + CallCount(STANDIN_LOOKUP_TEXT), 0);
    }
    sink.abortAt = -1;
}

}  // namespace
