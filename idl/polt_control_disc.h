// Disc, disc list and track interfaces of the music-data component.
// Slots: 0-2 IUnknown, 3-6 IDispatch, then the methods in declaration order (slot after each).
// Slots the module never calls are declared as ReservedN() placeholders so the named ones keep their place.
//
// Track numbers: a disc may hold the album's whole track list (a full disc, track i at position i) or only
// some of its tracks (a lookup answer often holds just the matched track). Methods taking a track number
// look the number up as the album position first; a number no held track carries but within
// 1..get_TrackCount addresses the held tracks by index. On a full disc the two are the same.
#pragma once

#include "platform/com.h"

#define POLT_RESERVED_SLOT(n) STDMETHOD(Reserved##n)() = 0

struct IPoltTrack : IDispatch {
    POLT_INTERFACE_ID(0xBF3896A8, 0xCC15, 0x4782, 0xB7, 0xA4, 0x8F, 0x05, 0xC3, 0xF2, 0x32, 0xC6);
    STDMETHOD(get_Title)(BSTR* title) = 0;   // 7
    POLT_RESERVED_SLOT(8);                   // 8
    STDMETHOD(get_Artist)(BSTR* artist) = 0;  // 9 (empty when the track has no artist of its own)
};

struct IPoltDisc : IDispatch {
    POLT_INTERFACE_ID(0xE99B62F0, 0x33FE, 0x41B3, 0xAA, 0xCD, 0xBA, 0x38, 0x2F, 0x33, 0xF6, 0xB6);
    POLT_RESERVED_SLOT(7);
    POLT_RESERVED_SLOT(8);
    STDMETHOD(get_Title)(BSTR* title) = 0;  // 9: album title
    POLT_RESERVED_SLOT(10);
    STDMETHOD(get_Artist)(BSTR* artist) = 0;  // 11: album artist
    POLT_RESERVED_SLOT(12);
    POLT_RESERVED_SLOT(13);
    POLT_RESERVED_SLOT(14);
    STDMETHOD(get_RankText)(BSTR* rank) = 0;  // 15: disc number text ("" when none)
    POLT_RESERVED_SLOT(16);
    STDMETHOD(get_TrackCount)(LONG* count) = 0;               // 17: tracks this disc holds
    STDMETHOD(GetTrackTitle)(LONG track, BSTR* title) = 0;    // 18
    POLT_RESERVED_SLOT(19);
    POLT_RESERVED_SLOT(20);
    STDMETHOD(get_IdText)(BSTR* id) = 0;  // 21: album identifier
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
    STDMETHOD(get_Compilation)(LONG* compilation) = 0;  // 56: 1 for a various-artists disc, else 0
    POLT_RESERVED_SLOT(57);
    POLT_RESERVED_SLOT(58);
    STDMETHOD(GetTrack)(LONG track, IPoltTrack** trackObject) = 0;  // 59
    POLT_RESERVED_SLOT(60);
    POLT_RESERVED_SLOT(61);
    POLT_RESERVED_SLOT(62);
    POLT_RESERVED_SLOT(63);
    POLT_RESERVED_SLOT(64);
    POLT_RESERVED_SLOT(65);
    POLT_RESERVED_SLOT(66);
    POLT_RESERVED_SLOT(67);
    POLT_RESERVED_SLOT(68);
    POLT_RESERVED_SLOT(69);
    POLT_RESERVED_SLOT(70);
    POLT_RESERVED_SLOT(71);
    POLT_RESERVED_SLOT(72);
    POLT_RESERVED_SLOT(73);
    POLT_RESERVED_SLOT(74);
    STDMETHOD(get_MatchedTrack)(LONG* track) = 0;  // 75: album position of the matched track, 0 = none
    STDMETHOD(put_MatchedTrack)(LONG track) = 0;   // 76
    // 77: a named property of the disc ("track_count", "certified_level", ...); `index` is 0 for the
    // property itself. An unknown name gives S_OK and an empty text.
    STDMETHOD(GetNamedValue)(LONG index, BSTR name, BSTR* value) = 0;
    POLT_RESERVED_SLOT(78);
    STDMETHOD(Clone)(IPoltDisc** copy) = 0;  // 79: an independent copy (own matched track)
};

// The component's older disc interface: same table as IPoltDisc, answered by the same object.
// TakeResultDisc and the manager's ResolveLookup and CompareTrackToFile take it.
struct IPoltDiscLegacy : IPoltDisc {
    POLT_INTERFACE_ID(0xB0528CE3, 0xF67E, 0x11D2, 0x8F, 0x8E, 0x00, 0xC0, 0x4F, 0x4C, 0x3B, 0x9F);
};

// A disc that can fetch its album's full data into itself.
struct IPoltDiscRetrieve : IPoltDisc {
    POLT_INTERFACE_ID(0xE80C013A, 0x6628, 0x43A0, 0xB9, 0xC4, 0x9A, 0x6E, 0x58, 0xB8, 0xB1, 0x55);
    POLT_RESERVED_SLOT(80);
    POLT_RESERVED_SLOT(81);
    POLT_RESERVED_SLOT(82);
    POLT_RESERVED_SLOT(83);
    POLT_RESERVED_SLOT(84);
    POLT_RESERVED_SLOT(85);
    POLT_RESERVED_SLOT(86);
    POLT_RESERVED_SLOT(87);
    POLT_RESERVED_SLOT(88);
    POLT_RESERVED_SLOT(89);
    POLT_RESERVED_SLOT(90);
    POLT_RESERVED_SLOT(91);
    POLT_RESERVED_SLOT(92);
    POLT_RESERVED_SLOT(93);
    POLT_RESERVED_SLOT(94);
    POLT_RESERVED_SLOT(95);
    POLT_RESERVED_SLOT(96);
    POLT_RESERVED_SLOT(97);
    STDMETHOD(RetrieveFullData)(LONG options) = 0;  // 98: the album's whole track list into this disc
};

struct IPoltDiscs : IDispatch {
    POLT_INTERFACE_ID(0xB2C5B708, 0xFFC2, 0x43CC, 0x86, 0x76, 0x92, 0xE6, 0x21, 0x98, 0xB5, 0x8B);
    STDMETHOD(get_Count)(LONG* count) = 0;                   // 7
    STDMETHOD(GetDisc)(LONG index, IPoltDisc** disc) = 0;    // 8: index 1..count
};
