#include "module/factory_cache.h"

#include <mutex>

#include "component/module_lock.h"

namespace {

// Plain storage without a destructor: the cache is emptied on unload, which may run after the module's
// static objects are gone.
constexpr size_t kMaxEntries = 16;
std::mutex g_cacheLock;
IClassFactory* g_cache[kMaxEntries] = {};

}  // namespace

HRESULT GetCachedClassFactory(const ObjectMapEntry* entry, IClassFactory** factory) {
    if (!factory) return E_POINTER;
    *factory = nullptr;
    if (!entry || !entry->makeFactory) return CLASS_E_CLASSNOTAVAILABLE;
    std::lock_guard<std::mutex> guard(g_cacheLock);
    size_t index = static_cast<size_t>(entry - ObjectMapBegin());
    if (index >= kMaxEntries || index >= ObjectMapSize()) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory*& slot = g_cache[index];
    if (!slot) {
        // Server locks taken through the factory count in the module's lock count.
        HRESULT hr = entry->makeFactory(ModuleLock(), &slot);
        if (FAILED(hr)) {
            slot = nullptr;
            return hr;
        }
    }
    slot->AddRef();
    *factory = slot;
    return S_OK;
}

void ReleaseClassFactoryCache() {
    std::lock_guard<std::mutex> guard(g_cacheLock);
    for (IClassFactory*& f : g_cache) {
        if (f) f->Release();
        f = nullptr;
    }
}
