// LibraryID: the queue methods, starting, stopping and clearing runs, their events and counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/jobs/library_job.h"
#include "engine/jobs/library_state.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "results/fileinfolists.h"
#include "tests/engine/jobs/job_fixture.h"

namespace {

using platform::BStr;
using platform::ComPtr;

// What the host sees of a run: one word per LibraryID event with its six counters and the list's size,
// e.g. "LS1[0,3,0,0,0,0]" (list started, a list of one file) or "LC1[1,3,0,0,1,0]" or "LD[3,3,0,1,1,1]".
class LibrarySink final : public StackObject<IDispatch> {
public:
    LibrarySink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}
    // Runs inside every LibraryID event; may set *abort.
    std::function<void(DISPID id, LONG* abort)> action;

    // The getters copy under the lock, because an asynchronous run fires Invoke on its worker
    // while the test thread reads. A reference to the vector would be read while the worker
    // appends to it.
    std::vector<std::string> Words() {
        std::lock_guard<std::mutex> guard(lock_);
        return words_;
    }
    std::string Last() {
        std::lock_guard<std::mutex> guard(lock_);
        return words_.empty() ? "" : words_.back();
    }
    int CompleteCount() {
        std::lock_guard<std::mutex> guard(lock_);
        return completes_;
    }
    std::vector<std::u16string> Delivered() {
        std::lock_guard<std::mutex> guard(lock_);
        return delivered_;
    }

    // Turns an event into a word in three steps: read the arguments, record under the lock, then
    // call the action. The word is recorded before the action runs, so another thread can see
    // CompleteCount go up while the handler of that event is still busy. A test whose action uses
    // locals must therefore wait for the run's thread before they go out of scope.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != DISPID_LibraryIDListStarted && id != DISPID_LibraryIDListComplete && id != DISPID_LibraryIDComplete)
            return S_OK;
        // IDispatch passes positional arguments last first, so arg turns the index round. With the
        // eight arguments of a list event, arg(0), the list, is rgvarg[7] and arg(7), the abort
        // flag, is rgvarg[0].
        auto arg = [params](UINT i) -> VARIANT& { return params->rgvarg[params->cArgs - 1 - i]; };
        // The list events carry the list ahead of the counters, LibraryIDComplete starts with the
        // counters. Their order is done, total, exact, fuzzy, no match, error, so
        // "LC1[2,3,0,1,0,1]" reads as two of three files done, one fuzzy and one in error.
        const UINT first = id == DISPID_LibraryIDComplete ? 0 : 1;
        std::string counts;
        for (UINT i = first; i < first + 6; ++i) counts += (counts.empty() ? "" : ",") + std::to_string(arg(i).lVal);
        std::string word = id == DISPID_LibraryIDComplete ? "LD" : id == DISPID_LibraryIDListStarted ? "LS" : "LC";
        std::vector<std::u16string> names;
        if (id != DISPID_LibraryIDComplete) {
            ComPtr<IPoltFileInfoList> list;
            // A null list argument, or one that does not give the interface, leaves `list` null
            // and the word gets the size 0 instead of the sink crashing.
            if (arg(0).pdispVal) arg(0).pdispVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list));
            LONG n = 0;
            if (list) list->get_Count(&n);
            word += std::to_string(n);
            // Names are gathered at the completion of a list and not at its start. A batch that
            // was started but aborted thus does not count as delivered, and a finished one is not
            // counted twice. List positions are 1-based.
            for (LONG k = 1; list && id == DISPID_LibraryIDListComplete && k <= n; ++k) {
                ComPtr<IPoltFileInfo> file;
                BStr name;
                if (SUCCEEDED(list->GetFileInfo(k, &file)) && file && SUCCEEDED(file->get_Filename(name.Out())))
                    names.emplace_back(name.View());
            }
        }
        word += "[" + counts + "]";
        {
            std::lock_guard<std::mutex> guard(lock_);
            words_.push_back(word);
            delivered_.insert(delivered_.end(), names.begin(), names.end());
            if (id == DISPID_LibraryIDComplete) ++completes_;
        }
        // The abort pointer is null for LibraryIDComplete, so an action that writes to it must
        // check the id or the pointer first. For the list events it points at the flag that came
        // with the event.
        LONG* abort = id == DISPID_LibraryIDComplete ? nullptr : arg(7).plVal;
        // Called with the lock released. Actions call back into the manager and may start a new
        // run, whose events enter this sink again; std::mutex is not recursive, so holding it here
        // could block the run for good.
        if (action) action(id, abort);
        return S_OK;
    }

private:
    std::mutex lock_;
    std::vector<std::string> words_;
    std::vector<std::u16string> delivered_;
    int completes_ = 0;
};

