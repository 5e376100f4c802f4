// Condenses a waveform result list into candidate recordings: one per artist-and-title pair.
#pragma once

#include "platform/types.h"

struct IPoltFileInfoList;

// Creates `*candidates` first (the caller owns it even on a later failure), then adds one file info per
// distinct pair, most frequent first, each holding only a tag with the pair and the options of the
// waveform list's first item. Recordings without artist or title are passed over, and the vote stops at
// the first pair beyond the tally's 20. E_FAIL without a waveform list.
HRESULT BuildWaveformResultInfos(IPoltFileInfoList* wfList, IPoltFileInfoList** candidates);
