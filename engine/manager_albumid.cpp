// The manager's AlbumID slot; the job itself lives in jobs/albumid_job.
#include "engine/jobs/albumid_job.h"
#include "engine/manager.h"

STDMETHODIMP CPOLTFonolixManager::AlbumID(IPoltFileInfoList* pListIn, LONG options, LONG* match_code,
                                          IPoltFileInfoLists** pListsOut) {
    return RunAlbumID(this, pListIn, options, match_code, pListsOut);
}
