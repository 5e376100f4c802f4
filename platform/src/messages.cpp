// Per-thread message queues: posting, peeking, dispatching and waits that wake for messages.

#include <string>
#include <unordered_map>

#include "kernel.h"
#include "platform/misc.h"

namespace platform_internal {

namespace {

// Maps thread ids to their queues. The map is allocated once and never destroyed, so a thread
// ending late in process exit can still erase its entry.
std::unordered_map<DWORD, MessageQueue*>& Queues() {
    static auto* map = new std::unordered_map<DWORD, MessageQueue*>;
    return *map;
}

// Removes the thread's queue when the thread ends.
struct QueueOwner {
    MessageQueue* queue = nullptr;
    ~QueueOwner() {
        if (!queue) return;
        std::lock_guard<std::mutex> lock(KernelMutex());
        Queues().erase(queue->thread);
        delete queue;
    }
};
// Owns the queue; the map holds only a borrowed pointer. Erasing and deleting under one lock keeps
// a poster from finding a queue that is being freed.
thread_local QueueOwner t_queue;

// The range includes both ends, and 0 with 0 means no filter. For example, 5 to 7 accepts 5, 6 and
// 7.
bool Matches(UINT message, UINT low, UINT high) { return (low == 0 && high == 0) || (message >= low && message <= high); }

// Under KernelMutex. Takes (or copies) the first matching message; WM_QUIT once nothing else matches.
bool Peek(MessageQueue* q, LPMSG msg, UINT low, UINT high, bool remove) {
    // Cleared even when nothing matches or the message stays queued, because the flag records
    // arrivals since the last look, not whether the queue is empty.
    q->newInput = false;
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!Matches(it->message, low, high)) continue;
        if (msg) *msg = *it;
        // The erase invalidates the iterator, so the loop must not continue after it.
        if (remove) q->posted.erase(it);
        return true;
    }
    // Quit is a flag, not a queued entry, so matching posted messages are delivered first even if
    // they were posted after it.
    if (q->quit && Matches(WM_QUIT, low, high)) {
        if (msg) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            // Widening through intptr_t keeps the sign, so an exit code of -1 reads as -1 again
            // when wParam is cast back to int.
            msg->wParam = static_cast<WPARAM>(static_cast<intptr_t>(q->quitCode));
            msg->time = GetTickCount();
        }
        if (remove) q->quit = false;
        return true;
    }
    return false;
}

}  // namespace

MessageQueue* CurrentQueue() {
    if (!t_queue.queue) {
        auto* q = new MessageQueue;
        q->thread = GetCurrentThreadId();
        Queues()[q->thread] = q;
        t_queue.queue = q;
    }
    return t_queue.queue;
}

// A thread that expects messages needs a queue before others post to it, since posting does not
// create one for the target.
void EnsureMessageQueue() {
    std::lock_guard<std::mutex> lock(KernelMutex());
    CurrentQueue();
}

}  // namespace platform_internal

using namespace platform_internal;

PLATFORM_API BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    auto it = Queues().find(idThread);
    if (it == Queues().end()) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    MSG m{};
    m.message = Msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    it->second->posted.push_back(m);
    it->second->newInput = true;
    // All waits share one condition variable, so waking a single sleeper could pick a thread this
    // message does not concern.
    KernelChanged().notify_all();
    return TRUE;
}

// The callback travels in wParam and its argument in lParam; it runs on the target thread once
// that thread passes the message to DispatchMessageW.
PLATFORM_API BOOL PostThreadCallback(DWORD idThread, PlatformMessageCallback callback, LPARAM argument) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PostThreadMessageW(idThread, WM_PLATFORM_CALLBACK, reinterpret_cast<WPARAM>(callback), argument);
}

PLATFORM_API void PostQuitMessage(int nExitCode) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    MessageQueue* q = CurrentQueue();
    q->quit = true;
    // A second call before the quit is taken replaces the exit code.
    q->quitCode = nExitCode;
    q->newInput = true;
    KernelChanged().notify_all();
}

PLATFORM_API BOOL PeekMessageW(LPMSG lpMsg, HWND, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    return Peek(CurrentQueue(), lpMsg, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

PLATFORM_API BOOL GetMessageW(LPMSG lpMsg, HWND, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // This is neither TRUE nor FALSE, so a loop that tests only for nonzero would carry on
        // after the error.
        return -1;
    }
    std::unique_lock<std::mutex> lock(KernelMutex());
    // The pointer stays valid while the wait releases the mutex, since only this thread's own exit
    // deletes the queue.
    MessageQueue* q = CurrentQueue();
    while (!Peek(q, lpMsg, wMsgFilterMin, wMsgFilterMax, true)) KernelChanged().wait(lock);
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

PLATFORM_API BOOL TranslateMessage(const MSG*) { return FALSE; }

PLATFORM_API LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (lpMsg && lpMsg->message == WM_PLATFORM_CALLBACK && lpMsg->wParam) {
        // KernelMutex is not held here, so the callback may itself post or peek messages.
        reinterpret_cast<PlatformMessageCallback>(lpMsg->wParam)(lpMsg->lParam);
    }
    return 0;
}

PLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                             DWORD dwMilliseconds, DWORD dwWakeMask) {
    return WaitObjects(nCount, pHandles, fWaitAll, dwMilliseconds, true, dwWakeMask);
}