class LibraryTest : public JobFixture {
protected:
    // The base class goes first, as it supplies the connection point and the manager used here.
    // The sink is connected before the test body, so no event of a run is missed.
    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_EQ(point->Advise(&library, &libraryCookie), S_OK);
    }
    void TearDown() override {
        // Disconnects while the connection point of the base class can still be used. A test that
        // connects `library` again must store the new cookie in libraryCookie, or this call would
        // not name the live connection.
        point->Unadvise(libraryCookie);
        JobFixture::TearDown();
    }
    IPOLTFonolixManager3* M() { return manager.p; }
    HRESULT Add(const char16_t* name) {
        BStr text(name);
        return M()->LibraryIDAdd(text.Get());
    }
    LONG InQueue() {
        // The -1 shows up in a failed expectation when the call leaves the value alone. Either out
        // pointer of LibraryIDStatus may be null, so the two helpers each ask for one value.
        LONG n = -1;
        M()->LibraryIDStatus(nullptr, &n);
        return n;
    }
    LONG Running() {
        LONG r = -1;
        M()->LibraryIDStatus(&r, nullptr);
        return r;
    }
    // Waits (pumping) until the run of an asynchronous start has fired LibraryIDComplete; generous, as the
    // worker runs at a low priority.
    void WaitForComplete(int completes) {
        // Up to 20000 rounds with a sleep of 2 ms give the worker at least 40 seconds, and the
        // loop ends as soon as the count is reached. Messages are dispatched in every round, so
        // that calls which reach this thread through its message queue are not held up by the
        // wait.
        for (int i = 0; i < 20000 && library.CompleteCount() < completes; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(2);
        }
        // Asks for the exact count, so a surplus LibraryIDComplete fails too. A failed ASSERT
        // leaves this helper but not the calling test, which goes on with its next line.
        ASSERT_EQ(library.CompleteCount(), completes);
    }

    LibrarySink library;
    DWORD libraryCookie = 0;
};

// Options of a run that identifies file by file. The single-return bit has to be cleared before
// the other is set, because a call with both return bits is refused with E_INVALIDARG. Options of
// 0 are accepted as well and give the run by folders.
constexpr LONG kPerFile = (FONOLIX_DEFAULT_OPTIONS & ~FONOLIX_RETURN_SINGLE) | FONOLIX_RETURN_ALL;

TEST_F(LibraryTest, QueueMethodsRefuseBadInput) {
    ComPtr<CPoltFileInfo> unnamed;
    ASSERT_EQ(CPoltFileInfo::Create(&unnamed), S_OK);
    ComPtr<CPoltFileInfoList> empty;
    ASSERT_EQ(CPoltFileInfoList::Create(&empty), S_OK);
    ComPtr<CPoltFileInfoList> one;
    ASSERT_EQ(CPoltFileInfoList::Create(&one), S_OK);
    one->AddFileInfo(Record(u"/m/a.mp3").Get());
    BStr none(u"");
    // Each case holds its call as a lambda, so that bad arguments of different methods fit into
    // one table. The last two rows are the lenient ones: a status call without out pointers and
    // the removal of a name that is not queued both succeed.
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    } cases[] = {
        {"add null name", [&] { return M()->LibraryIDAdd(nullptr); }, E_INVALIDARG},
        {"add empty name", [&] { return M()->LibraryIDAdd(none.Get()); }, E_INVALIDARG},
        {"add null info", [&] { return M()->LibraryIDAddFileInfo(nullptr); }, E_INVALIDARG},
        {"add unnamed info", [&] { return M()->LibraryIDAddFileInfo(unnamed.Get()); }, E_INVALIDARG},
        {"null list", [&] { return M()->LibraryID(nullptr, 0); }, E_INVALIDARG},
        {"empty list", [&] { return M()->LibraryID(empty.Get(), 0); }, E_INVALIDARG},
        {"both return bits", [&] { return M()->LibraryID(one.Get(), FONOLIX_RETURN_ALL | FONOLIX_RETURN_SINGLE); },
         E_INVALIDARG},
        {"start, neither return bit", [&] { return M()->LibraryIDStart(FONOLIX_GET_TAG_INTERNAL); }, E_INVALIDARG},
        {"status with nulls", [&] { return M()->LibraryIDStatus(nullptr, nullptr); }, S_OK},
        {"remove of a stranger", [&] { return M()->LibraryIDRemove(none.Get()); }, S_OK},
    };
    // EXPECT lets the remaining cases run after a failure, and the text tells which one it was.
    // The empty queue afterwards shows that no refused add left an entry behind.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(InQueue(), 0);

    // A manager that is not initialised has no queue.
    ASSERT_EQ(M()->Shutdown(), S_OK);
    // The arguments from here on are valid ones, so E_FAIL can come only from the state of the
    // manager and not from the argument checks tested above. LibraryIDStatus still answers after
    // Shutdown, with 0.
    BStr name(u"/m/a.mp3");
    EXPECT_EQ(M()->LibraryIDAdd(name.Get()), E_FAIL);
    EXPECT_EQ(M()->LibraryIDAddFileInfo(Record(u"/m/a.mp3").Get()), E_FAIL);
    EXPECT_EQ(M()->LibraryIDRemove(name.Get()), E_FAIL);
    EXPECT_EQ(M()->LibraryIDStart(0), E_FAIL);
    EXPECT_EQ(M()->LibraryID(one.Get(), 0), E_FAIL);
    EXPECT_EQ(InQueue(), 0);
}

