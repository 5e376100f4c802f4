// Turning the component's discs into result records and result lists.
#pragma once

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/polt_control.h"

class Job;

// One result record for `filename` and `disc`, carrying what `info` (a record of this system) already
// knows; with useFullDisc the disc is replaced by its full disc. E_INVALIDARG for a null disc or out, or
// an `info` not of this system; nothing is handed out on failure (a disc without a matched track fails).
HRESULT MakeResultFileInfo(const Job& job, const OLECHAR* filename, IPoltFileInfo* info, IPoltDisc* disc,
                           IPoltFileInfo** result, LONG useFullDisc);
// The result list of a single disc, or of none (the no-match record). The new list is handed out first, so
// the caller owns it even when a later step fails; a disc that gives no record is not a failure.
HRESULT DiscToResultList(const Job& job, const OLECHAR* filename, IPoltFileInfo* info, IPoltDisc* disc,
                         IPoltFileInfoList** list, LONG poltMatchCode, LONG fonolixMatchCode, LONG matchType,
                         LONG useFullDisc);
// The result list of a disc list, marking results that match only at album level.
HRESULT DiscListToResultList(const Job& job, const OLECHAR* filename, IPoltFileInfo* info, IPoltDiscs* discs,
                             IPoltFileInfoList** list, LONG poltMatchCode, LONG fonolixMatchCode, LONG matchType,
                             LONG useFullDisc, LONG keepAlbumLevelMatch);
