// ComPtr<T>: owns one reference to an interface pointer.
#pragma once

#include <memory>
#include <utility>

#include "platform/com.h"

namespace platform {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to p.
    ComPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) {
        T* p = other.p_;  // read first: other may be this object
        if (p) p->AddRef();
        Reset();
        p_ = p;
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != std::addressof(other)) {
            Reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ComPtr& operator=(T* p) {
        if (p) p->AddRef();
        Reset();
        p_ = p;
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Releases the held reference.
    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // Takes over a reference the caller owns.
    void Attach(T* p) {
        Reset();
        p_ = p;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(p_, nullptr); }
    // Releases what is held and hands out the slot for an out-parameter: CreateThing(&ptr).
    T** operator&() {
        Reset();
        return &p_;
    }
    T** ReleaseAndGetAddressOf() {
        Reset();
        return &p_;
    }
    // A new reference for an out-parameter; E_POINTER for null.
    HRESULT CopyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }
    template <class U>
    HRESULT QueryInterface(U** out) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!p_) return E_POINTER;
        return p_->QueryInterface(IidOf<U>(), reinterpret_cast<void**>(out));
    }
    // out.As: QueryInterface into another smart pointer (what it held is released first).
    template <class U>
    HRESULT As(ComPtr<U>& out) const {
        return QueryInterface(out.ReleaseAndGetAddressOf());
    }
private:
    T* p_ = nullptr;
};

// True when a and b are the same COM object (their IUnknown pointers are equal); two nulls are the same.
inline bool IsSameComObject(IUnknown* a, IUnknown* b) {
    if (!a || !b) return a == b;
    IUnknown* ua = nullptr;
    IUnknown* ub = nullptr;
    a->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(&ua));
    b->QueryInterface(IidOf<IUnknown>(), reinterpret_cast<void**>(&ub));
    bool same = ua && ua == ub;
    if (ua) ua->Release();
    if (ub) ub->Release();
    return same;
}

}  // namespace platform