TEST_F(LibraryTest, AnEmptyQueueStillEndsWithLibraryIDComplete) {
    // Covers the folder run (0) and the per-file run. Neither has the asynchronous bit, so the
    // event has already been recorded when LibraryIDStart returns and no wait is needed.
    for (LONG options : {LONG{0}, kPerFile}) {
        EXPECT_EQ(M()->LibraryIDStart(options), S_OK);
        EXPECT_EQ(library.Last(), "LD[0,0,0,0,0,0]");
    }
    EXPECT_EQ(library.CompleteCount(), 2);
}

TEST_F(LibraryTest, QueueAddsAndRemovesCountInTheStatus) {
    EXPECT_EQ(Add(u"/m/a/1.mp3"), S_OK);
    EXPECT_EQ(Add(u"/m/a/1.mp3"), S_OK) << "the queue itself is not searched for duplicates";
    EXPECT_EQ(M()->LibraryIDAddFileInfo(Record(u"/m/b/2.mp3").Get()), S_OK);
    EXPECT_EQ(InQueue(), 3);
    // Two entries carry this name in lower case. The count must go from 3 to 2 and not to 1, which
    // shows that one call removes one entry.
    BStr name(u"/M/A/1.MP3");
    EXPECT_EQ(M()->LibraryIDRemove(name.Get()), S_OK);  // case-insensitive, first of the name
    EXPECT_EQ(InQueue(), 2);
    EXPECT_EQ(M()->LibraryIDClear(), S_OK);
    EXPECT_EQ(InQueue(), 0);
    EXPECT_EQ(Running(), 0);
}

TEST_F(LibraryTest, PerFileRunDeliversEveryFileWithItsCounters) {
    // Unknown files: each one a no-match, identified on its own.
    for (const char16_t* name : {u"/m/x/one.mp3", u"/m/x/two.mp3", u"/m/y/three.mp3"}) ASSERT_EQ(Add(name), S_OK);
    ASSERT_EQ(M()->LibraryIDStart(kPerFile), S_OK);
    // The first file as an example: its start still shows 0 of 3 done, its completion 1 of 3 with
    // one no-match. The start of the second file repeats those counters, since they change only
    // between the start and the completion of a list.
    const std::vector<std::string> expected = {
        "LS1[0,3,0,0,0,0]", "LC1[1,3,0,0,1,0]", "LS1[1,3,0,0,1,0]", "LC1[2,3,0,0,2,0]",
        "LS1[2,3,0,0,2,0]", "LC1[3,3,0,0,3,0]", "LD[3,3,0,0,3,0]",
    };
    EXPECT_EQ(library.Words(), expected);
    EXPECT_EQ(library.Delivered(), (std::vector<std::u16string>{u"/m/x/one.mp3", u"/m/x/two.mp3", u"/m/y/three.mp3"}));
    EXPECT_EQ(InQueue(), 3) << "a per-file run leaves the queue as it was";
    EXPECT_EQ(Running(), 0);
}

