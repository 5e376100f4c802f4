/*
 * Finds albums that two queried files have in common and grows each into a group of associated
 * files. CombineAlbumQueryResults takes the last two query results, pairs their candidates by disc
 * with IntersectListsByDisc, and gets a full disc for each pair through EnsureFullDiscPair. The
 * pair then seeds an album list that AssociateFilesWithAlbum extends with other files of the run.
 * Only after the last pair are the albums turned into lists per file, so an abort or error on the
 * way discards them all.
 */
#include "engine/jobs/album_combine.h"

#include "component/disc_ops.h"
#include "engine/events.h"
#include "engine/jobs/album_association.h"
#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "platform/comptr.h"
#include "results/fileinfolists.h"
#include "results/same_disc_cache.h"

using platform::ComPtr;

namespace {

// A clone of `full` whose matched track is the one `other` records.
HRESULT CloneForTrackOf(IPoltDisc* full, IPoltDisc* other, IPoltDisc** out) {
    LONG track = 0;
    HRESULT hr = other->get_MatchedTrack(&track);
    if (FAILED(hr)) return hr;
    ComPtr<IPoltDisc> copy;
    hr = full->Clone(&copy);
    if (FAILED(hr)) return hr;
    if (!copy) return E_FAIL;
    // Only the track number comes from `other`; all else is the full disc's. The clone keeps this
    // change away from `full`, which another record may hold.
    hr = copy->put_MatchedTrack(track);
    if (FAILED(hr)) return hr;
    *out = copy.Detach();
    return S_OK;
}

HRESULT NewList(IPoltFileInfoList** out) {
    CPoltFileInfoList* list = nullptr;
    HRESULT hr = CPoltFileInfoList::Create(&list);
    *out = list;
    return hr;
}

}  // namespace

HRESULT ShareFullDisc(IPoltDisc* d, IPoltDisc* e, IPoltDisc** dOut, IPoltDisc** eOut) {
    if (!d || !e) return E_INVALIDARG;
    if (!dOut || !eOut) return E_POINTER;
    bool dFull = false, eFull = false;
    HRESULT hr = IsFullDisc(d, &dFull);
    if (SUCCEEDED(hr)) hr = IsFullDisc(e, &eFull);
    if (FAILED(hr)) return hr;
    if (dFull && eFull) {
        *dOut = ComPtr<IPoltDisc>(d).Detach();
        *eOut = ComPtr<IPoltDisc>(e).Detach();
    } else if (dFull) {
        // The clone is made before the other output is written, so a failure leaves both
        // untouched. If d is full and e is a partial disc matched on track 7, dOut is d itself and
        // eOut is a copy of d with matched track 7.
        hr = CloneForTrackOf(d, e, eOut);
        if (SUCCEEDED(hr)) *dOut = ComPtr<IPoltDisc>(d).Detach();
    } else if (eFull) {
        hr = CloneForTrackOf(e, d, dOut);
        if (SUCCEEDED(hr)) *eOut = ComPtr<IPoltDisc>(e).Detach();
    }
    return hr;
}

HRESULT EnsureFullDiscPair(const Job& job, IPoltDisc* d, IPoltDisc* e, IPoltDisc** dOut, IPoltDisc** eOut) {
    if (!d || !e) return E_INVALIDARG;
    if (!dOut || !eOut) return E_POINTER;
    ComPtr<IPoltDisc> dShared, eShared;
    HRESULT hr = ShareFullDisc(d, e, &dShared, &eShared);
    if (FAILED(hr)) return hr;
    // ShareFullDisc succeeds with both outputs null when neither disc is full, so the pointers,
    // not the HRESULT, tell whether a fetch is needed.
    if (dShared && eShared) {
        *dOut = dShared.Detach();
        *eOut = eShared.Detach();
        return S_OK;
    }
    ComPtr<IPoltDisc> full;
    hr = job.Manager().GetFullDisc(d, &full);
    if (FAILED(hr)) return hr;
    bool isFull = false;
    // A null answer, or one that is not a full disc, gives S_FALSE and not an error, so the caller
    // can pass over this pair and go on with the next.
    if (!full || FAILED(IsFullDisc(full.Get(), &isFull)) || !isFull) return S_FALSE;
    ComPtr<IPoltDisc> eCopy;
    hr = CloneForTrackOf(full.Get(), e, &eCopy);
    if (FAILED(hr)) return hr;
    *dOut = full.Detach();
    *eOut = eCopy.Detach();
    return S_OK;
}

