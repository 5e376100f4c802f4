// TrackID on the worker thread: the host's thread keeps pumping its messages, a Shutdown during the run
// ends it at its next abort test, and a host may start a new TrackID or shut down from TrackIDComplete.
#include "engine/jobs/trackid_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/messages.h"
#include "platform/threads.h"
#include "tests/engine/jobs/job_fixture.h"

using platform::ComPtr;

namespace {

constexpr LONG kAsyncSingle = 0x3311;
constexpr LONG kAsyncAll = 0x3321;

class TrackIDAsync : public SongFixture {
protected:
    // Shuts the manager down when a test leaves, through a failed assertion too, so that no worker is
    // still inside a handler using the test's locals once they are gone. Declared after those locals.
    struct ShutdownAtExit {
        IPOLTFonolixManager3* manager;
        ~ShutdownAtExit() { manager->Shutdown(); }
    };

    // The host's thread: dispatches its messages until `count` TrackIDComplete events arrived. Workers run
    // at a low priority, so on a busy machine they may take a while.
    bool PumpUntilCompleted(size_t count, int timeoutMs = 60000) {
        for (int waited = 0; waited < timeoutMs; ++waited) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            size_t done = 0;
            for (const std::string& word : sink.Journal()) done += word[0] == 'C';
            if (done >= count) return true;
            Sleep(1);
        }
        return false;
    }
};

TEST_F(TrackIDAsync, RunsOnAWorkerAtTheSettingsPriorityWhileTheHostPumps) {
    ComPtr<IPoltFonolixSettings> settings;
    manager->GetSettings(&settings);
    settings->put_ThreadPriority(FONOLIX_THREAD_PRIORITY_BELOW_NORMAL);
    std::atomic<int> priority{99};
    ShutdownAtExit shutdownAtExit{manager.p};
    sink.onComplete = [&](LONG) { priority = GetThreadPriority(GetCurrentThread()); };
    Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
    ComPtr<CPoltFileInfo> info = Song();
    LONG code = -7;
    IPoltFileInfoList* untouched = reinterpret_cast<IPoltFileInfoList*>(0x1);
    EXPECT_EQ(manager->TrackID(info.Get(), kAsyncSingle, &code, &untouched), S_OK);
    EXPECT_EQ(code, -7);
    EXPECT_EQ(untouched, reinterpret_cast<IPoltFileInfoList*>(0x1));
    ASSERT_TRUE(PumpUntilCompleted(1));
    manager->Shutdown();  // waits for the thread
    EXPECT_EQ(sink.JournalText(), "S3 C3");
    EXPECT_NE(sink.completeThread, GetCurrentThreadId());
    EXPECT_EQ(priority.load(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(Describe(sink.completedList.Get()), "AL#3/5/3/1");
    sink.onComplete = nullptr;
}

TEST_F(TrackIDAsync, AShutdownDuringTheRunEndsItAtItsNextAbortTest) {
    Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
    standin->Test()->SetGate(STANDIN_LOOKUP_WAVEFORM, 1);
    ComPtr<CPoltFileInfo> info = Song();
    ASSERT_EQ(manager->TrackID(info.Get(), kAsyncAll, nullptr, nullptr), S_OK);
    LONG reached = 0;
    standin->Test()->WaitForCalls(STANDIN_LOOKUP_WAVEFORM, 1, 60000, &reached);
    if (!reached) standin->Test()->SetGate(STANDIN_LOOKUP_WAVEFORM, 0);  // leaves no worker blocked for TearDown
    ASSERT_TRUE(reached);
    // The lookup finishes only once Shutdown has cleared the manager's flag and is waiting.
    std::thread opener([this] {
        while (Manager().IsInitialized()) Sleep(1);
        standin->Test()->SetGate(STANDIN_LOOKUP_WAVEFORM, 0);
    });
    EXPECT_EQ(manager->Shutdown(), S_OK);
    opener.join();
    EXPECT_EQ(sink.JournalText(), "S3 S4 C1");  // the candidate's text lookup saw the shutdown
    EXPECT_EQ(ListCode(sink.completedList.Get()), LIST_MATCH_NONE);
    EXPECT_EQ(CallCount(STANDIN_LOOKUP_TEXT), 0);
}

TEST_F(TrackIDAsync, ANewTrackIDFromInsideTrackIDComplete) {
    Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
    Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
    ComPtr<CPoltFileInfo> first = Song(), second = Song();
    std::atomic<int> runs{0};
    std::atomic<HRESULT> nested{E_UNEXPECTED};
    ShutdownAtExit shutdownAtExit{manager.p};
    sink.onComplete = [&](LONG) {
        if (runs++ == 0) nested = manager->TrackID(second.Get(), kAsyncSingle, nullptr, nullptr);
    };
    ASSERT_EQ(manager->TrackID(first.Get(), kAsyncSingle, nullptr, nullptr), S_OK);
    ASSERT_TRUE(PumpUntilCompleted(2));
    manager->Shutdown();
    EXPECT_EQ(nested.load(), S_OK);
    EXPECT_EQ(sink.JournalText(), "S3 C3 S3 C3");
    sink.onComplete = nullptr;
}

TEST_F(TrackIDAsync, AShutdownFromInsideTrackIDComplete) {
    struct Case {
        const char* name;
        LONG options;
    } cases[] = {{"worker", kAsyncSingle}, {"host's thread", kAsyncSingle & ~FONOLIX_LOOKUP_ASYNC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        ASSERT_EQ(manager->Initialize(control), S_OK);
        Script(STANDIN_LOOKUP_WAVEFORM, 3, u"AL:3");
        std::atomic<HRESULT> shutdown{E_UNEXPECTED};
        std::atomic<bool> handlerDone{false};
        ShutdownAtExit shutdownAtExit{manager.p};
        sink.onComplete = [&](LONG) {
            shutdown = manager->Shutdown();
            Sleep(50);
            handlerDone = true;
        };
        ComPtr<CPoltFileInfo> info = Song();
        ASSERT_EQ(manager->TrackID(info.Get(), c.options, nullptr, nullptr), S_OK);
        ASSERT_TRUE(PumpUntilCompleted(1));
        while (shutdown.load() == E_UNEXPECTED) Sleep(1);
        // The handler's own Shutdown did not wait for its thread; the host's waits until it is done.
        manager->Shutdown();
        EXPECT_TRUE(handlerDone.load());
        EXPECT_EQ(shutdown.load(), S_OK);
        EXPECT_FALSE(Manager().IsInitialized());
        EXPECT_EQ(sink.JournalText(), "S3 C3");
    }
    sink.onComplete = nullptr;
}

}  // namespace
