// The class factory of an object class T (a ComObjectRoot with a default constructor and, optionally,
// HRESULT FinalConstruct(); or a class that creates its objects itself, see SelfCreatingClass), with
// aggregation allowed or refused per class.
//
// Aggregated objects live inside an AggregatedObject: its IUnknown is the inner, non-delegating one that
// the outer object holds; every other interface of T delegates to the outer object.
#pragma once

#include <atomic>
#include <concepts>
#include <new>

#include "platform/com.h"
#include "platform/module_lock.h"
#include "platform/object_base.h"

namespace platform {

enum class Aggregation { Refused, Allowed };

template <class T>
class AggregatedObject final : public IUnknown {
public:
    explicit AggregatedObject(IUnknown* outer) { inner_.SetOuterUnknown(outer); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IidOf<IUnknown>())) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner_.InternalQueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (n == 0) {
            count_.store(1, std::memory_order_relaxed);
            delete this;
        }
        return n;
    }
    T& Inner() { return inner_; }

private:
    std::atomic<ULONG> count_{0};
    T inner_;
};

// Creates one object of T as the factories do: with no outer object, the object asked for riid (an object
// whose QueryInterface fails is destroyed); with an outer object, only when aggregation is allowed and
// riid is IID_IUnknown, handing out the inner unknown. *ppv is null on every failure.
template <class T, Aggregation A>
HRESULT CreateInstanceOf(IModuleLock* lock, IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) {
        if constexpr (A == Aggregation::Refused) {
            return CLASS_E_NOAGGREGATION;
        } else {
            if (!IsEqualIID(riid, IidOf<IUnknown>())) return CLASS_E_NOAGGREGATION;
            auto* agg = new (std::nothrow) AggregatedObject<T>(outer);
            if (!agg) return E_OUTOFMEMORY;
            agg->Inner().SetModuleLock(lock);
            agg->AddRef();
            HRESULT hr = S_OK;
            if constexpr (requires(T& t) { t.FinalConstruct(); }) hr = agg->Inner().FinalConstruct();
            if (SUCCEEDED(hr)) hr = agg->QueryInterface(riid, ppv);
            agg->Release();
            return hr;
        }
    }
    T* obj = new (std::nothrow) T();
    if (!obj) return E_OUTOFMEMORY;
    obj->SetModuleLock(lock);
    obj->InternalAddRef();
    HRESULT hr = S_OK;
    if constexpr (requires(T& t) { t.FinalConstruct(); }) hr = obj->FinalConstruct();
    if (SUCCEEDED(hr)) hr = obj->InternalQueryInterface(riid, ppv);
    obj->InternalRelease();  // destroys the object unless the QueryInterface handed out a reference
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

// A class that makes its objects itself (its own reference count, inner unknown and module lock) declares
//   static HRESULT CreateForFactory(IUnknown* outer, REFIID riid, void** ppv);
// The factory applies the same rules first (E_POINTER; CLASS_E_NOAGGREGATION for a refused outer object or
// for an outer object that asks for anything but IID_IUnknown), then calls it; *ppv is null on every failure.
template <class T>
concept SelfCreatingClass = requires(IUnknown* outer, const IID& riid, void** ppv) {
    { T::CreateForFactory(outer, riid, ppv) } -> std::same_as<HRESULT>;
};

template <class T, Aggregation A>
    requires SelfCreatingClass<T>
HRESULT CreateInstanceOf(IModuleLock*, IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && (A == Aggregation::Refused || !IsEqualIID(riid, IidOf<IUnknown>()))) return CLASS_E_NOAGGREGATION;
    HRESULT hr = T::CreateForFactory(outer, riid, ppv);
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

template <class T, Aggregation A = Aggregation::Refused>
class ClassFactory final : public IClassFactory {
public:
    // lock may be null; objects then hold no module lock.
    explicit ClassFactory(IModuleLock* lock) : lock_(lock) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IidOf<IUnknown>()) || IsEqualIID(riid, IidOf<IClassFactory>())) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG n = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
        return CreateInstanceOf<T, A>(lock_, pUnkOuter, riid, ppvObject);
    }
    // Server locks count in the module's lock count.
    STDMETHODIMP LockServer(BOOL fLock) override {
        if (lock_) {
            if (fLock)
                lock_->Lock();
            else
                lock_->Unlock();
        }
        return S_OK;
    }

private:
    std::atomic<ULONG> count_{0};
    IModuleLock* lock_;
};

// A new factory for T with one reference in *out.
template <class T, Aggregation A = Aggregation::Refused>
HRESULT CreateClassFactory(IModuleLock* lock, IClassFactory** out) {
    if (!out) return E_POINTER;
    auto* factory = new (std::nothrow) ClassFactory<T, A>(lock);
    *out = factory;
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    return S_OK;
}

}  // namespace platform
