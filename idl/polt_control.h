// Interfaces and class identifiers of the music-data client component (POLTControl): the control,
// its lookup service, lookup lock and data lists; tags and discs are in the two family headers.
// Slots: 0-2 IUnknown, 3-6 IDispatch, then the methods in declaration order (slot after each).
// Slots the module never calls are ReservedN() placeholders. Every `long` is LONG, every text a BSTR.
#pragma once

#include "idl/polt_control_disc.h"
#include "idl/polt_control_tag.h"

// ---- Class identifiers ----------------------------------------------------------------------------

inline constexpr CLSID CLSID_POLTControl =
    MakeGuid(0xC43DDBE4, 0x1CFE, 0x46AF, 0x95, 0xB2, 0x37, 0x39, 0x04, 0x00, 0xAB, 0x2E);
inline constexpr CLSID CLSID_PoltTag =
    MakeGuid(0xD734EAE8, 0x0810, 0x4513, 0x99, 0xB6, 0xDD, 0xAC, 0x4B, 0xC3, 0x0E, 0x29);
inline constexpr CLSID CLSID_PoltMediaTag =
    MakeGuid(0x8FCA01DA, 0xD48C, 0x4B1C, 0x9D, 0xD3, 0x6C, 0x01, 0xF9, 0xD3, 0xD4, 0xAF);
inline constexpr CLSID CLSID_PoltTagBuilder =
    MakeGuid(0xDFEF3E96, 0xF1D4, 0x47CE, 0xA4, 0x29, 0x2C, 0xC8, 0xC1, 0x0D, 0xFD, 0xB6);
inline constexpr CLSID CLSID_PoltExtData =
    MakeGuid(0xF196D33B, 0xFC9F, 0x420B, 0x8C, 0x9F, 0xA7, 0xF5, 0x1F, 0x8F, 0x69, 0xA7);

// ---- Auxiliary objects of the control -------------------------------------------------------------

// Kinds of IPoltControl::CreateObject.
enum PoltControlObjectKind : LONG {
    POLT_OBJECT_DISC_MATCHER = 7,  // IPoltDiscMatcher (also IPoltQueryFactory)
    POLT_OBJECT_LOOKUP_LOCK = 8,   // IPoltLookupLock
    POLT_OBJECT_DATA_LISTS = 9,    // IPoltDataLists
};

// Answer codes of the waveform and text lookups.
enum PoltLookupCode : LONG {
    POLT_LOOKUP_NONE = 1,           // no disc
    POLT_LOOKUP_FUZZY_MULTI = 2,    // several discs, none near-exact (a disc list is kept)
    POLT_LOOKUP_SINGLE = 3,         // one disc (kept as the last answer)
    POLT_LOOKUP_EXACT_MULTI = 5,    // several near-exact discs (a disc list is kept)
};

struct IPoltDiscMatcher : IDispatch {
    POLT_INTERFACE_ID(0x35A155CC, 0x845A, 0x4997, 0xA9, 0x4D, 0x4C, 0x8F, 0xD3, 0xE2, 0xD2, 0x62);
    // 7: by waveform signature (30 blank-separated integers). `code` may be null (completion 1: the
    // component finishes the lookup on its own). The answer is kept until the next lookup.
    STDMETHOD(LookupWaveform)(BSTR type, BSTR version, BSTR signature, LONG completion, LONG* code) = 0;
    // 8: by the tag's artist, title and album; with a null or empty title the texts come from `filename`.
    STDMETHOD(LookupText)(BSTR filename, IPoltTag* tag, LONG completion, LONG* code) = 0;
    // 9: by a track (or album) identifier; the disc comes back directly (null when unknown), `code` is
    // 3 or 1. `flags` is 0.
    STDMETHOD(LookupByTagId)(BSTR id, LONG flags, LONG* code, IPoltDisc** disc) = 0;
    // 10: the full disc of `disc`'s album with the same matched track (`mode` 1, `flags` 0); S_FALSE and
    // null when the album is unknown.
    STDMETHOD(GetFullDisc)(IPoltDisc* disc, LONG mode, LONG flags, IPoltDisc** fullDisc) = 0;
    STDMETHOD(TakeResultDisc)(IPoltDiscLegacy* disc) = 0;  // 11: the caller's choice becomes the last answer
    STDMETHOD(TakeResultDiscs)(IPoltDiscs* discs) = 0;     // 12
    POLT_RESERVED_SLOT(13);
    POLT_RESERVED_SLOT(14);
    // 15: `result` 1 when both discs are of the same album, else 0; `flags` 0.
    STDMETHOD(CompareDiscs)(IPoltDisc* a, IPoltDisc* b, LONG flags, LONG* result) = 0;
    // 16: by the identifier pair of the "iTunes_POLT_IDs" field: one of `idA`, `idB` names the album, the
    // other may name the track (matched track 0 otherwise). The three LONGs are passed as 0 and unused.
    // The disc comes back directly, null when unknown, and holds the album's whole track list: the caller
    // checks the file's track number against its track count.
    STDMETHOD(LookupByIds)(BSTR idA, BSTR idB, LONG reserved1, LONG reserved2, LONG reserved3, IPoltDisc** disc) = 0;
};

// The lookup service's access to its last answer (the same one as the control's slots 17 and 18).
// S_FALSE and null when the last answer is not of the kind asked for.
struct IPoltQueryFactory : IPoltDiscMatcher {
    POLT_INTERFACE_ID(0xEB9DE217, 0x76B1, 0x41BA, 0x99, 0x11, 0xCB, 0xF7, 0x58, 0xA8, 0x4F, 0x34);
    STDMETHOD(GetLastResultDisc)(IPoltDisc** disc) = 0;     // 17
    STDMETHOD(GetLastResultDiscs)(IPoltDiscs** discs) = 0;  // 18
};

