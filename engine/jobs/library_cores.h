// PLACEHOLDER until the AlbumID job lands.
#pragma once
#include "idl/fileinfolist.h"
#include "idl/fileinfolists.h"
class Job;
HRESULT AlbumIDCore(const Job& job, IPoltFileInfoList* list, LONG options, LONG* matchCode, IPoltFileInfoLists** lists);
