// Threads, events, mutexes, waits and critical sections.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>
#include <vector>

#include "kernel.h"
#include "platform/misc.h"

namespace platform_internal {

// Never destroyed: thread-exit cleanup may run after static destructors.
std::mutex& KernelMutex() {
    // This lock and KernelChanged serve the kernel objects together. State changes are made under
    // the lock and then announced, and each waiter rechecks its own condition after waking.
    static auto* m = new std::mutex;
    return *m;
}
std::condition_variable& KernelChanged() {
    static auto* cv = new std::condition_variable;
    return *cv;
}

namespace {
std::unordered_set<KObject*>& LiveHandles() {
    // Holds the objects whose handles are open. An object can outlive its entry while a thread, a
    // wait or a mutex owner still holds a reference.
    static auto* set = new std::unordered_set<KObject*>;
    return *set;
}
}  // namespace

void AddRef(KObject* object) { ++object->refs; }
// The callers here hold KernelMutex. The object may be gone on return, so it must not be touched
// afterwards unless another reference is known to exist.
void Release(KObject* object) {
    if (--object->refs == 0) delete object;
}
// A handle is the object's address, and it is checked against the set before anything is read
// through it, so a closed handle gives null. Hold KernelMutex for the call and for as long as the
// result is used, or take a reference, because CloseHandle may free the object.
KObject* Lookup(HANDLE handle) {
    auto* object = static_cast<KObject*>(handle);
    return LiveHandles().count(object) ? object : nullptr;
}

namespace {

// Takes KernelMutex itself, so a caller must not already hold it: std::mutex is not recursive.
HANDLE Publish(KObject* object) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    LiveHandles().insert(object);
    return object;
}

// The live object of type T a handle names, or null.
template <class T>
T* LookupAs(HANDLE handle) {
    KObject* o = Lookup(handle);
    // The type tag is compared before the downcast, so an event handle passed to ReleaseMutex, for
    // example, is refused as invalid.
    return (o && o->type == T::kType) ? static_cast<T*>(o) : nullptr;
}

DWORD CurrentTid() { return static_cast<DWORD>(syscall(SYS_gettid)); }

struct ThreadObject;

// Ends a thread's object from the thread's own clean-up. The first thread_local object a thread makes is
// destroyed last, so the handle is signalled only after the thread's other thread_local objects (the
// mutexes it abandons, its message queue, those of the code it ran) are gone: a waiter may then unload
// that code. Declared before this file's other thread_local objects, which are made together with it.
struct ThreadEnd {
    // Stays null in threads that CreateThread did not make, and the destructor then does nothing.
    ThreadObject* self = nullptr;
    // Keeps the routine's result until clean-up ends. Until then GetExitCodeThread goes on
    // reporting STILL_ACTIVE.
    DWORD code = 0;
    ~ThreadEnd();
};
thread_local ThreadEnd t_end;

// An auto-reset event is cleared by the wait it satisfies. Test and clear happen under one hold of
// KernelMutex, so one SetEvent lets a single waiter through; a manual-reset event stays set for
// all of them.
struct EventObject final : KObject {
    static constexpr Type kType = Type::Event;
    EventObject(bool manual, bool initial) : KObject(kType), manualReset(manual), set(initial) {}
    bool Signalled(DWORD) const override { return set; }
    bool Acquire(DWORD) override {
        if (!manualReset) set = false;
        return false;
    }
    bool manualReset;
    bool set;
};

// Signalled and Acquire take the thread id so that the owner can acquire again without blocking.
// Acquire must run on the thread it names, because it records the mutex in that thread's t_owned.
struct MutexObject final : KObject {
    static constexpr Type kType = Type::Mutex;
    MutexObject() : KObject(kType) {}
    bool Signalled(DWORD tid) const override { return owner == 0 || owner == tid; }
    bool Acquire(DWORD tid) override;
    DWORD owner = 0;
    ULONG recursion = 0;
    bool abandoned = false;
};

// Mutexes the calling thread owns; abandoned when the thread ends.
struct OwnedMutexes {
    std::vector<MutexObject*> list;
    // Runs at thread exit. Clearing the owner makes each mutex available again, and the abandoned
    // flag makes the next successful wait return WAIT_ABANDONED_0 plus its index.
    ~OwnedMutexes() {
        std::lock_guard<std::mutex> lock(KernelMutex());
        for (MutexObject* m : list) {
            m->owner = 0;
            m->recursion = 0;
            m->abandoned = true;
            Release(m);
        }
        list.clear();
        KernelChanged().notify_all();
    }
};
thread_local OwnedMutexes t_owned;

bool MutexObject::Acquire(DWORD tid) {
    // A repeated acquire only counts. The mutex keeps one list entry and one reference however
    // deep the recursion goes, which ReleaseMutex matches by undoing both at zero.
    if (owner == tid) {
        ++recursion;
        return false;
    }
    owner = tid;
    recursion = 1;
    // Keeps the mutex alive if its handle is closed while it is owned; otherwise t_owned would
    // hold a dangling pointer.
    AddRef(this);
    t_owned.list.push_back(this);
    // Abandonment is reported once, to the first new owner, and then forgotten.
    bool was = abandoned;
    abandoned = false;
    return was;
}

// The three flags have different writers: the thread sets started, ResumeThread clears suspended,
// and ThreadEnd sets finished. Waits look at finished alone.
struct ThreadObject final : KObject {
    static constexpr Type kType = Type::Thread;
    ThreadObject() : KObject(kType) {}
    bool Signalled(DWORD) const override { return finished; }
    LPTHREAD_START_ROUTINE routine = nullptr;
    LPVOID parameter = nullptr;
    DWORD tid = 0;
    bool started = false;
    bool suspended = false;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
};

// Null in threads not made by CreateThread, such as the main thread. SetThreadPriority then falls
// back to the thread id, and t_priority is the only record of the priority.
thread_local ThreadObject* t_self = nullptr;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

// Nice value for a Windows priority: only lowering is ever applied.
int NiceFor(int priority) {
    // The tests run from lowest to highest, so each needs only an upper bound: -15 gives 19, -2
    // gives 10, -1 gives 5, and normal or above gives 0.
    if (priority <= THREAD_PRIORITY_IDLE) return 19;
    if (priority <= THREAD_PRIORITY_LOWEST) return 10;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL) return 5;
    return 0;
}

