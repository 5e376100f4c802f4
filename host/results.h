// Reading the module's result records into plain rows for the table and the JSON lines.
#pragma once

#include <string>
#include <vector>

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/manager.h"

namespace host {

struct ResultRow {
    std::string file;
    std::string album, albumId, artist, title;
    long track = 0;
    long matchType = MATCH_TYPE_NONE;
    long matchCode = FONOLIX_MATCH_NONE;
    long jobCode = 0;  // the job's match code (TrackID 1-3, AlbumID list codes)
    long score = -1;   // CompareTrackToFile, -1 unknown
    std::string error;
};

ResultRow ReadResult(IPoltFileInfo* info, IPOLTFonolixManager* manager, long jobCode);
std::vector<ResultRow> ReadResults(IPoltFileInfoList* list, IPOLTFonolixManager* manager, long jobCode);

const char* MatchTypeName(long type);
const char* MatchCodeName(long code);

}  // namespace host
