#include "engine/jobs/lookup_queries.h"

#include <memory>
#include <utility>

#include "engine/events.h"
#include "component/itunes_ids.h"
#include "engine/jobs/acquisition.h"
#include "engine/jobs/disc_operations.h"
#include "engine/jobs/job.h"
#include "engine/jobs/result_building.h"
#include "engine/jobs/result_fetch.h"
#include "component/tag_copy.h"
#include "idl/polt_control.h"
#include "component/control_object.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfo.h"

using platform::BStr;
using platform::ComPtr;

namespace {

constexpr LONG kIdBufferSize = 1024;

// Fires a status event for `filename`; true when the job is to stop. The identifier lookups stop only
// on an Abort of exactly 1.
bool StatusAborts(const Job& job, LONG status, const OLECHAR* filename, bool onlyOnOne) {
    LONG abort = 0;
    job.Events().Fire_TrackIDStatusUpdate(status, filename, &abort);
    if (onlyOnOne && abort != 1) abort = 0;
    return job.ShouldAbort(abort);
}

// The tag the text lookup sends: `tag` itself, or a copy without its identifier when it carries one, so
// the host's tag (the record's scoring source too) keeps it.
HRESULT TagForTextQuery(IPoltTag* tag, ComPtr<IPoltTag>* query) {
    *query = tag;
    if (!tag) return S_OK;
    BStr id;
    if (FAILED(tag->get_IdText(id.Out())) || id.Empty()) return S_OK;
    ComPtr<IPoltTag> copy;
    HRESULT hr = CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&copy));
    if (SUCCEEDED(hr) && !copy) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = CopyTag(copy.Get(), tag);
    BStr empty(u"");
    if (SUCCEEDED(hr)) hr = copy->put_IdText(empty.Get());
    if (FAILED(hr)) {
        query->Reset();
        return hr;
    }
    *query = std::move(copy);
    return S_OK;
}

// Without a lookup service (a job that started uninitialised and got past its abort test) nothing is asked.
constexpr HRESULT kNoService = E_UNEXPECTED;

}  // namespace

HRESULT IdentifyByTagIds(const Job& job, CPoltFileInfo* info, IPoltFileInfoList** list, HRESULT* lookupHr,
                         LONG options) {
    if (!lookupHr) return E_POINTER;
    *lookupHr = S_OK;
    if (!info) return E_INVALIDARG;
    if (!list) return E_POINTER;
    BStr name;
    HRESULT hr = info->get_Filename(name.Out());
    if (FAILED(hr)) return hr;
    hr = EnsureTag(job, info, options);
    if (FAILED(hr)) return hr;
    ComPtr<IPoltTag> tag;
    info->get_Tag(&tag);
    if (!tag) return hr;

    BStr id;
    HRESULT pending = tag->get_IdText(id.Out());
    LONG matchType = MATCH_TYPE_NONE;
    ComPtr<IPoltDisc> disc;
    IPoltDiscMatcher* service = job.Lookup();
    if (SUCCEEDED(pending) && !id.Empty()) {
        if (StatusAborts(job, STATUS_FONOLIX_LookingUpText, name.Get(), true)) return E_ABORT;
        LONG unused = 0;
        *lookupHr = service ? service->LookupByTagId(id.Get(), 0, &unused, &disc) : kNoService;
        if (SUCCEEDED(*lookupHr)) {
            matchType = MATCH_TYPE_TAGID;
        } else {
            disc.Reset();
        }
    }
    if (!disc) {
        OLECHAR idB[kIdBufferSize] = {};
        OLECHAR idA[kIdBufferSize] = {};
        LONG track = 0;
        pending = GetITunesIDs(name.Get(), tag.Get(), idB, kIdBufferSize, idA, kIdBufferSize, &track);
        if (SUCCEEDED(pending) && idA[0] && idB[0] && track != 0) {
            if (StatusAborts(job, STATUS_FONOLIX_LookingUpText, name.Get(), true)) return E_ABORT;
            BStr a(idA), b(idB);
            *lookupHr = service ? service->LookupByIds(a.Get(), b.Get(), 0, 0, 0, &disc) : kNoService;
            if (FAILED(*lookupHr)) disc.Reset();
            if (disc) {
                LONG count = 0;
                if (FAILED(disc->get_TrackCount(&count))) count = 0;
                if (track <= count) {
                    disc->put_MatchedTrack(track);
                    matchType = MATCH_TYPE_ITUNESID;
                } else {
                    disc.Reset();  // the tag's track is not on that disc
                }
            }
        }
    }
    if (SUCCEEDED(*lookupHr) && disc) {
        hr = EnsureDiscTrackNum(job, name.Get(), tag.Get(), disc.Get());
        if (FAILED(hr)) return hr;
        return DiscToResultList(job, name.Get(), info, disc.Get(), list, POLT_LOOKUP_SINGLE, FONOLIX_MATCH_EXACT,
                                matchType, 1);
    }
    return pending;
}

