#include "engine/settings.h"

#include <new>

CPoltFonolixSettings::CPoltFonolixSettings(IUnknown* outer) : outer_(outer ? outer : &inner_) {}

HRESULT CreateSettingsObject(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && !IsEqualIID(riid, IUnknown::iid)) return CLASS_E_NOAGGREGATION;
    auto* obj = new (std::nothrow) CPoltFonolixSettings(outer);
    if (!obj) return E_OUTOFMEMORY;
    obj->inner_.AddRef();
    HRESULT hr = obj->inner_.QueryInterface(riid, ppv);
    obj->inner_.Release();  // destroys the object when the query failed
    return hr;
}

HRESULT CPoltFonolixSettings::Create(IPoltFonolixSettings** out) {
    return CreateSettingsObject(nullptr, IPoltFonolixSettings::iid, reinterpret_cast<void**>(out));
}

STDMETHODIMP CPoltFonolixSettings::Inner::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid)) {
        *ppv = static_cast<IUnknown*>(this);
    } else if (IsEqualIID(riid, IPoltFonolixSettings::iid)) {
        *ppv = static_cast<IPoltFonolixSettings*>(self);
    } else if (IsEqualIID(riid, ISupportErrorInfo::iid)) {
        *ppv = static_cast<ISupportErrorInfo*>(self);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CPoltFonolixSettings::Inner::AddRef() { return static_cast<ULONG>(++self->refs_); }

STDMETHODIMP_(ULONG) CPoltFonolixSettings::Inner::Release() {
    LONG left = --self->refs_;
    if (left == 0) delete self;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CPoltFonolixSettings::QueryInterface(REFIID riid, void** ppv) { return outer_->QueryInterface(riid, ppv); }
STDMETHODIMP_(ULONG) CPoltFonolixSettings::AddRef() { return outer_->AddRef(); }
STDMETHODIMP_(ULONG) CPoltFonolixSettings::Release() { return outer_->Release(); }

STDMETHODIMP CPoltFonolixSettings::get_ThreadPriority(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = threadPriority_.load();
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::put_ThreadPriority(LONG newVal) {
    threadPriority_.store(newVal);  // any value: out-of-range ones map to the lowest priority when used
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::get_LibraryIDBatchSize(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = batchSize_.load();
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::put_LibraryIDBatchSize(LONG newVal) {
    if (newVal < kMinLibraryIDBatchSize) newVal = kMinLibraryIDBatchSize;
    if (newVal > kMaxLibraryIDBatchSize) newVal = kMaxLibraryIDBatchSize;
    batchSize_.store(newVal);
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IPoltFonolixSettings::iid) ? S_OK : S_FALSE;
}
