// Obtaining a file's tag and fingerprint before its lookups: the internal source first, then the host
// through its request events. Each record is served once (its TagObtained / FingerprintObtained flag),
// and the manager's TagMutex / FingerprintMutex serialise the job's thread with a prefetch thread.
//
// Contract for every job that identifies files (TrackID, AlbumID and its prefetch thread, LibraryID):
// call these on any thread with a record of this module; they fire their events on that thread.
#pragma once

#include "platform/types.h"

class CPoltFileInfo;
class Job;

// Gives `info` the file's tag as the options allow: FONOLIX_GET_TAG_INTERNAL reads it through the
// component (GetTagInternal); without one, FONOLIX_GET_TAG_FROM_APP asks GetTagInfo, then GetTag. A tag
// found now or earlier also becomes the record's OrigTag. S_OK also when no source gave a tag; E_ABORT
// when the host aborted a request or the manager was shut down (the record is not asked again);
// the failure to read the file name; E_INVALIDARG for a null info.
HRESULT EnsureTag(const Job& job, CPoltFileInfo* info, LONG options);

// Gives `info` the file's fingerprint: fires status 10 first, then FONOLIX_GET_FP_INTERNAL fingerprints
// the file (GetFingerprintInternal); without one, FONOLIX_GET_FP_FROM_APP asks GetFingerprintInfo, then
// GetFingerprint. Nothing at all under FONOLIX_DISABLE_WF_QUERIES. Results as EnsureTag's.
HRESULT EnsureFingerprint(const Job& job, CPoltFileInfo* info, LONG options);
