#include "engine/jobs/job.h"

#include <memory>

#include "engine/manager.h"

Job::~Job() = default;

HRESULT Job::Init() {
    if (!manager_ || !manager_->IsInitialized()) return E_UNEXPECTED;
    manager_->AcquireLookupObjects(std::addressof(lookup_), std::addressof(lookupLock_));
    if (!lookup_) return E_UNEXPECTED;
    settings_ = manager_->AcquireSettings();
    return S_OK;
}

ManagerEvents& Job::Events() const { return manager_->Events(); }

bool Job::ShouldAbort(LONG abort) const { return manager_->ShouldAbort(abort); }

LookupLockHold::LookupLockHold(IPoltLookupLock* lock, const OLECHAR* label) : lock_(lock), label_(label) {
    if (lock_) lock_->Lock(label_);
}

LookupLockHold::~LookupLockHold() {
    if (lock_) lock_->Unlock(label_);
}
