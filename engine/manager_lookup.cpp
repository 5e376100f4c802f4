// The manager's older one-file methods: each runs on the caller's thread in its own module of jobs/.
#include "engine/jobs/lookup_file.h"
#include "engine/jobs/resolve_lookup.h"
#include "engine/manager.h"

STDMETHODIMP CPOLTFonolixManager::LookupFile(IPoltFonolixFingerprint* fp, BSTR Filename, IPoltTag* Tag,
                                             LONG lookup_mode, LONG event_on_completion, LONG* match_code) {
    // The helper's HRESULT is the answer as it stands; nothing is checked or translated here.
    return RunLookupFile(this, fp, Filename, Tag, lookup_mode, event_on_completion, match_code);
}

// The fifth and eighth arguments are unnamed and go no further, but they keep their places in the
// signature: the late-bound thunk still passes args[4] and args[7] for them.
STDMETHODIMP CPOLTFonolixManager::ResolveLookup(IPoltDiscs* discs, LONG track_count, LONG missing_files,
                                                LONG extra_files, LONG, BSTR Filename, IPoltTag* Tag, LONG,
                                                IPoltDiscLegacy** pVal) {
    return RunResolveLookup(this, discs, track_count, missing_files, extra_files, Filename, Tag, pVal);
}

STDMETHODIMP CPOLTFonolixManager::CompareTrackToFile(BSTR Filename, IPoltTag* Tag, IPoltDiscLegacy* Disc,
                                                     LONG TrackNum, LONG* pVal) {
    // The manager goes along as the first argument, ahead of the caller's own in unchanged order.
    return RunCompareTrackToFile(this, Filename, Tag, Disc, TrackNum, pVal);
}
