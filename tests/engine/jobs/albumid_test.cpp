// The album job end to end against the stand-in: both return modes on a small library of tagged,
// untagged and compilation albums with stray files, the run's codes, an abort at each kind of event,
// the worker thread, and the prefetch thread beside the identifying thread.
#include "engine/jobs/albumid_job.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "engine/jobs/prefetch.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/threads.h"
#include "results/fileinfolists.h"
#include "tests/engine/jobs/job_fixture.h"
#include "tests/support/com_objects.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// Both sets of options let tags come from the host alone, so a file without a tag on its record
// shows up in the journal as a GTI event.
constexpr LONG kSingle = FONOLIX_RETURN_SINGLE | FONOLIX_GET_TAG_FROM_APP;
constexpr LONG kAll = FONOLIX_RETURN_ALL | FONOLIX_GET_TAG_FROM_APP;

// The host's sink: one word per event ("A8" album status 8, "S5" track status 5, "C2" TrackIDComplete,
// "AC3" AlbumIDComplete, "GTI" GetTagInfo ...), and an Abort for the n-th occurrence of one word.
class AlbumSink final : public StackObject<IDispatch> {
public:
    AlbumSink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}

    // Events are compared with this word as they are journalled. The occurrence counts from 1 and
    // starts again when the journal is cleared.
    std::string abortWord;
    int abortOccurrence = 1;
    // The result lists of the last AlbumIDComplete. They stay null when the event brings none,
    // which is how the tests recognise an aborted run.
    ComPtr<IPoltFileInfoLists> completed;
    ComPtr<IPoltFileInfoList> completedInput;
    // Lets a test tell whether the completion came on its own thread or on a worker.
    DWORD completeThread = 0;
    int completions = 0;

    // Returns a copy made under the lock, because worker and prefetch threads may add events while
    // a test is reading.
    std::vector<std::string> Journal() {
        std::lock_guard<std::mutex> guard(lock_);
        return journal_;
    }
    // The abort settings are left as they are, so a test may set them before or after this call.
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        journal_.clear();
        completed.Reset();
        completions = 0;
    }
    // Takes the lock through Journal, so it must not be called with lock_ already held: std::mutex
    // cannot be locked twice by one thread.
    int CountOf(const std::string& word) {
        int n = 0;
        for (const std::string& w : Journal()) n += w == word;
        return n;
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        // DISPPARAMS stores the arguments in reverse order. With five arguments the first one,
        // arg(0), is rgvarg[4].
        auto arg = [params](UINT i) -> VARIANT& { return params->rgvarg[params->cArgs - 1 - i]; };
        std::string word;
        LONG* abort = nullptr;
        switch (id) {
            case DISPID_TrackIDStatusUpdate:
                word = "S" + std::to_string(arg(0).lVal);
                // The pointer for the abort answer is the third argument here but the fifth of the
                // album status.
                abort = arg(2).plVal;
                break;
            case DISPID_AlbumIDStatusUpdate:
                word = "A" + std::to_string(arg(0).lVal);
                abort = arg(4).plVal;
                break;
            // The completion events offer no abort, so the pointer stays null and the check at the
            // end passes them by.
            case DISPID_TrackIDComplete:
                word = "C" + std::to_string(arg(0).lVal);
                break;
            case DISPID_AlbumIDComplete: {
                word = "AC" + std::to_string(arg(0).lVal);
                // The braces of this case end the guard before the journal is locked further down.
                // Held any longer, it would make the thread block on its own lock.
                std::lock_guard<std::mutex> guard(lock_);
                // Emptied first, so that a null argument leaves null here instead of the lists of
                // an earlier run.
                completed.Reset();
                completedInput.Reset();
                if (arg(2).pdispVal)
                    arg(2).pdispVal->QueryInterface(IPoltFileInfoLists::iid, reinterpret_cast<void**>(&completed));
                if (arg(1).pdispVal)
                    arg(1).pdispVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&completedInput));
                completeThread = GetCurrentThreadId();
                ++completions;
                break;
            }
            case DISPID_GetTag:
                word = "GT";
                abort = arg(2).plVal;
                break;
            case DISPID_GetTagInfo:
                word = "GTI";
                abort = arg(2).plVal;
                break;
            case DISPID_GetFingerprint:
                word = "GF";
                abort = arg(2).plVal;
                break;
            case DISPID_GetFingerprintInfo:
                word = "GFI";
                abort = arg(2).plVal;
                break;
            default:
                // Events without a case of their own still leave a trace, so a comparison of the
                // whole journal notices them.
                word = "E" + std::to_string(id);
        }
        int occurrence = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            journal_.push_back(word);
            // The new word is already in the journal and counts itself, so the first event of a
            // kind has occurrence 1. Adding and counting under one lock gives two threads with the
            // same word different numbers.
            for (const std::string& w : journal_) occurrence += w == word;
        }
        // Written for the one chosen occurrence; at any other event the abort value is left as the
        // caller set it.
        if (abort && word == abortWord && occurrence == abortOccurrence) *abort = 1;
        return S_OK;
    }

