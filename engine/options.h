// Rules of the options mask that TrackID, AlbumID, LibraryID and LibraryIDStart take.
#pragma once

#include "platform/types.h"

class CPoltFileInfo;
struct IPoltFileInfoList;

// 0 becomes the default mask; otherwise exactly one of the two return bits must be set.
// E_INVALIDARG for a null pointer or a mask with both or neither return bit.
HRESULT NormalizeOptions(LONG* options);

// Normalises `*options` and stores it on `info`, or, without an info, on every record of `list`.
// E_INVALIDARG for a null options pointer, no target, or a bad mask; also when a record of the list
// is not one of this module's own. The first failing list read or store is returned.
HRESULT ApplyOptions(LONG* options, CPoltFileInfo* info, IPoltFileInfoList* list);
