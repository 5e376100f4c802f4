/*
 * Takes one file record through identification and turns whatever comes back into a coded result
 * list, an optional match code and a completion event. A host call is validated and its options
 * settled first; a job object then carries the record and options to a worker thread or runs at
 * once. Both routes end in TrackIDCore, so their results are coded alike. The core gathers the
 * lookup results, puts a copy of the input in their place when there are none, sets the codes by
 * their number, adds full discs and reports last.
 */
#include "engine/jobs/trackid_job.h"

#include <memory>
#include <utility>

#include "engine/events.h"
#include "engine/jobs/disc_operations.h"
#include "engine/jobs/identify_file.h"
#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "engine/options.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolist.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// Options without FONOLIX_RETURN_SINGLE, even 0, select the all-results mode; with either value
// TrackIDCore goes on to expand discs.
LONG ModeFor(LONG options) { return (options & FONOLIX_RETURN_SINGLE) ? IDENTIFY_TRACK_SINGLE : IDENTIFY_TRACK_ALL; }

// The TrackID job of one file. It runs on a manager that is not initialised too: the first abort test
// of the identification then ends it as one without result.
class TrackIDJob final : public Job {
public:
    TrackIDJob(CPOLTFonolixManager* manager, IPoltFileInfo* info, LONG options)
        : Job(manager, RunsUninitialised{}), info_(info), options_(options) {}

    HRESULT Identify(LONG* code, IPoltFileInfoList** list) const {
        return TrackIDCore(*this, info_.Get(), options_, code, list, ModeFor(options_));
    }
    // On the worker thread nobody is left to take the outputs or the HRESULT, so both pointers are
    // null and the outcome reaches the host through the events alone.
    DWORD Run() override {
        Identify(nullptr, nullptr);
        return 0;
    }

private:
    // The counted reference keeps the record alive after an asynchronous RunTrackID has returned
    // to the host.
    ComPtr<IPoltFileInfo> info_;
    LONG options_;
};

// Sets a per-file code on every item, and the input's fingerprint when it has one.
void CodeItems(CPoltFileInfoList* list, PoltFonolixMatchCode code, IPoltFonolixFingerprint* fingerprint) {
    LONG n = 0;
    if (FAILED(list->get_Count(&n))) return;
    // List positions start at 1. An item that cannot be read is skipped, so one bad entry does not
    // keep the rest from being coded.
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IPoltFileInfo> item;
        if (FAILED(list->GetFileInfo(i, &item)) || !item) continue;
        item->put_FonolixMatchCode(code);
        if (fingerprint) item->put_Fingerprint(fingerprint);
    }
}

}  // namespace

HRESULT RunTrackID(CPOLTFonolixManager* manager, IPoltFileInfo* info, LONG options, LONG* match_code,
                   IPoltFileInfoList** pListOut) {
    if (!info) return E_INVALIDARG;
    CPoltFileInfo* own = AsOwnFileInfo(info);
    if (!own) return E_INVALIDARG;
    HRESULT hr = ApplyOptions(&options, own, nullptr);
    if (FAILED(hr)) return hr;
    // The wait comes before the job is made, so this run starts only after the earlier ones have
    // been waited for.
    manager->WaitForWorkerThreads();
    std::unique_ptr<TrackIDJob> job = MakeJob<TrackIDJob>(&hr, manager, info, options);
    if (!job) return hr;
    // On this route the job now belongs to the thread, and match_code and pListOut are not
    // written.
    if (options & FONOLIX_LOOKUP_ASYNC) return manager->StartWorkerThread(WorkerKind::TrackID, std::move(job));
    return job->Identify(match_code, pListOut);
}

