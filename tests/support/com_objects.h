// Test support: COM objects of a test's own making.
//
// StackObject: a COM object of a test's own making (an event sink, a host's settings or fingerprint)
// that lives on the stack. It counts its references without ever deleting itself, so a test can check
// the count afterwards; it answers IUnknown and the interfaces in `answers` with the one pointer, and
// its IDispatch methods fail unless the test's class overrides them (a sink overrides Invoke).
#pragma once

#include <atomic>
#include <initializer_list>
#include <vector>

#include "platform/com.h"

template <class Interface>
class StackObject : public Interface {
public:
    explicit StackObject(std::initializer_list<IID> interfaces) : answers(interfaces) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        bool known = IsEqualIID(riid, IUnknown::iid);
        for (const IID& iid : answers) known = known || IsEqualIID(riid, iid);
        if (!known) return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    std::vector<IID> answers;  // besides IUnknown; set before the object is handed out
    std::atomic<ULONG> refs{1};
};

namespace testutil {

// A plain IDispatch that only counts its references.
struct CountingObject : StackObject<IDispatch> {
    CountingObject() : StackObject({IID_IDispatch}) {}
};

}  // namespace testutil
