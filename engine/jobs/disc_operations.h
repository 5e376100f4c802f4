// Operations on the component's discs that the lookups, the result builders and the album job share.
#pragma once

#include "idl/fileinfolist.h"
#include "idl/polt_control.h"

class Job;

// Whether the disc list, around 1-based position i, looks like an album's track list returned whole.
bool IsTrackSequenceConsistent(const Job& job, IPoltDiscs* discs, LONG i);
// Gives a disc without a matched track the track whose texts are closest to `filename` (the file's name
// or short path) and `tag`; a disc with one keeps it. E_POINTER for a null disc.
HRESULT EnsureDiscTrackNum(const Job& job, const OLECHAR* filename, IPoltTag* tag, IPoltDisc* disc);
// Replaces the discs of a track result list by full discs; S_FALSE when it is not a track result list.
HRESULT ExpandTrackResultsToFullDisc(const Job& job, IPoltFileInfoList* list);
// Replaces the discs of a finished album group by its full disc; S_FALSE for an error or no-match list.
HRESULT ApplyFullDiscToAlbumList(const Job& job, IPoltFileInfoList* list);