HRESULT TrackIDCore(const Job& job, IPoltFileInfo* info, LONG options, LONG* code, IPoltFileInfoList** list,
                    LONG mode) {
    if (!info) return E_INVALIDARG;
    CPoltFileInfo* own = AsOwnFileInfo(info);
    if (!own) return E_INVALIDARG;
    // Set early so that a failure to create the list or the copy still leaves the caller with 1,
    // no match.
    if (code) *code = 1;
    ComPtr<CPoltFileInfoList> results;
    HRESULT hr = CPoltFileInfoList::Create(&results);
    if (FAILED(hr)) return hr;
    LONG matchCode = 1;
    LONG abort = 0;
    HRESULT identified = S_OK;
    BStr name;
    own->get_Filename(name.Out());

    ComPtr<IPoltFileInfoList> found;
    // With neither return flag set no lookup runs, `found` stays null and the empty-result branch
    // below takes over.
    if (options & FONOLIX_RETURN_ALL) {
        hr = IdentifyFile(job, own, &found, &identified, options, mode);
    } else if (options & FONOLIX_RETURN_SINGLE) {
        hr = IdentifyFileSingleResult(job, own, &found, &identified, options);
    }
    // A failed identification is not returned here: it adds nothing, and the count below decides
    // what happens. Only `identified` is looked at again, at the end.
    if (SUCCEEDED(hr) && found) results->AppendFileInfoListMatchesNoDuplicate(found.Get());
    found.Reset();

    ComPtr<IPoltFonolixFingerprint> fingerprint;
    own->get_Fingerprint(&fingerprint);
    LONG count = 0;
    results->get_Count(&count);
    // The list must not go out empty, so it gets a copy of the input's properties. Using a copy
    // lets the result codes be set on it rather than on the host's own record.
    if (count == 0) {
        ComPtr<CPoltFileInfo> copy;
        hr = CPoltFileInfo::Create(&copy);
        if (SUCCEEDED(hr)) hr = own->CopyPropertiesTo(copy.Get());
        if (FAILED(hr)) return hr;
        if (FAILED(results->AddFileInfo(copy.Get()))) {
            // The host's answer to this event picks the return value below: a request to abort
            // gives E_ABORT, otherwise E_FAIL. This path leaves `list` unwritten, so the results
            // reach the host only through the completion event.
            job.Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_Error, name.Get(), &abort);
            own->put_FonolixMatchCode(FONOLIX_MATCH_ERROR);
            results->AddFileInfo(own);
            results->SetListMatchCode(LIST_MATCH_ERROR);
            job.Events().Fire_TrackIDComplete(1, info, results.Get());
            return job.ShouldAbort(abort) ? E_ABORT : E_FAIL;
        }
        matchCode = 1;
        results->SetListMatchCode(LIST_MATCH_NONE);
    } else if (count == 1) {
        ComPtr<IPoltFileInfo> item;
        ComPtr<IPoltDisc> disc;
        if (SUCCEEDED(results->GetFileInfo(1, &item)) && item) {
            if (fingerprint) item->put_Fingerprint(fingerprint.Get());
            item->get_Disc(&disc);
        }
        // A disc is what makes a lone item count as a match. For example, one item with a disc
        // gives 2 under FONOLIX_RETURN_ALL alone and 3 under FONOLIX_RETURN_SINGLE, while one item
        // without a disc gives 1.
        if (disc && !(options & FONOLIX_RETURN_SINGLE)) {
            matchCode = 2;
            results->SetListMatchCode(LIST_MATCH_TRACK_MULTIPLE);
            item->put_FonolixMatchCode(FONOLIX_MATCH_ALL);
        } else if (disc) {
            // The item's own code is left alone here, because MakeSingleResultList has already set
            // it by confidence.
            matchCode = 3;
            results->SetListMatchCode(LIST_MATCH_TRACK_SINGLE);
        } else {
            matchCode = 1;
            results->SetListMatchCode(LIST_MATCH_NONE);
        }
    } else {
        matchCode = 2;
        results->SetListMatchCode(LIST_MATCH_TRACK_MULTIPLE);
        CodeItems(results.Get(), FONOLIX_MATCH_ALL, fingerprint.Get());
    }

    if (code) *code = matchCode;
    // A lookup failure counts only when nothing was matched: with two results and a failed lookup,
    // matchCode is 2 and the call returns S_OK.
    const bool failed = FAILED(identified) && matchCode == 1;
    if (failed) {
        results->SetListMatchCode(LIST_MATCH_ERROR);
        CodeItems(results.Get(), FONOLIX_MATCH_ERROR, fingerprint.Get());
    }
    // Done before the list is handed out and the event fired, so both show the expanded discs.
    if (mode == IDENTIFY_TRACK_ALL || mode == IDENTIFY_TRACK_SINGLE) ExpandTrackResultsToFullDisc(job, results.Get());
    if (list) {
        *list = results.Get();
        // The caller gets a reference of its own, since `results` drops its reference on return.
        results->AddRef();
    }
    job.Events().Fire_TrackIDComplete(matchCode, info, results.Get());
    return failed ? identified : S_OK;
}

HRESULT IdentifyFileSingleResult(const Job& job, IPoltFileInfo* info, IPoltFileInfoList** list, HRESULT* result,
                                 LONG options) {
    if (!result) return E_POINTER;
    *result = S_OK;
    CPoltFileInfo* own = AsOwnFileInfo(info);
    if (!own) return E_INVALIDARG;
    if (!list) return E_POINTER;
    ComPtr<IPoltFileInfoList> found;
    HRESULT hr = IdentifyFile(job, own, &found, result, options, IDENTIFY_TRACK_SINGLE);
    if (FAILED(hr)) return hr;
    // If IdentifyFile succeeds without giving a list, `found` is null and this returns
    // E_INVALIDARG, which TrackIDCore treats as no result.
    return MakeSingleResultList(found.Get(), list);
}

HRESULT MakeSingleResultList(IPoltFileInfoList* source, IPoltFileInfoList** out) {
    if (!source) return E_INVALIDARG;
    if (!out) return E_POINTER;
    ComPtr<IPoltFileInfo> item;
    HRESULT hr = source->GetFileInfo(1, &item);
    if (FAILED(hr)) return hr;
    if (!item) return E_FAIL;
    CPoltFileInfo* own = AsOwnFileInfo(item.Get());
    if (!own) return E_INVALIDARG;
    bool high = false;
    hr = own->IsHighConfidence(&high);
    if (FAILED(hr)) return hr;
    PoltFonolixMatchCode code = FONOLIX_MATCH_EXACT;
    // High confidence gives the exact code whatever the match type; the type is read only to tell
    // a fuzzy match from none.
    if (!high) {
        FonolixMatchType type = MATCH_TYPE_NONE;
        own->get_MatchType(&type);
        code = type == MATCH_TYPE_NONE ? FONOLIX_MATCH_NONE : FONOLIX_MATCH_FUZZY;
    }
    // The code is put on the item taken from `source`, and that same item then goes into the new
    // list.
    hr = own->put_FonolixMatchCode(code);
    if (FAILED(hr)) return hr;
    ComPtr<CPoltFileInfoList> single;
    hr = CPoltFileInfoList::Create(&single);
    if (FAILED(hr)) return hr;
    *out = single.Get();
    single->AddRef();
    hr = single->AddFileInfo(item.Get());
    if (FAILED(hr)) return hr;
    return single->SetListMatchCode(LIST_MATCH_TRACK_SINGLE);
}
