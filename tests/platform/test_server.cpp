// A minimal in-process server: one class whose objects answer IUnknown and IServerProbe.
#include <atomic>

#include "platform/class_factory.h"
#include "platform/object_base.h"
#include "test_server.h"

namespace {

// The count that decides unloading: every factory request passes it on, and DllCanUnloadNow reads
// it.
platform::ModuleLockCount g_lock;

class Probe final : public IServerProbe, public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IServerProbe>(this, riid, ppv);
    }
    STDMETHODIMP_(LONG) Answer() override { return 42; }
};

}  // namespace

// The out pointer is cleared before the class check, so a request for an unknown class returns
// CLASS_E_CLASSNOTAVAILABLE with null, not a stale pointer.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(clsid, kProbeClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = nullptr;
    HRESULT hr = platform::CreateClassFactory<Probe>(&g_lock, &factory);
    if (FAILED(hr)) return hr;
    hr = factory->QueryInterface(riid, ppv);
    // Gives up the creation reference. After a successful QueryInterface the caller holds its own.
    factory->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // S_FALSE tells the host to keep the module loaded while the count is not zero.
    return g_lock.Count() == 0 ? S_OK : S_FALSE;
}
