// The list of file info lists (album groups); indexes are 1-based.
#pragma once

#include "idl/fileinfolist.h"

// Declares the COM contract for a collection of file info lists, read by index and count, and
// changed by adding a list or removing one by index or by pointer.
struct IPoltFileInfoLists : IDispatch {
    POLT_INTERFACE_ID(0x187C353B, 0xE4CB, 0x4489, 0xAA, 0xFD, 0x00, 0x53, 0x06, 0x29, 0x4E, 0xCE);
    // By COM convention the caller releases the returned list.
    STDMETHOD(GetFileInfoList)(LONG Index, IPoltFileInfoList** ppFileInfoListOut) = 0;  // 7
    STDMETHOD(get_Count)(LONG* pVal) = 0;                                               // 8
    STDMETHOD(RemoveMatchAndFiles)(LONG Index) = 0;                                     // 9
    STDMETHOD(RemoveFileInfoList)(IPoltFileInfoList* pList) = 0;                        // 10
    STDMETHOD(AddFileInfoList)(IPoltFileInfoList* pFileInfoList) = 0;                   // 11
};

inline constexpr IID IID_IPoltFileInfoLists = IPoltFileInfoLists::iid;
