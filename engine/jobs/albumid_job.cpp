/*
 * Identifies a whole list of files as albums, on the caller's thread or on a worker. RunAlbumID
 * checks the input and creates an AlbumIDJob, which reaches AlbumRun through AlbumIDCore.
 * AlbumRun::Run queries the files one by one while a prefetch thread works beside it, then
 * Complete builds the albums from the collected answers. With FONOLIX_RETURN_SINGLE, tags are
 * obtained and the list sorted first, and the last two answers are combined after each added query
 * result. Each run ends in one AlbumIDComplete event, fired by Complete or by ErrorEnd.
 */
#include "engine/jobs/albumid_job.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/events.h"
#include "engine/jobs/acquisition.h"
#include "engine/jobs/album_combine.h"
#include "engine/jobs/album_progress.h"
#include "engine/jobs/disc_operations.h"
#include "engine/jobs/identify_file.h"
#include "engine/jobs/job.h"
#include "engine/jobs/prefetch.h"
#include "engine/jobs/small_albums.h"
#include "engine/jobs/trackid_job.h"
#include "engine/jobs/untagged_lookups.h"
#include "engine/manager.h"
#include "engine/options.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolists.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// The album job of one list. It runs on a manager that is not initialised too: its first abort test then
// ends it as a run without result.
class AlbumIDJob final : public Job {
public:
    AlbumIDJob(CPOLTFonolixManager* manager, IPoltFileInfoList* list, LONG options)
        : Job(manager, RunsUninitialised{}), list_(list), options_(options) {}

    HRESULT Identify(LONG* code, IPoltFileInfoLists** lists) const {
        return AlbumIDCore(*this, list_.Get(), options_, code, lists);
    }
    DWORD Run() override {
        // A worker has no caller to write to, so both outputs are null and the host gets the
        // outcome through AlbumIDComplete alone.
        Identify(nullptr, nullptr);
        return 0;
    }

private:
    ComPtr<IPoltFileInfoList> list_;
    LONG options_;
};

// Component errors of these facilities stop the whole run.
bool StopsTheRun(HRESULT hr) {
    // The facility is bits 16 to 26 of an HRESULT; the unsigned cast keeps the sign bit from being
    // shifted in. For 0x82FA0001 the shift gives 0x82FA and the mask 0x2FA, which is 762, so the
    // run stops. E_FAIL has facility 0 and costs only its own file.
    const LONG facility = (static_cast<ULONG>(hr) >> 16) & 0x7FF;
    return FAILED(hr) && facility >= 762 && facility <= 765;
}

// The one-file group of a file whose identification failed.
ComPtr<IPoltFileInfoList> ErrorList(const BStr& name, ComPtr<IPoltFileInfoList> existing) {
    CPoltFileInfoList* fresh = nullptr;
    // Without a new list the caller gets back whatever it already had, which may be null; a new
    // list that cannot be filled also gives null.
    if (FAILED(CPoltFileInfoList::Create(&fresh))) return existing;
    ComPtr<IPoltFileInfoList> list;
    list.Attach(fresh);
    if (FAILED(fresh->SetListMatchCode(LIST_MATCH_ERROR)) ||
        FAILED(fresh->AddFileInfoFields(name.Get(), nullptr, 0, 0, nullptr, nullptr, FONOLIX_MATCH_ERROR)))
        return nullptr;
    return list;
}

// Whether a group of the host's collection counts as identified: with FONOLIX_RETURN_SINGLE a record
// coded exact or fuzzy (the one-file results of unmatched files carry list code 5 too), else a list code
// other than error and none.
bool GroupMatched(IPoltFileInfoList* group, bool single) {
    if (!single) {
        LONG code = LIST_MATCH_NONE;
        if (FAILED(group->GetListMatchCode(&code))) code = LIST_MATCH_NONE;
        return code != LIST_MATCH_ERROR && code != LIST_MATCH_NONE;
    }
    LONG n = 0;
    if (FAILED(group->get_Count(&n))) return false;
    for (LONG i = 1; i <= n; ++i) {
        LONG code = FONOLIX_MATCH_NONE;
        // A record that cannot be read is passed over; an empty group ends as not matched.
        if (FAILED(group->GetFileInfoFields(i, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code))) continue;
        if (code == FONOLIX_MATCH_EXACT || code == FONOLIX_MATCH_FUZZY) return true;
    }
    return false;
}

