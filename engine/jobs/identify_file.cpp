/*
 * Identifies one file in stages: tag identifiers, the waveform, then text lookups on the
 * waveform's candidates, on the file's own text and on its album and title. The stages append to
 * one shared result list, and what it holds helps decide whether later stages still run. The
 * mode's rules and the option bits together choose the stages and the early exits. A stage that
 * fails is passed over, while E_ABORT ends the run at once.
 */
#include "engine/jobs/identify_file.h"

#include "engine/events.h"
#include "engine/jobs/job.h"
#include "engine/jobs/lookup_queries.h"
#include "results/waveform_candidates.h"
#include "idl/polt_control.h"
#include "component/control_object.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolist.h"

using platform::BStr;
using platform::ComPtr;

namespace {

struct ModeRules {
    bool forcesPrefer;         // FONOLIX_PREFER_WF_MATCHES and FONOLIX_PREFER_WF_QUERIES taken as set
    bool forcesExtra;          // FONOLIX_EXTRA_TEXT_QUERIES taken as set
    bool stopsAfterTagIds;     // a tag-identifier result ends the identification
    bool stopsOnGoodWaveform;  // a waveform result scoring 90 or more ends it (without EXTRA)
    bool firstCandidateOnly;
    LONG keepAlbumLevelMatch;
};

// The single modes force the PREFER pair, so they skip text lookups once a result exists unless
// the caller sets EXTRA. The other modes force EXTRA and go on to the text stages whatever was
// found.
ModeRules RulesFor(LONG mode) {
    switch (mode) {
        case IDENTIFY_TRACK_ALL: return {false, true, false, false, false, 1};
        case IDENTIFY_TRACK_SINGLE: return {true, false, true, true, false, 1};
        case IDENTIFY_ALBUM_SINGLE: return {true, false, true, false, true, 0};
        default: return {false, true, false, false, false, 0};  // AlbumID, LibraryID
    }
}

// Adds a stage's results: items with a disc and a real per-file code, one per disc track.
bool AddResults(CPoltFileInfoList* results, HRESULT stageHr, IPoltFileInfoList* found) {
    // True does not mean that something was added, since the append leaves items out; a caller
    // that needs a result must check the count too.
    return SUCCEEDED(stageHr) && found && SUCCEEDED(results->AppendFileInfoListMatchesNoDuplicate(found));
}

// Gives every item of a text stage's list its match type and the file's own tag to be scored against.
void MarkItems(IPoltFileInfoList* list, LONG matchType, IPoltTag* origTag) {
    LONG n = 0;
    if (FAILED(list->get_Count(&n))) return;
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IPoltFileInfo> item;
        if (FAILED(list->GetFileInfo(i, &item))) continue;
        CPoltFileInfo* own = AsOwnFileInfo(item.Get());
        // An item that AsOwnFileInfo turns down stays unmarked but remains in the list and is
        // still offered to the results.
        if (!own) continue;
        own->put_MatchType(matchType);
        if (origTag) own->put_OrigTag(origTag);
    }
}

