// LookupFile against the stand-in's scripted answers: the decision matrix, the entry checks, aborts,
// the lookup lock, the hint texts and the late-bound call.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "tests/engine/jobs/initialized_job.h"
#include "tests/support/com_objects.h"
#include "tests/support/fixtures.h"

namespace {

// Records the status of every TrackIDStatusUpdate; `abortAt` (1-based) answers Abort = 1 to that event.
class StatusSink final : public StackObject<IDispatch> {
public:
    StatusSink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}
    // Lets through the status event with three arguments. They arrive last first: rgvarg[2] is the
    // status and rgvarg[0] the abort flag. The text and the count are brought up to date before
    // onEvent runs, so a handler sees its own event as number `index`, counted from 1. An abortAt
    // of 0 matches no event.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != DISPID_TrackIDStatusUpdate || params->cArgs != 3) return S_OK;
        const LONG status = params->rgvarg[2].lVal;
        if (!events.empty()) events += " ";
        events += std::to_string(status);
        ++count;
        if (onEvent) onEvent(status, count);
        if (count == abortAt) *params->rgvarg[0].plVal = 1;
        return S_OK;
    }
    std::string events;
    int count = 0;
    int abortAt = 0;
    std::function<void(LONG status, int index)> onEvent;
};

// Gives text for type, version and signature alone. The other getters refuse with E_NOTIMPL and
// leave the out value as it was. The object is passed by address and belongs to the fixture.
class Fingerprint final : public StackObject<IPoltFonolixFingerprint> {
public:
    Fingerprint() : StackObject({IDispatch::iid, IFingerprintImpl::iid, IPoltFonolixFingerprint::iid}) {}
    STDMETHODIMP SetFPData(char*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(BSTR* v) override { return Out(u"TWFP", v); }
    STDMETHODIMP get_Version(BSTR* v) override { return Out(u"1", v); }
    STDMETHODIMP get_Signature(BSTR* v) override {
        // With signatureFails set the error goes back before anything is written, which lets a
        // test tell a failure to read the fingerprint from a failure of the lookup.
        return signatureFails ? E_UNEXPECTED : Out(u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", v);
    }
    STDMETHODIMP get_Channels(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SampleRate(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SampleSize(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Offset(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Duration(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Units(BSTR*) override { return E_NOTIMPL; }
    bool signatureFails = false;

private:
    // The new string belongs to the caller, as COM requires for an out BSTR, so a fresh copy is
    // made for each call.
    static HRESULT Out(const char16_t* text, BSTR* v) {
        *v = SysAllocString(text);
        return S_OK;
    }
};

// A scripted lookup answer: a code with discs, a failure of the lookup, or none at all.
struct Answer {
    LONG code = 0;  // 0: not scripted
    const char16_t* discs = u"";
};
// Marks a scripted failure and lies outside the answer codes used in the tables, which start at 1.
// Script turns it into a failing call instead of passing it on as an answer.
constexpr LONG kFails = -1;
const Answer kNone{};
const Answer kFail{kFails, u""};

// Short forms that keep the tables readable. WF and TX select the two stages, the others only
// change how the answers are chosen from: a mode of LOC alone, like a mode of 0, runs no stage,
// fires no event and ends in E_FAIL.
constexpr LONG WF = WAVEFORM_LOOKUP, TX = TEXT_LOOKUP, LOC = TEXT_LOCAL, ME = TEXT_HINT_MULTI_EXACT,
               MF = TEXT_HINT_MULTI_FUZZY, FZ = TEXT_HINT_FUZZY;

class LookupFileTest : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        ResetStandIn();
        Ref<IConnectionPointContainer> container;
        ASSERT_EQ(manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container)), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point), S_OK);
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    }
    void TearDown() override {
        point->Unadvise(cookie);
        InitializedJob::TearDown();
    }
    // The catalogue, after a reset of scripts, failures, log and the last hand-over.
    void ResetStandIn() {
        // Reset drops the catalogue too, so it is built again here. A and B share artist, album
        // and their first three titles and differ in the track count, 3 against 5, so that only
        // the count can separate them. X fits neither the tag nor the named folder. Y is A with a
        // longer second title, which puts it further from the tag than A.
        standin->Reset();
        Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall"});
        Album(u"B", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall", u"Dawn", u"Dusk"});
        Album(u"X", u"Red Desert", u"Beta Group", {u"Sand Storm", u"Dune"});
        Album(u"Y", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain Remastered", u"Night Fall"});
    }
    void Album(const char16_t* id, const char16_t* title, const char16_t* artist,
               std::initializer_list<const char16_t*> tracks) {
        standin->AddAlbumTracks(id, title, artist, tracks);
    }
    // A failure is set for one call, so a later lookup of the same kind is not affected. An answer
    // with code 0 scripts nothing and serves for stages that the row does not reach.
    void Script(LONG method, const Answer& answer) {
        if (answer.code == kFails) {
            standin->Test()->SetFailure(method, E_OUTOFMEMORY, 1);
        } else if (answer.code != 0) {
            Bstr discs(answer.discs);
            standin->Test()->ScriptAnswer(method, answer.code, discs.s);
        }
    }
    // Title and artist fit track 2 of A and B, hence the many "A:2" in the tables. An incomplete
    // tag has an empty album, which weakens the text side in the mixed choice. The caller takes
    // over the new tag, usually in a Ref.
    IPoltTag* Tag(bool complete) {
        IPoltTag* tag = standin->NewTag();
        SetTagText(tag, &IPoltTag::put_Artist, u"Alpha Band");
        SetTagText(tag, &IPoltTag::put_Album, complete ? u"Blue Horizon" : u"");
        SetTagText(tag, &IPoltTag::put_Title, u"Evening Rain");
        return tag;
    }
    // The file, in a folder of `files` MP3 files named after album A, or in one that says nothing.
    std::u16string File(bool named, int files) {
        // The running number gives every call a folder of its own, so the MP3 files of one row are
        // not counted in the next. With `named`, the last two folders and the file name carry
        // artist, album and title.
        const std::string folder = dir.Path() + "/" + std::to_string(++folders) + (named ? "/Alpha Band/Blue Horizon" : "/Music/Misc");
        std::filesystem::create_directories(folder);
        // Write expects a path relative to the temporary folder, so the leading part and its slash
        // are cut off. The looked-up file itself is not created, which keeps the number of files
        // in the folder at exactly `files`.
        for (int i = 0; i < files; ++i) dir.Write(folder.substr(dir.Path().size() + 1) + "/f" + std::to_string(i) + ".mp3", "");
        const std::string file = folder + (named ? "/Evening Rain.mp3" : "/song.mp3");
        return std::u16string(file.begin(), file.end());
    }
    // "D:album/track" for a disc handed over, "L:album album ..." for a list, "-" for nothing.
    std::u16string Handed() {
        IPoltDisc* disc = nullptr;
        IPoltDiscs* discs = nullptr;
        standin->Test()->GetTakenResult(&disc, &discs);
        Ref<IPoltDisc> d(disc);
        Ref<IPoltDiscs> l(discs);
        // A disc is looked at before a list. Album A with track 2 matched reads "D:A/2"; a list of
        // A and B reads "L:A B", without tracks.
        if (disc) {
            Bstr id;
            disc->get_IdText(&id);
            const std::string track = std::to_string(MatchedTrackOf(disc));
            return u"D:" + id.str() + u"/" + std::u16string(track.begin(), track.end());
        }
        if (!discs) return u"-";
        std::u16string text = u"L:";
        LONG n = 0;
        discs->get_Count(&n);
        for (LONG i = 1; i <= n; ++i) {
            Ref<IPoltDisc> item;
            discs->GetDisc(i, &item);
            Bstr id;
            if (item) item->get_IdText(&id);
            text += (i > 1 ? u" " : u"") + id.str();
        }
        return text;
    }
    // The texts the text lookup searched with ("artist / title"), empty when none was made.
    std::u16string TextQuery() {
        // Returns the first text lookup of the log. The log has to be cleared between rows,
        // otherwise the texts of an earlier row would be found.
        for (const auto& [method, detail] : standin->CallLog())
            if (method == STANDIN_LOOKUP_TEXT) return detail;
        return u"";
    }

    testutil::TempDir dir{"polt_lookup"};
    int folders = 0;
    StatusSink sink;
    Fingerprint fp;
    Ref<IConnectionPoint> point;
    DWORD cookie = 0;
};

// Drops the upper byte of every unit, which is harmless for the ASCII texts used here and lets a
// failed comparison print readable text.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST_F(LookupFileTest, DecisionMatrix) {
    // A row gives the mode, the two scripted answers and the surroundings, followed by what the
    // host must see. In "text disc accepted" the waveform answer X:1 does not fit the tag, its
    // texts "Beta Group / Sand Storm" feed the text search, and the answer A:2 fits and is handed
    // over as "D:A/2".
    struct Row {
        const char* name;
        LONG mode;
        Answer waveform, text;
        // The tag and the folder names are set apart because they feed different choices: the tag
        // decides whether a disc is accepted, while a row with the local bit and a named folder
        // can pick its disc by the names in the path.
        bool completeTag, named;
        // Number of MP3 files beside the looked-up one. With 5, the count-guided choice takes B
        // with its five tracks; with 0 there is no count to go by.
        int files;
        // Statuses in the order fired. The waveform stage gives 3 and 5, the text stage 4, 5 and
        // 5, so "3 5 4 5 5" means that both ran and "3 5" that the first one ended the call.
        const char* events;
        const char16_t* handed;
        // 3 goes with a single disc, 5 and 2 with an exact and a fuzzy list, and 1 with nothing
        // handed over, whether the call succeeded or failed.
        LONG match;
        HRESULT hr;
        const char16_t* query = nullptr;  // the text lookup's texts, when checked
    } rows[] = {
        // Waveform stage alone.
        {"single disc", WF, {3, u"A:2"}, kNone, true, false, 0, "3 5", u"D:A/2", 3, S_OK},
        {"single disc not accepted is still handed over", WF, {3, u"X:1"}, kNone, true, false, 0, "3 5", u"D:X/1", 3, S_OK},
        {"single answer without a disc", WF, {3, u""}, kNone, true, false, 0, "3 5", u"-", 1, E_FAIL},
        {"exact list", WF, {5, u"A:2 B:2"}, kNone, true, false, 0, "3 5", u"L:A B", 5, S_OK},
        {"fuzzy list", WF, {2, u"A:2 B:2"}, kNone, true, false, 0, "3 5", u"L:A B", 2, S_OK},
        {"no disc", WF, {1, u""}, kNone, true, false, 0, "3 5", u"-", 1, S_OK},
        {"answer 4", WF, {4, u""}, kNone, true, false, 0, "3 5", u"-", 1, E_FAIL},
        {"answer 7", WF, {7, u""}, kNone, true, false, 0, "3 5", u"-", 1, E_FAIL},
        {"waveform lookup fails", WF, kFail, kNone, true, false, 0, "3 5", u"-", 1, E_OUTOFMEMORY},
        {"exact list kept open but nothing follows", WF | ME, {5, u"A:2 B:2"}, kNone, true, false, 0, "3 5", u"-", 1,
         E_FAIL},
        {"local choice by the file's names", WF | LOC | ME, {5, u"X:1 A:2"}, kNone, false, true, 0, "3 5", u"D:A/2", 3, S_OK},
        {"local choice by the folder's count", WF | LOC | ME, {5, u"X:1 A:2 B:2"}, kNone, false, false, 5, "3 5", u"D:B/2", 3,
         S_OK},
        {"exact list without a text stage or the multi bit", WF | LOC, {5, u"X:1 A:2"}, kNone, false, true, 0, "3 5",
         u"L:X A", 5, S_OK},
        {"local choice finds nothing", WF | LOC | ME, {5, u"X:1"}, kNone, false, false, 0, "3 5", u"L:X", 5, S_OK},
        {"local alone", LOC, {3, u"A:2"}, kNone, true, false, 0, "", u"-", 1, E_FAIL},
        {"empty mode", 0, {3, u"A:2"}, kNone, true, false, 0, "", u"-", 1, E_FAIL},

        // Text stage alone.
        {"text single", TX, kNone, {3, u"A:2"}, true, false, 0, "4 5 5", u"D:A/2", 3, S_OK, u"Alpha Band / Evening Rain"},
        {"text single not accepted, no waveform disc", TX, kNone, {3, u"X:1"}, true, false, 0, "4 5 5", u"D:X/1", 3, S_OK},
        {"text list", TX, kNone, {2, u"A:2 B:2"}, true, false, 0, "4 5 5", u"L:A B", 2, S_OK},
        {"text list by count", TX | FZ, kNone, {2, u"A:2 B:2"}, true, false, 5, "4 5 5", u"D:B/2", 3, S_OK},
        {"text list by count finds nothing", TX | MF, kNone, {2, u"X:1"}, true, false, 0, "4 5 5", u"L:X", 2, S_OK},
        {"text none", TX, kNone, {1, u""}, true, false, 0, "4 5 5", u"-", 1, S_OK},
        {"text lookup fails", TX, kNone, kFail, true, false, 0, "4 5 5", u"-", 1, E_OUTOFMEMORY},
        {"text answer 5", TX, kNone, {5, u"A:2 B:2"}, true, false, 0, "4 5 5", u"-", 1, E_FAIL},
        {"text answer 4 reads as none", TX, kNone, {4, u""}, true, false, 0, "4 5 5", u"-", 1, S_OK},
        {"text answer 9 reads as none", TX, kNone, {9, u""}, true, false, 0, "4 5 5", u"-", 1, S_OK},
        {"text single without a disc", TX, kNone, {3, u""}, true, false, 0, "4 5 5", u"-", 1, E_FAIL},

        // Both stages.
        {"waveform disc accepted ends the call", WF | TX, {3, u"A:2"}, {3, u"X:1"}, true, false, 0, "3 5", u"D:A/2", 3,
         S_OK},
        {"text disc accepted", WF | TX, {3, u"X:1"}, {3, u"A:2"}, true, false, 0, "3 5 4 5 5", u"D:A/2", 3, S_OK,
         u"Beta Group / Sand Storm"},
        {"neither accepted: the waveform disc", WF | TX, {3, u"X:1"}, {3, u"X:2"}, true, false, 0, "3 5 4 5 5", u"D:X/1",
         3, S_OK},
        {"text disc against a waveform list", WF | TX | ME, {5, u"A:2 B:2"}, {3, u"X:2"}, true, false, 5, "3 5 4 5 5",
         u"D:B/2", 3, S_OK},
        {"text disc against a waveform list the count finds nothing in", WF | TX | FZ | MF | LOC, {2, u"X:1"}, {3, u"X:2"}, false,
         false, 0, "3 5 4 5 5", u"L:X", 2, S_OK},
        {"waveform disc over a text list", WF | TX, {3, u"X:1"}, {2, u"A:2 B:2"}, true, false, 0, "3 5 4 5 5", u"D:X/1",
         3, S_OK},
        {"text list by count over an unaccepted waveform disc", WF | TX | FZ, {3, u"X:1"}, {2, u"A:2 B:2"}, true, false,
         5, "3 5 4 5 5", u"D:B/2", 3, S_OK},
        {"waveform disc, no text disc", WF | TX, {3, u"X:1"}, {1, u""}, true, false, 0, "3 5 4 5 5", u"D:X/1", 3, S_OK},
        {"waveform disc, text lookup failed", WF | TX, {3, u"X:1"}, kFail, true, false, 0, "3 5 4 5 5", u"D:X/1", 3,
         S_OK},
        {"waveform disc, text answer 5", WF | TX, {3, u"X:1"}, {5, u"A:2"}, true, false, 0, "3 5 4 5 5", u"-", 1, E_FAIL},
        {"waveform lookup failed, text goes on", WF | TX, kFail, {3, u"A:2"}, true, false, 0, "3 5 4 5 5", u"D:A/2", 3,
         S_OK},
        {"exact list, no text disc", WF | TX, {5, u"A:2 B:2"}, {1, u""}, true, false, 0, "3 5 4 5 5", u"L:A B", 5, S_OK},
        {"exact list by count, no text disc", WF | TX | ME, {5, u"A:2 B:2"}, {1, u""}, true, false, 5, "3 5 4 5 5",
         u"D:B/2", 3, S_OK, u"Alpha Band / Evening Rain"},
        {"exact list by count finds nothing", WF | TX | ME, {5, u"X:1"}, {1, u""}, true, false, 0, "3 5 4 5 5", u"L:X",
         5, S_OK},
        {"exact list against a text list, no hint bits", WF | TX, {5, u"A:2 B:2"}, {2, u"Y:2"}, true, false, 0,
         "3 5 4 5 5", u"L:A B", 5, S_OK},
        {"fuzzy list goes on only with both fuzzy bits", WF | TX | FZ, {2, u"A:2 B:2"}, {3, u"A:2"}, true, false, 0,
         "3 5", u"L:A B", 2, S_OK},
        {"mixed: only the waveform side chooses", WF | TX | FZ | MF, {2, u"A:2"}, {2, u"X:1 X:2"}, true, false, 0,
         "3 5 4 5 5", u"D:A/2", 3, S_OK},
        {"mixed: only the text side chooses", WF | TX | FZ | MF, {2, u"X:1"}, {2, u"B:2"}, true, false, 0, "3 5 4 5 5",
         u"D:B/2", 3, S_OK},
        {"mixed: text closer by 10 with a complete tag", WF | TX | FZ | MF, {2, u"Y:2"}, {2, u"A:2"}, true, false, 0,
         "3 5 4 5 5", u"D:A/2", 3, S_OK},
        {"mixed: text closer by 10, incomplete tag", WF | TX | FZ | MF, {2, u"Y:2"}, {2, u"A:2"}, false, false, 0,
         "3 5 4 5 5", u"L:A", 2, S_OK},
        {"mixed: the same on an exact list", WF | TX | ME, {5, u"Y:2"}, {2, u"A:2"}, false, false, 0, "3 5 4 5 5",
         u"L:Y", 5, S_OK},
        {"mixed: waveform closer", WF | TX | FZ | MF, {2, u"A:2"}, {2, u"Y:2"}, true, false, 0, "3 5 4 5 5", u"D:A/2", 3,
         S_OK},
        {"mixed: the exact count brings the waveform side near", WF | TX | ME, {5, u"Y:2"}, {2, u"B:2"}, true, false, 3,
         "3 5 4 5 5", u"D:Y/2", 3, S_OK},
        {"mixed: without that count the text side", WF | TX | ME, {5, u"Y:2"}, {2, u"B:2"}, true, false, 0, "3 5 4 5 5",
         u"D:B/2", 3, S_OK},
        {"local choice hands its disc to the text stage", WF | TX | FZ | MF | LOC, {2, u"X:1 A:2"}, {1, u""}, false,
         true, 0, "3 5 4 5 5", u"D:A/2", 3, S_OK, u"Alpha Band / Evening Rain"},
        {"exact list votes the hint texts", WF | TX | LOC | ME, {5, u"X:1 A:3 B:3"}, {1, u""}, false, false, 0,
         "3 5 4 5 5", u"L:X A B", 5, S_OK, u"Alpha Band / Night Fall"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Also removes answers that the last row left unused. "Waveform disc accepted ends the
        // call" scripts a text answer that is not asked for; without the reset the next row would
        // get it.
        ResetStandIn();
        sink.events.clear();
        sink.count = 0;
        Script(STANDIN_LOOKUP_WAVEFORM, row.waveform);
        Script(STANDIN_LOOKUP_TEXT, row.text);
        Ref<IPoltTag> tag(Tag(row.completeTag));
        Bstr file(File(row.named, row.files).c_str());
        // The -1 is no result of the method, so a call that did not write the value would be
        // noticed.
        LONG match = -1;
        EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, row.mode, 0, &match), row.hr);
        EXPECT_EQ(match, row.match);
        EXPECT_EQ(sink.events, row.events);
        EXPECT_EQ(Narrow(Handed()), Narrow(row.handed));
        if (row.query) {
            EXPECT_EQ(Narrow(TextQuery()), Narrow(row.query));
        }
        // Checked for every row, so each way out of LookupFile, also the failing ones, must give
        // the lock back. A depth left at 1 would keep other threads from looking up.
        LONG depth = -1;
        DWORD owner = 0;
        standin->Test()->GetLookupLockState(&depth, &owner);
        EXPECT_EQ(depth, 0);
    }
}

TEST_F(LookupFileTest, EntryChecksInOrder) {
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str()), empty(u"");
    LONG match = -1;
    // The remaining arguments are valid, so the refusal can come only from the missing out
    // pointer.
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF, 0, nullptr), E_POINTER);
    // Rows that break two rules at once fix the order of the checks. The last one has neither tag
    // nor name and also asks for a completion event with a hint bit: it must give E_INVALIDARG and
    // not the text error.
    struct Case {
        const char* name;
        bool fingerprint;
        BSTR filename;
        IPoltTag* tag;
        LONG mode, eventOnCompletion;
        HRESULT hr;
        const char16_t* errorText;
    } cases[] = {
        {"no fingerprint, no text lookup", false, file.s, tag, WF | LOC, 0, E_INVALIDARG, nullptr},
        {"completion event with a hint bit", true, file.s, tag, WF | TX | FZ, 1, E_INVALIDARG, nullptr},
        {"the fingerprint check comes first", false, file.s, tag, WF | FZ, 1, E_INVALIDARG, nullptr},
        {"no tag and an empty name", true, empty.s, nullptr, WF | TX, 0, POLTFonolix_NoTextAvailable,
         u"No text available"},
        {"no tag and no name", true, nullptr, nullptr, LOC, 0, POLTFonolix_NoTextAvailable, u"No text available"},
        {"the hint check comes before the text check", true, nullptr, nullptr, TX | ME, 1, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        // Clears the error object of this thread. Without it, a case that sets no error text would
        // find the one left by the case before.
        SetErrorInfo(0, nullptr);
        match = -1;
        EXPECT_EQ(manager->LookupFile(c.fingerprint ? &fp : nullptr, c.filename, c.tag, c.mode, c.eventOnCompletion,
                                      &match),
                  c.hr);
        // A call refused at the entry leaves 0 in `match` and fires no event, whereas a lookup
        // that began and then failed leaves 1. A host can tell the two apart by this.
        EXPECT_EQ(match, 0);
        EXPECT_EQ(sink.events, "");
        EXPECT_EQ(Narrow(ErrorInfoText()), Narrow(c.errorText ? c.errorText : u""));
    }
    // A name without a tag is text enough, and no waveform stage is needed when the text stage runs.
    match = -1;
    // The waveform stage is asked for but has no fingerprint, so it is passed over without an
    // event and the text stage runs alone, as "4 5 5" shows.
    EXPECT_EQ(manager->LookupFile(nullptr, file.s, nullptr, WF | TX, 0, &match), S_OK);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(sink.events, "4 5 5");
}