TEST_F(LibraryTest, PerFileCountersFollowEachFilesVerdict) {
    AddAlbum(u"AL", 5, u"5");
    // A file with a tag of a known track, one whose every lookup fails, and an unknown one.
    ComPtr<CPoltFileInfo> found = Record(u"/m/Band/AL/01 - T1.mp3", kPerFile);
    // The tag names a track of the album added above, so the lookup finds it. In a per-file run
    // the find counts as fuzzy, the fourth counter, while a whole album found by a folder run
    // counts as exact.
    found->put_Tag(Tag(u"Band", u"T1", u"AL").Get());
    M()->LibraryIDAddFileInfo(found.Get());
    Add(u"/m/x/failing.mp3");
    Add(u"/m/x/unknown.mp3");
    int started = 0;
    // The failures are switched at the start event, which comes before the lookups of that file.
    // At the second start both kinds of lookup begin to fail; the third start sets them back to
    // S_OK, without which the unknown file would count as an error and not as a no-match.
    library.action = [&](DISPID id, LONG*) {
        if (id != DISPID_LibraryIDListStarted) return;
        ++started;
        const HRESULT failure = started == 2 ? E_ACCESSDENIED : S_OK;
        const LONG count = started == 2 ? -1 : 0;
        Fail(STANDIN_LOOKUP_WAVEFORM, failure, count);
        Fail(STANDIN_LOOKUP_TEXT, failure, count);
    };
    ASSERT_EQ(M()->LibraryIDStart(kPerFile), S_OK);
    EXPECT_EQ(library.Words(), (std::vector<std::string>{
                                   "LS1[0,3,0,0,0,0]", "LC1[1,3,0,1,0,0]", "LS1[1,3,0,1,0,0]", "LC1[2,3,0,1,0,1]",
                                   "LS1[2,3,0,1,0,1]", "LC1[3,3,0,1,1,1]", "LD[3,3,0,1,1,1]"}));
}

TEST_F(LibraryTest, AnAbortOrAStopEndsTheRunAtTheNextEvent) {
    // The events of a per-file run alternate, so index 0 is the first start, 1 the first
    // completion and 2 the second start. Stopping at index 2 still ends with one file done: the
    // second one was announced but not identified, and the counters leave it out.
    struct Case {
        const char* what;
        size_t at;  // 0-based index of the LibraryID event that stops
        bool stopInstead;
        std::string last;
    } cases[] = {
        {"abort at the first start", 0, false, "LD[0,3,0,0,0,0]"},
        {"abort at the first completion", 1, false, "LD[1,3,0,0,1,0]"},
        {"waiting stop from the run's own thread", 2, true, "LD[1,3,0,0,1,0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a sink of its own in place of the fixture's, so that its event count
        // starts at zero. It lives on the stack of the loop body and must be disconnected before
        // the body ends.
        LibrarySink sink;
        DWORD sinkCookie = 0;
        point->Unadvise(libraryCookie);
        ASSERT_EQ(point->Advise(&sink, &sinkCookie), S_OK);
        // A per-file run does not empty the queue. Without the clearing, the second case would
        // start with six files and its totals would read 6 instead of 3.
        M()->LibraryIDClear();
        for (const char16_t* name : {u"/m/x/one.mp3", u"/m/x/two.mp3", u"/m/x/three.mp3"}) Add(name);
        size_t seen = 0;
        sink.action = [&](DISPID, LONG* abort) {
            // Counts every event, also the closing LibraryIDComplete, and acts on the chosen one
            // alone. The null check keeps the closing event, which has no flag, from being written
            // to.
            if (seen++ != c.at || !abort) return;
            if (c.stopInstead) {
                EXPECT_EQ(M()->LibraryIDStop(1), S_OK);  // must not wait for itself
            } else {
                *abort = 1;
            }
        };
        EXPECT_EQ(M()->LibraryIDStart(kPerFile), E_ABORT);
        EXPECT_EQ(sink.Last(), c.last);
        EXPECT_EQ(sink.CompleteCount(), 1);
        EXPECT_EQ(Running(), 0);
        point->Unadvise(sinkCookie);
        // Connects the fixture's sink again and stores its new cookie, which the next round of the
        // loop and TearDown both need for disconnecting.
        ASSERT_EQ(point->Advise(&library, &libraryCookie), S_OK);
    }
    // The stop request of the self-stop did not outlive its run.
    EXPECT_EQ(M()->LibraryIDStart(kPerFile), S_OK);
    EXPECT_EQ(library.Last(), "LD[3,3,0,0,3,0]");
}

TEST_F(LibraryTest, AnAsynchronousRunIsRunningAtOnceAndStopsOnRequest) {
    for (int i = 0; i < 30; ++i) {
        // Letters wrap after z, so files 26 to 29 repeat the names a to d. That is allowed, as an
        // idle queue takes duplicates, and the queue holds thirty entries.
        std::u16string name = u"/m/q/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".mp3";
        Add(name.c_str());
    }
    std::atomic<int> lists{0};
    // Set before the start, because the worker calls the function while this thread goes on, and a
    // std::function may not be replaced during a call. The sleep stretches the run, so that it is
    // still under way when the calls below reach it. The counter is atomic as two threads use it.
    library.action = [&](DISPID id, LONG*) {
        if (id == DISPID_LibraryIDListComplete) ++lists;
        Sleep(1);
    };
    ASSERT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
    EXPECT_EQ(Running(), 1) << "raised before the worker runs";
    EXPECT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), E_ACCESSDENIED);
    BStr again(u"/m/q/z.mp3");
    EXPECT_EQ(M()->LibraryIDAdd(again.Get()), S_OK) << "adds go on alongside a run";
    EXPECT_EQ(M()->LibraryIDStop(1), S_OK);
    EXPECT_EQ(Running(), 0);
    WaitForComplete(1);
    // Thirty queued files and the one added during the run would make 31 lists. Fewer completions
    // show that the stop cut the run short.
    EXPECT_LT(lists.load(), 31);
}