// Text lookups with the artist and title of each waveform candidate. Only E_ABORT counts.
HRESULT CandidateStage(const Job& job, CPoltFileInfoList* results, IPoltFileInfoList* wfList, const OLECHAR* name,
                       IPoltTag* ownTag, HRESULT* textStatus, LONG options, const ModeRules& rules) {
    ComPtr<IPoltFileInfoList> candidates;
    BuildWaveformResultInfos(wfList, &candidates);
    // Success is judged by the pointer alone: without a candidate list there is nothing to look
    // up, which is no error.
    if (!candidates) return S_OK;
    LONG n = 0;
    if (FAILED(candidates->get_Count(&n))) return S_OK;
    // Only IDENTIFY_ALBUM_SINGLE sets this, and as that mode also forces preferQueries, the stage
    // runs there only with EXTRA.
    if (rules.firstCandidateOnly && n > 1) n = 1;
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IPoltFileInfo> candidate;
        CPoltFileInfo* own = nullptr;
        if (SUCCEEDED(candidates->GetFileInfo(i, &candidate))) own = AsOwnFileInfo(candidate.Get());
        if (own) {
            ComPtr<IPoltFileInfoList> found;
            HRESULT hr = TextLookupHelper(job, name, own, &found, textStatus, options, rules.keepAlbumLevelMatch);
            if (hr == E_ABORT) return E_ABORT;
            if (SUCCEEDED(hr) && found) {
                MarkItems(found.Get(), MATCH_TYPE_TXT_ON_WF, ownTag);
                AddResults(results, hr, found.Get());
            }
        }
        // Asked after each candidate, even one whose lookup failed, so the host can stop between
        // lookups; abort starts at 0, so a host that leaves it alone lets the run go on.
        LONG abort = 0;
        job.Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_CheckForAbort, nullptr, &abort);
        if (job.ShouldAbort(abort)) return E_ABORT;
    }
    return S_OK;
}

// A text lookup with only the tag's album and title, when no result has that album yet. Failures to
// build the query end this stage only.
HRESULT AlbumAndTitleStage(const Job& job, CPoltFileInfoList* results, CPoltFileInfo* info, const OLECHAR* name,
                           HRESULT* textStatus, LONG options, LONG keepAlbumLevelMatch) {
    ComPtr<IPoltTag> tag;
    info->get_Tag(&tag);
    if (!tag) return S_OK;
    BStr album;
    // An album that an earlier stage already found is not queried again.
    if (FAILED(tag->get_Album(album.Out())) || album.Empty() || results->IsAlbumInList(album.Get())) return S_OK;
    ComPtr<IPoltTag> query;
    if (FAILED(CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&query))) || !query)
        return S_OK;
    // A fresh tag and record carry the reduced query, so the file's own record keeps its full tag.
    query->put_Album(album.Get());
    BStr title;
    if (SUCCEEDED(tag->get_Title(title.Out())) && !title.Empty()) query->put_Title(title.Get());
    ComPtr<CPoltFileInfo> queryInfo;
    if (FAILED(CPoltFileInfo::Create(&queryInfo)) || !queryInfo) return S_OK;
    BStr queryName(name);
    queryInfo->put_Filename(queryName.Get());
    queryInfo->put_Tag(query.Get());
    ComPtr<IPoltFileInfoList> found;
    HRESULT hr = TextLookupHelper(job, name, queryInfo.Get(), &found, textStatus, options, keepAlbumLevelMatch);
    if (hr == E_ABORT) return E_ABORT;
    if (SUCCEEDED(hr) && found) {
        // Scored against the file's full tag, not the reduced query, which would hide differences
        // in the other fields.
        MarkItems(found.Get(), MATCH_TYPE_ALBUM_AND_TITLE, tag.Get());
        AddResults(results, hr, found.Get());
    }
    return S_OK;
}

}  // namespace