HRESULT IntersectListsByDisc(IPoltFileInfoList* a, IPoltFileInfoList* b, IPoltFileInfoList** matchedA,
                             IPoltFileInfoList** matchedB) {
    if (!a || !b) return E_INVALIDARG;
    if (!matchedA || !matchedB) return E_POINTER;
    ComPtr<IPoltFileInfoList> outA, outB;
    HRESULT hr = NewList(&outA);
    if (SUCCEEDED(hr)) hr = NewList(&outB);
    if (FAILED(hr)) return hr;
    LONG countA = 0, countB = 0;
    hr = a->get_Count(&countA);
    if (SUCCEEDED(hr)) hr = b->get_Count(&countB);
    if (FAILED(hr)) return hr;
    SameDiscCache sameDisc;
    for (LONG i = 1; i <= countA; ++i) {
        ComPtr<IPoltFileInfo> itemA;
        // An unreadable or empty entry of A is skipped, whereas a failed read from B below ends
        // the comparison.
        if (FAILED(a->GetFileInfo(i, &itemA)) || !itemA) continue;
        ComPtr<IPoltDisc> discA;
        hr = itemA->get_Disc(&discA);
        if (FAILED(hr)) return hr;
        if (!discA) continue;
        for (LONG j = 1; j <= countB; ++j) {
            ComPtr<IPoltFileInfo> itemB;
            hr = b->GetFileInfo(j, &itemB);
            if (FAILED(hr)) return hr;
            if (!itemB) continue;
            ComPtr<IPoltDisc> discB;
            hr = itemB->get_Disc(&discB);
            if (FAILED(hr)) return hr;
            if (!discB || !sameDisc.Same(discA.Get(), discB.Get())) continue;
            ComPtr<IPoltDisc> sharedA, sharedB;
            hr = ShareFullDisc(discA.Get(), discB.Get(), &sharedA, &sharedB);
            if (FAILED(hr)) return hr;
            // When neither disc is full, both records keep their own discs and still count as a
            // pair; EnsureFullDiscPair fetches the full disc later.
            if (sharedA && sharedB) {
                itemA->put_Disc(sharedA.Get());
                itemB->put_Disc(sharedB.Get());
            }
            outA->AddFileInfo(itemA.Get());
            outB->AddFileInfo(itemB.Get());
            // Each item of A takes its first partner only, while an item of B may serve several
            // items of A. If A holds discs X and Y and B holds Y, Z and Y, the result is one pair:
            // Y with the first Y.
            break;
        }
    }
    *matchedA = outA.Detach();
    *matchedB = outB.Detach();
    return S_OK;
}

HRESULT CombineAlbumQueryResults(const Job& job, IPoltFileInfoList* list, LONG index, IPoltFileInfoLists* results,
                                 IPoltFileInfoLists** associated) {
    if (!list || !results) return E_INVALIDARG;
    if (!associated) return E_POINTER;
    CPoltFileInfoLists* queries = AsOwnFileInfoLists(results);
    if (!queries) return E_INVALIDARG;
    LONG n = 0;
    HRESULT hr = queries->GetQueryResultCount(&n);
    if (FAILED(hr)) return hr;
    // The first query has nothing to be compared with, so success is returned and `associated`
    // stays untouched.
    if (n < 2) return S_OK;
    ComPtr<IPoltFileInfoList> earlier, later;
    hr = queries->GetQueryResult(n - 1, &earlier);
    if (SUCCEEDED(hr)) hr = queries->GetQueryResult(n, &later);
    if (FAILED(hr)) return hr;
    if (!earlier || !later) return E_FAIL;
    CPoltFileInfoList* laterOwn = AsOwnFileInfoList(later.Get());
    if (!laterOwn) return E_FAIL;
    ComPtr<IPoltFileInfoList> matched, matchedLater;
    hr = IntersectListsByDisc(earlier.Get(), later.Get(), &matched, &matchedLater);
    if (FAILED(hr)) return hr;
    LONG pairs = 0;
    if (!matched || FAILED(matched->get_Count(&pairs)) || pairs == 0) return S_OK;

    ComPtr<CPoltFileInfoLists> albums;
    hr = CPoltFileInfoLists::Create(&albums);
    if (FAILED(hr)) return hr;
    if (!albums) return E_FAIL;
    for (LONG k = 1; k <= pairs; ++k) {
        ComPtr<IPoltFileInfo> a;
        hr = matched->GetFileInfo(k, &a);
        if (FAILED(hr)) return hr;
        if (!a) return E_FAIL;
        ComPtr<IPoltDisc> d;
        hr = a->get_Disc(&d);
        if (FAILED(hr)) return hr;
        if (!d) return E_FAIL;
        ComPtr<IPoltFileInfoList> album;
        hr = NewList(&album);
        if (FAILED(hr)) return hr;
        ComPtr<IPoltFileInfo> b;
        // The partner is looked up by disc in the full later list, so the pairing here does not
        // rest on equal positions in two lists.
        hr = laterOwn->GetFileInfoByDisc(d.Get(), &b);
        if (FAILED(hr)) return hr;
        if (!b) return E_FAIL;
        ComPtr<IPoltDisc> e;
        hr = b->get_Disc(&e);
        if (FAILED(hr)) return hr;
        if (!e) return E_FAIL;
        ComPtr<IPoltDisc> dFull, eFull;
        hr = EnsureFullDiscPair(job, d.Get(), e.Get(), &dFull, &eFull);
        if (FAILED(hr)) return hr;
        // No full disc for this pair: both keep their discs and the pair is passed over.
        if (hr == S_FALSE) continue;
        // Both records must be on the album before the association runs: it skips files by the
        // names already listed there, and would otherwise try these two again. A failure in any
        // step ends the whole combination, not just this album.
        hr = album->AddFileInfo(a.Get());
        if (SUCCEEDED(hr)) hr = b->put_Disc(eFull.Get());
        if (SUCCEEDED(hr)) hr = album->AddFileInfo(b.Get());
        if (SUCCEEDED(hr)) hr = a->put_Disc(dFull.Get());
        if (SUCCEEDED(hr)) hr = AssociateFilesWithAlbum(job, list, index, dFull.Get(), album.Get());
        if (FAILED(hr)) return hr;
        LONG abort = 0;
        // Association can visit the whole list for each pair, so the host gets a chance to abort
        // between albums. No file name is passed, as the event concerns no single file.
        job.Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_CheckForAbort, nullptr, &abort);
        if (job.ShouldAbort(abort)) return E_ABORT;
        hr = albums->AddFileInfoList(album.Get());
        if (FAILED(hr)) return hr;
    }
    // If every pair was passed over, `albums` is empty and `associated` stays untouched.
    return BuildAssociatedAlbumLists(albums.Get(), associated);
}
