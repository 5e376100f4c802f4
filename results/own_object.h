// Recognising this module's own records and lists among objects a host hands in.
// Only our classes answer the private interfaces below; a host's own implementation or a proxy does not,
// and callers refuse it with E_INVALIDARG instead of casting it.
#pragma once

#include "platform/com.h"

class CPoltFileInfo;
class CPoltFileInfoList;
class CPoltFileInfoLists;

struct IPoltOwnFileInfo : IUnknown {
    POLT_INTERFACE_ID(0x6F0C2B7E, 0x93D4, 0x4A51, 0x8E, 0x2F, 0x3C, 0x71, 0x55, 0xA9, 0x0B, 0x14);
    virtual CPoltFileInfo* Self() = 0;
};

struct IPoltOwnFileInfoList : IUnknown {
    POLT_INTERFACE_ID(0x6F0C2B7F, 0x93D4, 0x4A51, 0x8E, 0x2F, 0x3C, 0x71, 0x55, 0xA9, 0x0B, 0x15);
    virtual CPoltFileInfoList* Self() = 0;
};

struct IPoltOwnFileInfoLists : IUnknown {
    POLT_INTERFACE_ID(0x6F0C2B81, 0x93D4, 0x4A51, 0x8E, 0x2F, 0x3C, 0x71, 0x55, 0xA9, 0x0B, 0x17);
    virtual CPoltFileInfoLists* Self() = 0;
};

// The object behind `unk` when it answers the private interface `Own`, else null. No reference is added:
// the result is valid as long as the caller holds `unk`.
template <class Own>
auto OwnSelf(IUnknown* unk) -> decltype(static_cast<Own*>(nullptr)->Self()) {
    if (!unk) return nullptr;
    Own* own = nullptr;
    if (FAILED(unk->QueryInterface(Own::iid, reinterpret_cast<void**>(&own))) || !own) return nullptr;
    auto* self = own->Self();
    own->Release();
    return self;
}

inline CPoltFileInfo* AsOwnFileInfo(IUnknown* unk) { return OwnSelf<IPoltOwnFileInfo>(unk); }
inline CPoltFileInfoList* AsOwnFileInfoList(IUnknown* unk) { return OwnSelf<IPoltOwnFileInfoList>(unk); }
inline CPoltFileInfoLists* AsOwnFileInfoLists(IUnknown* unk) { return OwnSelf<IPoltOwnFileInfoLists>(unk); }