TEST_F(LookupFileTest, AbortAtEachEvent) {
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str());
    // Waveform 3 (not accepted), 5; text 4, 5, 5.
    const LONG lookupsBefore[] = {0, 1, 1, 1, 2};
    for (int at = 1; at <= 5; ++at) {
        SCOPED_TRACE(at);
        ResetStandIn();
        Script(STANDIN_LOOKUP_WAVEFORM, {3, u"X:1"});
        Script(STANDIN_LOOKUP_TEXT, {3, u"A:2"});
        sink.events.clear();
        // The sink compares abortAt with a running count, so the count must start again at 0 or
        // the abort would land on the wrong event.
        sink.count = 0;
        sink.abortAt = at;
        LONG match = -1;
        EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF | TX, 0, &match), E_FAIL);
        EXPECT_EQ(match, 1);
        EXPECT_EQ(sink.count, at);
        // Shows that an abort takes effect at once: no later event is fired and no further lookup
        // is made. At the fifth event the fitting disc A:2 has already been found, and still
        // nothing is handed over and the match is 1.
        EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM) + CallCount(STANDIN_LOOKUP_TEXT), lookupsBefore[at - 1]);
        EXPECT_EQ(Narrow(Handed()), "-");
    }
    sink.abortAt = 0;
}

TEST_F(LookupFileTest, ManagerNotInitialisedOrShutDownMeanwhile) {
    Ref<IPOLTFonolixManager3> fresh;
    ASSERT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&fresh)), S_OK);
    Ref<IConnectionPointContainer> container;
    // The events belong to the manager that fires them, so the sink must be connected to the fresh
    // one as well. It is disconnected again before the second half, which uses the fixture's
    // manager.
    fresh->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container));
    Ref<IConnectionPoint> freshPoint;
    container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &freshPoint);
    DWORD freshCookie = 0;
    ASSERT_EQ(freshPoint->Advise(&sink, &freshCookie), S_OK);
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str());
    struct Case {
        LONG mode;
        const char* events;
    } cases[] = {{WF, "3"}, {TX, "4"}, {WF | TX, "3"}};
    for (const Case& c : cases) {
        sink.events.clear();
        LONG match = -1;
        EXPECT_EQ(fresh->LookupFile(&fp, file.s, tag, c.mode, 0, &match), E_FAIL);
        EXPECT_EQ(match, 1);
        EXPECT_EQ(sink.events, c.events);
    }
    EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM) + CallCount(STANDIN_LOOKUP_TEXT), 0);
    freshPoint->Unadvise(freshCookie);

    // A host that shuts the manager down from the first event.
    sink.events.clear();
    sink.count = 0;
    // Shutdown comes from inside the event, between the start of the stage and its lookup.
    // LookupFile must therefore look at the manager's state after the event has returned; a check
    // made before it would let the lookup through.
    sink.onEvent = [&](LONG, int index) {
        if (index == 1) manager->Shutdown();
    };
    LONG match = -1;
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF | TX, 0, &match), E_FAIL);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(sink.events, "3");
    EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM), 0);
    sink.onEvent = nullptr;
}

