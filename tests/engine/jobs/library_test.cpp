// LibraryID: the queue methods, starting, stopping and clearing runs, their events and counters.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/jobs/library_state.h"
#include "platform/messages.h"
#include "platform/threads.h"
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

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != DISPID_LibraryIDListStarted && id != DISPID_LibraryIDListComplete && id != DISPID_LibraryIDComplete)
            return S_OK;
        auto arg = [params](UINT i) -> VARIANT& { return params->rgvarg[params->cArgs - 1 - i]; };
        const UINT first = id == DISPID_LibraryIDComplete ? 0 : 1;
        std::string counts;
        for (UINT i = first; i < first + 6; ++i) counts += (counts.empty() ? "" : ",") + std::to_string(arg(i).lVal);
        std::string word = id == DISPID_LibraryIDComplete ? "LD" : id == DISPID_LibraryIDListStarted ? "LS" : "LC";
        std::vector<std::u16string> names;
        if (id != DISPID_LibraryIDComplete) {
            ComPtr<IPoltFileInfoList> list;
            if (arg(0).pdispVal) arg(0).pdispVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list));
            LONG n = 0;
            if (list) list->get_Count(&n);
            word += std::to_string(n);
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
        LONG* abort = id == DISPID_LibraryIDComplete ? nullptr : arg(7).plVal;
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
    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_EQ(point->Advise(&library, &libraryCookie), S_OK);
    }
    void TearDown() override {
        point->Unadvise(libraryCookie);
        JobFixture::TearDown();
    }
    IPOLTFonolixManager3* M() { return manager.p; }
    HRESULT Add(const char16_t* name) {
        BStr text(name);
        return M()->LibraryIDAdd(text.Get());
    }
    LONG InQueue() {
        LONG n = -1;
        M()->LibraryIDStatus(nullptr, &n);
        return n;
    }
    LONG Running() {
        LONG r = -1;
        M()->LibraryIDStatus(&r, nullptr);
        return r;
    }
    // Waits (pumping) until the run of an asynchronous start has fired LibraryIDComplete.
    void WaitForComplete(int completes) {
        for (int i = 0; i < 3000 && library.CompleteCount() < completes; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(2);
        }
        ASSERT_EQ(library.CompleteCount(), completes);
    }

    LibrarySink library;
    DWORD libraryCookie = 0;
};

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
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(InQueue(), 0);

    // A manager that is not initialised has no queue.
    ASSERT_EQ(M()->Shutdown(), S_OK);
    BStr name(u"/m/a.mp3");
    EXPECT_EQ(M()->LibraryIDAdd(name.Get()), E_FAIL);
    EXPECT_EQ(M()->LibraryIDAddFileInfo(Record(u"/m/a.mp3").Get()), E_FAIL);
    EXPECT_EQ(M()->LibraryIDRemove(name.Get()), E_FAIL);
    EXPECT_EQ(M()->LibraryIDStart(0), E_FAIL);
    EXPECT_EQ(M()->LibraryID(one.Get(), 0), E_FAIL);
    EXPECT_EQ(InQueue(), 0);
}

TEST_F(LibraryTest, AnEmptyQueueStillEndsWithLibraryIDComplete) {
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
    found->put_Tag(Tag(u"Band", u"T1", u"AL").Get());
    M()->LibraryIDAddFileInfo(found.Get());
    Add(u"/m/x/failing.mp3");
    Add(u"/m/x/unknown.mp3");
    int started = 0;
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
        LibrarySink sink;
        DWORD sinkCookie = 0;
        point->Unadvise(libraryCookie);
        ASSERT_EQ(point->Advise(&sink, &sinkCookie), S_OK);
        M()->LibraryIDClear();
        for (const char16_t* name : {u"/m/x/one.mp3", u"/m/x/two.mp3", u"/m/x/three.mp3"}) Add(name);
        size_t seen = 0;
        sink.action = [&](DISPID, LONG* abort) {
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
        ASSERT_EQ(point->Advise(&library, &libraryCookie), S_OK);
    }
    // The stop request of the self-stop did not outlive its run.
    EXPECT_EQ(M()->LibraryIDStart(kPerFile), S_OK);
    EXPECT_EQ(library.Last(), "LD[3,3,0,0,3,0]");
}

TEST_F(LibraryTest, AnAsynchronousRunIsRunningAtOnceAndStopsOnRequest) {
    for (int i = 0; i < 30; ++i) {
        std::u16string name = u"/m/q/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".mp3";
        Add(name.c_str());
    }
    std::atomic<int> lists{0};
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
    EXPECT_LT(lists.load(), 31);
}

TEST_F(LibraryTest, ANonWaitingStopAndShutdownEndTheRun) {
    for (int i = 0; i < 20; ++i) Add(u"/m/s/file.mp3");
    library.action = [](DISPID, LONG*) { Sleep(1); };
    ASSERT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
    EXPECT_EQ(M()->LibraryIDStop(0), S_OK);
    WaitForComplete(1);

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
        if (id == DISPID_LibraryIDComplete && ++runs == 1) {
            EXPECT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
        }
    };
    ASSERT_EQ(M()->LibraryIDStart(kPerFile | FONOLIX_LOOKUP_ASYNC), S_OK);
    WaitForComplete(2);
    EXPECT_EQ(M()->LibraryIDStop(1), S_OK);
}

}  // namespace
