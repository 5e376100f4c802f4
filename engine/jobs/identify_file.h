// The staged identification of one file: tag identifiers, waveform, text on each waveform candidate,
// plain text, then album and title; every candidate goes into one result list without duplicate disc
// tracks, sorted best first.
#pragma once

#include "idl/fileinfolist.h"
#include "platform/types.h"

class CPoltFileInfo;
class Job;

// Which job runs the identification; it decides the stages and the early stops.
enum IdentifyMode : LONG {
    IDENTIFY_TRACK_ALL = 1,      // TrackID, FONOLIX_RETURN_ALL
    IDENTIFY_TRACK_SINGLE = 2,   // TrackID, FONOLIX_RETURN_SINGLE
    IDENTIFY_ALBUM = 3,          // AlbumID
    IDENTIFY_ALBUM_SINGLE = 4,   // AlbumID, FONOLIX_RETURN_SINGLE
    IDENTIFY_LIBRARY_FILE = 5,   // LibraryID file by file
};

// `*list` receives the result list (one reference) as soon as it exists, so the caller owns it on every
// path after that. `*result` is S_OK, or a failure when every enabled kind of lookup failed. Returns
// E_POINTER / E_INVALIDARG for bad arguments, the list's creation failure, E_ABORT when the host
// aborted (the list then holds what earlier stages added, unsorted), else S_OK.
// `info` is a record of this module; it keeps the tag, fingerprint and waveform list obtained.
HRESULT IdentifyFile(const Job& job, CPoltFileInfo* info, IPoltFileInfoList** list, HRESULT* result, LONG options,
                     LONG mode);
