// The single-file job: one file identified for the host, synchronously or on the TrackID worker thread,
// and the per-file core that the album and library jobs run for each of their files.
#pragma once

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"

class CPOLTFonolixManager;
class Job;

// The COM TrackID: options normalised and stored on `info` (E_INVALIDARG for a bad mask or a record not
// of this module), earlier TrackID and AlbumID threads waited for; with FONOLIX_LOOKUP_ASYNC the work
// goes to a worker thread and only TrackIDComplete reports it, else it runs here and `match_code` and
// `pListOut` (both may be null) receive its outcome.
HRESULT RunTrackID(CPOLTFonolixManager* manager, IPoltFileInfo* info, LONG options, LONG* match_code,
                   IPoltFileInfoList** pListOut);

// Identifies `info` (a record of this module; E_INVALIDARG otherwise) with the normalised `options` in
// `mode` (an IdentifyMode), fires TrackIDComplete(match code, info, results) on the calling thread and
// hands out the job's match code (1 none, 2 several or any FONOLIX_RETURN_ALL result, 3 the single
// result of FONOLIX_RETURN_SINGLE; null allowed) and the result list (null allowed). The list always
// holds something: the results, or a copy of `info` coded LIST_MATCH_NONE (or LIST_MATCH_ERROR with
// FONOLIX_MATCH_ERROR when every lookup failed). Returns S_OK, also after a host's abort; the lookups'
// failure when they all failed and nothing was found; the creation failure of the list or the copy
// (then no event is fired); E_FAIL / E_ABORT when the copy could not be added. Modes 1 and 2 also give
// track results their full discs.
HRESULT TrackIDCore(const Job& job, IPoltFileInfo* info, LONG options, LONG* code, IPoltFileInfoList** list,
                    LONG mode);

// The best result of a FONOLIX_RETURN_SINGLE identification (always in mode 2) in a list of its own.
// `*result` as IdentifyFile's; IdentifyFile's failure is returned.
HRESULT IdentifyFileSingleResult(const Job& job, IPoltFileInfo* info, IPoltFileInfoList** list, HRESULT* result,
                                 LONG options);

// A new list holding item 1 of `source`, coded FONOLIX_MATCH_EXACT when it is of high confidence, else
// FONOLIX_MATCH_NONE for MATCH_TYPE_NONE and FONOLIX_MATCH_FUZZY otherwise; list code
// LIST_MATCH_TRACK_SINGLE. The failure of reading item 1 (an empty source) is returned.
HRESULT MakeSingleResultList(IPoltFileInfoList* source, IPoltFileInfoList** out);
