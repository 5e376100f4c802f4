// Choosing one disc out of a lookup's candidate discs by the file's own evidence: its short path, its
// tag, the number of files in its folder and the track number it names. Distances run 0 (same) to 100.
#pragma once

#include "platform/bstr.h"
#include "platform/types.h"

struct IPOLTFonolixManager3;
struct IPoltDisc;
struct IPoltDiscs;
struct IPoltTag;

// The closest candidate that a track count of `trackCount` (0: no count filter) admits, allowing the
// album `missing` more or `extra` fewer tracks. *disc receives its full disc (through the manager's
// GetFullDisc), *trackNum its matched track, *score its distance. E_FAIL when no candidate qualifies,
// E_INVALIDARG without a list. *disc is only written on success (it may stay null then).
HRESULT SelectDiscByTrackCount(IPOLTFonolixManager3* manager, IPoltDiscs* discs, LONG trackCount, LONG missing,
                               LONG extra, const OLECHAR* shortPath, IPoltTag* tag, IPoltDisc** disc,
                               LONG* trackNum, LONG* score);
// The candidate whose texts occur in the short path (or, for a complete tag, whose album matches the
// tag's), as SelectDiscByTrackCount hands it out.
HRESULT SelectDiscByFilename(IPOLTFonolixManager3* manager, IPoltDiscs* discs, const OLECHAR* shortPath,
                             IPoltTag* tag, IPoltDisc** disc, LONG* trackNum);

// The full disc of the list's disc at `index` (GetFullDisc, at most 4 tries) and that disc's matched
// track; *disc stays null for a missing candidate.
HRESULT GetFullCandidate(IPOLTFonolixManager3* manager, IPoltDiscs* discs, LONG index, IPoltDisc** disc,
                         LONG* trackNum);
// The full disc of the closest disc of list `a` that list `b` holds too (the same album). E_INVALIDARG
// without a list, E_FAIL when `a` is empty or unreadable or shares no album with `b`; S_OK and no disc
// when `b` is empty or unreadable.
HRESULT SelectDiscInBothLists(IPOLTFonolixManager3* manager, const OLECHAR* shortPath, IPoltTag* tag, IPoltDiscs* a,
                              IPoltDiscs* b, IPoltDisc** disc);
// Whether the list holds the same album as the disc.
bool IsDiscInDiscList(IPoltDisc* disc, IPoltDiscs* discs);

// 1-based index of the best candidate for SelectDiscByTrackCount, 0 for none; *score (may be null)
// receives its distance.
LONG FindBestDiscIndex(IPoltDiscs* discs, LONG trackCount, LONG missing, LONG extra, const OLECHAR* shortPath,
                       IPoltTag* tag, LONG* score);
LONG FindDiscIndexByFilename(IPoltDiscs* discs, const OLECHAR* shortPath, IPoltTag* tag);
// The closest of the `count` candidates at `indexes` (count 0: every disc of the list); the first of
// equal distances wins. Only distances below the limit count: 1000 with noLimit, else 25 for a complete
// tag and 50 otherwise.
LONG FindClosestDiscIndex(IPoltDiscs* discs, const OLECHAR* shortPath, IPoltTag* tag, LONG count,
                          const LONG* indexes, bool noLimit);

// The disc's matched track, else the track whose texts are closest to the file's; E_FAIL for a disc
// without matched track and without tracks.
HRESULT InferTrackNumFromText(const OLECHAR* fileText, IPoltTag* tag, IPoltDisc* disc, LONG* track);

// The artist and title a disc stands for (its matched track, or track 1 of a one-track disc; a track
// artist of its own replaces the album artist), or with only a list the texts most of its discs share.
HRESULT GetDiscArtistAndTitle(IPoltDisc* disc, IPoltDiscs* discs, platform::BStr* artist, platform::BStr* title);
// 0-based index of the text most others are similar to; the first of equal counts wins. Empty texts
// neither vote nor win while a non-empty one exists. 0 for no texts.
LONG FindMostCommonString(const platform::BStr* texts, LONG count);

// The number of entries in the file's folder that carry the file's extension. E_INVALIDARG without a
// path or when its folder is not a directory; 0 for a name without extension.
HRESULT CountFilesInFolder(const OLECHAR* path, LONG* count);
bool IsDirectoryPath(const OLECHAR* path);
