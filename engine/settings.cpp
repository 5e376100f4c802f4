#include "engine/settings.h"

#include <new>

#include "platform/typeinfo.h"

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
    batchSize_.store(ClampLibraryIDBatchSize(newVal));
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::InterfaceSupportsErrorInfo(REFIID riid) {
    return IsEqualIID(riid, IPoltFonolixSettings::iid) ? S_OK : S_FALSE;
}

// ---- Late binding -----------------------------------------------------------------------------------

namespace {

IPoltFonolixSettings* Self(void* self) { return static_cast<IPoltFonolixSettings*>(self); }

HRESULT GetPriorityThunk(void* self, VARIANT*, VARIANT* result) {
    result->vt = VT_I4;
    return Self(self)->get_ThreadPriority(&result->lVal);
}
HRESULT PutPriorityThunk(void* self, VARIANT* args, VARIANT*) { return Self(self)->put_ThreadPriority(args[0].lVal); }
HRESULT GetBatchThunk(void* self, VARIANT*, VARIANT* result) {
    result->vt = VT_I4;
    return Self(self)->get_LibraryIDBatchSize(&result->lVal);
}
HRESULT PutBatchThunk(void* self, VARIANT* args, VARIANT*) { return Self(self)->put_LibraryIDBatchSize(args[0].lVal); }

const DispatchMember kSettingsMembers[] = {
    {u"ThreadPriority", DISPID_SETTINGS_THREADPRIORITY, DISPATCH_PROPERTYGET, VT_I4, 0, {}, GetPriorityThunk},
    {u"ThreadPriority", DISPID_SETTINGS_THREADPRIORITY, DISPATCH_PROPERTYPUT, VT_EMPTY, 1, {VT_I4}, PutPriorityThunk},
    {u"LibraryIDBatchSize", DISPID_SETTINGS_LIBRARYIDBATCHSIZE, DISPATCH_PROPERTYGET, VT_I4, 0, {}, GetBatchThunk},
    {u"LibraryIDBatchSize", DISPID_SETTINGS_LIBRARYIDBATCHSIZE, DISPATCH_PROPERTYPUT, VT_EMPTY, 1, {VT_I4},
     PutBatchThunk},
};
const DispatchTable kSettingsTable = {u"IPoltFonolixSettings", &IPoltFonolixSettings::iid, kSettingsMembers,
                                      sizeof(kSettingsMembers) / sizeof(kSettingsMembers[0])};

}  // namespace

STDMETHODIMP CPoltFonolixSettings::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    return CreateDispatchTypeInfo(&kSettingsTable, ppTInfo);
}

STDMETHODIMP CPoltFonolixSettings::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                                 DISPID* rgDispId) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return DispatchGetIDsOfNames(&kSettingsTable, rgszNames, cNames, rgDispId);
}

STDMETHODIMP CPoltFonolixSettings::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                          DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                          UINT* puArgErr) {
    return DispatchInvoke(&kSettingsTable, static_cast<IPoltFonolixSettings*>(this), dispIdMember, riid, lcid, wFlags,
                          pDispParams, pVarResult, pExcepInfo, puArgErr);
}
