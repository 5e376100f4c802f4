// The frame every job runs in: counted references to the manager, the component's lookup service, its
// lookup lock and the settings, taken once when the job is created and held for the whole run, so a
// Shutdown or a new Initialize from an event handler cannot release them under a running job.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "idl/manager.h"
#include "idl/polt_control.h"
#include "platform/comptr.h"

class CPOLTFonolixManager;
class ManagerEvents;

class Job {
public:
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    virtual ~Job();

    // The work of a job started on a worker thread (StartWorkerThread runs it, then deletes the job).
    virtual DWORD Run() { return 0; }

    CPOLTFonolixManager& Manager() const { return *manager_; }
    // The lookup service; never null in a job that was created successfully, unless it runs uninitialised.
    IPoltDiscMatcher* Lookup() const { return lookup_.Get(); }
    // The component's lookup lock; null when the component has none (then nothing is locked).
    IPoltLookupLock* LookupLock() const { return lookupLock_.Get(); }
    // The settings of the job's start; may be null.
    IPoltFonolixSettings* Settings() const { return settings_.Get(); }
    ManagerEvents& Events() const;
    // The abort test after an event: the host's answer, or a manager that was shut down meanwhile.
    bool ShouldAbort(LONG abort) const;

    // Takes the references. E_UNEXPECTED when the manager is not initialised (no lookup service to hold),
    // unless the job runs without one.
    HRESULT Init();

protected:
    explicit Job(CPOLTFonolixManager* manager);
    // For a job that starts on a manager that is not initialised and ends at its first abort test;
    // Lookup() is then null.
    struct RunsUninitialised {};
    Job(CPOLTFonolixManager* manager, RunsUninitialised);

private:
    platform::ComPtr<CPOLTFonolixManager> manager_;
    platform::ComPtr<IPoltDiscMatcher> lookup_;
    platform::ComPtr<IPoltLookupLock> lookupLock_;
    platform::ComPtr<IPoltFonolixSettings> settings_;
    bool needsLookup_ = true;
};

// Holds the component's lookup lock for one scope; nothing when the component has no lock or refuses it.
class LookupLockHold {
public:
    LookupLockHold(IPoltLookupLock* lock, const OLECHAR* label);
    ~LookupLockHold();
    LookupLockHold(const LookupLockHold&) = delete;
    LookupLockHold& operator=(const LookupLockHold&) = delete;

private:
    IPoltLookupLock* lock_;
    const OLECHAR* label_;
};

// Creates a job of type J (derived from Job, constructed from the manager and `args`) and initialises
// its frame; null with *hr set on failure.
template <typename J, typename... Args>
std::unique_ptr<J> MakeJob(HRESULT* hr, CPOLTFonolixManager* manager, Args&&... args) {
    std::unique_ptr<J> job(new (std::nothrow) J(manager, std::forward<Args>(args)...));
    if (!job) {
        *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    *hr = job->Init();
    if (FAILED(*hr)) return nullptr;
    return job;
}