HRESULT IdentifyFile(const Job& job, CPoltFileInfo* info, IPoltFileInfoList** list, HRESULT* result, LONG options,
                     LONG mode) {
    // Tested first because it is written at once. It holds S_OK even when a bad argument is then
    // refused, so a caller has to check the return value before this one.
    if (!result) return E_POINTER;
    *result = S_OK;
    if (!info) return E_INVALIDARG;
    if (!list) return E_POINTER;
    ComPtr<CPoltFileInfoList> results;
    HRESULT hr = CPoltFileInfoList::Create(&results);
    if (FAILED(hr)) return hr;
    *list = results.Get();
    // The local pointer drops its reference on return, so the caller's pointer needs one of its
    // own.
    results->AddRef();
    const ModeRules rules = RulesFor(mode);

    // E_FAIL from the start, so a stage that is skipped does not look like a success below. The
    // three text stages share textStatus.
    HRESULT tagStatus = E_FAIL, waveStatus = E_FAIL, textStatus = E_FAIL;
    ComPtr<IPoltFileInfoList> tagList, waveList, textList;
    hr = IdentifyByTagIds(job, info, &tagList, &tagStatus, options);
    if (hr == E_ABORT) return E_ABORT;
    AddResults(results.Get(), hr, tagList.Get());
    // The count is taken after the append, so a tag lookup whose items were all left out does not
    // stop the run.
    if (rules.stopsAfterTagIds && CountOf(results.Get()) >= 1) return S_OK;

    const bool preferMatches = rules.forcesPrefer || (options & FONOLIX_PREFER_WF_MATCHES);
    const bool preferQueries = rules.forcesPrefer || (options & FONOLIX_PREFER_WF_QUERIES);
    const bool extra = rules.forcesExtra || (options & FONOLIX_EXTRA_TEXT_QUERIES);
    const bool noText = (options & FONOLIX_DISABLE_TEXT_LOOKUPS) != 0;

    hr = WaveformLookupHelper(job, info, &waveList, &waveStatus, options);
    if (hr == E_ABORT) return E_ABORT;
    // Only IDENTIFY_TRACK_SINGLE can stop here, and tag results would have ended it above, so the
    // items are all from the waveform. Sorting first makes item 1 the best one: a score of 90
    // returns, 89 goes on to the text stages.
    if (AddResults(results.Get(), hr, waveList.Get()) && rules.stopsOnGoodWaveform && !extra &&
        CountOf(results.Get()) > 0 && SUCCEEDED(results->SortItemsByMatchQuality())) {
        ComPtr<IPoltFileInfo> best;
        CPoltFileInfo* own = nullptr;
        if (SUCCEEDED(results->GetFileInfo(1, &best))) own = AsOwnFileInfo(best.Get());
        LONG score = 0;
        if (own && SUCCEEDED(own->GetScore(&score)) && score > 89) return S_OK;
    }

    BStr name;
    info->get_Filename(name.Out());
    ComPtr<IPoltTag> ownTag;
    info->get_Tag(&ownTag);
    // With preferQueries set and no EXTRA this stage is left out, even when the waveform gave
    // candidates.
    if (waveList && (!preferQueries || extra)) {
        hr = CandidateStage(job, results.Get(), waveList.Get(), name.Get(), ownTag.Get(), &textStatus, options, rules);
        if (hr == E_ABORT) return E_ABORT;
    }

    // For a single mode without EXTRA this comes down to an empty result list: one waveform match
    // scoring 50 is enough to skip both lookups below.
    if ((CountOf(results.Get()) == 0 || (!preferMatches && !preferQueries) || extra) && !noText) {
        hr = TextLookupHelper(job, name.Get(), info, &textList, &textStatus, options, rules.keepAlbumLevelMatch);
        if (hr == E_ABORT) return E_ABORT;
        AddResults(results.Get(), hr, textList.Get());
        hr = AlbumAndTitleStage(job, results.Get(), info, name.Get(), &textStatus, options, rules.keepAlbumLevelMatch);
        if (hr == E_ABORT) return E_ABORT;
    }

    const bool tagFailed = !tagList || FAILED(tagStatus);
    const bool textFailed = (!textList || FAILED(textStatus)) &&
                            !(options & (FONOLIX_DISABLE_TEXT_LOOKUPS | FONOLIX_DISABLE_TEXT_QUERIES));
    const bool waveFailed = (!waveList || FAILED(waveStatus)) && !(options & FONOLIX_DISABLE_WF_QUERIES);
    // Of several failures the text status is reported first, then the waveform's, then the tag's.
    // E_FAIL remains for stages that reported success but gave no list.
    if (tagFailed && textFailed && waveFailed) {
        *result = FAILED(textStatus) ? textStatus
                  : FAILED(waveStatus) ? waveStatus
                  : FAILED(tagStatus)  ? tagStatus
                                       : E_FAIL;
    }
    results->SortItemsByMatchQuality();
    // The list is usable whatever the last stage call gave.
    return S_OK;
}
