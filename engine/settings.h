// CPoltFonolixSettings: worker-thread priority and LibraryID batch size. Aggregatable; its reference
// count is atomic because hosts and worker threads use it at once.
#pragma once

#include <algorithm>
#include <atomic>

#include "component/module_lock.h"
#include "idl/manager.h"

inline constexpr LONG kDefaultLibraryIDBatchSize = 200;
inline constexpr LONG kMinLibraryIDBatchSize = 10;
inline constexpr LONG kMaxLibraryIDBatchSize = 100000;
// Every batch size the system uses lies in this range, whoever's settings object supplied it.
inline LONG ClampLibraryIDBatchSize(LONG size) {
    return std::clamp(size, kMinLibraryIDBatchSize, kMaxLibraryIDBatchSize);
}

class CPoltFonolixSettings final : public IPoltFonolixSettings, public ISupportErrorInfo {
public:
    // A new object with its defaults and one reference, not aggregated.
    static HRESULT Create(IPoltFonolixSettings** out);

    // IUnknown (delegates to the outer object when aggregated)
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IDispatch, served from the settings' type information
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    // IPoltFonolixSettings
    STDMETHOD(get_ThreadPriority)(LONG* pVal) override;
    STDMETHOD(put_ThreadPriority)(LONG newVal) override;
    STDMETHOD(get_LibraryIDBatchSize)(LONG* pVal) override;
    STDMETHOD(put_LibraryIDBatchSize)(LONG newVal) override;
    // ISupportErrorInfo
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;

private:
    friend HRESULT CreateSettingsObject(IUnknown* outer, REFIID riid, void** ppv);
    explicit CPoltFonolixSettings(IUnknown* outer);
    ~CPoltFonolixSettings() = default;

    // The identity the object has on its own; the outer object holds this one when aggregated.
    struct Inner final : IUnknown {
        CPoltFonolixSettings* self;
        explicit Inner(CPoltFonolixSettings* s) : self(s) {}
        STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
        STDMETHOD_(ULONG, AddRef)() override;
        STDMETHOD_(ULONG, Release)() override;
    };

    Inner inner_{this};
    IUnknown* outer_;  // the controlling unknown: the outer object, or inner_
    std::atomic<LONG> refs_{0};
    std::atomic<LONG> batchSize_{kDefaultLibraryIDBatchSize};
    std::atomic<LONG> threadPriority_{FONOLIX_THREAD_PRIORITY_LOWEST};
    ModuleLockHolder moduleLock_;
};

// Class-factory entry of the object map; aggregation allowed (the outer object must ask for IUnknown).
HRESULT CreateSettingsObject(IUnknown* outer, REFIID riid, void** ppv);
