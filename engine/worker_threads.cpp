// The manager's worker threads: starting them, and waiting for them while the caller's messages flow.
#include <memory>
#include <new>
#include <utility>

#include "engine/jobs/job.h"

#include "engine/manager.h"
#include "platform/messages.h"
#include "platform/threads.h"

bool DispatchWaitingMessages(WPARAM* quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Not dispatched; the waiter hands it back to the host's own loop once its wait is over.
            *quitCode = msg.wParam;
            return true;
        }
        DispatchMessageW(&msg);
    }
    return false;
}

void WaitWithMessagePump(HANDLE handle) {
    if (!handle) return;
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        quit = DispatchWaitingMessages(&quitCode) || quit;
        DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, 0xFF);
        if (woke != WAIT_OBJECT_0 + 1) break;
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

namespace {

struct Launch {
    platform::ComPtr<CPOLTFonolixManager> manager;  // released only when the job is gone
    std::unique_ptr<Job> job;
};

DWORD LaunchProc(void* arg) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(arg));
    CoInitialize(nullptr);
    DWORD code = launch->job->Run();
    launch->job.reset();
    CoUninitialize();
    launch->manager.Reset();
    return code;
}

}  // namespace

HRESULT CPOLTFonolixManager::StartWorkerThread(WorkerKind kind, std::unique_ptr<Job> job) {
    if (!job) return E_POINTER;
    std::unique_ptr<Launch> launch(new (std::nothrow) Launch{platform::ComPtr<CPOLTFonolixManager>(this), std::move(job)});
    if (!launch) return E_OUTOFMEMORY;
    DWORD id = 0;
    // Suspended until its handle and id are stored, so the thread can recognise itself in a wait.
    HANDLE thread = CreateThread(nullptr, 0, LaunchProc, launch.get(), CREATE_SUSPENDED, &id);
    if (!thread) {
        launch.reset();  // the job, then the manager's reference
        return E_FAIL;
    }
    launch.release();  // the thread's now
    SetThreadPriority(thread, GetWorkerThreadPriority());
    {
        std::lock_guard<std::mutex> guard(threadLock_);
        ThreadSlot& slot = threads_[static_cast<int>(kind)];
        if (slot.handle) retired_.push_back(slot);
        slot = ThreadSlot{thread, id, kind};
    }
    ResumeThread(thread);
    return S_OK;
}

bool CPOLTFonolixManager::TakeThread(WorkerKind kind, ThreadSlot* taken, DWORD leaveFor) {
    std::lock_guard<std::mutex> guard(threadLock_);
    ThreadSlot& slot = threads_[static_cast<int>(kind)];
    if (!slot.handle || (leaveFor && slot.id == leaveFor)) return false;
    *taken = slot;
    slot = ThreadSlot{};
    return true;
}

void CPOLTFonolixManager::JoinWorkerThread(WorkerKind kind) {
    ThreadSlot thread;
    if (!TakeThread(kind, &thread)) return;
    if (thread.id != GetCurrentThreadId()) WaitForSingleObject(thread.handle, INFINITE);
    CloseHandle(thread.handle);
}

void CPOLTFonolixManager::WaitForWorkerThreads() {
    // A host that starts new work or shuts down from an event handler runs on one of these threads: it
    // must not wait for itself, and leaves its own handle for a later wait on another thread (the host's
    // Shutdown), which then waits until this thread is done.
    const DWORD self = GetCurrentThreadId();
    auto waitAndClose = [](const ThreadSlot& thread) {
        WaitWithMessagePump(thread.handle);
        CloseHandle(thread.handle);
    };
    ThreadSlot thread;
    if (TakeThread(WorkerKind::TrackID, &thread, self)) waitAndClose(thread);
    if (TakeThread(WorkerKind::AlbumID, &thread, self)) waitAndClose(thread);
    bool libraryRunning = false;
    {
        std::lock_guard<std::mutex> guard(threadLock_);
        libraryRunning = threads_[static_cast<int>(WorkerKind::LibraryID)].handle != nullptr;
    }
    if (libraryRunning) {
        LibraryIDStop(1);
        if (TakeThread(WorkerKind::LibraryID, &thread, self)) waitAndClose(thread);
    }
    // Stop threads end when the run does. On the run's own thread (a handler of its events) they are
    // still waiting for this very thread, so they are only closed here; each holds the manager itself.
    const bool onRunThread = library_.runThread.load() == self;
    auto closeStopThread = [onRunThread](const ThreadSlot& stop) {
        if (!onRunThread) WaitWithMessagePump(stop.handle);
        CloseHandle(stop.handle);
    };
    if (TakeThread(WorkerKind::LibraryIDStop, &thread)) closeStopThread(thread);
    std::vector<ThreadSlot> retired;
    {
        std::lock_guard<std::mutex> guard(threadLock_);
        retired.swap(retired_);
        for (auto it = retired.begin(); it != retired.end();) {
            if (it->id == self) {
                retired_.push_back(*it);
                it = retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const ThreadSlot& old : retired) {
        if (old.kind == WorkerKind::LibraryIDStop)
            closeStopThread(old);
        else
            waitAndClose(old);
    }
}
