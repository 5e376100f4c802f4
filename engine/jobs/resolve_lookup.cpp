/*
 * Judges discs against a file's texts: one function picks a disc out of a list, the other two
 * score a single track. All three check their pointers, refuse a file without text, gather the
 * evidence and pass its short path and tag on to the matching code. After that point only the
 * choice of a disc can still fail.
 */
#include "engine/jobs/resolve_lookup.h"

#include "engine/disc_choice.h"
#include "engine/errors.h"
#include "engine/jobs/file_evidence.h"
#include "engine/manager.h"
#include "matching/text_distance.h"

using platform::ComPtr;

HRESULT RunResolveLookup(CPOLTFonolixManager* manager, IPoltDiscs* discs, LONG trackCount, LONG missingFiles,
                         LONG extraFiles, BSTR filename, IPoltTag* tag, IPoltDiscLegacy** disc) {
    if (!discs) return E_INVALIDARG;
    if (!disc) return E_POINTER;
    if (!HasFileText(filename, tag)) return ReportFonolixError(POLTFonolix_NoTextAvailable, nullptr);
    FileEvidence evidence;
    GatherFileEvidence(manager, filename, tag, true, &evidence);
    ComPtr<IPoltDisc> chosen;
    LONG track = 0, score = 0;
    // Track and score are by-products of the choice and are dropped; the caller receives the disc
    // alone.
    HRESULT hr = SelectDiscByTrackCount(manager, discs, trackCount, missingFiles, extraFiles, evidence.shortPath,
                                        evidence.tag.Get(), &chosen, &track, &score);
    // A choice that yields no disc, or one without the interface the host takes, is no choice.
    ComPtr<IPoltDiscLegacy> legacy;
    if (SUCCEEDED(hr) && (!chosen || FAILED(chosen->QueryInterface(IPoltDiscLegacy::iid,
                                                                   reinterpret_cast<void**>(&legacy))) || !legacy))
        hr = E_FAIL;
    // Whatever went wrong in the choice, the E_FAIL set just above included, reaches the host as
    // this one code. `*disc` is written only after this point.
    if (FAILED(hr)) return ReportFonolixError(POLTFonolix_TextHintsFailed, nullptr);
    *disc = legacy.Detach();
    return hr;
}

HRESULT RunCompareTrackToFile(CPOLTFonolixManager* manager, BSTR filename, IPoltTag* tag, IPoltDiscLegacy* disc,
                              LONG trackNum, LONG* score) {
    if (!disc) return E_INVALIDARG;
    if (!score) return E_POINTER;
    *score = 0;
    if (!HasFileText(filename, tag)) return ReportFonolixError(POLTFonolix_NoTextAvailable, nullptr);
    FileEvidence evidence;
    // With true the file's own tag may be read as well. The distance is then turned into a
    // likeness: distance 0 scores 100, distance 30 scores 70.
    GatherFileEvidence(manager, filename, tag, true, &evidence);
    *score = 100 - static_cast<LONG>(GetFileTextDistance(disc, trackNum, evidence.shortPath, evidence.tag.Get()));
    return S_OK;
}

HRESULT CompareTrackToFileNoTag(BSTR filename, IPoltTag* tag, IPoltDisc* disc, LONG trackNum, LONG* score) {
    if (!disc) return E_INVALIDARG;
    if (!score) return E_POINTER;
    *score = 0;
    // The bare code is returned here, where RunCompareTrackToFile goes through ReportFonolixError.
    if (!HasFileText(filename, tag)) return POLTFonolix_NoTextAvailable;
    FileEvidence evidence;
    // Needs no manager, since the file's own tag is not read: the evidence comes from the caller's
    // `filename` and `tag`.
    GatherFileEvidence(nullptr, filename, tag, false, &evidence);
    *score = 100 - static_cast<LONG>(GetFileTextDistance(disc, trackNum, evidence.shortPath, evidence.tag.Get()));
    return S_OK;
}
