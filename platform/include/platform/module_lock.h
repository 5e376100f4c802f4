// The lock count of a module: one for each live object of its classes and each server lock.
// A module owns one ModuleLockCount and hands it to its class factories and objects as an IModuleLock.
#pragma once

#include <atomic>

#include "platform/types.h"

namespace platform {

struct IModuleLock {
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual LONG Count() const = 0;

protected:
    ~IModuleLock() = default;
};

class ModuleLockCount final : public IModuleLock {
public:
    void Lock() override { count_.fetch_add(1, std::memory_order_acq_rel); }
    void Unlock() override { count_.fetch_sub(1, std::memory_order_acq_rel); }
    LONG Count() const override { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<LONG> count_{0};
};

// Holds one lock of a module for its own lifetime (a member of an object of the module).
class ModuleLockHold {
public:
    explicit ModuleLockHold(IModuleLock* lock = nullptr) { Set(lock); }
    ~ModuleLockHold() { Set(nullptr); }
    ModuleLockHold(const ModuleLockHold&) = delete;
    ModuleLockHold& operator=(const ModuleLockHold&) = delete;
    void Set(IModuleLock* lock) {
        if (lock) lock->Lock();
        if (lock_) lock_->Unlock();
        lock_ = lock;
    }
    IModuleLock* Get() const { return lock_; }

private:
    IModuleLock* lock_ = nullptr;
};

}  // namespace platform
