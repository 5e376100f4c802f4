// Test interface of the stand-in music-data component (libPoltControlStandIn.so). Answered by the
// stand-in's control object (QueryInterface) and by its own class CLSID_PoltControlStandInTest.
// The state it drives is process-wide: catalogue, scripted answers, failures, gates, call log, counts.
// Slots: 0-2 IUnknown, then the methods in declaration order (slot after each).
#pragma once

#include "idl/polt_control.h"

inline constexpr CLSID CLSID_PoltControlStandInTest =
    MakeGuid(0xE6B1FD3E, 0x19E2, 0x4B35, 0xB7, 0x8E, 0x95, 0x9E, 0x84, 0x53, 0xAF, 0x91);

// Component methods that the log, the scripts, the failures and the gates know.
enum PoltStandInMethod : LONG {
    STANDIN_GET_VERSION = 1,
    STANDIN_GET_LAST_RESULT_DISC = 2,   // control's and query factory's slot 17
    STANDIN_GET_LAST_RESULT_DISCS = 3,  // slot 18
    STANDIN_CREATE_OBJECT = 4,
    STANDIN_LOOKUP_WAVEFORM = 5,
    STANDIN_LOOKUP_TEXT = 6,
    STANDIN_LOOKUP_BY_TAG_ID = 7,
    STANDIN_GET_FULL_DISC = 8,
    STANDIN_TAKE_RESULT_DISC = 9,
    STANDIN_TAKE_RESULT_DISCS = 10,
    STANDIN_COMPARE_DISCS = 11,
    STANDIN_LOOKUP_BY_IDS = 12,
    STANDIN_LOCK = 13,
    STANDIN_UNLOCK = 14,
    STANDIN_GET_DATA_LIST_ELEMENT = 15,
    STANDIN_READ_FROM_FILE = 16,
    STANDIN_BIND_TO_FILE = 17,
    STANDIN_BUILD_TAG = 18,
    STANDIN_EXT_FILL = 19,
    STANDIN_EXT_SERIALIZE = 20,
    STANDIN_EXT_DESERIALIZE = 21,
    STANDIN_RETRIEVE_FULL_DATA = 22,
    STANDIN_CLONE = 23,
    STANDIN_METHOD_COUNT = 24,
};

// Switches of SetOption, with their defaults after Reset.
enum PoltStandInOption : LONG {
    STANDIN_OFFER_QUERY_FACTORY = 1,   // 1: lookup services answer IPoltQueryFactory
    STANDIN_OFFER_DISC_MATCHER = 2,    // 1: CreateObject(7) hands out an object (0: S_OK and null)
    STANDIN_OFFER_LOOKUP_LOCK = 3,     // 1: CreateObject(8) likewise
    STANDIN_OFFER_DATA_LISTS = 4,      // 1: CreateObject(9) likewise
    STANDIN_NEW_TAGS_TAG2 = 5,         // 1: new tags answer IPoltTag2
    STANDIN_NEW_TAGS_FIELDS2 = 6,      // 1: new tags answer IPoltTagFields2
    STANDIN_NEW_DISCS_RETRIEVE = 7,    // 1: new discs answer IPoltDiscRetrieve
    STANDIN_LOOKUP_DISCS_FULL = 8,     // 0: lookup answers hold only the matched track; 1: the whole album
    // Waveform lookups answer by the sum of absolute differences of the 30 values (the distance):
    STANDIN_WAVEFORM_EXACT_LIMIT = 9,   // 60: largest distance of a near-exact match
    STANDIN_WAVEFORM_FUZZY_LIMIT = 10,  // 12000: largest distance of any match
    // 200: percent of the nearest distance within which another track is about as near; one disc
    // only when no other track is (else several, nearest first).
    STANDIN_WAVEFORM_SEPARATION = 11,
    STANDIN_DISCS_LEGACY = 12,  // 1: discs answer the older disc interface (read at each query)
};

// Object classes counted by GetLiveObjects.
enum PoltStandInObject : LONG {
    STANDIN_OBJECTS_ALL = 0,
    STANDIN_OBJECT_CONTROL = 1,
    STANDIN_OBJECT_DISC_MATCHER = 2,
    STANDIN_OBJECT_LOOKUP_LOCK = 3,
    STANDIN_OBJECT_DATA_LISTS = 4,
    STANDIN_OBJECT_DATA_LIST_ELEMENT = 5,
    STANDIN_OBJECT_TAG = 6,
    STANDIN_OBJECT_TAG_BUILDER = 7,
    STANDIN_OBJECT_EXT_DATA = 8,
    STANDIN_OBJECT_DISC = 9,
    STANDIN_OBJECT_DISCS = 10,
    STANDIN_OBJECT_TRACK = 11,
    STANDIN_OBJECT_TEST = 12,
    STANDIN_OBJECT_KIND_COUNT = 13,
};

