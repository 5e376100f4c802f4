/*
 * Goes through a list of files and runs a waveform lookup for each one whose tag does not identify
 * it, while a prefetch thread works alongside. The lookup's result list is dropped here; what
 * matters is what the lookup leaves behind for later steps. Once the prefetch thread is started,
 * each way out of the loop leads through the call that stops it.
 */
#include "engine/jobs/untagged_lookups.h"

#include "component/itunes_ids.h"
#include "engine/events.h"
#include "engine/jobs/job.h"
#include "engine/jobs/lookup_queries.h"
#include "engine/manager.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolist.h"

using platform::BStr;
using platform::ComPtr;

namespace {

constexpr LONG kIdBufferSize = 1024;

// Whether the tag gives the file's identity away: an identifier text, the identifier pair of the named
// field, or both an artist and a title.
bool TagTellsEnough(const BStr& name, IPoltTag* tag) {
    if (!tag) return false;
    BStr id;
    if (SUCCEEDED(tag->get_IdText(id.Out())) && !id.Empty()) return true;
    OLECHAR first[kIdBufferSize] = {}, second[kIdBufferSize] = {};
    LONG track = 0;
    // The pair counts only if both texts and a nonzero track number came back. The zeroed buffers
    // make the first-character tests fail when nothing was written.
    if (!name.Empty() &&
        SUCCEEDED(GetITunesIDs(name.Get(), tag, first, kIdBufferSize, second, kIdBufferSize, &track)) && first[0] &&
        second[0] && track != 0)
        return true;
    BStr artist, title;
    // Tags that cannot be read count as telling too little, as does an artist without a title, so
    // such a file gets a lookup.
    if (FAILED(tag->get_Artist(artist.Out())) || FAILED(tag->get_Title(title.Out()))) return false;
    return !artist.Empty() && !title.Empty();
}

}  // namespace

HRESULT WaveformLookupUntaggedFiles(const Job& job, IPoltFileInfoList* list, LONG options,
                                    std::shared_ptr<AlbumRunState> state) {
    if (!list) return E_INVALIDARG;
    // Tested before the prefetch thread starts, so nothing has to be stopped on this return.
    if (options & FONOLIX_DISABLE_WF_QUERIES) return S_OK;
    StartPrefetchThread(job, list, options, state);
    LONG count = 0;
    HRESULT hr = list->get_Count(&count);
    // Errors leave the loop by `break`, not `return`, so that the prefetch thread is still stopped
    // below. If the count fails, the body never runs and that failure is returned.
    for (LONG i = 1; SUCCEEDED(hr) && i <= count; ++i) {
        ComPtr<IPoltFileInfo> file;
        hr = list->GetFileInfo(i, &file);
        if (FAILED(hr)) break;
        CPoltFileInfo* own = AsOwnFileInfo(file.Get());
        if (!own) {
            hr = E_FAIL;
            break;
        }
        ComPtr<IPoltTag> tag;
        hr = file->get_Tag(&tag);
        if (FAILED(hr)) break;
        BStr name;
        hr = file->get_Filename(name.Out());
        if (FAILED(hr)) break;
        if (TagTellsEnough(name, tag.Get())) continue;
        LONG abort = 0;
        job.Events().Fire_AlbumIDStatusUpdate(STATUS_ALBUMID_QueryingWF, name.Get(), i, count, &abort);
        if (job.ShouldAbort(abort)) {
            hr = E_ABORT;
            break;
        }
        ComPtr<IPoltFileInfoList> waveform;
        HRESULT lookup = S_OK;
        // E_ABORT survives the next statement and ends the loop through its SUCCEEDED test.
        // Failures to read the file's record, tag or name end the pass too, unlike a failed
        // lookup.
        hr = WaveformLookupHelper(job, own, &waveform, &lookup, options);
        // One file's failed lookup leaves it to its own identification later; only an abort ends the pass.
        if (hr != E_ABORT) hr = S_OK;
    }
    StopPrefetchThread(job.Manager());
    return hr;
}
