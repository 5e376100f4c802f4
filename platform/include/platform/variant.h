// Variant: a VARIANT that clears itself. It is a VARIANT, so &v passes where VARIANT* is taken.
#pragma once

#include "platform/com.h"
#include "platform/oleauto.h"

namespace platform {

class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    explicit Variant(LONG value) {
        VariantInit(this);
        vt = VT_I4;
        lVal = value;
    }
    explicit Variant(bool value) {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // A copy of the text (VT_BSTR; a null text gives a null BSTR).
    explicit Variant(const OLECHAR* text) {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = text ? SysAllocString(text) : nullptr;
    }
    // A new reference to the object.
    explicit Variant(IDispatch* object) {
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = object;
        if (object) object->AddRef();
    }
    explicit Variant(IUnknown* object) {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = object;
        if (object) object->AddRef();
    }
    Variant(const Variant& other) {
        VariantInit(this);
        VariantCopy(this, &other);
    }
    explicit Variant(const VARIANT& other) {
        VariantInit(this);
        VariantCopy(this, &other);
    }
    Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    ~Variant() { VariantClear(this); }
    Variant& operator=(const Variant& other) {
        if (this != &other) VariantCopy(this, &other);
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = other;
            VariantInit(&other);
        }
        return *this;
    }

    HRESULT Clear() { return VariantClear(this); }
    // Takes over the contents of v (which is left empty) without copying.
    void Attach(VARIANT* v) {
        if (!v || v == this) return;
        VariantClear(this);
        static_cast<VARIANT&>(*this) = *v;
        VariantInit(v);
    }
    // Moves the contents into *v (cleared first) and leaves this empty.
    HRESULT Detach(VARIANT* v) {
        if (!v) return E_POINTER;
        if (v == this) return S_OK;
        HRESULT hr = VariantClear(v);
        if (FAILED(hr)) return hr;
        *v = *this;
        VariantInit(this);
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) {
        return VariantChangeType(this, source ? source : this, 0, type);
    }
};
static_assert(sizeof(Variant) == sizeof(VARIANT), "Variant adds nothing to VARIANT");

}  // namespace platform
