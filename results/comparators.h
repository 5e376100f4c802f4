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

// Buffer sizes of the sort keys the orders compare: folder, album and artist, and the file-name prefix.
constexpr LONG kKeyFolder = 260;
constexpr LONG kKeyText = 128;
constexpr LONG kKeyNamePrefix = 5;

// Match types that came from a waveform.
constexpr bool IsWaveformType(LONG type) {
    return type == MATCH_TYPE_WF_HINT || type == MATCH_TYPE_WF || type == MATCH_TYPE_TXT_ON_WF;
}

// A non-owning entry for a record, for calling the predicates on records outside a list.
inline VARIANT EntryOf(IPoltFileInfo* info) {
    VARIANT v{};
    v.vt = VT_DISPATCH;
    v.pdispVal = info;
    return v;
}