void LowerOsPriority(DWORD tid, int priority) {
    int target = NiceFor(priority);
    // getpriority can return -1 as a real nice value, so only errno, cleared beforehand, tells a
    // failure apart.
    errno = 0;
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    // A larger nice value means a lower priority. Going back from lowest to normal has target 0
    // against current 10, so the system value stays at 10.
    if (errno == 0 && target > current) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), target);  // best effort
}

// The exit code is stored before the lock is released, so a waiter that sees finished also sees
// the final code. Release may delete the object, hence nothing uses self after it.
ThreadEnd::~ThreadEnd() {
    if (!self) return;
    std::lock_guard<std::mutex> lock(KernelMutex());
    self->exitCode = code;
    self->finished = true;
    t_self = nullptr;
    Release(self);
    KernelChanged().notify_all();
}

void* ThreadMain(void* arg) {
    auto* self = static_cast<ThreadObject*>(arg);
    // Must stay the first use of a thread_local here: it creates t_end ahead of the others, so
    // that t_end is destroyed after them.
    t_end.self = self;
    t_self = self;
    // Done before started is set, so this call has completed by the time CreateThread returns.
    EnsureMessageQueue();
    int priority;
    {
        std::unique_lock<std::mutex> lock(KernelMutex());
        self->tid = CurrentTid();
        // Announced before waiting for a resume. In the other order, CreateThread with
        // CREATE_SUSPENDED would wait forever for a thread that is waiting for its caller.
        self->started = true;
        KernelChanged().notify_all();
        KernelChanged().wait(lock, [&] { return !self->suspended; });
        // Read after the suspension ends, so a priority set while the thread was suspended is
        // picked up here.
        priority = self->priority;
    }
    t_priority = priority;
    if (priority != THREAD_PRIORITY_NORMAL) LowerOsPriority(self->tid, priority);
    t_end.code = self->routine(self->parameter);
    return nullptr;
}

bool IsPseudoThread(HANDLE h) { return h == GetCurrentThread(); }

bool ValidPriority(int p) {
    // Accepts the five ordinary levels from lowest (-2) to highest (2) and the two extremes;
    // values in between are refused.
    return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL || (p >= -2 && p <= 2);
}

}  // namespace

