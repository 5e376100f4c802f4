// Tag, tag builder and extended-data interfaces of the music-data component.
// Slots: 0-2 IUnknown, 3-6 IDispatch, then the methods in declaration order (slot after each).
// Every text property is a get/put pair of BSTRs; getters hand out a new BSTR ("" when unset).
#pragma once

#include "idl/polt_control_disc.h"

#define POLT_TAG_TEXT(name)                   \
    STDMETHOD(get_##name)(BSTR * value) = 0; \
    STDMETHOD(put_##name)(BSTR value) = 0

struct IPoltTag : IDispatch {
    POLT_INTERFACE_ID(0x0306D2A8, 0xB7E2, 0x4EA2, 0xAD, 0xC6, 0x78, 0xF8, 0x0D, 0x65, 0xB1, 0xE2);
    POLT_TAG_TEXT(Album);            // 7, 8
    POLT_TAG_TEXT(AlbumArtist);      // 9, 10
    POLT_TAG_TEXT(Title);            // 11, 12
    POLT_TAG_TEXT(Composer);         // 13, 14
    POLT_TAG_TEXT(Genre);            // 15, 16
    POLT_TAG_TEXT(Year);             // 17, 18
    POLT_TAG_TEXT(Comment);          // 19, 20
    POLT_TAG_TEXT(DiscNumberText);   // 21, 22
    POLT_TAG_TEXT(Artist);           // 23, 24
    POLT_TAG_TEXT(Conductor);        // 25, 26
    POLT_TAG_TEXT(TrackNumberText);  // 27, 28
    POLT_TAG_TEXT(TrackCountText);   // 29, 30
    POLT_TAG_TEXT(HintText);         // 31, 32: free text the lookup service may search with
    POLT_TAG_TEXT(IdText);           // 33, 34: track identifier of the music-data service
    POLT_TAG_TEXT(Copyright);        // 35, 36
    // 37: reads the file's own tag (flags 0); the component's own table of files stands in for files
    // without a readable tag. Unknown and missing: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); present but
    // no audio file: E_FAIL. A failed read leaves the tag as it was.
    STDMETHOD(ReadFromFile)(BSTR filename, LONG flags) = 0;
    // 38: ties the tag to a file without reading it (media tags of WMA/ASF files; flags 0).
    STDMETHOD(BindToFile)(BSTR filename, LONG flags) = 0;
    POLT_RESERVED_SLOT(39);
    POLT_RESERVED_SLOT(40);
    POLT_RESERVED_SLOT(41);
    POLT_RESERVED_SLOT(42);
    POLT_RESERVED_SLOT(43);
    POLT_RESERVED_SLOT(44);
    // 45, 46: fields by name ("iTunes_POLT_IDs", "TLEN", ...), names compared ignoring case.
    // An unknown name gives S_OK and "".
    STDMETHOD(GetNamedField)(BSTR name, BSTR* value) = 0;
    STDMETHOD(SetNamedField)(BSTR name, BSTR value) = 0;
};

// The media tag of WMA and ASF files: used exactly like a tag.
struct IPoltMediaTag : IPoltTag {
    POLT_INTERFACE_ID(0x6E0A000D, 0x0847, 0x4367, 0x88, 0x3F, 0x8A, 0x08, 0xC8, 0xA2, 0xFE, 0x86);
};

// Second named-field reader of newer components, the one to use for MP3 files. Its slots 7-46 repeat
// the tag's table, which the module never calls through this interface.
struct IPoltTag2 : IDispatch {
    POLT_INTERFACE_ID(0x4E5CBF3B, 0x52B8, 0x457F, 0x80, 0xCB, 0xBF, 0x0A, 0x3E, 0xBD, 0x48, 0x7B);
    POLT_RESERVED_SLOT(7);
    POLT_RESERVED_SLOT(8);
    POLT_RESERVED_SLOT(9);
    POLT_RESERVED_SLOT(10);
    POLT_RESERVED_SLOT(11);
    POLT_RESERVED_SLOT(12);
    POLT_RESERVED_SLOT(13);
    POLT_RESERVED_SLOT(14);
    POLT_RESERVED_SLOT(15);
    POLT_RESERVED_SLOT(16);
    POLT_RESERVED_SLOT(17);
    POLT_RESERVED_SLOT(18);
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
    STDMETHOD(GetNamedField)(BSTR name, BSTR* value) = 0;  // 47
};

// Second family of tag texts (sort names and the like).
struct IPoltTagFields2 : IDispatch {
    POLT_INTERFACE_ID(0xB4B4E52E, 0xD5F1, 0x47A4, 0x84, 0xAE, 0x4F, 0x01, 0xBF, 0x37, 0xE1, 0xD7);
    POLT_TAG_TEXT(TitleSort);        // 7, 8
    POLT_TAG_TEXT(ArtistSort);       // 9, 10
    POLT_TAG_TEXT(AlbumSort);        // 11, 12
    POLT_TAG_TEXT(AlbumArtistSort);  // 13, 14
    POLT_TAG_TEXT(ComposerSort);     // 15, 16
    POLT_TAG_TEXT(Isrc);             // 17, 18
    POLT_TAG_TEXT(EncodedBy);        // 19, 20
    POLT_TAG_TEXT(Bpm);              // 21, 22
    POLT_TAG_TEXT(Mood);             // 23, 24
    POLT_TAG_TEXT(Lyricist);         // 25, 26
};

// Builds the tag of one track of a disc: album, artist (the track's own, else the album's), title,
// track-number text and identifier. E_INVALIDARG for a null disc or out-pointer, track 0, or a track
// the disc does not hold (see the track-number rule in polt_control_disc.h).
struct IPoltTagBuilder : IDispatch {
    POLT_INTERFACE_ID(0xB2C767ED, 0x0E50, 0x4A1D, 0xAF, 0x6E, 0xEA, 0xF1, 0xF1, 0x6E, 0xB1, 0xC2);
    STDMETHOD(BuildTag)(IPoltDisc* disc, LONG track, IPoltTag** tag) = 0;  // 7
};

// Extended data of one disc track, kept as text by hosts.
struct IPoltExtData : IDispatch {
    POLT_INTERFACE_ID(0x3904A18E, 0x9F03, 0x430F, 0x9D, 0x80, 0xD8, 0xFD, 0x92, 0x67, 0xDD, 0xC0);
    // 7: fill from one track of a disc of this component; `mode` 1 (one track) is the only mode.
    STDMETHOD(FillFromDisc)(IPoltDisc* disc, LONG mode, LONG track) = 0;
    POLT_RESERVED_SLOT(8);
    POLT_RESERVED_SLOT(9);
    POLT_RESERVED_SLOT(10);
    POLT_RESERVED_SLOT(11);
    STDMETHOD(Serialize)(BSTR* text) = 0;   // 12
    STDMETHOD(Deserialize)(BSTR text) = 0;  // 13: E_INVALIDARG for a text it did not write; then unchanged
};
