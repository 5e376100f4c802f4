// Associating the other files of an album run with an album found by two queried files, by scoring them
// locally against the album's full disc, and turning the accepted albums into per-file result lists.
#pragma once

#include "idl/fileinfolists.h"
#include "idl/polt_control.h"

class Job;

// Tries the files of `list` around position `index` against `disc`; files that fit a track join `album`.
HRESULT AssociateFilesWithAlbum(const Job& job, IPoltFileInfoList* list, LONG index, IPoltDisc* disc,
                                IPoltFileInfoList* album);
// One list per file of the albums that score 800000 or more (best album first); `result` stays untouched
// when there are no albums.
HRESULT BuildAssociatedAlbumLists(IPoltFileInfoLists* albums, IPoltFileInfoLists** result);