TEST_F(LibraryTest, ANonWaitingStopAndShutdownEndTheRun) {
    for (int i = 0; i < 20; ++i) Add(u"/m/s/file.mp3");
    library.action = [](DISPID, LONG*) { Sleep(1); };
    ASSERT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
    EXPECT_EQ(M()->LibraryIDStop(0), S_OK);
    WaitForComplete(1);

    // Comes right after the event of the first run, so a run must have given up its running state
    // before it fires LibraryIDComplete; otherwise this start would be refused with
    // E_ACCESSDENIED. The twenty files are still queued, because per-file runs leave them there.
    ASSERT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
    EXPECT_EQ(M()->LibraryIDStop(0), S_OK);
    // Shutdown waits for the run and the stop thread; the run still ends with its event.
    EXPECT_EQ(M()->Shutdown(), S_OK);
    EXPECT_EQ(library.CompleteCount(), 2);
    EXPECT_EQ(Running(), 0);
}

TEST_F(LibraryTest, ANewRunMayStartFromTheLibraryIDCompleteHandler) {
    Add(u"/m/r/one.mp3");
    int runs = 0;
    library.action = [&](DISPID id, LONG*) {
        // The id is tested first, so `runs` counts completions alone. Only the first one starts
        // another run; without that limit each run would start the next from its own last event.
        if (id == DISPID_LibraryIDComplete && ++runs == 1) {
            EXPECT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
        }
    };
    ASSERT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
    WaitForComplete(2);
    EXPECT_EQ(M()->LibraryIDStop(1), S_OK);
    // The second run's handler may still be counting `runs` after its event was recorded: both threads
    // are waited for before the local goes.
    EXPECT_EQ(M()->Shutdown(), S_OK);
    EXPECT_EQ(runs, 2);
}

