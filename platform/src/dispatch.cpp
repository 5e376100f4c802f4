// Table-driven IDispatch and the type information object over a table.
#include <atomic>
#include <new>
#include <vector>

#include "platform/text.h"
#include "platform/typeinfo.h"

namespace {

bool KindMatches(WORD requested, WORD member) {
    if (member == DISPATCH_METHOD || member == DISPATCH_PROPERTYGET)
        return (requested & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0 && (requested & member) != 0;
    return (requested & member) != 0;
}

const DispatchMember* FindMember(const DispatchTable* table, DISPID id, WORD flags, bool* dispidKnown) {
    *dispidKnown = false;
    for (size_t i = 0; i < table->count; ++i) {
        const DispatchMember& m = table->members[i];
        if (m.dispid != id) continue;
        *dispidKnown = true;
        if (KindMatches(flags, m.invokeKind)) return &m;
    }
    return nullptr;
}

const DispatchMember* FindAnyMember(const DispatchTable* table, DISPID id) {
    for (size_t i = 0; i < table->count; ++i)
        if (table->members[i].dispid == id) return &table->members[i];
    return nullptr;
}

// Fills EXCEPINFO from a failing member's HRESULT and the thread's error object.
void FillException(EXCEPINFO* info, HRESULT hr) {
    *info = EXCEPINFO{};
    info->scode = hr;
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) == S_OK && error) {
        error->GetSource(&info->bstrSource);
        error->GetDescription(&info->bstrDescription);
        error->GetHelpFile(&info->bstrHelpFile);
        error->GetHelpContext(&info->dwHelpContext);
        error->Release();
    }
}

class TableTypeInfo final : public ITypeInfo {
public:
    explicit TableTypeInfo(const DispatchTable* table) : table_(table) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITypeInfo)) return E_NOINTERFACE;
        *ppv = static_cast<ITypeInfo*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG n = refs_.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }

    STDMETHODIMP GetTypeAttr(TYPEATTR** p) override { return NotImplemented(p); }
    STDMETHODIMP GetTypeComp(ITypeComp** p) override { return NotImplemented(p); }
    STDMETHODIMP GetFuncDesc(UINT, FUNCDESC** p) override { return NotImplemented(p); }
    STDMETHODIMP GetVarDesc(UINT, VARDESC** p) override { return NotImplemented(p); }
    STDMETHODIMP GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override {
        if (!rgBstrNames || !pcNames) return E_INVALIDARG;
        *pcNames = 0;
        const DispatchMember* m = FindAnyMember(table_, memid);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        if (cMaxNames == 0) return S_OK;
        rgBstrNames[0] = SysAllocString(m->name);
        if (!rgBstrNames[0]) return E_OUTOFMEMORY;
        *pcNames = 1;
        return S_OK;
    }
    STDMETHODIMP GetRefTypeOfImplType(UINT, HREFTYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override {
        return DispatchGetIDsOfNames(table_, rgszNames, cNames, pMemId);
    }
    STDMETHODIMP Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                        EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        if (!pvInstance) return E_INVALIDARG;
        return DispatchInvoke(table_, pvInstance, memid, IID_NULL, LOCALE_USER_DEFAULT, wFlags, pDispParams,
                              pVarResult, pExcepInfo, puArgErr);
    }
    STDMETHODIMP GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                  BSTR* pBstrHelpFile) override {
        const char16_t* name = nullptr;
        if (memid == MEMBERID_NIL) {
            name = table_->typeName;
        } else {
            const DispatchMember* m = FindAnyMember(table_, memid);
            if (!m) return TYPE_E_ELEMENTNOTFOUND;
            name = m->name;
        }
        if (pBstrName) *pBstrName = name ? SysAllocString(name) : nullptr;
        if (pBstrDocString) *pBstrDocString = nullptr;
        if (pdwHelpContext) *pdwHelpContext = 0;
        if (pBstrHelpFile) *pBstrHelpFile = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE, ITypeInfo** p) override { return NotImplemented(p); }
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID* p) override { return NotImplemented(p); }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, PVOID* p) override { return NotImplemented(p); }
    STDMETHODIMP GetMops(MEMBERID, BSTR* p) override { return NotImplemented(p); }
    STDMETHODIMP GetContainingTypeLib(ITypeLib** p, UINT*) override { return NotImplemented(p); }
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR*) override {}
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC*) override {}
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC*) override {}

