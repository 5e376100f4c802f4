/*
 * Tests the per-thread message queue: posting, filtered peeking, quit handling, posted callbacks
 * and waits that mix handles with messages. The tests that read the current thread's queue share
 * it, so each one drains it first. Static variables carry results out of callbacks, which are
 * plain functions and cannot capture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/com.h"
#include "platform/messages.h"
#include "platform/misc.h"
#include "platform/threads.h"

namespace {

void DrainQueue() {
    MSG m;
    // Also takes a pending WM_QUIT, so an earlier test cannot end a later one's loop.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(Messages, PostPeekAndRemove) {
    DrainQueue();
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 10, 20));
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 2, 0, 0));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));  // filter skips the first
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_EQ(m.wParam, 10u);
    EXPECT_EQ(m.lParam, 20);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Messages, QuitComesAfterOtherMessages) {
    DrainQueue();
    // Posted first but delivered last: the quit is held back until the queue has no other message.
    // GetMessageW then returns FALSE, with the exit code in wParam.
    PostQuitMessage(3);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG m{};
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(Messages, DispatchRunsAPostedCallback) {
    DrainQueue();
    static int seen = 0;
    // Reset by hand, because a static keeps its value when the test is repeated in the same
    // process.
    seen = 0;
    ASSERT_TRUE(PostThreadCallback(GetCurrentThreadId(), [](LPARAM a) { seen = static_cast<int>(a); }, 77));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    // Taking the message off the queue does not run the callback; only dispatching does.
    EXPECT_EQ(seen, 0);
    TranslateMessage(&m);
    DispatchMessageW(&m);
    EXPECT_EQ(seen, 77);
}

TEST(Messages, PostingToAThreadWithoutQueueFails) {
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

DWORD WaitForGate(LPVOID p) {
    WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
    return 0;
}

TEST(MsgWait, WakesForAPostedMessageAndThenForTheHandle) {
    DrainQueue();
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE worker = CreateThread(nullptr, 0, WaitForGate, gate, 0, nullptr);
    DWORD me = GetCurrentThreadId();
    std::thread poster([me, gate] {
        Sleep(20);
        PostThreadMessageW(me, WM_USER + 5, 0, 0);
        Sleep(20);
        SetEvent(gate);
    });
    // With one handle, WAIT_OBJECT_0 means that handle and WAIT_OBJECT_0 + 1 means a message. The
    // worker cannot finish before the gate opens, and that happens only after the post.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5u);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // The poster still uses the gate, so it is joined before the handles are closed.
    poster.join();
    CloseHandle(worker);
    CloseHandle(gate);
}

TEST(MsgWait, MessagesAlreadySeenDoNotWakeAgain) {
    DrainQueue();
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));  // examined, left in the queue
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 20, 0), WAIT_TIMEOUT);  // mask without posted messages
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    // Waiting does not mark a message as seen, only peeking does; the same message therefore
    // satisfies a second wait.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);  // still unseen
    DrainQueue();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_POSTMESSAGE), WAIT_TIMEOUT);
    CloseHandle(never);
}

// The pump a host thread runs while it waits for a worker: WM_QUIT is taken but not dispatched.
TEST(MsgWait, PumpTakesQuitAndWaitsForTheThread) {
    DrainQueue();
    static std::atomic<int> dispatched{0};
    dispatched = 0;
    PostQuitMessage(0);
    PostThreadCallback(GetCurrentThreadId(), [](LPARAM) { ++dispatched; }, 0);
    HANDLE worker = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { Sleep(30); return 0; }, nullptr, 0, nullptr);
    // First round: the callback is dispatched, since quit comes last, then WM_QUIT is removed and
    // ends the inner loop. The wait then sleeps until the worker exits, as no message is left to
    // wake it.
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) DispatchMessageW(&m);
        // Only a message continues the loop. Any other result leaves it, a failed wait included,
        // so the worker's state is checked separately below.
        if (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, 0xFF) != WAIT_OBJECT_0 + 1) break;
    }
    EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_OBJECT_0);
    EXPECT_EQ(dispatched.load(), 1);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    CloseHandle(worker);
}

TEST(MsgWait, WorkerThreadsHaveQueues) {
    static std::atomic<DWORD> got{0};
    got = 0;
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
        MSG m;
        GetMessageW(&m, nullptr, 0, 0);
        got = m.message;
        return 0;
    }, nullptr, 0, &tid);
    ASSERT_TRUE(PostThreadMessageW(tid, WM_USER + 9, 0, 0));  // queue exists from the start
    // The worker stores the message before it returns, so got is final once this wait ends.
    WaitForSingleObject(t, INFINITE);
    EXPECT_EQ(got.load(), WM_USER + 9u);
    CloseHandle(t);
}

}  // namespace