TEST_F(LibraryTest, BatchResultsFlattenAlbumsWholeAndOtherGroupsByTheirBestFile) {
    // The groups are handed straight to BuildLibraryResultList, without a run or a lookup. In the
    // second case six groups give six files, the first of each, so the FONOLIX_MATCH_NONE of the
    // first group is not counted. One exact, two fuzzy, one no-match and one error make five: one
    // of the six files is complete without adding to a verdict.
    struct Group {
        LONG listCode;
        std::vector<PoltFonolixMatchCode> codes;
    };
    struct Case {
        const char* what;
        std::vector<Group> groups;
        LONG files;  // in the result list
        std::string counts;  // complete, exact, fuzzy, no match, error
    } cases[] = {
        {"an album of twelve", {{LIST_MATCH_ALBUM_SINGLE, std::vector<PoltFonolixMatchCode>(12, FONOLIX_MATCH_FUZZY)}},
         12, "12,12,0,0,0"},
        {"other groups give their first file",
         {{LIST_MATCH_TRACK_SINGLE, {FONOLIX_MATCH_FUZZY, FONOLIX_MATCH_NONE}},
          {LIST_MATCH_NONE, {FONOLIX_MATCH_NONE}},
          {LIST_MATCH_TRACK_MULTIPLE, {FONOLIX_MATCH_ALL}},
          {LIST_MATCH_ERROR, {FONOLIX_MATCH_ERROR}},
          {LIST_MATCH_TRACK_SINGLE, {FONOLIX_MATCH_EXACT}},
          {LIST_MATCH_TRACK_SINGLE, {FONOLIX_MATCH_USER}}},
         6, "6,1,2,1,1"},
        {"no groups at all", {}, 0, "0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new state for each case, since the counters add up in it and the expected texts start
        // from zero.
        LibraryIDState state;
        ComPtr<CPoltFileInfoLists> lists;
        ASSERT_EQ(CPoltFileInfoLists::Create(&lists), S_OK);
        std::vector<ComPtr<CPoltFileInfo>> albumFiles;
        for (const Group& g : c.groups) {
            ComPtr<CPoltFileInfoList> group;
            ASSERT_EQ(CPoltFileInfoList::Create(&group), S_OK);
            for (PoltFonolixMatchCode code : g.codes) {
                ComPtr<CPoltFileInfo> file = Record(u"/m/f.mp3");
                file->put_FonolixMatchCode(code);
                group->AddFileInfo(file.Get());
                if (g.listCode == LIST_MATCH_ALBUM_SINGLE) albumFiles.push_back(file);
            }
            group->SetListMatchCode(g.listCode);
            ASSERT_EQ(lists->AddFileInfoList(group.Get()), S_OK);
        }
        ComPtr<IPoltFileInfoList> result;
        ASSERT_EQ(BuildLibraryResultList(state, lists.Get(), &result), S_OK);
        LONG n = -1;
        result->get_Count(&n);
        EXPECT_EQ(n, c.files);
        EXPECT_EQ(ListCode(result.Get()), LIST_MATCH_LIBRARY_SINGLE);
        const LibraryIDCounters k = state.Counters();
        EXPECT_EQ(std::to_string(k.complete) + "," + std::to_string(k.exact) + "," + std::to_string(k.fuzzy) + "," +
                      std::to_string(k.noMatch) + "," + std::to_string(k.error),
                  c.counts);
        // The album files went in as fuzzy. They are the same objects that were put into the
        // group, so reading them again shows that the builder rewrites the code in the file itself
        // and does not merely count it as exact.
        for (const ComPtr<CPoltFileInfo>& file : albumFiles) {
            PoltFonolixMatchCode code{};
            file->get_FonolixMatchCode(&code);
            EXPECT_EQ(code, FONOLIX_MATCH_EXACT) << "an album's files are exact";
        }
    }
    LibraryIDState state;
    ComPtr<IPoltFileInfoList> result;
    EXPECT_EQ(BuildLibraryResultList(state, nullptr, &result), E_INVALIDARG);
}

TEST_F(LibraryTest, ShutdownDuringAFolderRunEndsItWithItsEvent) {
    // One file per folder gives forty folders to work through. Together with the sleep in the
    // action this keeps the run busy well beyond the 5 ms after which Shutdown is called.
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        Add((u"/lib/f" + std::u16string(n.begin(), n.end()) + u"/a.mp3").c_str());
    }
    library.action = [](DISPID, LONG*) { Sleep(1); };
    ASSERT_EQ(M()->LibraryIDStart(FONOLIX_LOOKUP_ASYNC | FONOLIX_DEFAULT_OPTIONS), S_OK);
    Sleep(5);
    EXPECT_EQ(M()->Shutdown(), S_OK);
    // Read without a wait: Shutdown must not return before the run has fired its last event.
    EXPECT_EQ(library.CompleteCount(), 1);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(InQueue(), 0) << "Shutdown releases the queue, folder and batch";
}

// A small library: two tagged albums the catalogue knows, and two unknown strays.
class LibraryFolderTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        AddAlbum(u"AL", 5, u"5");
        AddAlbum(u"OT", 3, u"3", u"Others");
    }
    // Builds names such as "/lib/OT/03 - T3.mp3" with a tag whose title is "T3". The fixed "0"
    // suits track numbers of one digit. The failed ASSERT of an add leaves only this helper.
    void QueueTagged(const char16_t* folder, const char16_t* artist, const char16_t* album, int tracks) {
        for (int t = 1; t <= tracks; ++t) {
            const std::string n = std::to_string(t);
            const std::u16string title = u"T" + std::u16string(n.begin(), n.end());
            const std::u16string name = std::u16string(folder) + u"/0" + std::u16string(n.begin(), n.end()) + u" - " +
                                        title + u".mp3";
            ComPtr<CPoltFileInfo> file = Record(name.c_str());
            file->put_Tag(Tag(artist, title.c_str(), album).Get());
            ASSERT_EQ(M()->LibraryIDAddFileInfo(file.Get()), S_OK);
        }
    }
    // The queue order is mixed on purpose for the tests: OT comes before AL, and the two strays of
    // one folder lie apart. Lists that arrive folder by folder therefore show the grouping done by
    // the run and not the order of the adds.
    void QueueLibrary() {
        QueueTagged(u"/lib/OT", u"Others", u"OT", 3);
        Add(u"/lib/misc/stray one.mp3");
        QueueTagged(u"/lib/AL", u"Band", u"AL", 5);
        Add(u"/lib/misc/stray two.mp3");
    }
    static std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::u16string> AllNames() {
        return Sorted({u"/lib/AL/01 - T1.mp3", u"/lib/AL/02 - T2.mp3", u"/lib/AL/03 - T3.mp3", u"/lib/AL/04 - T4.mp3",
                       u"/lib/AL/05 - T5.mp3", u"/lib/OT/01 - T1.mp3", u"/lib/OT/02 - T2.mp3", u"/lib/OT/03 - T3.mp3",
                       u"/lib/misc/stray one.mp3", u"/lib/misc/stray two.mp3"});
    }
};