private:
    std::mutex lock_;
    std::vector<std::string> journal_;
};

struct Song {
    const char16_t* file;
    const char16_t* artist;  // null: the host has no tag for the file
    const char16_t* title;
    const char16_t* album;
};

class AlbumIDTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_EQ(point->Advise(&album, &albumCookie), S_OK);
        Album(u"AA", u"Alpha Album", u"Alpha Band", 0, {u"Alpha Dawn", u"Alpha Noon", u"Alpha Dusk", u"Alpha Night"});
        Album(u"BB", u"Beta Album", u"Beta Band", 0, {u"Beta Sea", u"Beta Shore", u"Beta Waves"});
        Album(u"VA", u"Various Hits", u"Various Artists", 1,
              {u"Hit Red", u"Hit Green", u"Hit Blue", u"Hit Gold", u"Hit Grey"});
    }
    void TearDown() override {
        // The sink must be disconnected while the connection point of the base fixture still
        // exists, so this comes before the base TearDown.
        point->Unadvise(albumCookie);
        JobFixture::TearDown();
    }

    // Numbers the tracks in the order given, with ids such as "AA-1". On a compilation each track
    // has its own artist, "Someone"; on the other albums the track artist stays empty.
    void Album(const char16_t* id, const char16_t* title, const char16_t* artist, LONG compilation,
               std::vector<const char16_t*> tracks) {
        const std::string n = std::to_string(tracks.size());
        Bstr bid(id), btitle(title), bartist(artist), rank(u""), count(std::u16string(n.begin(), n.end()).c_str());
        standin->Test()->AddAlbum(bid.s, btitle.s, bartist.s, compilation, rank.s, count.s);
        for (size_t t = 0; t < tracks.size(); ++t) {
            const std::string k = std::to_string(t + 1);
            Bstr tid((std::u16string(id) + u"-" + std::u16string(k.begin(), k.end())).c_str()), ttitle(tracks[t]),
                tartist(compilation ? u"Someone" : u""), sig(u"");
            standin->Test()->AddTrack(bid.s, tid.s, ttitle.s, tartist.s, sig.s);
        }
    }

    ComPtr<CPoltFileInfoList> Files(const std::vector<Song>& songs) {
        ComPtr<CPoltFileInfoList> list;
        CPoltFileInfoList::Create(&list);
        for (const Song& s : songs) {
            ComPtr<CPoltFileInfo> info;
            CPoltFileInfo::Create(&info);
            info->put_Filename(BStr(s.file).Get());
            // Without an artist the record gets no tag at all, and the title and album of the song
            // are not looked at.
            if (s.artist) {
                ComPtr<IPoltTag> tag;
                tag.Attach(standin->NewTag());
                SetTagText(tag.Get(), &IPoltTag::put_Artist, s.artist);
                SetTagText(tag.Get(), &IPoltTag::put_Title, s.title);
                SetTagText(tag.Get(), &IPoltTag::put_Album, s.album);
                info->put_Tag(tag.Get());
            }
            list->AddFileInfo(info.Get());
        }
        return list;
    }

    // The library: an album of four tagged files, one of three with an untagged third file, a compilation
    // of five, and two untagged strays the service does not know.
    ComPtr<CPoltFileInfoList> Library() {
        // The first stray stands between tracks 2 and 3 of the Alpha album, so an album has to be
        // put together across a file that does not belong to it. The third Beta file has nothing
        // but its path to tell what it is.
        return Files({
            {u"/m/Alpha Band/Alpha Album/01 Alpha Dawn.mp3", u"Alpha Band", u"Alpha Dawn", u"Alpha Album"},
            {u"/m/Alpha Band/Alpha Album/02 Alpha Noon.mp3", u"Alpha Band", u"Alpha Noon", u"Alpha Album"},
            {u"/m/Stray/lost one.mp3", nullptr, nullptr, nullptr},
            {u"/m/Alpha Band/Alpha Album/03 Alpha Dusk.mp3", u"Alpha Band", u"Alpha Dusk", u"Alpha Album"},
            {u"/m/Alpha Band/Alpha Album/04 Alpha Night.mp3", u"Alpha Band", u"Alpha Night", u"Alpha Album"},
            {u"/m/Beta Band/Beta Album/01 Beta Sea.mp3", u"Beta Band", u"Beta Sea", u"Beta Album"},
            {u"/m/Beta Band/Beta Album/02 Beta Shore.mp3", u"Beta Band", u"Beta Shore", u"Beta Album"},
            {u"/m/Beta Band/Beta Album/03 Beta Waves.mp3", nullptr, nullptr, nullptr},
            {u"/m/Various/Various Hits/01 Hit Red.mp3", u"Someone", u"Hit Red", u"Various Hits"},
            {u"/m/Various/Various Hits/02 Hit Green.mp3", u"Someone", u"Hit Green", u"Various Hits"},
            {u"/m/Various/Various Hits/03 Hit Blue.mp3", u"Someone", u"Hit Blue", u"Various Hits"},
            {u"/m/Various/Various Hits/04 Hit Gold.mp3", u"Someone", u"Hit Gold", u"Various Hits"},
            {u"/m/Various/Various Hits/05 Hit Grey.mp3", u"Someone", u"Hit Grey", u"Various Hits"},
            {u"/m/Stray/lost two.mp3", nullptr, nullptr, nullptr},
        });
    }

    // Each group as "code:album#track,album#track..." ("-" for a record without disc).
    static std::vector<std::string> Groups(IPoltFileInfoLists* lists) {
        std::vector<std::string> out;
        LONG n = 0;
        // A run that was aborted has no lists, and this then gives an empty vector.
        if (!lists || FAILED(lists->get_Count(&n))) return out;
        for (LONG i = 1; i <= n; ++i) {
            ComPtr<IPoltFileInfoList> g;
            lists->GetFileInfoList(i, &g);
            LONG code = 0, count = 0;
            g->GetListMatchCode(&code);
            g->get_Count(&count);
            std::string text = std::to_string(code) + ":";
            for (LONG k = 1; k <= count; ++k) {
                ComPtr<IPoltDisc> disc;
                g->GetFileInfoFields(k, nullptr, nullptr, nullptr, nullptr, nullptr, &disc, nullptr);
                if (k > 1) text += ",";
                if (!disc) {
                    text += "-";
                    continue;
                }
                Bstr id;
                disc->get_IdText(&id);
                LONG track = 0;
                disc->get_MatchedTrack(&track);
                std::u16string t = id.str();
                // Cutting each character down to one byte is enough, as the album ids used here
                // are plain ASCII such as "VA".
                text += std::string(t.begin(), t.end()) + "#" + std::to_string(track);
            }
            out.push_back(text);
        }
        return out;
    }

    struct Outcome {
        // The starting values differ from each result the tests expect, so a value that was never
        // written does not pass as a right one.
        HRESULT hr = E_UNEXPECTED;
        LONG code = -1;
        ComPtr<IPoltFileInfoLists> lists;
    };
    // For runs without the async option: the outputs are filled in by the time AlbumID returns.
    Outcome Run(IPoltFileInfoList* list, LONG options) {
        Outcome o;
        o.hr = manager->AlbumID(list, options, &o.code, &o.lists);
        return o;
    }

    AlbumSink album;
    DWORD albumCookie = 0;
};

