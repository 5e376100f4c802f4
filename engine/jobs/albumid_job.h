// The album job: every file of a list identified on its own while a prefetch thread reads ahead, the
// per-file answers grouped into albums, and the collection of groups handed to the host.
#pragma once

#include "idl/fileinfolist.h"
#include "idl/fileinfolists.h"

class CPOLTFonolixManager;
class Job;

// The COM AlbumID: E_INVALIDARG for a null, foreign or empty list; options normalised and stored on every
// file; earlier threads waited for. With FONOLIX_LOOKUP_ASYNC the run goes to a worker thread and only
// AlbumIDComplete reports it; else `match_code` and `pListsOut` (both may be null) receive its outcome.
HRESULT RunAlbumID(CPOLTFonolixManager* manager, IPoltFileInfoList* list, LONG options, LONG* match_code,
                   IPoltFileInfoLists** pListsOut);

// One run over `list` (a list of this module) with normalised `options`; fires AlbumIDComplete exactly
// once. `code` gets 1 nothing identified, 2 FONOLIX_RETURN_ALL with a match, 3 FONOLIX_RETURN_SINGLE
// with a match; `lists` the host's collection (null after an error end). Both may be null.
HRESULT AlbumIDCore(const Job& job, IPoltFileInfoList* list, LONG options, LONG* code, IPoltFileInfoLists** lists);