TEST_F(LibraryFolderTest, AFolderRunDeliversEveryFileOnceFolderByFolder) {
    QueueLibrary();
    // Traced through the counters: AL brings five exact files, misc takes the total done to 7 with
    // two no-matches, and OT takes it to 10 with eight exact. Unlike a per-file run, this one
    // takes the files out of the queue.
    ASSERT_EQ(M()->LibraryIDStart(0), S_OK);
    // Folders in order, ignoring case (AL, misc, OT); albums count as exact, each stray as no match.
    EXPECT_EQ(library.Words(), (std::vector<std::string>{"LS5[0,10,0,0,0,0]", "LC5[5,10,5,0,0,0]", "LS2[5,10,5,0,0,0]",
                                                         "LC2[7,10,5,0,2,0]", "LS3[7,10,5,0,2,0]", "LC3[10,10,8,0,2,0]",
                                                         "LD[10,10,8,0,2,0]"}));
    EXPECT_EQ(Sorted(library.Delivered()), AllNames());
    EXPECT_EQ(InQueue(), 0);
}

TEST_F(LibraryFolderTest, BatchesAreCutAtTheBatchSizeAlsoWithoutTags) {
    ComPtr<IPoltFonolixSettings> settings;
    ASSERT_EQ(M()->GetSettings(&settings), S_OK);
    settings->put_LibraryIDBatchSize(10);
    // Starting at 100 keeps the numbers at three digits, so that sorting the names as text gives
    // the same order as counting.
    for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(100 + i);
        const std::u16string name = u"/flat/track" + std::u16string(n.begin(), n.end()) + u".mp3";
        Add(name.c_str());
    }
    ASSERT_EQ(M()->LibraryIDStart(0), S_OK);
    std::vector<std::string> started;
    // rfind with position 0 tests for the prefix alone. The cut at the bracket leaves kind and
    // size: 7, 7, 7 and 4 make up the 25 files, and no list goes beyond the batch size of 10.
    for (const std::string& w : library.Words())
        if (w.rfind("LS", 0) == 0) started.push_back(w.substr(0, w.find('[')));
    EXPECT_EQ(started, (std::vector<std::string>{"LS7", "LS7", "LS7", "LS4"}));
    EXPECT_EQ(library.Last(), "LD[25,25,0,0,25,0]");
}

TEST_F(LibraryFolderTest, AnAbortedBatchStaysAndIsFinishedFirstByTheNextRun) {
    QueueLibrary();
    int started = 0;
    library.action = [&](DISPID id, LONG* abort) {
        // The second list is the misc folder. Its two strays have left the queue by then, so the
        // run ends with AL done, two files in the batch and the three of OT in the queue.
        if (id == DISPID_LibraryIDListStarted && ++started == 2) *abort = 1;
    };
    EXPECT_EQ(M()->LibraryIDStart(0), E_ABORT);
    EXPECT_EQ(library.Last(), "LD[5,10,5,0,0,0]");
    EXPECT_EQ(InQueue(), 5) << "the aborted batch of the two strays and the queue's album";
    // With an empty queue a run ends at once and leaves the batch where it is.
    ComPtr<CPoltFileInfoList> queue = Manager().Library().Queue();
    std::vector<ComPtr<IPoltFileInfo>> saved;
    LONG n = 0;
    queue->get_Count(&n);
    for (LONG k = 1; k <= n; ++k) {
        ComPtr<IPoltFileInfo> file;
        queue->GetFileInfo(k, &file);
        saved.push_back(file);
    }
    // Empties the queue's own list and leaves the batch, so the count drops from 5 to 2. The
    // records were saved before, as their tags are needed when the same objects are queued again
    // below.
    queue->Clear();
    EXPECT_EQ(M()->LibraryIDStart(0), S_OK);
    EXPECT_EQ(library.Last(), "LD[0,0,0,0,0,0]");
    EXPECT_EQ(InQueue(), 2);
    for (const ComPtr<IPoltFileInfo>& file : saved) EXPECT_EQ(M()->LibraryIDAddFileInfo(file.Get()), S_OK);
    library.action = nullptr;
    EXPECT_EQ(M()->LibraryIDStart(0), S_OK);
    EXPECT_EQ(library.Last(), "LD[5,5,3,0,2,0]") << "the batch first, then the strays";
    EXPECT_EQ(Sorted(library.Delivered()), AllNames()) << "every file exactly once over the runs";
}

