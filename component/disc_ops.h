// Small operations on the component's disc objects.
#pragma once

#include "platform/types.h"

struct IPoltDisc;

// True when the component says the two discs are the same album; every failure (no control, no
// lookup service, a failing comparison) reads as false. Uses a fresh lookup-service object per call.
bool IsSameDisc(IPoltDisc* a, IPoltDisc* b, LONG flags);

// `full` := the disc has two or more tracks. E_INVALIDARG for a null disc, E_POINTER for a null out.
HRESULT IsFullDisc(IPoltDisc* disc, bool* full);

// The decimal value of the disc's "track_count" named value: the track count of its album as the
// service states it; 0 when the text is empty or cannot be read.
LONG NamedTrackCount(IPoltDisc* disc);
