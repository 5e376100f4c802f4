// Order predicates over list entries (VARIANTs holding records): true when a goes strictly before b.
// Entries holding no object go last.
#pragma once

#include "idl/fileinfo.h"
#include "platform/oleauto.h"

bool CompareByTrackNum(const VARIANT& a, const VARIANT& b);
bool CompareByMatchType(const VARIANT& a, const VARIANT& b);
bool CompareByFolder(const VARIANT& a, const VARIANT& b);
bool CompareByMetadata(const VARIANT& a, const VARIANT& b);
// True when a is the better identification result.
bool CompareByMatchQuality(const VARIANT& a, const VARIANT& b);

// A non-owning entry for a record, for calling the predicates on records outside a list.
inline VARIANT EntryOf(IPoltFileInfo* info) {
    VARIANT v{};
    v.vt = VT_DISPATCH;
    v.pdispVal = info;
    return v;
}
