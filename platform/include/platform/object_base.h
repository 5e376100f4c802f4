// Bases for the COM objects of our own code: reference counts (plain for single-threaded classes,
// atomic for classes used from several threads), aggregation support, and a recursive object lock.
//
// An object class derives from its interfaces and from ComObjectRoot<Count>, answers its interfaces in
// InternalQueryInterface (usually through QueryInterfaceFor), and routes IUnknown through the root:
//
//   class CThing : public IThing, public ISupportErrorInfo, public platform::ComObjectRoot<platform::AtomicRefCount> {
//   public:
//       POLT_COM_OBJECT_IUNKNOWN()
//       HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
//           return platform::QueryInterfaceFor<IThing, ISupportErrorInfo>(this, riid, ppv);
//       }
//   };
//
// When the object is aggregated, its IUnknown methods go to the outer object, and its own count is kept
// by the inner unknown (AggregatedObject, class_factory.h).
#pragma once

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

#include "platform/com.h"
#include "platform/module_lock.h"

namespace platform {

class PlainRefCount {
public:
    ULONG Increment() { return ++count_; }
    ULONG Decrement() { return --count_; }
    ULONG Value() const { return count_; }
    void Set(ULONG value) { count_ = value; }

private:
    ULONG count_ = 0;
};

class AtomicRefCount {
public:
    ULONG Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    ULONG Value() const { return count_.load(std::memory_order_acquire); }
    void Set(ULONG value) { count_.store(value, std::memory_order_release); }

private:
    std::atomic<ULONG> count_{0};
};

template <class Count = PlainRefCount>
class ComObjectRoot {
public:
    ComObjectRoot() = default;
    ComObjectRoot(const ComObjectRoot&) = delete;
    ComObjectRoot& operator=(const ComObjectRoot&) = delete;
    virtual ~ComObjectRoot() = default;

    // Answers the object's own interfaces with a reference added through the interface returned; never
    // delegates to an outer object.
    virtual HRESULT InternalQueryInterface(REFIID riid, void** ppv) = 0;

    ULONG InternalAddRef() { return count_.Increment(); }
    // Destroys the object when the count reaches 0 (only for objects that are not aggregated).
    ULONG InternalRelease() {
        ULONG n = count_.Decrement();
        if (n == 0) {
            count_.Set(1);  // keeps AddRef/Release pairs inside the destructor from destroying it twice
            delete this;
        }
        return n;
    }
    ULONG RefCount() const { return count_.Value(); }

    // The IUnknown behaviour: delegates to the outer object when aggregated.
    HRESULT OuterQueryInterface(REFIID riid, void** ppv) {
        if (outer_) return outer_->QueryInterface(riid, ppv);
        if (!ppv) return E_POINTER;
        return InternalQueryInterface(riid, ppv);
    }
    ULONG OuterAddRef() { return outer_ ? outer_->AddRef() : InternalAddRef(); }
    ULONG OuterRelease() { return outer_ ? outer_->Release() : InternalRelease(); }

    // Set by the class factory: the controlling outer object (not owned), and the module whose lock count
    // this object holds while it lives.
    void SetOuterUnknown(IUnknown* outer) { outer_ = outer; }
    IUnknown* OuterUnknown() const { return outer_; }
    void SetModuleLock(IModuleLock* lock) { module_lock_.Set(lock); }

private:
    Count count_;
    IUnknown* outer_ = nullptr;
    ModuleLockHold module_lock_;
};

// The three IUnknown methods of an object class, through its ComObjectRoot.
#define POLT_COM_OBJECT_IUNKNOWN()                                                                          \
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return this->OuterQueryInterface(riid, ppv); } \
    STDMETHODIMP_(ULONG) AddRef() override { return this->OuterAddRef(); }                                \
    STDMETHODIMP_(ULONG) Release() override { return this->OuterRelease(); }

// Answers IID_IUnknown (through the first interface) and the IID of each listed interface, adding a
// reference through the pointer handed out. Interfaces that derive from one another may all be listed.
template <class First, class... Rest, class Self>
HRESULT QueryInterfaceFor(Self* self, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IUnknown* found = nullptr;
    if (IsEqualIID(riid, IidOf<IUnknown>()) || IsEqualIID(riid, IidOf<First>())) {
        found = static_cast<First*>(self);
    } else {
        ((found == nullptr && IsEqualIID(riid, IidOf<Rest>()) ? (found = static_cast<Rest*>(self), 0) : 0), ...);
    }
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    *ppv = found;
    return S_OK;
}

// Creates an object outside a class factory (for the module's own use), with one reference in *out.
template <class T, class... Args>
HRESULT CreateComObject(T** out, IModuleLock* lock, Args&&... args) {
    if (!out) return E_POINTER;
    *out = nullptr;
    T* obj = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!obj) return E_OUTOFMEMORY;
    obj->SetModuleLock(lock);
    obj->InternalAddRef();
    if constexpr (requires(T& t) { t.FinalConstruct(); }) {
        HRESULT hr = obj->FinalConstruct();
        if (FAILED(hr)) {
            obj->InternalRelease();
            return hr;
        }
    }
    *out = obj;
    return S_OK;
}

// A recursive lock for an object's methods. Lock and Unlock take the method name as a label, which only
// documents the call site.
class ObjectLock {
public:
    void Lock(const char* label = nullptr) {
        (void)label;
        mutex_.lock();
    }
    void Unlock(const char* label = nullptr) {
        (void)label;
        mutex_.unlock();
    }
    // BasicLockable, for std::lock_guard / std::unique_lock.
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds an ObjectLock for a scope: ObjectLockGuard guard(lock_, "get_Count");
class ObjectLockGuard {
public:
    ObjectLockGuard(ObjectLock& lock, const char* label = nullptr) : lock_(lock), label_(label) { lock_.Lock(label_); }
    ~ObjectLockGuard() { lock_.Unlock(label_); }
    ObjectLockGuard(const ObjectLockGuard&) = delete;
    ObjectLockGuard& operator=(const ObjectLockGuard&) = delete;

private:
    ObjectLock& lock_;
    const char* label_;
};

}  // namespace platform
