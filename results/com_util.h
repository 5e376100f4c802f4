// Small reference and text helpers shared by the result classes.
#pragma once

#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/comptr.h"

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
