// The prefetch thread of an album run: reads the tags and fingerprints of the run's files ahead of the
// identifying thread, so that a file's evidence is usually ready when its turn comes.
#pragma once

#include <atomic>
#include <memory>

#include "idl/fileinfolist.h"

class CPOLTFonolixManager;
class Job;

// What the threads of one album run share: set when the host aborted an event fired on the prefetch
// thread, or the pre-pass's tag reads; the run then ends as after an Abort in its own status events.
struct AlbumRunState {
    std::atomic<bool> hostAborted{false};
};

// Stops a running prefetch thread, then starts one over `list`. E_INVALIDARG for a null list, or options
// that name no source of tags or fingerprints (nothing is started).
HRESULT StartPrefetchThread(const Job& job, IPoltFileInfoList* list, LONG options,
                            std::shared_ptr<AlbumRunState> state);
// Asks the prefetch thread to stop and waits for it; S_OK also when none runs.
HRESULT StopPrefetchThread(CPOLTFonolixManager& manager);