TEST_F(LookupFileTest, CompletionEventStartsTheWaveformLookupOnly) {
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str());
    LONG match = -1;
    Script(STANDIN_LOOKUP_WAVEFORM, {3, u"A:2"});
    // With the last argument set, the call returns as soon as the waveform lookup has been
    // started. The scripted disc is not waited for: no event 5 follows, the text stage is left
    // out, the match stays 1 and nothing is handed over.
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF | TX, 1, &match), S_OK);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(sink.events, "3");
    EXPECT_EQ(CallCount(STANDIN_LOOKUP_WAVEFORM), 1);
    EXPECT_EQ(CallCount(STANDIN_LOOKUP_TEXT), 0);
    EXPECT_EQ(Narrow(Handed()), "-");
    // The failure holds for one call and is used up by the next line. The error after it can thus
    // come only from the fingerprint, whose signature is read before the lookup begins.
    standin->Test()->SetFailure(STANDIN_LOOKUP_WAVEFORM, E_ACCESSDENIED, 1);
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF, 1, &match), E_ACCESSDENIED);
    // The fingerprint's texts are read first.
    fp.signatureFails = true;
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF, 1, &match), E_UNEXPECTED);
    EXPECT_EQ(match, 1);
    fp.signatureFails = false;
}

TEST_F(LookupFileTest, FailingHandOversAreReturned) {
    Ref<IPoltTag> tag(Tag(false));
    Bstr file(File(false, 0).c_str());
    // A failing hand-over changes the result code but not the match, which keeps the value of the
    // decision: a single disc that could not be handed over still reports 3, together with
    // E_ACCESSDENIED.
    struct Case {
        LONG mode;
        Answer waveform;
        LONG failing;
        LONG match;
    } cases[] = {
        {WF | LOC | ME, {5, u"X:1"}, STANDIN_TAKE_RESULT_DISCS, 5},  // the list after a failed local choice
        {WF, {2, u"A:2"}, STANDIN_TAKE_RESULT_DISCS, 2},
        {WF, {3, u"A:2"}, STANDIN_TAKE_RESULT_DISC, 3},
    };
    for (const Case& c : cases) {
        ResetStandIn();
        Script(STANDIN_LOOKUP_WAVEFORM, c.waveform);
        // Has to come after the reset, which would remove the failure again.
        standin->Test()->SetFailure(c.failing, E_ACCESSDENIED, 1);
        LONG match = -1;
        EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, c.mode, 0, &match), E_ACCESSDENIED);
        EXPECT_EQ(match, c.match);
    }
}

