// Joining the answers of the last two queried files of an album run: candidates of both files on the same
// album start an album list, get that album's full disc, and the other files are tried against it.
#pragma once

#include "idl/fileinfolists.h"
#include "idl/polt_control.h"

class Job;

// Compares the last two query results of `results`; `associated` receives per-file lists of the files
// found on a shared album (untouched when nothing was combined). `index` is the file just processed.
HRESULT CombineAlbumQueryResults(const Job& job, IPoltFileInfoList* list, LONG index, IPoltFileInfoLists* results,
                                 IPoltFileInfoLists** associated);
// The items of A with a same-album partner in B (the first one), and those partners, sharing a full disc.
HRESULT IntersectListsByDisc(IPoltFileInfoList* a, IPoltFileInfoList* b, IPoltFileInfoList** matchedA,
                             IPoltFileInfoList** matchedB);
// One full disc for two candidates of one album: a full disc is kept, the other gets a clone of it with its
// own matched track. Neither full: nothing is written.
HRESULT ShareFullDisc(IPoltDisc* d, IPoltDisc* e, IPoltDisc** dOut, IPoltDisc** eOut);
// As ShareFullDisc, fetching the album's full disc when neither is. S_FALSE with nothing written when no full
// disc can be had: the later file must not get a disc that holds only the earlier file's track.
HRESULT EnsureFullDiscPair(const Job& job, IPoltDisc* d, IPoltDisc* e, IPoltDisc** dOut, IPoltDisc** eOut);
