/*
 * Hands out one shared class factory for each entry of the object map and keeps it in a cache
 * until ReleaseClassFactoryCache runs. GetCachedClassFactory builds a factory on first request, at
 * the slot given by the entry's position in the map. The cache owns one reference and each caller
 * gets another, so a factory still in use outlives the emptying of the cache.
 */
#include "module/class_factory.h"

#include <atomic>
#include <mutex>
#include <new>

#include "module/module_lock.h"

namespace {

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(const ObjectMapEntry* entry) : entry_(entry) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IidOf<IUnknown>() || riid == IidOf<IClassFactory>()) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        LONG left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // COM lets an aggregated object be created only through IUnknown, so an outer object needs
        // both an entry that allows it and that interface.
        if (outer && (!entry_->aggregatable || !(riid == IidOf<IUnknown>()))) return CLASS_E_NOAGGREGATION;
        if (!entry_->create) return CLASS_E_CLASSNOTAVAILABLE;
        HRESULT hr = entry_->create(outer, riid, ppv);
        if (FAILED(hr)) *ppv = nullptr;
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        // Each TRUE adds a module lock and each FALSE drops one, so calls must come in pairs.
        if (lock)
            ModuleLockAdd();
        else
            ModuleLockRelease();
        return S_OK;
    }

private:
    const ObjectMapEntry* entry_;
    std::atomic<LONG> refs_{0};
};

// Plain storage without a destructor: the cache is emptied on unload, which may run after the module's
// static objects are gone.
constexpr size_t kMaxEntries = 16;
std::mutex g_cacheLock;
IClassFactory* g_cache[kMaxEntries] = {};

}  // namespace

HRESULT GetCachedClassFactory(const ObjectMapEntry* entry, IClassFactory** factory) {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    if (!entry) return CLASS_E_CLASSNOTAVAILABLE;
    std::lock_guard<std::mutex> guard(g_cacheLock);
    // `entry` must point into the object map. A pointer before its start turns into a huge
    // unsigned index and is turned away by the bounds check.
    size_t index = static_cast<size_t>(entry - ObjectMapBegin());
    if (index >= kMaxEntries || index >= ObjectMapSize()) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory*& slot = g_cache[index];
    if (!slot) {
        ClassFactory* made = new (std::nothrow) ClassFactory(entry);
        if (!made) return E_OUTOFMEMORY;
        // A factory starts at 0 references: this one belongs to the cache, the one below to the
        // caller.
        made->AddRef();
        slot = made;
    }
    slot->AddRef();
    *factory = slot;
    return S_OK;
}

void ReleaseClassFactoryCache() {
    std::lock_guard<std::mutex> guard(g_cacheLock);
    for (IClassFactory*& f : g_cache) {
        // Runs with the non-recursive lock held, so destroying a factory must not call back into
        // this cache.
        if (f) f->Release();
        f = nullptr;
    }
}