HRESULT WaveformLookupHelper(const Job& job, CPoltFileInfo* info, IPoltFileInfoList** wfList, HRESULT* lookupHr,
                             LONG options) {
    if (!info) return E_INVALIDARG;
    if (!lookupHr || !wfList) return E_POINTER;
    *lookupHr = S_OK;
    if (options & FONOLIX_DISABLE_WF_QUERIES) return S_OK;
    ComPtr<IPoltFileInfoList> existing;
    HRESULT hr = info->GetWFList(&existing);
    if (FAILED(hr)) return hr;
    if (existing) {
        *wfList = existing.Detach();  // a file is looked up by waveform at most once
        return S_OK;
    }
    if (EnsureFingerprint(job, info, options) == E_ABORT) return E_ABORT;
    ComPtr<IPoltFonolixFingerprint> fingerprint;
    hr = info->get_Fingerprint(&fingerprint);
    if (FAILED(hr)) return hr;
    if (!fingerprint) return S_OK;

    // Read in order up to the first failure; the lookup goes out with what was read.
    BStr type, version, signature;
    if (SUCCEEDED(fingerprint->get_Type(type.Out())) && SUCCEEDED(fingerprint->get_Version(version.Out())))
        fingerprint->get_Signature(signature.Out());
    BStr name;
    info->get_Filename(name.Out());
    if (StatusAborts(job, STATUS_FONOLIX_LookingUpWaveForm, name.Get(), false)) return E_ABORT;

    LONG code = POLT_LOOKUP_NONE;
    ComPtr<IPoltFileInfoList> results;
    {
        LookupLockHold hold(job.LookupLock(), u"WaveformLookupHelper");
        IPoltDiscMatcher* service = job.Lookup();
        *lookupHr = service ? service->LookupWaveform(type.Get(), version.Get(), signature.Get(), 0, &code) : kNoService;
        if (SUCCEEDED(*lookupHr)) RunLookupQuery(job, name.Get(), info, code, MATCH_TYPE_WF, 1, &results);
    }
    // Kept for a later waveform step of the same record; a failing store keeps the results all the same.
    if (results) info->PutWFList(results.Get());
    *wfList = results.Detach();
    return S_OK;
}

HRESULT TextLookupHelper(const Job& job, const OLECHAR* filename, CPoltFileInfo* info, IPoltFileInfoList** list,
                         HRESULT* lookupHr, LONG options, LONG keepAlbumLevelMatch) {
    if (!lookupHr) return E_POINTER;
    *lookupHr = S_OK;
    if (!info) return E_INVALIDARG;
    if (!list) return E_POINTER;
    if (options & FONOLIX_DISABLE_TEXT_QUERIES) return S_OK;
    if (EnsureTag(job, info, options) == E_ABORT) return E_ABORT;
    ComPtr<IPoltTag> tag;
    info->get_Tag(&tag);
    if (StatusAborts(job, STATUS_FONOLIX_LookingUpText, filename, false)) return E_ABORT;

    LONG code = POLT_LOOKUP_NONE;
    ComPtr<IPoltTag> query;
    HRESULT queryHr = TagForTextQuery(tag.Get(), std::addressof(query));
    BStr infoName;
    info->get_Filename(infoName.Out());
    LookupLockHold hold(job.LookupLock(), u"TextLookupHelper");
    if (FAILED(queryHr)) {
        *lookupHr = queryHr;
    } else {
        BStr title;
        if (query) query->get_Title(title.Out());
        // Without a title the service may take its texts from the file name.
        BSTR nameArg = (!title.Empty() || (options & FONOLIX_DISABLE_FILENAME_PARSING)) ? nullptr : infoName.Get();
        IPoltDiscMatcher* service = job.Lookup();
        *lookupHr = service ? service->LookupText(nameArg, query.Get(), 0, &code) : kNoService;
        if (FAILED(*lookupHr)) code = POLT_LOOKUP_NONE;
    }
    return RunLookupQuery(job, filename, info, code, MATCH_TYPE_TXT, keepAlbumLevelMatch, list);
}

HRESULT RunLookupQuery(const Job& job, const OLECHAR* filename, CPoltFileInfo* info, LONG lookupCode, LONG matchType,
                       LONG keepAlbumLevelMatch, IPoltFileInfoList** list) {
    if (!info) return E_INVALIDARG;
    if (!list) return E_POINTER;
    ComPtr<IPoltDisc> disc;
    ComPtr<IPoltDiscs> discs;
    if (lookupCode == POLT_LOOKUP_SINGLE) {
        if (FAILED(GetLookupResultDisc(job, &disc))) disc.Reset();
    } else if (lookupCode == POLT_LOOKUP_FUZZY_MULTI || lookupCode == POLT_LOOKUP_EXACT_MULTI) {
        if (FAILED(GetLookupResultDiscs(job, &discs))) discs.Reset();
    }
    if (discs && !disc)
        return DiscListToResultList(job, filename, info, discs.Get(), list, lookupCode, FONOLIX_MATCH_EXACT, matchType,
                                    0, keepAlbumLevelMatch);
    return DiscToResultList(job, filename, info, disc.Get(), list, lookupCode, FONOLIX_MATCH_EXACT, matchType, 0);
}
