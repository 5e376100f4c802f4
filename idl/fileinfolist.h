// The file info list's interfaces and the list-level match codes.
#pragma once

#include "idl/fileinfo.h"

// List-level match code; the class stores any value.
enum FileInfoListMatchCode : LONG {
    // These numbers differ from the per-file codes: 1 is an error here but an exact match there,
    // and "none" is 2 instead of 0.
    LIST_MATCH_ERROR = 1,
    LIST_MATCH_NONE = 2,
    LIST_MATCH_ALBUM_SINGLE = 3,
    // Shares the value 3 with the name above. The two cannot be told apart, and a switch that
    // lists both does not compile.
    LIST_MATCH_ALBUM_EXACT = 3,
    LIST_MATCH_ALBUM_MULTIPLE = 4,
    LIST_MATCH_TRACK_SINGLE = 5,
    // Likewise the same value as LIST_MATCH_TRACK_SINGLE.
    LIST_MATCH_TRACK_EXACT = 5,
    LIST_MATCH_TRACK_MULTIPLE = 6,
    LIST_MATCH_LIBRARY_SINGLE = 7,
    LIST_MATCH_ALBUM_SINGLE_ASSOCIATED = 8,
};

// Indexes are 1-based.
struct IPoltFileInfoList : IDispatch {
    POLT_INTERFACE_ID(0x21064B30, 0xA229, 0x4EC5, 0x88, 0x3F, 0x23, 0xD5, 0x19, 0x75, 0x45, 0x31);
    // Valid indexes run from 1 to get_Count inclusive; a loop from 0 would ask for a record before
    // the first.
    STDMETHOD(GetFileInfo)(LONG Index, IPoltFileInfo** pVal) = 0;                              // 7
    STDMETHOD(AddFileInfo)(IPoltFileInfo* pFileInfo) = 0;                                      // 8
    STDMETHOD(get_Count)(LONG* pVal) = 0;                                                      // 9
    // TrackCount comes before TrackNum. Both are LONG, so swapped arguments compile without a
    // warning.
    STDMETHOD(AddFileInfoFields)(BSTR Filename, IPoltFonolixFingerprint* pFingerprint, LONG TrackCount,
                                 LONG TrackNum, IPoltTag* pTag, IPoltDisc* pDisc, LONG matchCode) = 0;  // 10
    // Returns the fields in a different order from AddFileInfoFields only in name: count still
    // precedes number, each through its own pointer.
    STDMETHOD(GetFileInfoFields)(LONG Index, BSTR* Filename, IPoltFonolixFingerprint** ppFingerprint,
                                 LONG* pTrackCount, LONG* pTrackNum, IPoltTag** ppTag, IPoltDisc** ppDisc,
                                 LONG* pMatchCode) = 0;                                         // 11
    STDMETHOD(GetListMatchCode)(LONG* listMatchCode) = 0;                                      // 12
    STDMETHOD(SetListMatchCode)(LONG match_code) = 0;                                          // 13
    STDMETHOD(RemoveFileInfo)(IPoltFileInfo* pInfo) = 0;                                       // 14
    STDMETHOD(RemoveFile)(BSTR Filename) = 0;                                                  // 15
};

// RetrieveData is slot 16 here but 27 in IPoltFileInfo2_6, so despite the equal signature a
// pointer to one cannot serve as the other.
struct IPoltFileInfoList2_6 : IPoltFileInfoList {
    POLT_INTERFACE_ID(0x6333E6EE, 0x2F67, 0x4DFE, 0x87, 0xA2, 0x5C, 0x3B, 0x1B, 0x57, 0x0B, 0xE5);
    STDMETHOD(RetrieveData)(LONG poltDataOptions) = 0;  // 16
};

inline constexpr IID IID_IPoltFileInfoList = IPoltFileInfoList::iid;
inline constexpr IID IID_IPoltFileInfoList2_6 = IPoltFileInfoList2_6::iid;
