// Kernel objects shared by the thread, synchronisation and message sources. All their state is guarded
// by one process-wide mutex; every change notifies one condition variable that all waits sleep on.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/messages.h"
#include "platform/threads.h"

namespace platform_internal {

std::mutex& KernelMutex();
std::condition_variable& KernelChanged();

struct KObject {
    enum class Type { Thread, Event, Mutex };
    explicit KObject(Type t) : type(t) {}
    virtual ~KObject() = default;
    // Under KernelMutex: whether a wait by thread tid would be satisfied now.
    virtual bool Signalled(DWORD tid) const = 0;
    // Under KernelMutex: takes the object for thread tid (auto-reset, mutex ownership); true when abandoned.
    virtual bool Acquire(DWORD tid) {
        (void)tid;
        return false;
    }
    Type type;
    int refs = 1;  // the handle, plus one for each internal holder (running thread, owner, waiter)
};

// Under KernelMutex.
void AddRef(KObject* object);
void Release(KObject* object);
// The live object a handle names, or null (a closed or foreign handle). Under KernelMutex.
KObject* Lookup(HANDLE handle);

struct MessageQueue {
    DWORD thread = 0;
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    bool newInput = false;  // a message arrived since the queue was last examined
};

// The calling thread's queue, made on first use. Under KernelMutex.
MessageQueue* CurrentQueue();
// Makes the calling thread's queue (takes KernelMutex).
void EnsureMessageQueue();

// The wait of WaitForMultipleObjects and MsgWaitForMultipleObjects; messages and wakeMask only for the latter (the calling thread's queue).
DWORD WaitObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, bool messages,
                  DWORD wakeMask);

}  // namespace platform_internal
