#include "component/control_object.h"

#include "component/module_state.h"
#include "platform/registry.h"

HRESULT CreateControlObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = E_FAIL;
    const ControlLibrary control = GetControlLibrary();
    if (control.module) {
        if (control.getObject) {
            hr = control.getObject(clsid, riid, ppv);
            if (SUCCEEDED(hr)) return hr;
            *ppv = nullptr;
        }
        if (control.getClassObject) {
            IClassFactory* factory = nullptr;
            hr = control.getClassObject(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory));
            // A library that reports success without a factory has failed, and the next way is tried.
            if (SUCCEEDED(hr) && !factory) hr = E_POINTER;
            if (SUCCEEDED(hr)) {
                hr = factory->CreateInstance(nullptr, riid, ppv);
                factory->Release();
                if (SUCCEEDED(hr)) return hr;
                *ppv = nullptr;
            }
        }
    }
    if (FAILED(hr) && !IsCOMFalloverDisabled()) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, riid, ppv);
    return hr;
}

HRESULT SetActiveXKillBit(CLSID clsid) {
    OLECHAR text[64] = {};
    if (StringFromGUID2(clsid, text, 64) == 0 || text[0] == 0) return E_INVALIDARG;
    char key[1024] = {};
    const char prefix[] = "Software\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\";
    size_t n = 0;
    for (const char* p = prefix; *p && n < sizeof(key) - 1; ++p) key[n++] = *p;
    for (const OLECHAR* p = text; *p && n < sizeof(key) - 1; ++p) key[n++] = static_cast<char>(*p);
    if (n < sizeof(key) - 1) key[n++] = '\\';
    key[n] = 0;
    HKEY handle = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                              nullptr, &handle, nullptr);
    if (rc == ERROR_SUCCESS) {
        DWORD flags = 0x400;
        rc = RegSetValueExA(handle, "Compatibility Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                            sizeof(flags));
    }
    if (handle) RegCloseKey(handle);
    return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}
