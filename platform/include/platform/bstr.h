// BStr: owns one BSTR.
#pragma once

#include <string_view>
#include <utility>

#include "platform/oleauto.h"

namespace platform {

class BStr {
public:
    BStr() = default;
    explicit BStr(const OLECHAR* text) : s_(text ? SysAllocString(text) : nullptr) {}
    BStr(const OLECHAR* text, UINT length) : s_(SysAllocStringLen(text, length)) {}
    explicit BStr(std::u16string_view text) : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    BStr(const BStr& other) : s_(other.Copy()) {}
    BStr(BStr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    ~BStr() { SysFreeString(s_); }
    BStr& operator=(const BStr& other) {
        if (this != &other) Attach(other.Copy());
        return *this;
    }
    BStr& operator=(BStr&& other) noexcept {
        if (this != &other) Attach(std::exchange(other.s_, nullptr));
        return *this;
    }

    BSTR Get() const { return s_; }
    UINT Length() const { return SysStringLen(s_); }
    bool Empty() const { return Length() == 0; }
    // The whole text, embedded zeros included; a null BSTR reads as empty.
    std::u16string_view View() const { return std::u16string_view(s_ ? s_ : u"", Length()); }
    // A new BSTR with the same units (null stays null).
    BSTR Copy() const { return s_ ? SysAllocStringLen(s_, Length()) : nullptr; }
    void Attach(BSTR s) {
        if (s != s_) SysFreeString(s_);
        s_ = s;
    }
    BSTR Detach() { return std::exchange(s_, nullptr); }
    void Reset() { Attach(nullptr); }
    // Frees what is held and hands out the slot for an out-parameter.
    BSTR* Out() {
        Reset();
        return &s_;
    }
    // Hands a copy to a BSTR* out-parameter: E_POINTER for null, E_OUTOFMEMORY when the copy fails.
    HRESULT CopyTo(BSTR* out) const {
        if (!out) return E_POINTER;
        *out = Copy();
        return (s_ && !*out) ? E_OUTOFMEMORY : S_OK;
    }

private:
    BSTR s_ = nullptr;
};

}  // namespace platform
