// One file's lookups through the component's lookup service: by the identifiers its tag carries, by
// its fingerprint and by its texts; each answer becomes a result list (a no-match list when the service
// knows nothing). `lookupHr` receives the lookup's own HRESULT (0 when none was made); lookup failures
// are reported there, not returned. Every lookup is announced by a status event whose abort answer
// (or a manager that was shut down) ends the operation with E_ABORT before the lookup.
//
// Contract for the jobs: `info` is a record of this module; `filename` is borrowed. The waveform and
// text lookups hold the component's lookup lock from the lookup until their result list is built.
#pragma once

#include "idl/fileinfolist.h"
#include "platform/types.h"

class CPoltFileInfo;
class Job;

// The tag's identifier text, else the "iTunes_POLT_IDs" pair, each looked up directly (no lookup lock).
// `*list` receives a result list only when a disc was found. Without a disc it returns the result of the
// pair's field read (E_FAIL for a missing or malformed field), else that of the identifier read; it
// returns EnsureTag's failure (E_ABORT included) and aborts only on an Abort answer of exactly 1.
HRESULT IdentifyByTagIds(const Job& job, CPoltFileInfo* info, IPoltFileInfoList** list, HRESULT* lookupHr,
                         LONG options);

// The waveform lookup, at most once per record: a waveform list already on `info` is handed out as it
// is. Otherwise fingerprints the file (EnsureFingerprint), looks it up, and stores the result list on
// `info`. S_OK without a fingerprint (null list) and under FONOLIX_DISABLE_WF_QUERIES; E_ABORT also when
// the fingerprint request was aborted.
HRESULT WaveformLookupHelper(const Job& job, CPoltFileInfo* info, IPoltFileInfoList** wfList, HRESULT* lookupHr,
                             LONG options);

// The text lookup with `info`'s tag (EnsureTag first), the file name standing in for a missing title
// unless FONOLIX_DISABLE_FILENAME_PARSING. The service gets a copy of a tag that carries an identifier,
// with the identifier cleared; `info`'s own tag is left as it is. `filename` names the status event and
// the results. Returns the result-list building's result; S_OK and nothing under
// FONOLIX_DISABLE_TEXT_QUERIES; E_ABORT also when the tag request was aborted.
HRESULT TextLookupHelper(const Job& job, const OLECHAR* filename, CPoltFileInfo* info, IPoltFileInfoList** list,
                         HRESULT* lookupHr, LONG options, LONG keepAlbumLevelMatch);

// Builds the result list of the service's last answer: code 3 its disc, 2 or 5 its disc list, anything
// else (or a failed fetch) the no-match list. Results carry `lookupCode` as POLTMatchCode.
HRESULT RunLookupQuery(const Job& job, const OLECHAR* filename, CPoltFileInfo* info, LONG lookupCode, LONG matchType,
                       LONG keepAlbumLevelMatch, IPoltFileInfoList** list);