// State of one run and its two ends.
class AlbumRun {
public:
    AlbumRun(const Job& job, IPoltFileInfoList* list, LONG options)
        : job_(job), list_(list), options_(options), single_((options & FONOLIX_RETURN_SINGLE) != 0),
          state_(std::make_shared<AlbumRunState>()) {}

    HRESULT Run(LONG* code, IPoltFileInfoLists** lists);

private:
    // A stop can come from three sides: this run's own events or a fatal component error, the
    // state shared with the helper lookups and the prefetch thread, or a manager that is no longer
    // initialised.
    bool Aborted() const { return abort_ || state_->hostAborted || !job_.Manager().IsInitialized(); }
    HRESULT PrePass(CPoltFileInfoList* input, LONG count);
    // Queries every file not yet placed; false when the run was stopped.
    bool QueryFiles(CPoltFileInfoLists* queries, LONG count);
    HRESULT Complete(CPoltFileInfoLists* queries, LONG count, LONG* code, IPoltFileInfoLists** lists);
    // Status 1 and AlbumIDComplete without a collection; the run's result.
    HRESULT ErrorEnd(HRESULT reason);

    const Job& job_;
    IPoltFileInfoList* list_;
    LONG options_;
    bool single_;
    std::shared_ptr<AlbumRunState> state_;
    bool abort_ = false;
    LONG failures_ = 0;
    // The latest query's result, not the first error: a later success overwrites an earlier
    // failure, which then shows only in failures_.
    HRESULT lastCore_ = S_OK;
};

HRESULT AlbumRun::ErrorEnd(HRESULT reason) {
    LONG abort = 0;
    job_.Events().Fire_AlbumIDStatusUpdate(STATUS_FONOLIX_Error, u"", 0, 0, &abort);
    job_.Events().Fire_AlbumIDComplete(1, list_, nullptr);
    // A failed last query takes precedence over an abort, so a component error that stopped the
    // run is returned as itself and not as E_ABORT.
    if (FAILED(lastCore_)) return lastCore_;
    if (Aborted()) return E_ABORT;
    return reason;
}

HRESULT AlbumRun::PrePass(CPoltFileInfoList* input, LONG count) {
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltFileInfo> file;
        if (FAILED(input->GetFileInfo(i, &file))) continue;
        CPoltFileInfo* own = AsOwnFileInfo(file.Get());
        // Only an abort ends the pass; a file whose tag could not be obtained stays in the list
        // and is queried like the others.
        if (own && EnsureTag(job_, own, options_) == E_ABORT) return E_ABORT;
    }
    WaveformLookupUntaggedFiles(job_, list_, options_, state_);
    if (state_->hostAborted) return E_ABORT;
    // Sorting comes last, after the steps that can supply metadata. It reorders the caller's own
    // list, so it must be finished before QueryFiles and the prefetch thread use positions in it.
    return input->SortItemsByMetadata();
}

