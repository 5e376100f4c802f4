// Small pieces every stand-in object shares: the IUnknown and IDispatch boilerplate over the
// platform's object root, placeholder slots, and BSTR conversions.
#pragma once

#include <atomic>
#include <string>

#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/comptr.h"
#include "platform/object_base.h"

namespace standin {

using platform::BStr;
using platform::ComPtr;
// Every stand-in object: atomic reference count, usable from any thread.
using ObjectRoot = platform::ComObjectRoot<platform::AtomicRefCount>;

// Answered only by objects of this library: QueryInterface hands out the implementing object itself
// (one reference added), so the library can tell its own discs, tags and extended data from others.
inline constexpr IID IID_StandInObject = MakeGuid(0x8350A7B9, 0xF327, 0x431A, 0xB9, 0x2D, 0xD3, 0xD5, 0x66, 0x69, 0xC1, 0xBF);

// The implementing object behind `unknown` when it is of class T made by this library, else null.
template <class T>
ComPtr<T> AsOwn(IUnknown* unknown) {
    ComPtr<T> own;
    if (unknown == nullptr) return own;
    T* raw = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_StandInObject, reinterpret_cast<void**>(&raw))) && raw != nullptr) {
        own.Attach(raw);
    }
    return own;
}

inline std::u16string Decimal(long value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

inline std::u16string FromBstr(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// Hands a copy of `text` to an out-parameter: E_POINTER for null, E_OUTOFMEMORY when allocation fails.
inline HRESULT OutText(const std::u16string& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Hands a new object with one reference to an out-parameter: E_POINTER for null (then nothing is made),
// E_OUTOFMEMORY when `make` (a new (std::nothrow) of the object, as the interface) gives null.
template <class I, class Make>
HRESULT OutNewObject(I** out, Make make) {
    if (out == nullptr) return E_POINTER;
    I* object = make();
    *out = object;
    if (object == nullptr) return E_OUTOFMEMORY;
    object->AddRef();
    return S_OK;
}

}  // namespace standin

// IUnknown through the platform's object root, answering what `void* FindInterface(REFIID)` finds.
#define STANDIN_IUNKNOWN                                                  \
public:                                                                   \
    POLT_COM_OBJECT_IUNKNOWN()                                            \
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {    \
        if (ppv == nullptr) return E_POINTER;                             \
        *ppv = FindInterface(riid);                                       \
        if (*ppv == nullptr) return E_NOINTERFACE;                        \
        InternalAddRef();                                                 \
        return S_OK;                                                      \
    }

// The stand-in offers no type information: late binding is not supported.
#define STANDIN_IDISPATCH                                                                                  \
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {                                                  \
        if (count == nullptr) return E_POINTER;                                                            \
        *count = 0;                                                                                        \
        return S_OK;                                                                                       \
    }                                                                                                      \
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {                                      \
        if (info != nullptr) *info = nullptr;                                                              \
        return E_NOTIMPL;                                                                                  \
    }                                                                                                      \
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }     \
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {   \
        return E_NOTIMPL;                                                                                  \
    }

#define STANDIN_RESERVED(n) \
    STDMETHODIMP Reserved##n() override { return E_NOTIMPL; }