// One process-wide recursive lock behind every lock object: held from a lookup to the fetch of its
// answer. Labels are plain wide texts naming the caller (logged only). An Unlock by a thread that does
// not hold the lock is tolerated and gives S_FALSE.
struct IPoltLookupLock : IDispatch {
    POLT_INTERFACE_ID(0xB45FF6CC, 0x3CC7, 0x47EB, 0xB7, 0x10, 0x05, 0xF2, 0xA7, 0x9D, 0x6C, 0x07);
    STDMETHOD(Lock)(LPCOLESTR label) = 0;    // 7
    STDMETHOD(Unlock)(LPCOLESTR label) = 0;  // 8
};

struct IPoltDataListElement : IDispatch {
    POLT_INTERFACE_ID(0xA760EBD4, 0x678A, 0x44AD, 0xAA, 0xB6, 0x48, 0xB3, 0xAC, 0xA7, 0x2F, 0x88);
    STDMETHOD(get_Value)(LONG* value) = 0;  // 7
};

struct IPoltDataLists : IDispatch {
    POLT_INTERFACE_ID(0x9532DFCE, 0xBFA8, 0x4A8D, 0x8B, 0xE2, 0xC9, 0x76, 0x86, 0xCE, 0x9B, 0xEA);
    POLT_RESERVED_SLOT(7);
    POLT_RESERVED_SLOT(8);
    POLT_RESERVED_SLOT(9);
    POLT_RESERVED_SLOT(10);
    POLT_RESERVED_SLOT(11);
    // 12: element (`listId`, `level`) for the track that `extData` was filled from;
    // TYPE_E_ELEMENTNOTFOUND when that track has none, E_INVALIDARG for extended data of another component.
    STDMETHOD(GetDataListElement)(LONG listId, LONG level, IPoltExtData* extData, IPoltDataListElement** element) = 0;
};

struct IPoltControl : IDispatch {
    POLT_INTERFACE_ID(0x5FCC5E2E, 0x22E4, 0x4863, 0x84, 0x8F, 0x4A, 0x03, 0x00, 0x28, 0x65, 0x3B);
    STDMETHOD(get_Version)(BSTR* version) = 0;  // 7: "POLTControl %d.%d.%d.%d"
    POLT_RESERVED_SLOT(8);
    POLT_RESERVED_SLOT(9);
    POLT_RESERVED_SLOT(10);
    POLT_RESERVED_SLOT(11);
    POLT_RESERVED_SLOT(12);
    POLT_RESERVED_SLOT(13);
    POLT_RESERVED_SLOT(14);
    POLT_RESERVED_SLOT(15);
    POLT_RESERVED_SLOT(16);
    STDMETHOD(GetLastResultDisc)(IPoltDisc** disc) = 0;     // 17: last answer of this control's lookups
    STDMETHOD(GetLastResultDiscs)(IPoltDiscs** discs) = 0;  // 18
    POLT_RESERVED_SLOT(19);
    POLT_RESERVED_SLOT(20);
    POLT_RESERVED_SLOT(21);
    POLT_RESERVED_SLOT(22);
    POLT_RESERVED_SLOT(23);
    POLT_RESERVED_SLOT(24);
    POLT_RESERVED_SLOT(25);
    POLT_RESERVED_SLOT(26);
    POLT_RESERVED_SLOT(27);
    POLT_RESERVED_SLOT(28);
    POLT_RESERVED_SLOT(29);
    POLT_RESERVED_SLOT(30);
    POLT_RESERVED_SLOT(31);
    POLT_RESERVED_SLOT(32);
    POLT_RESERVED_SLOT(33);
    POLT_RESERVED_SLOT(34);
    POLT_RESERVED_SLOT(35);
    POLT_RESERVED_SLOT(36);
    POLT_RESERVED_SLOT(37);
    POLT_RESERVED_SLOT(38);
    POLT_RESERVED_SLOT(39);
    POLT_RESERVED_SLOT(40);
    POLT_RESERVED_SLOT(41);
    POLT_RESERVED_SLOT(42);
    POLT_RESERVED_SLOT(43);
    POLT_RESERVED_SLOT(44);
    POLT_RESERVED_SLOT(45);
    POLT_RESERVED_SLOT(46);
    POLT_RESERVED_SLOT(47);
    POLT_RESERVED_SLOT(48);
    POLT_RESERVED_SLOT(49);
    POLT_RESERVED_SLOT(50);
    POLT_RESERVED_SLOT(51);
    POLT_RESERVED_SLOT(52);
    POLT_RESERVED_SLOT(53);
    POLT_RESERVED_SLOT(54);
    POLT_RESERVED_SLOT(55);
    POLT_RESERVED_SLOT(56);
    POLT_RESERVED_SLOT(57);
    POLT_RESERVED_SLOT(58);
    POLT_RESERVED_SLOT(59);
    POLT_RESERVED_SLOT(60);
    POLT_RESERVED_SLOT(61);
    POLT_RESERVED_SLOT(62);
    POLT_RESERVED_SLOT(63);
    POLT_RESERVED_SLOT(64);
    // 65: a new auxiliary object of `kind` (PoltControlObjectKind). The pointer handed out is the kind's
    // own interface (IPoltDiscMatcher*, IPoltLookupLock*, IPoltDataLists*) seen as its IDispatch base,
    // so a static_cast to that interface is valid. E_INVALIDARG for another kind.
    STDMETHOD(CreateObject)(LONG kind, IDispatch** object) = 0;
};
