// Small reference and text helpers shared by the result classes.
#pragma once

#include "platform/com.h"

// Releases and clears an owned reference.
template <class T>
inline void ReleaseRef(T*& p) {
    if (p) {
        T* old = p;
        p = nullptr;
        old->Release();
    }
}

// The pointer with one reference added (null stays null).
template <class T>
inline T* AddedRef(T* p) {
    if (p) p->AddRef();
    return p;
}

// Stores `value` in `field`: the new object gains a reference, the old one loses it.
template <class T>
inline void ReplaceRef(T*& field, T* value) {
    if (value) value->AddRef();
    T* old = field;
    field = value;
    if (old) old->Release();
}

// Same COM object: compared through the IUnknown of both.
inline bool IsSameObject(IUnknown* a, IUnknown* b) {
    if (!a || !b) return false;
    IUnknown* ua = nullptr;
    IUnknown* ub = nullptr;
    bool same = false;
    if (SUCCEEDED(a->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(&ua))) &&
        SUCCEEDED(b->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(&ub))))
        same = ua == ub;
    if (ua) ua->Release();
    if (ub) ub->Release();
    return same;
}

// Owns one BSTR for a scope.
class ScopedBstr {
public:
    ScopedBstr() = default;
    explicit ScopedBstr(BSTR b) : b_(b) {}
    ~ScopedBstr() { SysFreeString(b_); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    BSTR* Out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    BSTR Get() const { return b_; }
    UINT Len() const { return SysStringLen(b_); }
    bool Empty() const { return Len() == 0; }
    BSTR Detach() {
        BSTR b = b_;
        b_ = nullptr;
        return b;
    }

private:
    BSTR b_ = nullptr;
};

// Owns one interface reference for a scope.
template <class T>
class ScopedRef {
public:
    ScopedRef() = default;
    explicit ScopedRef(T* p) : p_(p) {}
    ~ScopedRef() { ReleaseRef(p_); }
    ScopedRef(const ScopedRef&) = delete;
    ScopedRef& operator=(const ScopedRef&) = delete;
    T** Out() {
        ReleaseRef(p_);
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T* p_ = nullptr;
};