TEST_F(AlbumIDTest, SingleResultRunGivesAlbumsInTrackOrderAndStraysAlone) {
    auto list = Library();
    Outcome o = Run(list.Get(), kSingle);
    EXPECT_EQ(S_OK, o.hr);
    EXPECT_EQ(3, o.code);
    // The groups come by size, five, four and three tracks, and not in library order, where Alpha
    // is first. The untagged Beta file is found as track 3, and each stray keeps a group of its
    // own without a disc.
    EXPECT_EQ((std::vector<std::string>{"3:VA#1,VA#2,VA#3,VA#4,VA#5", "3:AA#1,AA#2,AA#3,AA#4", "3:BB#1,BB#2,BB#3",
                                        "5:-", "5:-"}),
              Groups(o.lists.Get()));
    EXPECT_EQ(1, album.completions);
    // The event and the out parameter deliver the same lists object, and the event also hands back
    // the caller's own input list.
    EXPECT_EQ(o.lists.Get(), album.completed.Get());
    EXPECT_EQ(static_cast<IPoltFileInfoList*>(list.Get()), album.completedInput.Get());
}

TEST_F(AlbumIDTest, AllResultsRunKeepsEveryGroup) {
    auto list = Library();
    Outcome o = Run(list.Get(), kAll);
    EXPECT_EQ(S_OK, o.hr);
    EXPECT_EQ(2, o.code);
    std::vector<std::string> groups = Groups(o.lists.Get());
    ASSERT_FALSE(groups.empty());
    // Other candidate groups may follow in this mode, so the check is limited to the largest. Its
    // code is 4, where the single result mode gives 3.
    EXPECT_EQ("4:VA#1,VA#2,VA#3,VA#4,VA#5", groups[0]);
    EXPECT_EQ(1, album.completions);
}

