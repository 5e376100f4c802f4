// The file info record's interfaces and its match enumerations.
// Slots: 0-2 IUnknown, 3-6 IDispatch, then each interface's own methods in declaration order.
#pragma once

#include "platform/com.h"

// Forward declarations are enough, because the interfaces below use these types only through
// pointers.
struct IPoltFonolixFingerprint;
struct IPoltTag;
struct IPoltDisc;
struct IPoltExtData;
struct IPoltDataListElement;

// How a result was found. 1-2 identifier matches, 3 album-associated, 4-6 waveform, 7-13 text, 14 none.
enum FonolixMatchType : LONG {
    // The numbers are part of the interface and also index the names in MatchTypeName, so a new
    // value needs a name there as well.
    MATCH_TYPE_TAGID = 1,
    MATCH_TYPE_ITUNESID = 2,
    MATCH_TYPE_ALBUM_ASSOCIATED = 3,
    MATCH_TYPE_WF_HINT = 4,
    MATCH_TYPE_WF = 5,
    MATCH_TYPE_TXT_ON_WF = 6,
    MATCH_TYPE_TXT_HINT = 7,
    MATCH_TYPE_TXT = 8,
    MATCH_TYPE_WF_TXT_HINT = 9,
    MATCH_TYPE_WF_TXT = 10,
    MATCH_TYPE_ALBUM_AND_TITLE = 11,
    MATCH_TYPE_TXT_ALBUM_LEVEL = 12,
    MATCH_TYPE_UNKNOWN = 13,
    // "None" is 14 here and not 0: a zeroed variable holds no valid match type and should start
    // from this constant.
    MATCH_TYPE_NONE = 14,
};

// Per-file match code.
enum PoltFonolixMatchCode : LONG {
    // In this enumeration "none" is 0 and 1 means exact, while 1 among the match types means a tag
    // id. Both are LONG underneath, so once stored as plain numbers they are easily confused.
    FONOLIX_MATCH_NONE = 0,
    FONOLIX_MATCH_EXACT = 1,
    FONOLIX_MATCH_FUZZY = 2,
    FONOLIX_MATCH_ALL = 3,
    FONOLIX_MATCH_USER = 4,
    FONOLIX_MATCH_ERROR = 5,
    FONOLIX_MATCH_ALBUM_ASSOCIATED = 6,
};

// The order of declaration fixes the slots that callers are compiled against. Inserting, removing
// or moving a method shifts those after it, and existing binaries would then call the wrong one.
struct IPoltFileInfo : IDispatch {
    POLT_INTERFACE_ID(0x91B0DE75, 0x1940, 0x45BA, 0xBE, 0x42, 0x11, 0xC5, 0xD8, 0xE4, 0x35, 0xDA);
    // By COM convention the caller owns the returned string and frees it with SysFreeString.
    STDMETHOD(get_Filename)(BSTR* pVal) = 0;                                // 7
    STDMETHOD(put_Filename)(BSTR newVal) = 0;                               // 8
    // By the same convention, a returned interface pointer carries a reference that the caller
    // must release.
    STDMETHOD(get_Fingerprint)(IPoltFonolixFingerprint** pVal) = 0;         // 9
    STDMETHOD(put_Fingerprint)(IPoltFonolixFingerprint* newVal) = 0;        // 10
    STDMETHOD(get_TrackNum)(LONG* pVal) = 0;                                // 11
    STDMETHOD(put_TrackNum)(LONG newVal) = 0;                               // 12
    STDMETHOD(get_TrackCount)(LONG* pVal) = 0;                              // 13
    STDMETHOD(put_TrackCount)(LONG newVal) = 0;                             // 14
    STDMETHOD(get_Tag)(IPoltTag** pVal) = 0;                                // 15
    STDMETHOD(put_Tag)(IPoltTag* newVal) = 0;                               // 16
    STDMETHOD(get_Disc)(IPoltDisc** pVal) = 0;                              // 17
    STDMETHOD(put_Disc)(IPoltDisc* newVal) = 0;                             // 18
    STDMETHOD(get_FonolixMatchCode)(PoltFonolixMatchCode* pVal) = 0;        // 19
    STDMETHOD(put_FonolixMatchCode)(PoltFonolixMatchCode newVal) = 0;       // 20
};

// Newer methods go into a derived interface with its own id, so slots 0 to 20 stay as they were
// and older callers keep working.
struct IPoltFileInfo2 : IPoltFileInfo {
    POLT_INTERFACE_ID(0x07E6C078, 0x991D, 0x4AAF, 0xB3, 0xD2, 0x83, 0x11, 0x57, 0xC1, 0x9A, 0x5A);
    STDMETHOD(GetExtData)(IPoltExtData** pVal) = 0;                                         // 21
    STDMETHOD(PutExtData)(IPoltExtData* newVal) = 0;                                        // 22
    STDMETHOD(GetDataListElement)(LONG ListId, LONG Level, IPoltDataListElement** pVal) = 0;  // 23
    STDMETHOD(GetExtDataSerialized)(BSTR* pVal) = 0;                                        // 24
    STDMETHOD(PutExtDataSerialized)(BSTR newVal) = 0;                                       // 25
};

// Reached through QueryInterface from a plain IPoltFileInfo, as ReadResult does to get the match
// type.
struct IPoltFileInfo2_6 : IPoltFileInfo2 {
    POLT_INTERFACE_ID(0x5D35282A, 0x431D, 0x4002, 0xAE, 0x76, 0x41, 0xA2, 0x9F, 0xE8, 0x3B, 0xDD);
    STDMETHOD(get_MatchType)(FonolixMatchType* pVal) = 0;    // 26
    STDMETHOD(RetrieveData)(LONG poltDataOptions) = 0;       // 27
};

// Other names for the ids held in the interfaces, so each value is written in one place only.
inline constexpr IID IID_IPoltFileInfo = IPoltFileInfo::iid;
inline constexpr IID IID_IPoltFileInfo2 = IPoltFileInfo2::iid;
inline constexpr IID IID_IPoltFileInfo2_6 = IPoltFileInfo2_6::iid;