bool AlbumRun::QueryFiles(CPoltFileInfoLists* queries, LONG count) {
    // Each query has to return all its candidates, because albums are found by comparing them; the
    // caller's wish for single results travels in `mode` instead.
    const LONG queryOptions = (options_ | FONOLIX_RETURN_ALL) & ~FONOLIX_RETURN_SINGLE;
    const LONG mode = single_ ? IDENTIFY_ALBUM_SINGLE : IDENTIFY_ALBUM;
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltFileInfo> file;
        BStr name;
        ComPtr<IPoltFileInfoList> placed;
        HRESULT step = list_->GetFileInfo(i, &file);
        if (SUCCEEDED(step)) step = file->get_Filename(name.Out());
        // An earlier association may have placed this file already; it then costs no query and
        // fires no status events.
        if (SUCCEEDED(step)) step = queries->GetFileInfoListByFilename(name.Get(), &placed);
        const bool skipped = SUCCEEDED(step) && placed;
        ComPtr<IPoltFileInfoList> result;
        bool coreFailed = false;
        if (SUCCEEDED(step) && !skipped) {
            LONG abort = 0;
            job_.Events().Fire_AlbumIDStatusUpdate(STATUS_ALBUMID_Querying, name.Get(), i, count, &abort);
            if (job_.ShouldAbort(abort) || state_->hostAborted) {
                abort_ = true;
            } else {
                LONG fileCode = 0;
                lastCore_ = TrackIDCore(job_, file.Get(), queryOptions, &fileCode, &result, mode);
                coreFailed = FAILED(lastCore_);
                if (coreFailed) ++failures_;
                if (StopsTheRun(lastCore_)) {
                    abort_ = true;
                } else {
                    job_.Events().Fire_AlbumIDStatusUpdate(STATUS_ALBUMID_Queried, name.Get(), i, count, &abort);
                    if (job_.ShouldAbort(abort)) abort_ = true;
                }
            }
        }
        // Tested before the skip, so that an abort is also noticed while passing over placed
        // files.
        if (Aborted()) return false;
        if (skipped) continue;
        // A file that failed or gave no result still enters the collection, as a one-file error
        // group, so it is not lost from the output.
        if (FAILED(step) || coreFailed || !result) {
            result = ErrorList(name, result);
            if (!result) continue;
        }
        if (FAILED(queries->AddTrackIDResult(result.Get()))) continue;
        if (single_) {
            ComPtr<IPoltFileInfoLists> associated;
            // Combining is an extra: if it fails, the plain query results stay and the loop goes
            // on. Lists added here are what later rounds find by file name and skip.
            if (SUCCEEDED(CombineAlbumQueryResults(job_, list_, i, queries, &associated)) && associated)
                queries->AddTrackIDResults(associated.Get());
        }
    }
    return true;
}

// Keeps the album collection's same-album answers from its build to the end of the resolution.
class KeptSameDiscAnswers {
public:
    explicit KeptSameDiscAnswers(CPoltFileInfoLists* albums) : albums_(albums) { albums_->KeepSameDiscAnswers(true); }
    ~KeptSameDiscAnswers() { albums_->KeepSameDiscAnswers(false); }
    KeptSameDiscAnswers(const KeptSameDiscAnswers&) = delete;
    KeptSameDiscAnswers& operator=(const KeptSameDiscAnswers&) = delete;

private:
    CPoltFileInfoLists* albums_;
};

HRESULT AlbumRun::Complete(CPoltFileInfoLists* queries, LONG count, LONG* code, IPoltFileInfoLists** lists) {
    ComPtr<CPoltFileInfoLists> albums;
    HRESULT hr = CPoltFileInfoLists::Create(&albums);
    if (FAILED(hr)) return ErrorEnd(hr);
    // Declared after `albums`, so on an early return it is destroyed first, while the collection
    // its raw pointer refers to still exists.
    std::optional<KeptSameDiscAnswers> kept(std::in_place, albums.Get());
    ComPtr<IAlbumProgressSink> progress;
    hr = albums->SetResultLists(queries);
    if (SUCCEEDED(hr)) hr = CreateAlbumProgress(&job_.Manager(), &progress);
    if (SUCCEEDED(hr)) hr = albums->BuildAlbumLists(progress.Get());
    if (FAILED(hr)) {
        if (hr == E_ABORT) abort_ = true;
        return ErrorEnd(hr);
    }
    LONG runCode = 1;
    ComPtr<IPoltFileInfoLists> final;
    if (single_) {
        runCode = 3;
        hr = ResolveSmallAlbumLists(job_, list_, albums.Get(), &final, queries, options_);
    } else {
        if (options_ & FONOLIX_HIGH_CONFIDENCE_RESULTS) hr = albums->HighConfidenceResults();
        runCode = 2;
        final = ComPtr<IPoltFileInfoLists>(albums.Get());
    }
    // Ended by hand here, before the loop below applies full discs to the groups.
    kept.reset();
    LONG groups = 0;
    if (SUCCEEDED(hr)) hr = final ? final->get_Count(&groups) : E_FAIL;
    if (FAILED(hr)) {
        if (hr == E_ABORT) abort_ = true;
        return ErrorEnd(hr);
    }
    bool matched = false;
    // The loop does not stop at the first match, since each group must still get its full disc. If
    // no group matched, the code falls back to 1 but the collection is handed out all the same.
    for (LONG k = 1; k <= groups; ++k) {
        ComPtr<IPoltFileInfoList> group;
        if (FAILED(final->GetFileInfoList(k, &group)) || !group) continue;
        ApplyFullDiscToAlbumList(job_, group.Get());
        if (!matched) matched = GroupMatched(group.Get(), single_);
    }
    if (!matched) runCode = 1;
    if (lists) *lists = ComPtr<IPoltFileInfoLists>(final).Detach();
    if (code) *code = runCode;
    job_.Events().Fire_AlbumIDComplete(runCode, list_, final.Get());
    // The core's error is returned only if every file of the list was queried and failed. With 3
    // files and 2 failures the run returns S_OK, and the failed files show as error groups.
    return FAILED(lastCore_) && failures_ == count ? lastCore_ : S_OK;
}