// Common engine of the wait functions. Under KernelMutex it checks the objects, acquires what
// satisfies the wait, or sleeps on KernelChanged and looks again. With messages set, new posted
// input also ends the wait, with the index just past the last handle: for two handles,
// WAIT_OBJECT_0 + 2.
DWORD WaitObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, bool messages,
                  DWORD wakeMask) {
    if ((count > 0 && !handles) || count > MAXIMUM_WAIT_OBJECTS || (count == 0 && !messages)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    DWORD tid = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(KernelMutex());
    std::vector<KObject*> objects(count);
    for (DWORD i = 0; i < count; ++i) {
        // All handles are resolved before any reference is taken, so the early return has nothing
        // to undo.
        objects[i] = Lookup(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    MessageQueue* queue = messages ? CurrentQueue() : nullptr;
    bool wantPosted = (wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0;
    for (KObject* o : objects) AddRef(o);  // closing a handle during the wait must not free the object
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        bool done = false;
        if (waitAll && count > 0) {
            bool all = true;
            // Nothing is acquired until every object is signalled in the same look, so a wait for
            // all never holds part of its set while it sleeps.
            for (KObject* o : objects) all = all && o->Signalled(tid);
            if (all) {
                DWORD abandoned = WAIT_OBJECT_0;
                // Acquire stands left of the && so that it runs for every object, even after an
                // abandoned mutex was found. The lowest abandoned index is the one reported.
                for (DWORD i = 0; i < count; ++i)
                    if (objects[i]->Acquire(tid) && abandoned == WAIT_OBJECT_0) abandoned = WAIT_ABANDONED_0 + i;
                result = abandoned;
                done = true;
            }
        } else {
            // Scans in handle order and stops at the first hit, so the lowest signalled index wins
            // and only that object is acquired.
            for (DWORD i = 0; i < count && !done; ++i) {
                if (objects[i]->Signalled(tid)) {
                    result = objects[i]->Acquire(tid) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
                    done = true;
                }
            }
        }
        if (!done && queue && wantPosted && queue->newInput) {
            // Stays new until the thread looks at its queue, so a second wait returns at once too.
            result = WAIT_OBJECT_0 + count;
            done = true;
        }
        if (done) break;
        // Comes after the look, so a zero timeout still takes an object that is ready now.
        if (milliseconds == 0) break;
        if (milliseconds == INFINITE) {
            // A wake-up only says that something changed, perhaps another object, so the loop
            // tests everything again.
            KernelChanged().wait(lock);
        } else if (KernelChanged().wait_until(lock, deadline) == std::cv_status::timeout &&
                   std::chrono::steady_clock::now() >= deadline) {
            milliseconds = 0;  // one last look, then time out
        }
    }
    // Still under the lock. This may delete an object whose handle was closed during the wait.
    for (KObject* o : objects) Release(o);
    return result;
}

}  // namespace platform_internal

using namespace platform_internal;

namespace {
// The calling thread's id, looked up once. A forked child's thread has a new id, so fork clears it.
thread_local DWORD t_tid = 0;
const int g_fork_hook = pthread_atfork(nullptr, nullptr, [] { t_tid = 0; });
}  // namespace

PLATFORM_API DWORD GetCurrentThreadId() {
    (void)g_fork_hook;
    if (t_tid == 0) t_tid = CurrentTid();
    return t_tid;
}

// A constant that means the calling thread, not an entry in the handle set. Functions that accept
// it test for it before any lookup.
PLATFORM_API HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

// Publishes the object, starts a detached thread in ThreadMain and returns once that thread has
// recorded its id. With CREATE_SUSPENDED the system thread already runs but waits in ThreadMain
// before calling the routine.
PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                                 LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* t = new (std::nothrow) ThreadObject();
    if (!t) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    t->routine = lpStartAddress;
    t->parameter = lpParameter;
    t->suspended = (dwCreationFlags & CREATE_SUSPENDED) != 0;
    t->refs = 2;  // the handle and the running thread
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A size below the pthread minimum, including 0, leaves the default stack size in place.
    if (dwStackSize >= static_cast<SIZE_T>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, dwStackSize);
    HANDLE h = Publish(t);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadMain, t);
    pthread_attr_destroy(&attr);
    std::unique_lock<std::mutex> lock(KernelMutex());
    if (rc != 0) {
        LiveHandles().erase(t);
        // Deleted outright although refs is 2: no thread started and the caller never received the
        // handle, so neither reference has a holder.
        delete t;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    KernelChanged().wait(lock, [&] { return t->started; });  // the thread id is known once it runs
    if (lpThreadId) *lpThreadId = t->tid;
    return h;
}

// Suspension is a flag, not a counter, so the result is 1 for a thread that was suspended and 0
// otherwise, and one call is enough to start it.
PLATFORM_API DWORD ResumeThread(HANDLE hThread) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    ThreadObject* t = LookupAs<ThreadObject>(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DWORD previous = t->suspended ? 1 : 0;
    t->suspended = false;
    KernelChanged().notify_all();
    return previous;
}

PLATFORM_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    ThreadObject* t = LookupAs<ThreadObject>(hThread);
    if (!t || !lpExitCode) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = t->exitCode;
    return TRUE;
}

