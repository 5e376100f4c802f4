// Early waveform lookups, in a single-result album run, for the files whose tags give nothing to go by:
// the result supplies the artist the metadata sort falls back on, and the file's identification reuses it.
#pragma once

#include <memory>

#include "engine/jobs/prefetch.h"
#include "idl/fileinfolist.h"

class Job;

// S_OK, E_ABORT when the host aborted an announcement or a fingerprint request, or the failure that ended
// the pass. A file without a tag counts as untagged; a failed lookup is passed over.
HRESULT WaveformLookupUntaggedFiles(const Job& job, IPoltFileInfoList* list, LONG options,
                                    std::shared_ptr<AlbumRunState> state);
