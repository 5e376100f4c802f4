// The module's entry points other than registration.
#include "module/exports.h"

#include "component/module_lock.h"
#include "module/factory_cache.h"

HRESULT DllCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const ObjectMapEntry* entry = FindObjectMapEntry(rclsid);
    if (!entry || !entry->makeFactory) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = nullptr;
    HRESULT hr = GetCachedClassFactory(entry, &factory);
    if (FAILED(hr)) return hr;
    hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT DllGetObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    IClassFactory* factory = nullptr;
    HRESULT hr = DllGetClassObject(rclsid, IClassFactory::iid, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        if (ppv) *ppv = nullptr;
        return hr;
    }
    hr = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT DllGetVersion(DLLVERSIONINFO* pdvi) {
    if (!pdvi) return E_POINTER;
    if (pdvi->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
    pdvi->cbSize = sizeof(DLLVERSIONINFO);
    pdvi->dwMajorVersion = 2;
    pdvi->dwMinorVersion = 6;
    pdvi->dwBuildNumber = 203;
    pdvi->dwPlatformID = DLLVER_PLATFORM_WINDOWS;
    return S_OK;
}