HRESULT AlbumRun::Run(LONG* code, IPoltFileInfoLists** lists) {
    // Set first, so each error end leaves the caller with code 1.
    if (code) *code = 1;
    CPoltFileInfoList* input = AsOwnFileInfoList(list_);
    LONG count = 0;
    HRESULT hr = input ? list_->get_Count(&count) : E_INVALIDARG;
    if (FAILED(hr)) return ErrorEnd(hr);
    if (count == 0) return ErrorEnd(E_INVALIDARG);
    if (single_ && PrePass(input, count) == E_ABORT) {
        abort_ = true;
        return ErrorEnd(E_ABORT);
    }
    ComPtr<CPoltFileInfoLists> queries;
    hr = CPoltFileInfoLists::Create(&queries);
    if (FAILED(hr)) return ErrorEnd(hr);
    StartPrefetchThread(job_, list_, options_, state_);
    bool finished = QueryFiles(queries.Get(), count);
    // No return lies between start and stop, so the prefetch thread is stopped on success and
    // abort alike, before the completion event is fired.
    StopPrefetchThread(job_.Manager());
    if (!finished || Aborted()) return ErrorEnd(E_ABORT);
    return Complete(queries.Get(), count, code, lists);
}

}  // namespace

HRESULT AlbumIDCore(const Job& job, IPoltFileInfoList* list, LONG options, LONG* code, IPoltFileInfoLists** lists) {
    AlbumRun run(job, list, options);
    return run.Run(code, lists);
}

HRESULT RunAlbumID(CPOLTFonolixManager* manager, IPoltFileInfoList* list, LONG options, LONG* match_code,
                   IPoltFileInfoLists** pListsOut) {
    if (!list || !AsOwnFileInfoList(list)) return E_INVALIDARG;
    LONG count = 0;
    if (FAILED(list->get_Count(&count)) || count == 0) return E_INVALIDARG;
    // Works on the local copy of the options, and must come before the asynchronous flag is tested
    // below.
    HRESULT hr = ApplyOptions(&options, nullptr, list);
    if (FAILED(hr)) return hr;
    // Earlier workers finish before this job is created, so a new run does not overlap them.
    manager->WaitForWorkerThreads();
    std::unique_ptr<AlbumIDJob> job = MakeJob<AlbumIDJob>(&hr, manager, list, options);
    if (!job) return hr;
    // The worker takes over the job. The two output pointers are not passed on, so an asynchronous
    // caller must take its results from the event.
    if (options & FONOLIX_LOOKUP_ASYNC) return manager->StartWorkerThread(WorkerKind::AlbumID, std::move(job));
    return job->Identify(match_code, pListsOut);
}
