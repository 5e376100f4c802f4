#include "engine/jobs/job.h"

#include <memory>

#include "engine/manager.h"

// Out of line: files that use jobs need not see the manager's class.
Job::Job(CPOLTFonolixManager* manager) : manager_(manager) {}

Job::Job(CPOLTFonolixManager* manager, RunsUninitialised) : manager_(manager), needsLookup_(false) {}

Job::~Job() = default;

HRESULT Job::Init() {
    if (!manager_) return E_UNEXPECTED;
    if (needsLookup_ && !manager_->IsInitialized()) return E_UNEXPECTED;
    manager_->AcquireLookupObjects(std::addressof(lookup_), std::addressof(lookupLock_));
    if (needsLookup_ && !lookup_) return E_UNEXPECTED;
    settings_ = manager_->AcquireSettings();
    return S_OK;
}

ManagerEvents& Job::Events() const { return manager_->Events(); }

bool Job::ShouldAbort(LONG abort) const { return manager_->ShouldAbort(abort); }

LookupLockHold::LookupLockHold(IPoltLookupLock* lock, const OLECHAR* label) : lock_(lock), label_(label) {
    // A lock that was not taken is not given back: the stand-in and real components count their holders.
    if (lock_ && FAILED(lock_->Lock(label_))) lock_ = nullptr;
}

LookupLockHold::~LookupLockHold() {
    if (lock_) lock_->Unlock(label_);
}
