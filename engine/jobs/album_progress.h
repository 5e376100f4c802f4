// The manager as the receiver of the album code's progress events: the album collections below the
// engine hold it as an IAlbumProgressSink.
#pragma once

#include "results/album_progress.h"

class CPOLTFonolixManager;

// A new receiver (one reference) that fires AlbumIDStatusUpdate through `manager`, which it keeps alive.
HRESULT CreateAlbumProgress(CPOLTFonolixManager* manager, IAlbumProgressSink** out);
