// Small reference and field helpers shared by the result classes.
#pragma once

#include <mutex>
#include <type_traits>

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

// Hands `field` to an out-parameter under `lock`: E_POINTER for a null out; an interface gains a reference.
template <class Out, class Field, class Mutex>
HRESULT ReadLocked(Mutex& lock, const Field& field, Out* out) {
    if (!out) return E_POINTER;
    std::lock_guard<Mutex> guard(lock);
    if constexpr (std::is_pointer_v<Field>)
        *out = AddedRef(field);
    else
        *out = static_cast<Out>(field);
    return S_OK;
}

// An owned object handed out under `lock`: the field is read only once the lock is held, so a
// concurrent replacement cannot release the object between the read and the added reference.
template <class Out, class T, class Mutex>
HRESULT ReadLocked(Mutex& lock, const platform::ComPtr<T>& field, Out* out) {
    if (!out) return E_POINTER;
    std::lock_guard<Mutex> guard(lock);
    *out = AddedRef(field.Get());
    return S_OK;
}

// Stores a plain value in `field` under `lock`.
template <class Field, class Value, class Mutex>
HRESULT WriteLocked(Mutex& lock, Field& field, Value value) {
    std::lock_guard<Mutex> guard(lock);
    field = value;
    return S_OK;
}