TEST_F(LibraryFolderTest, FilesAddedDuringARunJoinTheFolderInProgressOrTheQueue) {
    // A folder larger than a batch, so that it still holds files while its first batch is identified.
    ComPtr<IPoltFonolixSettings> settings;
    ASSERT_EQ(M()->GetSettings(&settings), S_OK);
    settings->put_LibraryIDBatchSize(10);
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(100 + i);
        Add((u"/lib/big/track" + std::u16string(n.begin(), n.end()) + u".mp3").c_str());
    }
    std::vector<HRESULT> adds;
    LONG totalAfterRemove = 0;
    bool once = false;
    library.action = [&](DISPID id, LONG*) {
        // Acts at the first started list only. By then the first batch has been taken from the big
        // folder, while two or more of its twelve files still wait.
        if (id != DISPID_LibraryIDListStarted || once) return;
        once = true;
        BStr inFolder(u"/lib/big/late.mp3"), elsewhere(u"/lib/other/x.mp3"), inBatch(u"/lib/big/track100.mp3");
        adds.push_back(M()->LibraryIDAdd(inFolder.Get()));
        adds.push_back(M()->LibraryIDAdd(inFolder.Get()));  // a second add of the same name
        adds.push_back(M()->LibraryIDAdd(inBatch.Get()));   // already in the batch
        adds.push_back(M()->LibraryIDAdd(elsewhere.Get()));
        EXPECT_EQ(M()->LibraryIDRemove(inBatch.Get()), S_OK);  // taken into the batch: stays
        totalAfterRemove = Manager().Library().filesTotal.load();
    };
    ASSERT_EQ(M()->LibraryIDStart(0), S_OK);
    // During a run a name that is already in the folder or in the batch is refused, although an
    // idle queue accepts the same name twice. The total is 12 plus the two accepted adds; the
    // removal reports S_OK but takes nothing away from a batch.
    EXPECT_EQ(adds, (std::vector<HRESULT>{S_OK, E_INVALIDARG, E_INVALIDARG, S_OK}));
    EXPECT_EQ(totalAfterRemove, 14);
    std::vector<std::u16string> delivered = library.Delivered();
    EXPECT_EQ(delivered.size(), 14u);
    for (const char16_t* name : {u"/lib/big/late.mp3", u"/lib/big/track100.mp3", u"/lib/other/x.mp3"})
        EXPECT_EQ(std::count(delivered.begin(), delivered.end(), name), 1) << std::string(name, name + 5);
    // The late file went with its folder's later batches, before the other folder.
    EXPECT_LT(std::find(delivered.begin(), delivered.end(), u"/lib/big/late.mp3") - delivered.begin(),
              std::find(delivered.begin(), delivered.end(), u"/lib/other/x.mp3") - delivered.begin());
    EXPECT_EQ(library.Last(), "LD[14,14,0,0,14,0]");
}

TEST_F(LibraryFolderTest, StoppedAndRestartedAsynchronousRunsDeliverEveryFileOnce) {
    QueueLibrary();
    std::atomic<int> lists{0};
    // Each run is stopped right after it delivered a list: the handler holds the run until the host's stop
    // is raised, so the run ends between two lists. A stop that landed after the next list had started
    // would leave that batch behind, and once the queue is empty no later run finishes it.
    library.action = [&](DISPID id, LONG*) {
        if (id != DISPID_LibraryIDListComplete) return;
        ++lists;
        // Holds the worker inside its event for at least 60 seconds before it gives up, so a
        // missing stop request ends as a failed test and not as a hang.
        for (int i = 0; i < 60000 && !Manager().Library().stopRequest.load(); ++i) Sleep(1);
    };
    int run = 1;
    // Goes on until nothing is left; the limit of twenty runs keeps a run that makes no progress
    // from looping for ever. Each run fires one LibraryIDComplete and the sink adds them up, so
    // the run number is also the count to wait for.
    for (; InQueue() > 0 && run <= 20; ++run) {
        ASSERT_EQ(M()->LibraryIDStart(FONOLIX_LOOKUP_ASYNC | FONOLIX_DEFAULT_OPTIONS), S_OK);
        if (run == 1) {
            BStr late(u"/lib/misc/stray three.mp3");
            EXPECT_EQ(M()->LibraryIDAdd(late.Get()), S_OK);
        }
        const int before = lists.load();
        for (int i = 0; i < 60000 && lists.load() == before && Running(); ++i) Sleep(1);
        EXPECT_EQ(M()->LibraryIDStop(1), S_OK);
        WaitForComplete(run);
    }
    std::vector<std::u16string> expected = AllNames();
    expected.push_back(u"/lib/misc/stray three.mp3");
    EXPECT_EQ(Sorted(library.Delivered()), Sorted(expected)) << run - 1 << " runs, " << InQueue() << " left";
}

}  // namespace