TEST_F(LookupFileTest, HintTagAndFileName) {
    Bstr file(File(false, 0).c_str());
    LONG match = -1;
    // The caller's tag, its title empty: the service gets the file name to take texts from.
    Ref<IPoltTag> untitled(standin->NewTag());
    SetTagText(untitled, &IPoltTag::put_Artist, u"Alpha Band");
    SetTagText(untitled, &IPoltTag::put_HintText, u"hint");
    // The artist comes from the caller's tag and the missing title from the file name: "song.mp3"
    // becomes "song". The hint text set in the tag does not appear in the search.
    EXPECT_EQ(manager->LookupFile(nullptr, file.s, untitled, TX, 0, &match), S_OK);
    EXPECT_EQ(Narrow(TextQuery()), "Alpha Band / song");

    // No tag: the file's own, read through the manager, fills the hint tag; the file name is not passed.
    ResetStandIn();
    Bstr name(file.s), field(u"Artist"), artist(u"Gamma Ray"), titleField(u"Title"), title(u"Solar Wind");
    standin->Test()->AddFileTag(name.s, field.s, artist.s);
    standin->Test()->AddFileTag(name.s, titleField.s, title.s);
    EXPECT_EQ(manager->LookupFile(nullptr, file.s, nullptr, TX, 0, &match), S_OK);
    EXPECT_EQ(Narrow(TextQuery()), "Gamma Ray / Solar Wind");
}

