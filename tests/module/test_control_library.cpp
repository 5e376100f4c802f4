// A tiny stand-in control library for the creation-path tests. Which entry points it exports is chosen at
// build time: EXPORT_GET_OBJECT, EXPORT_GET_CLASS_OBJECT, GET_OBJECT_FAILS, FACTORY_MISSING.
// Every object it makes answers only IUnknown; CallLog() tells which way made it.
#include <atomic>
#include <cstring>

#include "platform/com.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> g_objects{0};
char g_log[256];

void Log(const char* what) {
    size_t n = std::strlen(g_log);
    size_t add = std::strlen(what);
    if (n + add + 2 >= sizeof(g_log)) return;
    if (n) g_log[n++] = ' ';
    std::memcpy(g_log + n, what, add + 1);
}

struct Object final : IUnknown {
    std::atomic<ULONG> refs{1};
    Object() { ++g_objects; }
    ~Object() { --g_objects; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IidOf<IUnknown>())) return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
};

HRESULT MakeObject(REFIID riid, void** ppv) {
    Object* o = new Object();
    HRESULT hr = o->QueryInterface(riid, ppv);
    o->Release();
    return hr;
}

struct Factory final : IClassFactory {
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IidOf<IUnknown>()) && !(riid == IidOf<IClassFactory>())) return E_NOINTERFACE;
        *ppv = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        Log("factory");
        return MakeObject(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

}  // namespace

TEST_EXPORT const char* CallLog() { return g_log; }
TEST_EXPORT void ClearCallLog() { g_log[0] = 0; }
TEST_EXPORT int LiveObjects() { return g_objects.load(); }

#if defined(EXPORT_GET_OBJECT)
TEST_EXPORT HRESULT DllGetObject(REFCLSID, REFIID riid, void** ppv) {
    Log("getobject");
#if defined(GET_OBJECT_FAILS)
    (void)riid;
    *ppv = nullptr;
    return E_NOTIMPL;
#else
    return MakeObject(riid, ppv);
#endif
}
#endif

#if defined(EXPORT_GET_CLASS_OBJECT)
TEST_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID riid, void** ppv) {
    Log("getclassobject");
#if defined(FACTORY_MISSING)
    (void)riid;
    *ppv = nullptr;
    return S_OK;
#else
    return g_factory.QueryInterface(riid, ppv);
#endif
}
TEST_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
#endif
