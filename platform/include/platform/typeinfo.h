// ITypeInfo in its binary slot order, and a table-driven IDispatch: each dual interface describes
// its late-bound members in a DispatchTable, and the helpers below serve GetTypeInfoCount,
// GetTypeInfo, GetIDsOfNames and Invoke from it.
#pragma once

#include "platform/com.h"

struct ITypeComp;
struct ITypeLib;
// Descriptors are opaque: the slots that hand them out give E_NOTIMPL.
struct TYPEATTR;
struct FUNCDESC;
struct VARDESC;
using HREFTYPE = DWORD;

enum INVOKEKIND : int32_t {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8,
};
constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

struct ITypeInfo : IUnknown {
    POLT_INTERFACE_ID(0x00020401, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
    STDMETHOD(GetTypeAttr)(TYPEATTR** ppTypeAttr) = 0;
    STDMETHOD(GetTypeComp)(ITypeComp** ppTComp) = 0;
    STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** ppFuncDesc) = 0;
    STDMETHOD(GetVarDesc)(UINT index, VARDESC** ppVarDesc) = 0;
    STDMETHOD(GetNames)(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
    STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* pRefType) = 0;
    STDMETHOD(GetImplTypeFlags)(UINT index, INT* pImplTypeFlags) = 0;
    STDMETHOD(GetIDsOfNames)(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    STDMETHOD(Invoke)(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                      EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    STDMETHOD(GetDocumentation)(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                BSTR* pBstrHelpFile) = 0;
    STDMETHOD(GetDllEntry)(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                           WORD* pwOrdinal) = 0;
    STDMETHOD(GetRefTypeInfo)(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    STDMETHOD(AddressOfMember)(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) = 0;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) = 0;
    STDMETHOD(GetMops)(MEMBERID memid, BSTR* pBstrMops) = 0;
    STDMETHOD(GetContainingTypeLib)(ITypeLib** ppTLib, UINT* pIndex) = 0;
    STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* pTypeAttr) = 0;
    STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* pFuncDesc) = 0;
    STDMETHOD_(void, ReleaseVarDesc)(VARDESC* pVarDesc) = 0;
};

inline constexpr IID IID_ITypeInfo = ITypeInfo::iid;

// ---- dispatch tables ------------------------------------------------------------------------------
constexpr UINT kDispatchMaxArgs = 16;

// Calls the member. self is the interface pointer the table describes (the object's own pointer for
// IDispatch::Invoke, pvInstance for ITypeInfo::Invoke), so a thunk calls the vtable method:
//   static_cast<IMyInterface*>(self)->Method(args[0].lVal, &result->bstrVal)
// args holds the arguments in declared order, each of its declared type (byref types point at the
// caller's variables). result starts as VT_EMPTY; a thunk with a result sets its vt.
using DispatchThunk = HRESULT (*)(void* self, VARIANT* args, VARIANT* result);

struct DispatchMember {
    const char16_t* name;
    DISPID dispid;
    WORD invokeKind;   // DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF
    VARTYPE result;    // VT_EMPTY when the member gives no value
    UINT argCount;
    VARTYPE args[kDispatchMaxArgs];  // declared order; VT_VARIANT passes the argument as it came
    DispatchThunk thunk;
    // For an object argument: the interface the member takes (null: any object). A non-null object that
    // does not answer it is a type mismatch of that argument.
    const IID* interfaces[kDispatchMaxArgs] = {};
};

struct DispatchTable {
    const char16_t* typeName;  // the interface's name, reported by GetDocumentation(MEMBERID_NIL)
    const IID* iid;
    const DispatchMember* members;
    size_t count;
};

// Names compare case-insensitively. Names after the first (parameter names) are not known: their ids are
// DISPID_UNKNOWN and the result is DISP_E_UNKNOWNNAME, as is an unknown member name.
PLATFORM_API HRESULT DispatchGetIDsOfNames(const DispatchTable* table, LPOLESTR* rgszNames, UINT cNames,
                                           DISPID* rgDispId);
// IDispatch::Invoke over the table. riid must be IID_NULL (DISP_E_UNKNOWNINTERFACE). A dispid without a
// member of the requested kind gives DISP_E_MEMBERNOTFOUND (DISPATCH_METHOD | DISPATCH_PROPERTYGET finds
// either). Named arguments are refused (DISP_E_NONAMEDARGS) except the DISPID_PROPERTYPUT of a put; a wrong
// count gives DISP_E_BADPARAMCOUNT. Arguments arrive last-first; each is converted to its declared type
// (VariantChangeType; byref sources are read through) or fails with DISP_E_TYPEMISMATCH and *puArgErr = its
// index in rgvarg; so does an object that does not answer the member's declared interface. A byref parameter takes only exactly its type. A failing member gives DISP_E_EXCEPTION with
// pExcepInfo filled (scode and the thread's error info) when pExcepInfo is given, else its own HRESULT.
PLATFORM_API HRESULT DispatchInvoke(const DispatchTable* table, void* self, DISPID dispIdMember, REFIID riid,
                                    LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                    EXCEPINFO* pExcepInfo, UINT* puArgErr);
// A type information object over the table: GetIDsOfNames, Invoke, GetNames and GetDocumentation work, the
// other slots give E_NOTIMPL. The table must outlive the object (tables are static).
PLATFORM_API HRESULT CreateDispatchTypeInfo(const DispatchTable* table, ITypeInfo** ppTInfo);

namespace platform {

// The four IDispatch methods of a dual interface, served from a table:
//   class CThing : public platform::DispatchImpl<IThing, kThingTable>, ... { ... };
template <class Interface, const DispatchTable& Table>
class DispatchImpl : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0) return DISP_E_BADINDEX;
        return CreateDispatchTypeInfo(&Table, ppTInfo);
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        return DispatchGetIDsOfNames(&Table, rgszNames, cNames, rgDispId);
    }
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        return DispatchInvoke(&Table, static_cast<Interface*>(this), dispIdMember, riid, lcid, wFlags, pDispParams,
                              pVarResult, pExcepInfo, puArgErr);
    }
};

}  // namespace platform
