// PLACEHOLDER until the TrackID and AlbumID jobs land: the cores a LibraryID run calls.
#pragma once
#include "idl/fileinfolist.h"
#include "idl/fileinfolists.h"
class Job;
HRESULT TrackIDCore(const Job& job, IPoltFileInfo* info, LONG options, LONG* matchCode, IPoltFileInfoList** result,
                    LONG identifyMode);
HRESULT AlbumIDCore(const Job& job, IPoltFileInfoList* list, LONG options, LONG* matchCode, IPoltFileInfoLists** lists);
HRESULT EnsureTag(const Job& job, IPoltFileInfo* info, LONG options, LONG current, LONG total);