TEST_F(LookupFileTest, TheLockIsHeldFromBeforeTheFirstEventToTheReturn) {
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str());
    // The waveform disc does not fit the tag, so the text stage follows and the lock is observed
    // over the full five events of both stages.
    Script(STANDIN_LOOKUP_WAVEFORM, {3, u"X:1"});
    Script(STANDIN_LOOKUP_TEXT, {3, u"A:2"});
    std::vector<LONG> depths;
    sink.onEvent = [&](LONG, int) {
        LONG depth = -1;
        DWORD owner = 0;
        standin->Test()->GetLookupLockState(&depth, &owner);
        // Records the depth only if this thread owns the lock and -1 otherwise, so one comparison
        // checks owner and depth together. Five times 1 means that the lock is held during every
        // event and was taken once, not nested.
        depths.push_back(owner == GetCurrentThreadId() ? depth : -1);
    };
    LONG match = -1;
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF | TX, 0, &match), S_OK);
    sink.onEvent = nullptr;
    EXPECT_EQ(depths, std::vector<LONG>(5, 1));
    std::vector<std::u16string> locks;
    for (const auto& [method, detail] : standin->CallLog())
        if (method == STANDIN_LOCK || method == STANDIN_UNLOCK) locks.push_back(detail);
    // The log notes the name of the locker for taking and for releasing. Two entries in all show
    // that the lock is not let go and taken again between the stages.
    EXPECT_EQ(locks, (std::vector<std::u16string>{u"LookupFile", u"LookupFile"}));
}

