/*
 * Spreads one album hit over the rest of the list and then turns albums back into results per
 * file. AssociateFilesWithAlbum scores the files against a full disc without a query of their own,
 * starting near the file just processed, and adds a result with its own disc clone for each file
 * that fits. BuildAssociatedAlbumLists later takes the finished albums in sorted order and
 * regroups their records by file name, so a file found on several albums ends up with one list of
 * candidates.
 */
#include "engine/jobs/album_association.h"

#include "engine/jobs/job.h"
#include "engine/jobs/result_building.h"
#include "engine/manager.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolists.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// A file fits the album at a track score of this or more.
constexpr LONG kAssociationScore = 80;
// Albums whose list score (10000 times the average record score) is below this are not handed on.
constexpr LONG kAcceptedAlbumScore = 800000;
// The association gives up after this many misses in a row, or when after more than kMinTried tries fewer
// than kMinAddedPercent of them fitted.
constexpr LONG kMaxMissesInARow = 20;
// With 6 tries and 1 fit, 100 / 6 gives 16, below 30, and the search stops; with 2 fits, 200 / 6
// gives 33 and it goes on. The first five tries are never judged by this rate.
constexpr LONG kMinTried = 5;
constexpr LONG kMinAddedPercent = 30;

// The associated result of `info` on track `track` of a clone of `disc`.
HRESULT AssociatedResult(const Job& job, const BStr& name, IPoltFileInfo* info, IPoltDisc* disc, LONG track,
                         IPoltFileInfo** result) {
    // The matched track is stored on the disc, so each file needs its own clone; setting it on the
    // shared disc would change the track of every other record that holds it.
    ComPtr<IPoltDisc> copy;
    HRESULT hr = disc->Clone(&copy);
    if (FAILED(hr)) return hr;
    if (!copy) return E_FAIL;
    hr = copy->put_MatchedTrack(track);
    if (FAILED(hr)) return hr;
    ComPtr<IPoltFileInfo> made;
    hr = MakeResultFileInfo(job, name.Get(), info, copy.Get(), &made, 1);
    if (FAILED(hr)) return hr;
    CPoltFileInfo* own = AsOwnFileInfo(made.Get());
    if (!own) return E_FAIL;
    hr = own->put_POLTMatchCode(3);
    if (SUCCEEDED(hr)) hr = made->put_FonolixMatchCode(FONOLIX_MATCH_EXACT);
    if (SUCCEEDED(hr)) hr = own->put_MatchType(MATCH_TYPE_ALBUM_ASSOCIATED);
    // The caller's pointer is written only once all three match fields are set, so a half-coded
    // record never gets out.
    if (SUCCEEDED(hr)) *result = made.Detach();
    return hr;
}

}  // namespace

HRESULT AssociateFilesWithAlbum(const Job& job, IPoltFileInfoList* list, LONG index, IPoltDisc* disc,
                                IPoltFileInfoList* album) {
    if (!list || !disc || !album) return E_INVALIDARG;
    CPoltFileInfoList* albumOwn = AsOwnFileInfoList(album);
    if (!albumOwn) return E_INVALIDARG;
    LONG count = 0;
    HRESULT hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;
    if (index < 1 || index > count) return E_INVALIDARG;
    LONG tried = 0, added = 0, missesInARow = 0;
    // With index 3 of 5 files, j = 1 to 5 gives p = 2, 3, 4, 5, 1; with index 1 it gives 5, 1, 2,
    // 3, 4. The extra + count keeps p in range when j - 3 + index is -1. Each position is visited
    // once unless a limit stops the loop.
    for (LONG j = 1; j <= count; ++j) {
        // From the file before the current one on, wrapping round the end of the list.
        LONG p = ((j - 3 + index) % count + count) % count + 1;
        ComPtr<IPoltFileInfo> info;
        hr = list->GetFileInfo(p, &info);
        if (FAILED(hr)) return hr;
        CPoltFileInfo* own = AsOwnFileInfo(info.Get());
        if (!own) return E_FAIL;
        BStr name;
        hr = info->get_Filename(name.Out());
        if (FAILED(hr)) return hr;
        // A file without a name cannot be placed by name later: it is left to its own query.
        if (name.Empty()) continue;
        // Files already on the album, such as the two whose answers started it, count neither as
        // tries nor as misses.
        if (albumOwn->IsFilenameInList(name.Get())) continue;
        LONG track = 0, score = 0;
        hr = own->GetBestTrackNumForDisc(disc, &track, &score);
        if (FAILED(hr)) return hr;
        if (score < kAssociationScore) {
            ++missesInARow;
        } else {
            ComPtr<IPoltFileInfo> result;
            hr = AssociatedResult(job, name, info.Get(), disc, track, &result);
            if (SUCCEEDED(hr)) hr = album->AddFileInfo(result.Get());
            if (FAILED(hr)) return hr;
            ++added;
            missesInARow = 0;
        }
        ++tried;
        if (tried > kMinTried && added * 100 / tried < kMinAddedPercent) break;
        // The 21st miss in a row ends the search, even when earlier fits keep the rate above the
        // minimum. Files added before the break stay on the album.
        if (missesInARow > kMaxMissesInARow) break;
    }
    return S_OK;
}

