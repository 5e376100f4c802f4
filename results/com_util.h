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
