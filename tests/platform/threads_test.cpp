/*
 * Checks threads, events, mutexes, critical sections and interlocked operations through wait
 * results, exit codes and the last error. A test that needs a live thread parks it on a
 * manual-reset event and lets it go with SetEvent. Waits that must time out use a short limit,
 * while waits for a thread's end use INFINITE. Mutex and critical section ownership belongs to a
 * thread, so checks by a non-owner run on a second thread that is joined before the owner goes on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/misc.h"
#include "platform/threads.h"

namespace {

DWORD ReturnParam(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

// Parks the thread until the event passed as its parameter is set. The exit code 5 cannot be
// confused with STILL_ACTIVE, which is 259.
DWORD WaitOnEvent(LPVOID p) {
    WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
    return 5;
}

TEST(Threads, HandleIsSignalledWhenTheThreadEnds) {
    // Manual-reset and clear at first, so the worker cannot end before SetEvent, and a set that
    // comes before the worker's wait is not lost.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitOnEvent, gate, 0, &tid);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(tid, 0u);
    EXPECT_NE(tid, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), tid);
    // The worker is still parked, so the wait must run out and the exit code read next is that of
    // a running thread.
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(gate);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_TRUE(CloseHandle(gate));
    EXPECT_FALSE(CloseHandle(gate));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The thread's own clean-up (its thread_local objects, the mutexes it still owns) is over by the time
// a wait on its handle returns: a host may unload the code those clean-ups run.
std::atomic<bool> g_cleanedUp{false};
struct SlowCleanUp {
    ~SlowCleanUp() {
        // Widens the gap between the thread function's return and the end of its clean-up. A
        // handle signalled at the return would let the test read g_cleanedUp while it is still
        // false.
        Sleep(30);
        g_cleanedUp = true;
    }
};
thread_local SlowCleanUp t_slowCleanUp;

// Takes the mutex and returns without releasing it, so the thread ends as its owner. The wait
// result becomes the exit code, which lets the test confirm that the mutex was really taken.
DWORD OwnMutexAndCleanUpSlowly(LPVOID mutex) {
    (void)&t_slowCleanUp;  // constructs it on this thread
    return WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
}

TEST(Threads, HandleIsSignalledAfterTheThreadCleanedUp) {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, OwnMutexAndCleanUpSlowly, m, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(g_cleanedUp);
    // Starts at 1 because the expected WAIT_OBJECT_0 is 0: an unwritten variable would fail the
    // check.
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, WAIT_OBJECT_0);
    // WAIT_ABANDONED still grants ownership, so the release that follows must succeed.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(t);
    CloseHandle(m);
}

TEST(Threads, HandleClosedBeforeTheThreadEnds) {
    HANDLE t = CreateThread(nullptr, 0, ReturnParam, reinterpret_cast<LPVOID>(3), 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(CloseHandle(t));  // the running thread keeps its object alive
    // With the handle closed nothing can wait for this thread, so the pause gives it time to
    // finish.
    Sleep(20);
}

TEST(Threads, SuspendedThreadStartsOnResume) {
    static std::atomic<int> ran{0};
    // The flag is static so that the lambda needs no capture and converts to a thread function. It
    // keeps its value when the test is repeated in one process, hence the reset.
    ran = 0;
    HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { ran = 1; return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_LOWEST));
    // ResumeThread returns the previous suspend count, so 1 means that this call let the thread
    // start.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ran.load(), 1);
    CloseHandle(t);
}

TEST(Threads, PriorityKeepsTheWindowsValue) {
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, WaitOnEvent, gate, 0, nullptr);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
    for (int p : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_NORMAL}) {
        EXPECT_TRUE(SetThreadPriority(t, p));  // raising is not attempted at the OS, and is no error
        EXPECT_EQ(GetThreadPriority(t), p);
    }
    EXPECT_FALSE(SetThreadPriority(t, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
    // The worker would otherwise wait for ever, and so would the next line.
    SetEvent(gate);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    CloseHandle(gate);
}

TEST(Events, AutoAndManualReset) {
    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    // The first successful wait reset the automatic event, while the manual one above satisfied
    // two waits in a row.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    HANDLE both[2] = {manual, automatic};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
    SetEvent(automatic);
    // The result carries the index of the signalled handle, here 1 for the automatic event. This
    // wait also resets it, so it is set again before the wait for all.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    SetEvent(automatic);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // the wait for all took nothing
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Named"), nullptr);
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(uintptr_t{0x99}), 0), WAIT_FAILED);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Mutexes, OwnerRecursiveAndForeignReleaseFails) {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner may wait again
    std::thread other([m] {
        EXPECT_EQ(WaitForSingleObject(m, 10), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(m));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    });
    // Joining first keeps the release below from handing the mutex to the other thread during its
    // 10 ms wait.
    other.join();
    EXPECT_TRUE(ReleaseMutex(m));
    // Two waits need two releases: after the first one the owner still holds the mutex once.
    std::thread stillOwned([m] { EXPECT_EQ(WaitForSingleObject(m, 10), WAIT_TIMEOUT); });
    stillOwned.join();
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));  // no longer owned
    std::thread takes([m] {
        EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(m));
    });
    takes.join();
    CloseHandle(m);
}

TEST(Mutexes, OwnerEndingAbandonsTheMutex) {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    std::thread owner([m] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); });
    owner.join();
    EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    // The abandoned state is reported once. After the new owner's release the next wait is an
    // ordinary success.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
    // TRUE makes the creating thread the owner, so it can release without waiting first.
    HANDLE initial = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_TRUE(ReleaseMutex(initial));
    CloseHandle(initial);
}

TEST(CriticalSections, RecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The try must come from another thread, because the owner would simply enter a third time.
    std::thread other([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); });
    other.join();
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // A plain int, so only the critical section keeps increments from being lost. Two loops of
    // 10000 must give exactly 20000, read after the join.
    int counter = 0;
    std::thread a([&] {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&cs);
            ++counter;
            LeaveCriticalSection(&cs);
        }
    });
    for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
    }
    a.join();
    EXPECT_EQ(counter, 20000);
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, Operations) {
    // Increment and decrement return the new value, the other calls the old one. The variable goes
    // 5, 6, 5, 9, 12, stays 12 on the failed compare, then becomes 1.
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12);  // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    LONG shared = 0;
    std::thread t([&] {
        for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    });
    for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    t.join();
    EXPECT_EQ(shared, 20000);
}

}  // namespace