TEST_F(AlbumIDTest, NothingIdentifiedGivesCodeOne) {
    for (LONG options : {kSingle, kAll}) {
        SCOPED_TRACE(options);
        auto list = Files({{u"/m/Stray/a.mp3", u"Nobody", u"Nothing Known", u"Nowhere"},
                           {u"/m/Stray/b.mp3", u"Nobody", u"Nothing Else", u"Nowhere"}});
        Outcome o = Run(list.Get(), options);
        // Finding nothing is not a failure: the call succeeds, code 1 tells it, and both files are
        // still handed back in groups.
        EXPECT_EQ(S_OK, o.hr);
        EXPECT_EQ(1, o.code);
        EXPECT_EQ(2u, Groups(o.lists.Get()).size());
    }
}

TEST_F(AlbumIDTest, ArgumentsAndAnUninitialisedManager) {
    ComPtr<CPoltFileInfoList> empty;
    CPoltFileInfoList::Create(&empty);
    LONG code = 7;
    EXPECT_EQ(E_INVALIDARG, manager->AlbumID(nullptr, kAll, &code, nullptr));
    EXPECT_EQ(E_INVALIDARG, manager->AlbumID(empty.Get(), kAll, &code, nullptr));
    // The two return modes exclude each other. A null list, an empty list and this combination are
    // all refused before any event is fired.
    EXPECT_EQ(E_INVALIDARG, manager->AlbumID(Library().Get(), FONOLIX_RETURN_ALL | FONOLIX_RETURN_SINGLE, &code,
                                             nullptr));
    EXPECT_TRUE(album.Journal().empty());

    manager->Shutdown();
    // The arguments are valid this time, so the run does begin. It ends with E_ABORT, and the host
    // still gets its AlbumIDComplete.
    Outcome o = Run(Library().Get(), kAll);
    EXPECT_EQ(E_ABORT, o.hr);
    EXPECT_EQ(1, o.code);
    EXPECT_EQ((std::vector<std::string>{"A6", "A1", "AC1"}), album.Journal());
    EXPECT_FALSE(album.completed);
}

// An abort at every kind of event the run fires ends the run once, with AlbumIDComplete(1, list, null);
// an abort in a per-file track status stays with that file.
TEST_F(AlbumIDTest, AbortAtEachKindOfEvent) {
    struct Case {
        const char* word;
        LONG options;
        bool endsRun;
    } cases[] = {
        {"A6", kSingle, true},   {"A7", kAll, true},   {"A8", kSingle, true},  {"A9", kSingle, true},
        {"S5", kSingle, false},  {"GTI", kSingle, true}, {"S4", kAll, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.options == kSingle ? " single" : " all"));
        album.abortWord = c.word;
        // Aborting at the second occurrence shows that the answer is heeded later in the run too,
        // and not just at the first event of its kind.
        album.abortOccurrence = 2;
        album.Clear();
        Outcome o = Run(Library().Get(), c.options);
        EXPECT_EQ(1, album.completions);
        // Proves that the abort was really given. Had the word come up once, the run would have
        // ended normally and the case would have tested nothing.
        EXPECT_GE(album.CountOf(c.word), 2);
        if (c.endsRun) {
            EXPECT_EQ(E_ABORT, o.hr);
            EXPECT_EQ(1, o.code);
            EXPECT_FALSE(album.completed);
            // Nothing may be fired after the completion, so AC1 has to be the last word.
            EXPECT_EQ("AC1", album.Journal().back());
        } else {
            // The aborted status belongs to one file. The rest of the run goes on and delivers its
            // lists.
            EXPECT_EQ(S_OK, o.hr);
            EXPECT_TRUE(album.completed);
        }
    }
}

