// CPoltFonolixSettings: worker-thread priority and LibraryID batch size. Aggregatable; its reference
// count is atomic because hosts and worker threads use it at once.
#pragma once

#include <algorithm>
#include <atomic>

#include "idl/manager.h"
#include "platform/object_base.h"
#include "platform/typeinfo.h"

inline constexpr LONG kDefaultLibraryIDBatchSize = 200;
inline constexpr LONG kMinLibraryIDBatchSize = 10;
inline constexpr LONG kMaxLibraryIDBatchSize = 100000;
// Every batch size the system uses lies in this range, whoever's settings object supplied it.
inline LONG ClampLibraryIDBatchSize(LONG size) {
    return std::clamp(size, kMinLibraryIDBatchSize, kMaxLibraryIDBatchSize);
}

// The late-bound members of IPoltFonolixSettings.
extern const DispatchTable kSettingsDispatch;

class CPoltFonolixSettings final : public platform::DispatchImpl<IPoltFonolixSettings, kSettingsDispatch>,
                                   public ISupportErrorInfo,
                                   public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    CPoltFonolixSettings() = default;
    // A new object with its defaults and one reference, not aggregated.
    static HRESULT Create(IPoltFonolixSettings** out);

    // IUnknown (delegates to the outer object when aggregated)
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFonolixSettings, ISupportErrorInfo>(this, riid, ppv);
    }
    // IPoltFonolixSettings
    STDMETHOD(get_ThreadPriority)(LONG* pVal) override;
    STDMETHOD(put_ThreadPriority)(LONG newVal) override;
    STDMETHOD(get_LibraryIDBatchSize)(LONG* pVal) override;
    STDMETHOD(put_LibraryIDBatchSize)(LONG newVal) override;
    // ISupportErrorInfo
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;

private:
    std::atomic<LONG> batchSize_{kDefaultLibraryIDBatchSize};
    std::atomic<LONG> threadPriority_{FONOLIX_THREAD_PRIORITY_LOWEST};
};

// Class-factory entry of the object map; aggregation allowed (the outer object must ask for IUnknown).
HRESULT CreateSettingsObject(IUnknown* outer, REFIID riid, void** ppv);
