// The end of a single-result album run: album groups large enough stay albums, the files of smaller ones
// become one-file results, best group first, no file returned twice.
#pragma once

#include "idl/fileinfolists.h"

class Job;

// `final` receives the host's collection (handed out first, so it is the caller's on every path).
// `queries` is the run's query-results collection; `input` the run's input list.
HRESULT ResolveSmallAlbumLists(const Job& job, IPoltFileInfoList* input, IPoltFileInfoLists* albums,
                               IPoltFileInfoLists** final, IPoltFileInfoLists* queries, LONG options);