TEST_F(AlbumIDTest, WorkerThreadReportsOnlyThroughTheEvent) {
    auto list = Library();
    LONG code = 7;
    ComPtr<IPoltFileInfoLists> lists;
    ASSERT_EQ(S_OK, manager->AlbumID(list.Get(), kSingle | FONOLIX_LOOKUP_ASYNC, &code, &lists));
    // The worker must have finished before the checks: until then neither the count of completions
    // nor the lists are settled.
    static_cast<CPOLTFonolixManager*>(manager.p)->WaitForWorkerThreads();
    // The async call leaves the caller's variables alone: code still has its starting value 7 and
    // lists is null.
    EXPECT_EQ(7, code);
    EXPECT_FALSE(lists);
    EXPECT_EQ(1, album.completions);
    EXPECT_NE(GetCurrentThreadId(), album.completeThread);
    // Three albums and two strays, the same number of groups as the run on the calling thread
    // gives.
    EXPECT_EQ(5u, Groups(album.completed.Get()).size());
}

// While the identifying thread waits for the service, the prefetch thread asks the host for the tags of
// later files; an Abort answered there ends the whole run.
TEST_F(AlbumIDTest, AbortToThePrefetchThreadEndsTheRun) {
    album.abortWord = "GTI";
    album.abortOccurrence = 2;
    // The gate must be closed before the run starts. The identifying thread then hangs in its
    // first text lookup, for a file that has a tag, so the GTI events have to come from the
    // prefetch thread.
    standin->Test()->SetGate(STANDIN_LOOKUP_TEXT, 1);
    auto list = Library();
    ASSERT_EQ(S_OK, manager->AlbumID(list.Get(), kAll | FONOLIX_LOOKUP_ASYNC, nullptr, nullptr));
    // Waits for the second request for at most five seconds, in 500 steps of 10 ms.
    for (int i = 0; i < 500 && album.CountOf("GTI") < 2; ++i) Sleep(10);
    // The library has three files without a tag. A count of 2 shows that the third was not asked
    // for after the abort.
    EXPECT_EQ(2, album.CountOf("GTI"));
    // Opened before the wait below, since the worker cannot finish while its lookup is held back.
    standin->Test()->SetGate(STANDIN_LOOKUP_TEXT, 0);
    static_cast<CPOLTFonolixManager*>(manager.p)->WaitForWorkerThreads();
    EXPECT_EQ(1, album.completions);
    EXPECT_FALSE(album.completed);
    EXPECT_EQ("AC1", album.Journal().back());
    EXPECT_EQ(0, album.CountOf("A8"));  // no albums were built
}

// A Shutdown while the run waits for the service ends the run with AlbumIDComplete(1, list, null).
TEST_F(AlbumIDTest, ShutdownDuringARun) {
    standin->Test()->SetGate(STANDIN_LOOKUP_TEXT, 1);
    auto list = Library();
    ASSERT_EQ(S_OK, manager->AlbumID(list.Get(), kAll | FONOLIX_LOOKUP_ASYNC, nullptr, nullptr));
    LONG reached = 0;
    // Makes sure the run is inside a lookup, so that the shutdown meets it in the middle and not
    // before its start.
    standin->Test()->WaitForCalls(STANDIN_LOOKUP_TEXT, 1, 5000, &reached);
    // Shutdown waits for the run and blocks this thread, so another one has to open the gate. The
    // delay of 50 ms gives Shutdown time to begin first.
    std::thread opener([this] {
        Sleep(50);
        standin->Test()->SetGate(STANDIN_LOOKUP_TEXT, 0);
    });
    EXPECT_EQ(S_OK, manager->Shutdown());
    opener.join();
    // Checked straight after Shutdown without any further wait: the completion event must have
    // been fired by the time it returned.
    EXPECT_EQ(1, album.completions);
    EXPECT_FALSE(album.completed);
    EXPECT_EQ("AC1", album.Journal().back());
}

// The prefetch thread reads tags ahead while the run identifies the same records on its own thread.
TEST_F(AlbumIDTest, PrefetchBesideTheIdentifyingThread) {
    auto list = Library();
    Outcome o = Run(list.Get(), kSingle | FONOLIX_GET_FP_FROM_APP);
    EXPECT_EQ(S_OK, o.hr);
    // Every untagged file's tag was asked for once, whichever thread reached it first.
    EXPECT_EQ(3, album.CountOf("GTI"));
    EXPECT_EQ(1, album.completions);
}

}  // namespace
