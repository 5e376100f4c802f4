/*
 * Empties `albums` from the front and builds the final lists from it. A group that is large
 * enough, or marked as an error, moves over whole; any other is split into one-file lists taken
 * from each file's own results in `queries`. Files without query results there are identified
 * first, using their records in `input`. A group is taken off `albums` only after its output has
 * been added, and the loop ends when none is left.
 */
#include "engine/jobs/small_albums.h"

#include "engine/jobs/album_progress.h"
#include "engine/jobs/identify_file.h"
#include "engine/jobs/job.h"
#include "engine/jobs/trackid_job.h"
#include "engine/manager.h"
#include "matching/string_helpers.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolists.h"

using platform::BStr;
using platform::ComPtr;

namespace {

constexpr LONG kAlbumFiles = 3;
constexpr LONG kCompilationFiles = 5;

// The files a group needs to stay an album: more for a various-artists disc.
LONG Threshold(IPoltFileInfoList* group) {
    // Only the group's first record is asked, and without a disc the lower limit applies. Four
    // files thus stay together on an ordinary disc (4 >= 3) but are split on a various-artists one
    // (4 < 5).
    ComPtr<IPoltDisc> disc;
    if (FAILED(group->GetFileInfoFields(1, nullptr, nullptr, nullptr, nullptr, nullptr, &disc, nullptr)) || !disc)
        return kAlbumFiles;
    return IsVariousArtists(disc.Get()) ? kCompilationFiles : kAlbumFiles;
}

HRESULT KeepAsAlbum(IPoltFileInfoList* group, LONG code, LONG files) {
    // An error list passes through with its code and records unchanged.
    if (code != LIST_MATCH_ERROR) {
        group->SetListMatchCode(LIST_MATCH_ALBUM_SINGLE);
        for (LONG i = 1; i <= files; ++i) {
            ComPtr<IPoltFileInfo> item;
            HRESULT hr = group->GetFileInfo(i, &item);
            if (FAILED(hr)) return hr;
            if (!item) return E_FAIL;
            PoltFonolixMatchCode match = FONOLIX_MATCH_NONE;
            hr = item->get_FonolixMatchCode(&match);
            // Only FONOLIX_MATCH_ALL is rewritten, to FONOLIX_MATCH_EXACT; records with another
            // code keep it.
            if (SUCCEEDED(hr) && match == FONOLIX_MATCH_ALL) hr = item->put_FonolixMatchCode(FONOLIX_MATCH_EXACT);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

// A file placed only by association is identified on its own now; a failure of that gives it a no-match
// result instead of ending the resolution.
HRESULT IdentifyAssociatedFile(const Job& job, CPoltFileInfoList* input, const BStr& name, LONG options,
                               ComPtr<IPoltFileInfoList>& results) {
    ComPtr<IPoltFileInfo> info;
    HRESULT hr = input->GetFileInfoByFilename(name.Get(), &info);
    if (FAILED(hr)) return hr;
    CPoltFileInfo* own = AsOwnFileInfo(info.Get());
    if (!own) return E_INVALIDARG;
    ComPtr<IPoltFileInfoList> found;
    HRESULT lookup = S_OK;
    hr = IdentifyFile(job, own, &found, &lookup, options, IDENTIFY_TRACK_SINGLE);
    // Has to come before the failure handling below, which would otherwise turn a shutdown into a
    // no-match result and let the resolution go on.
    if (!job.Manager().IsInitialized()) return E_ABORT;
    LONG count = 0;
    if (FAILED(hr) || !found || FAILED(found->get_Count(&count))) {
        // Create fills a pointer to the concrete class while `found` holds the interface, so the
        // new reference goes through a raw pointer and Attach. Any list that `found` held before
        // is released.
        CPoltFileInfoList* fresh = nullptr;
        hr = CPoltFileInfoList::Create(&fresh);
        if (FAILED(hr)) return hr;
        found.Attach(fresh);
        count = 0;
    }
    // Also reached when the identification succeeded with an empty list. The file is then
    // represented by a copy of its input record, so the result holds one record and the input's
    // own record is not shared between two lists.
    if (count == 0) {
        ComPtr<CPoltFileInfo> copy;
        hr = CPoltFileInfo::Create(&copy);
        if (SUCCEEDED(hr)) hr = own->CopyPropertiesTo(copy.Get());
        if (SUCCEEDED(hr)) hr = found->AddFileInfo(copy.Get());
        if (SUCCEEDED(hr)) hr = found->SetListMatchCode(LIST_MATCH_NONE);
        if (FAILED(hr)) return hr;
    }
    results = found;
    return S_OK;
}

// Each file of a small group becomes a one-file result of its own best candidate.
HRESULT DissolveGroup(const Job& job, CPoltFileInfoList* input, IPoltFileInfoList* group, LONG files,
                      CPoltFileInfoLists* queries, CPoltFileInfoLists* final, LONG options) {
    for (LONG k = 1; k <= files; ++k) {
        BStr name;
        HRESULT hr = group->GetFileInfoFields(k, name.Out(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (FAILED(hr)) return hr;
        if (name.Empty()) return E_INVALIDARG;
        ComPtr<IPoltFileInfoList> results;
        // The group supplies only the file name; the candidates come from the file's own list in
        // `queries`.
        hr = queries->GetFileInfoListByFilename(name.Get(), &results);
        if (FAILED(hr)) return hr;
        if (!results) return E_INVALIDARG;
        CPoltFileInfoList* resultsOwn = AsOwnFileInfoList(results.Get());
        if (!resultsOwn) return E_FAIL;
        bool queried = false;
        hr = resultsOwn->HasQueryResults(&queried);
        if (FAILED(hr)) return hr;
        // Without query results the file was placed by association alone. The call replaces the
        // local `results` pointer; the entry in `queries` is not exchanged for the new list.
        if (!queried) {
            hr = IdentifyAssociatedFile(job, input, name, options, results);
            if (FAILED(hr)) return hr;
        }
        ComPtr<IPoltFileInfoList> single;
        hr = MakeSingleResultList(results.Get(), &single);
        if (FAILED(hr)) return hr;
        if (!single) return E_FAIL;
        // Lists added for earlier files stay in `final` when a later file fails.
        hr = final->AddFileInfoList(single.Get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

HRESULT ResolveSmallAlbumLists(const Job& job, IPoltFileInfoList* input, IPoltFileInfoLists* albums,
                               IPoltFileInfoLists** final, IPoltFileInfoLists* queries, LONG options) {
    if (!albums || !final) return E_INVALIDARG;
    CPoltFileInfoLists* albumsOwn = AsOwnFileInfoLists(albums);
    CPoltFileInfoLists* queriesOwn = AsOwnFileInfoLists(queries);
    CPoltFileInfoList* inputOwn = AsOwnFileInfoList(input);
    if (!albumsOwn || !queriesOwn || !inputOwn) return E_INVALIDARG;
    // The caller gets its own reference to this list before any group is handled, so after a later
    // failure it still owns the list with whatever was added so far.
    ComPtr<CPoltFileInfoLists> out;
    HRESULT hr = CPoltFileInfoLists::Create(&out);
    if (FAILED(hr)) return hr;
    *final = ComPtr<IPoltFileInfoLists>(out.Get()).Detach();
    ComPtr<IAlbumProgressSink> progress;
    hr = CreateAlbumProgress(&job.Manager(), &progress);
    if (FAILED(hr)) return hr;
    LONG count = 0;
    hr = albums->get_Count(&count);
    while (SUCCEEDED(hr) && count > 0) {
        ComPtr<IPoltFileInfoList> group;
        hr = albums->GetFileInfoList(1, &group);
        if (FAILED(hr)) return hr;
        LONG code = LIST_MATCH_NONE, files = 0;
        hr = group->GetListMatchCode(&code);
        if (SUCCEEDED(hr)) hr = group->get_Count(&files);
        if (FAILED(hr)) return hr;
        // Checked before Threshold, which reads the group's first record.
        if (files == 0) {
            // Nothing to resolve; taking it off the front keeps the loop going towards its end.
            hr = albums->RemoveFileInfoList(group.Get());
            if (SUCCEEDED(hr)) hr = albums->get_Count(&count);
            continue;
        }
        // The error code outweighs the size: an error group of one file is kept whole too.
        if (files >= Threshold(group.Get()) || code == LIST_MATCH_ERROR) {
            hr = KeepAsAlbum(group.Get(), code, files);
            if (SUCCEEDED(hr)) hr = out->AddFileInfoList(group.Get());
        } else {
            hr = DissolveGroup(job, inputOwn, group.Get(), files, queriesOwn, out.Get(), options);
        }
        if (FAILED(hr)) return hr;
        // Reached only once the group's output is in `out`. The sink is set before the removal,
        // and the count is read again instead of being lowered by one, so the loop follows what
        // the removal really took off.
        albumsOwn->SetOwnerManager(progress.Get());
        hr = albums->RemoveMatchAndFiles(1);
        if (SUCCEEDED(hr)) hr = albums->get_Count(&count);
    }
    return hr;
}
