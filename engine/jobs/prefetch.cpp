/*
 * Walks a run's file list on a worker thread and prepares its records in place, tag first and
 * fingerprint second. The manager holds the worker and the stop flag; the job polls that flag
 * between steps, so a stop takes effect once the request in progress returns. A host abort travels
 * the other way, through the shared run state. Other failures of a tag or fingerprint request are
 * passed over and the walk goes on.
 */
#include "engine/jobs/prefetch.h"

#include <utility>

#include "component/itunes_ids.h"
#include "engine/jobs/acquisition.h"
#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolist.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// One of these bits is enough for a start to be accepted.
constexpr LONG kSourceOptions =
    FONOLIX_GET_FP_FROM_APP | FONOLIX_GET_FP_INTERNAL | FONOLIX_GET_TAG_FROM_APP | FONOLIX_GET_TAG_INTERNAL;
constexpr LONG kIdBufferSize = 1024;

// Whether the file's identifiers will find it, so that a single-result run needs no fingerprint of it.
bool FoundByIdentifiers(CPoltFileInfo* info) {
    ComPtr<IPoltTag> tag;
    if (FAILED(info->get_Tag(&tag)) || !tag) return false;
    // The identifier text is enough by itself; the pair below counts only when both strings are
    // filled and the track number is not 0.
    BStr id;
    if (SUCCEEDED(tag->get_IdText(id.Out())) && !id.Empty()) return true;
    BStr name;
    if (FAILED(info->get_Filename(name.Out())) || name.Empty()) return false;
    OLECHAR first[kIdBufferSize] = {}, second[kIdBufferSize] = {};
    LONG track = 0;
    HRESULT hr = GetITunesIDs(name.Get(), tag.Get(), first, kIdBufferSize, second, kIdBufferSize, &track);
    return SUCCEEDED(hr) && first[0] && second[0] && track != 0;
}

class PrefetchJob final : public Job {
public:
    PrefetchJob(CPOLTFonolixManager* manager, IPoltFileInfoList* list, LONG options,
                std::shared_ptr<AlbumRunState> state)
        : Job(manager), list_(list), options_(options), state_(std::move(state)) {}

    DWORD Run() override {
        LONG count = 0;
        if (FAILED(list_->get_Count(&count))) return 0;
        for (LONG i = 1; i <= count && !Stopped(S_OK); ++i) {
            ComPtr<IPoltFileInfo> file;
            if (FAILED(list_->GetFileInfo(i, &file)) || !file) continue;
            CPoltFileInfo* own = AsOwnFileInfo(file.Get());
            if (!own) continue;
            if (Stopped(EnsureTag(*this, own, options_))) break;
            // Has to follow EnsureTag, because the identifiers are read from the record's tag.
            if ((options_ & FONOLIX_RETURN_SINGLE) && FoundByIdentifiers(own)) continue;
            if (Stopped(EnsureFingerprint(*this, own, options_))) break;
        }
        return 0;
    }

private:
    // The three stop tests; an abort answered on this thread ends the whole run.
    bool Stopped(HRESULT hr) const {
        // Tested before the flags, so that an abort is recorded even when a stop was requested in
        // the meantime.
        if (hr == E_ABORT) {
            if (state_) state_->hostAborted = true;
            return true;
        }
        return !Manager().IsInitialized() || Manager().PrefetchStopRequest.load() != 0;
    }

    ComPtr<IPoltFileInfoList> list_;
    LONG options_;
    std::shared_ptr<AlbumRunState> state_;
};

}  // namespace

HRESULT StopPrefetchThread(CPOLTFonolixManager& manager) {
    // Raised before the join; otherwise the wait could last until the worker had gone through the
    // whole list.
    manager.PrefetchStopRequest = 1;
    manager.JoinWorkerThread(WorkerKind::Prefetch);
    return S_OK;
}

HRESULT StartPrefetchThread(const Job& job, IPoltFileInfoList* list, LONG options,
                            std::shared_ptr<AlbumRunState> state) {
    // The old worker is joined before the flag is cleared, or it could miss its stop request and
    // run on. Both steps precede the argument check, so a refused call has still ended the
    // previous prefetch.
    StopPrefetchThread(job.Manager());
    job.Manager().PrefetchStopRequest = 0;
    if (!list || !(options & kSourceOptions)) return E_INVALIDARG;
    HRESULT hr = S_OK;
    std::unique_ptr<PrefetchJob> prefetch =
        MakeJob<PrefetchJob>(&hr, &job.Manager(), list, options, std::move(state));
    if (!prefetch) return hr;
    return job.Manager().StartWorkerThread(WorkerKind::Prefetch, std::move(prefetch));
}
