// The manager's TrackID slot; the job itself lives in jobs/trackid_job.
#include "engine/jobs/trackid_job.h"
#include "engine/manager.h"

STDMETHODIMP CPOLTFonolixManager::TrackID(IPoltFileInfo* pInfoIn, LONG options, LONG* match_code,
                                          IPoltFileInfoList** pListOut) {
    return RunTrackID(this, pInfoIn, options, match_code, pListOut);
}