HRESULT BuildAssociatedAlbumLists(IPoltFileInfoLists* albums, IPoltFileInfoLists** result) {
    if (!albums) return E_INVALIDARG;
    if (!result) return E_POINTER;
    CPoltFileInfoLists* albumsOwn = AsOwnFileInfoLists(albums);
    if (!albumsOwn) return E_INVALIDARG;
    LONG n = 0;
    HRESULT hr = albums->get_Count(&n);
    if (FAILED(hr)) return hr;
    // The caller's pointer stays as it was, which is how a caller tells that nothing was combined.
    if (n == 0) return S_OK;
    hr = albumsOwn->SortAlbumsByMatchTypeCountScore();
    if (FAILED(hr)) return hr;
    hr = albums->get_Count(&n);
    if (FAILED(hr)) return hr;
    ComPtr<CPoltFileInfoLists> files;
    // The collection is handed to the caller before it is filled, while `files` keeps its own
    // reference. A return from the loop therefore leaves the caller with the lists gathered so
    // far, so the HRESULT has to be checked as well as the pointer.
    hr = CPoltFileInfoLists::Create(&files);
    if (FAILED(hr)) return hr;
    *result = ComPtr<IPoltFileInfoLists>(files.Get()).Detach();
    for (LONG k = 1; k <= n; ++k) {
        ComPtr<IPoltFileInfoList> album;
        hr = albums->GetFileInfoList(k, &album);
        if (FAILED(hr)) return hr;
        CPoltFileInfoList* albumOwn = AsOwnFileInfoList(album.Get());
        if (!albumOwn) return E_FAIL;
        LONG score = 0;
        hr = albumOwn->GetScore(&score);
        if (FAILED(hr)) return hr;
        // Ends the whole walk rather than skipping one album, so the sort above must come first.
        // Records scoring 90 and 70 average 80 and give 800000, which passes; 90 and 60 give
        // 750000 and stop it.
        if (score < kAcceptedAlbumScore) return S_OK;
        LONG items = 0;
        hr = album->get_Count(&items);
        if (FAILED(hr)) return hr;
        for (LONG i = 1; i <= items; ++i) {
            ComPtr<IPoltFileInfo> item;
            hr = album->GetFileInfo(i, &item);
            if (FAILED(hr)) return hr;
            if (!item) return E_FAIL;
            BStr name;
            hr = item->get_Filename(name.Out());
            if (FAILED(hr)) return hr;
            if (name.Empty()) return E_FAIL;
            ComPtr<IPoltFileInfoList> fileList;
            hr = files->GetFileInfoListByFilename(name.Get(), &fileList);
            if (FAILED(hr)) return hr;
            // A file met on an earlier album already has its list: this album's record joins it as
            // a further candidate, behind those of the albums sorted ahead.
            if (fileList) {
                CPoltFileInfoList* fileOwn = AsOwnFileInfoList(fileList.Get());
                if (!fileOwn) return E_FAIL;
                hr = fileOwn->AddFileInfoNoDuplicate(item.Get());
            } else {
                CPoltFileInfoList* fresh = nullptr;
                hr = CPoltFileInfoList::Create(&fresh);
                if (FAILED(hr)) return hr;
                ComPtr<IPoltFileInfoList> owned;
                // Takes over the reference that Create returned, so the list is released on the
                // failure paths and `files` holds its own.
                owned.Attach(fresh);
                hr = fresh->AddFileInfo(item.Get());
                if (SUCCEEDED(hr)) hr = fresh->SetListMatchCode(LIST_MATCH_ALBUM_SINGLE_ASSOCIATED);
                if (SUCCEEDED(hr)) hr = files->AddFileInfoList(owned.Get());
            }
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}