TEST_F(LookupFileTest, AHandlersOwnLookupDoesNotReplaceTheAnswer) {
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str());
    // Answers of the same kind are used in the order they were scripted: the first goes to
    // LookupFile, the second to the lookup made by the handler.
    Script(STANDIN_LOOKUP_WAVEFORM, {5, u"A:2 B:2"});
    Script(STANDIN_LOOKUP_WAVEFORM, {3, u"X:1"});  // the handler's
    // The handler looks up through the same control, on the same thread, inside the held lock.
    sink.onEvent = [&](LONG status, int index) {
        // The second event is the 5 that follows the waveform lookup. At that point the answer is
        // known but not yet evaluated, which is where a nested lookup could replace it.
        if (status != STATUS_FONOLIX_CheckForAbort || index != 2) return;
        IDispatch* object = nullptr;
        ASSERT_EQ(control->CreateObject(POLT_OBJECT_DISC_MATCHER, &object), S_OK);
        Ref<IPoltDiscMatcher> own(static_cast<IPoltDiscMatcher*>(object));
        Bstr a(u"TWFP"), b(u"1"), c(u"1 2 3");
        LONG code = 0;
        own->LookupWaveform(a.s, b.s, c.s, 0, &code);
        EXPECT_EQ(code, 3);
    };
    LONG match = -1;
    EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, WF, 0, &match), S_OK);
    sink.onEvent = nullptr;
    // The outer call must report its own list of A and B and not the handler's disc X, so it has
    // to take its answer out of the matcher's reach before the event is fired.
    EXPECT_EQ(match, 5);
    EXPECT_EQ(Narrow(Handed()), "L:A B");
}