private:
    template <class T>
    static HRESULT NotImplemented(T** out) {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    std::atomic<ULONG> refs_{0};
    const DispatchTable* table_;
};

}  // namespace

PLATFORM_API HRESULT DispatchGetIDsOfNames(const DispatchTable* table, LPOLESTR* rgszNames, UINT cNames,
                                           DISPID* rgDispId) {
    if (!table || (cNames > 0 && (!rgszNames || !rgDispId))) return E_INVALIDARG;
    if (cNames == 0) return S_OK;
    HRESULT hr = S_OK;
    rgDispId[0] = DISPID_UNKNOWN;
    for (size_t i = 0; i < table->count; ++i) {
        if (rgszNames[0] && WcsICmp(table->members[i].name, rgszNames[0]) == 0) {
            rgDispId[0] = table->members[i].dispid;
            break;
        }
    }
    if (rgDispId[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Parameter names are not in the tables.
    for (UINT i = 1; i < cNames; ++i) {
        rgDispId[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

PLATFORM_API HRESULT DispatchInvoke(const DispatchTable* table, void* self, DISPID dispIdMember, REFIID riid, LCID,
                                    WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                    UINT* puArgErr) {
    if (!table || !self) return E_INVALIDARG;
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    bool known = false;
    const DispatchMember* m = FindMember(table, dispIdMember, wFlags, &known);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS empty{nullptr, nullptr, 0, 0};
    const DISPPARAMS& params = pDispParams ? *pDispParams : empty;
    if (params.cArgs > 0 && !params.rgvarg) return E_INVALIDARG;
    bool isPut = m->invokeKind == DISPATCH_PROPERTYPUT || m->invokeKind == DISPATCH_PROPERTYPUTREF;
    if (params.cNamedArgs > 0) {
        bool putValue = isPut && params.cNamedArgs == 1 && params.rgdispidNamedArgs &&
                        params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        if (!putValue) return DISP_E_NONAMEDARGS;
    }
    if (params.cArgs != m->argCount || m->argCount > kDispatchMaxArgs) return DISP_E_BADPARAMCOUNT;

    // Declared order: argument i is rgvarg[cArgs - 1 - i].
    VARIANT args[kDispatchMaxArgs];
    bool owned[kDispatchMaxArgs] = {};
    HRESULT hr = S_OK;
    UINT count = m->argCount;
    for (UINT i = 0; i < count && SUCCEEDED(hr); ++i) {
        UINT slot = count - 1 - i;
        const VARIANT& given = params.rgvarg[slot];
        VARTYPE want = m->args[i];
        VariantInit(&args[i]);
        if (want == VT_VARIANT || given.vt == want) {
            args[i] = given;  // shallow: the caller keeps ownership
        } else if (want & VT_BYREF) {
            hr = DISP_E_TYPEMISMATCH;
        } else {
            hr = VariantChangeType(&args[i], &given, 0, want);
            if (SUCCEEDED(hr))
                owned[i] = true;
            else
                hr = DISP_E_TYPEMISMATCH;
        }
        if (SUCCEEDED(hr) && m->interfaces[i] && (args[i].vt == VT_DISPATCH || args[i].vt == VT_UNKNOWN) &&
            args[i].punkVal) {
            IUnknown* typed = nullptr;
            if (FAILED(args[i].punkVal->QueryInterface(*m->interfaces[i], reinterpret_cast<void**>(&typed))) || !typed)
                hr = DISP_E_TYPEMISMATCH;
            if (typed) typed->Release();
        }
        if (FAILED(hr) && puArgErr) *puArgErr = slot;
    }
    if (SUCCEEDED(hr)) {
        VARIANT local;
        VariantInit(&local);
        VARIANT* result = pVarResult ? pVarResult : &local;
        if (pVarResult) VariantInit(pVarResult);
        hr = m->thunk(self, args, result);
        if (!pVarResult) VariantClear(&local);
        if (FAILED(hr) && pExcepInfo) {
            FillException(pExcepInfo, hr);
            hr = DISP_E_EXCEPTION;
        }
    }
    for (UINT i = 0; i < count; ++i)
        if (owned[i]) VariantClear(&args[i]);
    return hr;
}

PLATFORM_API HRESULT CreateDispatchTypeInfo(const DispatchTable* table, ITypeInfo** ppTInfo) {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    if (!table) return E_INVALIDARG;
    auto* info = new (std::nothrow) TableTypeInfo(table);
    if (!info) return E_OUTOFMEMORY;
    info->AddRef();
    *ppTInfo = info;
    return S_OK;
}