PLATFORM_API DWORD GetThreadId(HANDLE hThread) {
    if (IsPseudoThread(hThread)) return GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(KernelMutex());
    ThreadObject* t = LookupAs<ThreadObject>(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return t->tid;
}

PLATFORM_API BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    if (!ValidPriority(nPriority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD tid = 0;
    bool apply = false;
    {
        std::lock_guard<std::mutex> lock(KernelMutex());
        ThreadObject* t = IsPseudoThread(hThread) ? t_self : LookupAs<ThreadObject>(hThread);
        if (!t && !IsPseudoThread(hThread)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (t) {
            // The id of a finished thread may be reused by the system, so nothing is applied to
            // it.
            if (t->finished) return TRUE;
            t->priority = nPriority;
            tid = t->tid;
            apply = !t->suspended;  // a suspended thread applies it itself when it starts
        } else {
            tid = GetCurrentThreadId();
            apply = true;
        }
        if (IsPseudoThread(hThread) || (t && t == t_self)) t_priority = nPriority;
    }
    if (apply) LowerOsPriority(tid, nPriority);
    return TRUE;
}

PLATFORM_API int GetThreadPriority(HANDLE hThread) {
    if (IsPseudoThread(hThread)) return t_priority;
    std::lock_guard<std::mutex> lock(KernelMutex());
    ThreadObject* t = LookupAs<ThreadObject>(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return t->priority;
}

PLATFORM_API void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto* e = new (std::nothrow) EventObject(bManualReset != FALSE, bInitialState != FALSE);
    if (!e) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Callers often test for ERROR_ALREADY_EXISTS after creation; clearing the error keeps a stale
    // value from misleading them.
    SetLastError(ERROR_SUCCESS);
    return Publish(e);
}

namespace {
BOOL SetEventState(HANDLE hEvent, bool state) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    EventObject* e = LookupAs<EventObject>(hEvent);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->set = state;
    // Waiters for different objects share one condition, so waking just one could pick the wrong
    // thread. A reset needs no notification, since it cannot satisfy a wait.
    if (state) KernelChanged().notify_all();
    return TRUE;
}
}  // namespace

PLATFORM_API BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }
PLATFORM_API BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto* m = new (std::nothrow) MutexObject();
    if (!m) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE h = Publish(m);
    if (bInitialOwner) {
        // Publish has already released the lock, so it is taken again here. Holding it across
        // Publish would deadlock.
        std::lock_guard<std::mutex> lock(KernelMutex());
        m->Acquire(GetCurrentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return h;
}

PLATFORM_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL bInitialOwner, LPCSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return CreateMutexW(sa, bInitialOwner, nullptr);
}

PLATFORM_API BOOL ReleaseMutex(HANDLE hMutex) {
    std::lock_guard<std::mutex> lock(KernelMutex());
    MutexObject* m = LookupAs<MutexObject>(hMutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->owner != GetCurrentThreadId()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // Only the release that matches the first acquire frees the mutex; inner ones just count down.
    if (--m->recursion == 0) {
        m->owner = 0;
        auto& list = t_owned.list;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == m) {
                list.erase(it);
                break;
            }
        }
        Release(m);  // still alive: the handle holds it
        KernelChanged().notify_all();
    }
    return TRUE;
}

PLATFORM_API BOOL CloseHandle(HANDLE hObject) {
    if (IsPseudoThread(hObject)) return TRUE;
    std::lock_guard<std::mutex> lock(KernelMutex());
    KObject* o = Lookup(hObject);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The handle becomes invalid at once, but the object lasts until its other references go:
    // closing a running thread's handle does not stop the thread.
    LiveHandles().erase(o);
    Release(o);
    return TRUE;
}

PLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitObjects(1, &hHandle, FALSE, dwMilliseconds, false, 0);
}

PLATFORM_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    if (nCount == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitObjects(nCount, lpHandles, bWaitAll, dwMilliseconds, false, 0);
}

// ---- critical sections ------------------------------------------------------------------------------

namespace {
std::recursive_mutex* LockOf(LPCRITICAL_SECTION cs) { return static_cast<std::recursive_mutex*>(cs->LockImpl); }
}  // namespace

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
    if (!cs) return FALSE;
    // The recursive mutex lets the owning thread enter again. The spin count is ignored.
    cs->LockImpl = new (std::nothrow) std::recursive_mutex;
    cs->OwningThread = 0;
    cs->RecursionCount = 0;
    if (!cs->LockImpl) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    LockOf(cs)->lock();
    // Owner and count are written only after the lock is held, so threads do not overwrite each
    // other's values.
    cs->OwningThread = GetCurrentThreadId();
    ++cs->RecursionCount;
}

PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (!LockOf(cs)->try_lock()) return FALSE;
    cs->OwningThread = GetCurrentThreadId();
    ++cs->RecursionCount;
    return TRUE;
}

PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    // Must precede unlock: after it another thread may enter and write the same fields.
    if (--cs->RecursionCount == 0) cs->OwningThread = 0;
    LockOf(cs)->unlock();
}

PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    delete LockOf(cs);
    // With the pointer cleared, a second call deletes null and does nothing.
    cs->LockImpl = nullptr;
}