// Disc lists as text (ScriptAnswer, MakeDiscs): blank-separated "albumId" or "albumId:track" items; the track
// is the album position to match (0 or absent: none).
struct IPoltControlStandInTest : IUnknown {
    POLT_INTERFACE_ID(0x9D50CBC5, 0x83F4, 0x4315, 0x80, 0x81, 0xCA, 0x10, 0xC3, 0x12, 0x50, 0xBF);
    // 3: back to the defaults: empty catalogue, no scripts, failures or closed gates, empty log,
    // default options and version text. Live-object counts and the lookup lock are not touched.
    STDMETHOD(Reset)() = 0;
    // 4, 5: replace the catalogue with an XML document (file or text); E_INVALIDARG when malformed.
    STDMETHOD(LoadCatalogueFile)(BSTR path) = 0;
    STDMETHOD(LoadCatalogueText)(BSTR xml) = 0;
    // 6: adds an album (E_INVALIDARG for an empty or repeated id). `trackCountText` is the album's
    // "track_count" named value as given (may be empty).
    STDMETHOD(AddAlbum)(BSTR id, BSTR title, BSTR artist, LONG compilation, BSTR rankText, BSTR trackCountText) = 0;
    // 7: appends a track to an album (its position is the next one). `signature`: 30 integers, blank or
    // comma separated, or empty for a track without waveform.
    STDMETHOD(AddTrack)(BSTR albumId, BSTR trackId, BSTR title, BSTR artist, BSTR signature) = 0;
    // 8: a named value of an album's discs (GetNamedValue), e.g. "certified_level".
    STDMETHOD(SetAlbumValue)(BSTR albumId, BSTR name, BSTR value) = 0;
    // 9: the data-list element (`listId`, `level`) of a track, with its value.
    STDMETHOD(SetTrackDataListValue)(BSTR trackId, LONG listId, LONG level, LONG value) = 0;
    // 10: a field of the catalogue's table of files, used by ReadFromFile when the file itself has no
    // readable tag. `field`: a tag property name ("Album", "Artist", "Title", "TrackNumberText",
    // "IdText", any IPoltTag/IPoltTagFields2 property without get_) or else a named field.
    STDMETHOD(AddFileTag)(BSTR filename, BSTR field, BSTR value) = 0;
    STDMETHOD(SetVersion)(BSTR text) = 0;                  // 11: the control's get_Version text
    STDMETHOD(SetOption)(LONG option, LONG value) = 0;     // 12: PoltStandInOption
    // 13, 14: switch the second interfaces of one existing tag or disc made by this component.
    STDMETHOD(SetTagInterfaces)(IPoltTag* tag, LONG offerTag2, LONG offerFields2) = 0;
    STDMETHOD(SetDiscRetrieve)(IPoltDisc* disc, LONG offered) = 0;
    // 15: queues the answer of the next call of a lookup method (waveform, text, by tag id, by ids):
    // the code written and the discs (one disc for code 3 and the direct lookups, a list for 2 and 5).
    STDMETHOD(ScriptAnswer)(LONG method, LONG code, BSTR discs) = 0;
    // 16: the next `count` calls of `method` fail with `hr` (count -1: until cleared; 0 clears).
    STDMETHOD(SetFailure)(LONG method, HRESULT hr, LONG count) = 0;
    // 17: while closed, calls of `method` wait at their entry (after being logged) until it opens.
    STDMETHOD(SetGate)(LONG method, LONG closed) = 0;
    // 18: waits until `method` has been entered `count` times since the log was cleared.
    STDMETHOD(WaitForCalls)(LONG method, LONG count, LONG timeoutMs, LONG* reached) = 0;
    STDMETHOD(GetCallCount)(LONG method, LONG* count) = 0;  // 19
    STDMETHOD(GetCallLogSize)(LONG* size) = 0;               // 20
    // 21: entry `index` (0-based) of the call log: method, calling thread and a short detail text
    // (the label of Lock/Unlock, the main argument of a lookup).
    STDMETHOD(GetCallEntry)(LONG index, LONG* method, DWORD* threadId, BSTR* detail) = 0;
    STDMETHOD(ClearCallLog)() = 0;                           // 22
    STDMETHOD(GetLiveObjects)(LONG kind, LONG* count) = 0;   // 23: PoltStandInObject
    // 24: what the latest TakeResultDisc / TakeResultDiscs of any lookup service received (the other null).
    STDMETHOD(GetTakenResult)(IPoltDisc** disc, IPoltDiscs** discs) = 0;
    STDMETHOD(GetLookupLockState)(LONG* depth, DWORD* ownerThread) = 0;  // 25
    // 26, 27: discs of the catalogue, as a lookup would answer them (`full` 0: only the matched track).
    STDMETHOD(MakeDisc)(BSTR albumId, LONG matchedTrack, LONG full, IPoltDisc** disc) = 0;
    STDMETHOD(MakeDiscs)(BSTR discs, LONG full, IPoltDiscs** list) = 0;
};