TEST_F(LookupFileTest, DiscsTheServiceCannotTakeAreNotChosen) {
    Ref<IPoltTag> tag(Tag(true));
    // The same disc ends differently with the stages: alone it gives E_FAIL, with a text stage
    // after it the call goes on and ends as an ordinary no-match. Where a list is at hand, the
    // list goes out in place of the disc.
    struct Row {
        const char* name;
        LONG mode;
        Answer waveform, text;
        int files;
        const char16_t* handed;
        LONG match;
        HRESULT hr;
    } rows[] = {
        {"waveform disc without a text stage", WF, {3, u"A:2"}, kNone, 0, u"-", 1, E_FAIL},
        {"waveform disc before a text stage", WF | TX, {3, u"A:2"}, {1, u""}, 0, u"-", 1, S_OK},
        {"text disc", TX, kNone, {3, u"A:2"}, 0, u"-", 1, S_OK},
        {"count-guided choice", WF | TX | ME, {5, u"A:2 B:2"}, {1, u""}, 5, u"L:A B", 5, S_OK},
        {"mixed choice", WF | TX | ME, {5, u"Y:2"}, {2, u"A:2"}, 0, u"L:Y", 5, S_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetStandIn();
        // Set after the reset and before the scripts, so that it holds for the discs of this row's
        // answers.
        standin->Test()->SetOption(STANDIN_DISCS_LEGACY, 0);
        Script(STANDIN_LOOKUP_WAVEFORM, row.waveform);
        Script(STANDIN_LOOKUP_TEXT, row.text);
        Bstr file(File(false, row.files).c_str());
        LONG match = -1;
        EXPECT_EQ(manager->LookupFile(&fp, file.s, tag, row.mode, 0, &match), row.hr);
        EXPECT_EQ(match, row.match);
        EXPECT_EQ(Narrow(Handed()), Narrow(row.handed));
        // Counts the attempts, not the results: a disc that cannot be taken must be sorted out
        // beforehand and not offered and refused.
        EXPECT_EQ(CallCount(STANDIN_TAKE_RESULT_DISC), 0);
    }
    Ref<IPoltDiscs> list(Discs(u"A:2"));
    Bstr file(u"x.mp3");
    IPoltDiscLegacy* disc = nullptr;
    // The direct call takes the same choice without a lookup. It reports that the hints led to
    // nothing and leaves the out pointer null.
    EXPECT_EQ(manager->ResolveLookup(list, 0, 0, 0, 0, file.s, tag, 0, &disc), POLTFonolix_TextHintsFailed);
    EXPECT_EQ(disc, nullptr);
}

TEST_F(LookupFileTest, LateBound) {
    Ref<IPoltTag> tag(Tag(true));
    Bstr file(File(false, 0).c_str());
    Script(STANDIN_LOOKUP_WAVEFORM, {3, u"A:2"});
    // Filled last argument first, as IDispatch expects: args[4] is the fingerprint and args[0] the
    // completion flag. The variants only borrow the objects and the string, so they are not
    // cleared; VariantClear would release what fp, tag and file still own.
    VARIANT args[5];
    for (VARIANT& v : args) VariantInit(&v);
    args[4].vt = VT_DISPATCH, args[4].pdispVal = &fp;
    args[3].vt = VT_BSTR, args[3].bstrVal = file.s;
    args[2].vt = VT_DISPATCH, args[2].pdispVal = tag;
    args[1].vt = VT_I4, args[1].lVal = WF;
    args[0].vt = VT_I4, args[0].lVal = 0;
    DISPPARAMS params{args, nullptr, 5, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(manager->Invoke(DISPID_MANAGER_LOOKUPFILE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                              nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // The out value of the method comes back as the return value of the call, here 3 for the
    // single disc.
    EXPECT_EQ(result.lVal, 3);
    EXPECT_EQ(Narrow(Handed()), "D:A/2");

    // "No text available" reaches the late-bound caller with its description.
    Bstr empty(u"");
    // Reuses the array for a call without text: an empty name, a null tag and the text stage. A
    // variant of type VT_DISPATCH with a null pointer stands for the missing object.
    args[3].bstrVal = empty.s;
    args[2].pdispVal = nullptr;
    args[1].lVal = TX;
    EXCEPINFO excep{};
    // A failing method is reported as DISP_E_EXCEPTION, and its own code and text travel in the
    // EXCEPINFO. The first call passed null there, since it was expected to succeed.
    EXPECT_EQ(manager->Invoke(DISPID_MANAGER_LOOKUPFILE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep,
                              nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, POLTFonolix_NoTextAvailable);
    EXPECT_EQ(Narrow(TakeExceptionText(&excep)), "No text available");
}

}  // namespace
