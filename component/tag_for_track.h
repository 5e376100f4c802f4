// Builds the tag of one track of a disc.
#pragma once

#include "platform/types.h"

struct IPoltDisc;
struct IPoltTag;

// A new tag for `track` of `disc`, made by the component's tag builder; for WMA and ASF files a media
// tag bound to `filename` that holds the built tag's texts. E_INVALIDARG for a null disc or out-pointer
// or track 0.
HRESULT MakeTagForDiscTrack(const BSTR& filename, IPoltDisc* disc, LONG track, IPoltTag** tag);
