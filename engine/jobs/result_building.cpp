#include "engine/jobs/result_building.h"

#include "component/disc_ops.h"
#include "component/tag_for_track.h"
#include "engine/jobs/disc_operations.h"
#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// The caller's codes on a new result record, in the order the host sees them change, then the record
// appended to the list.
HRESULT AppendResult(IPoltFileInfoList* list, IPoltFileInfo* record, LONG matchType, LONG poltMatchCode,
                     LONG fonolixMatchCode) {
    CPoltFileInfo* own = AsOwnFileInfo(record);
    if (!own) return E_INVALIDARG;
    HRESULT hr = own->put_MatchType(matchType);
    if (SUCCEEDED(hr)) hr = own->put_POLTMatchCode(poltMatchCode);
    if (SUCCEEDED(hr)) hr = own->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(fonolixMatchCode));
    if (SUCCEEDED(hr)) hr = list->AddFileInfo(record);
    return hr;
}

// A record holding only the file name and the no-match codes.
HRESULT MakeNoMatchRecord(const BStr& filename, ComPtr<CPoltFileInfo>& record) {
    HRESULT hr = CPoltFileInfo::Create(&record);
    if (SUCCEEDED(hr)) hr = record->put_Filename(filename.Get());
    if (SUCCEEDED(hr)) hr = record->put_MatchType(MATCH_TYPE_NONE);
    if (SUCCEEDED(hr)) hr = record->put_FonolixMatchCode(FONOLIX_MATCH_NONE);
    return hr;
}

// The list code once the records are in: `withRecords` when there is one, else the no-match record and
// code 2.
HRESULT FinishResultList(IPoltFileInfoList* list, const BStr& filename, LONG withRecords) {
    LONG count = 0;
    HRESULT hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;
    if (count > 0) return list->SetListMatchCode(withRecords);
    ComPtr<CPoltFileInfo> none;
    hr = MakeNoMatchRecord(filename, none);
    if (SUCCEEDED(hr)) hr = list->AddFileInfo(none.Get());
    if (SUCCEEDED(hr)) hr = list->SetListMatchCode(LIST_MATCH_NONE);
    return hr;
}

// A new, empty result list handed out at once: the caller owns it whatever happens next.
HRESULT NewResultList(IPoltFileInfoList** out, ComPtr<CPoltFileInfoList>& list) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = CPoltFileInfoList::Create(&list);
    if (FAILED(hr)) return hr;
    *out = list.Get();
    (*out)->AddRef();
    return S_OK;
}

}  // namespace

HRESULT MakeResultFileInfo(const Job& job, const OLECHAR* filename, IPoltFileInfo* info, IPoltDisc* disc,
                           IPoltFileInfo** result, LONG useFullDisc) {
    if (!disc || !result) return E_INVALIDARG;
    *result = nullptr;
    CPoltFileInfo* source = AsOwnFileInfo(info);
    if (!source) return E_INVALIDARG;

    ComPtr<IPoltDisc> used;
    LONG trackCount = 0;
    HRESULT hr = S_OK;
    if (useFullDisc) {
        hr = job.Manager().GetFullDisc(disc, &used);
        if (FAILED(hr)) return hr;
        if (!used) return E_FAIL;
        hr = used->get_TrackCount(&trackCount);
        if (FAILED(hr)) return hr;
    } else {
        used = disc;
        trackCount = NamedTrackCount(disc);
    }
    LONG track = 0;
    hr = used->get_MatchedTrack(&track);
    if (FAILED(hr)) return hr;

    const BStr name(filename);
    if (filename && !name.Get()) return E_OUTOFMEMORY;
    ComPtr<CPoltFileInfo> record;
    hr = CPoltFileInfo::Create(&record);
    if (FAILED(hr)) return hr;
    record->put_Filename(name.Get());
    record->put_Disc(used.Get());
    record->put_TrackNum(track);
    record->put_TrackCount(trackCount);
    record->put_MatchType(MATCH_TYPE_UNKNOWN);

    // A disc without a matched track is refused here: the builder takes no track 0.
    ComPtr<IPoltTag> tag;
    hr = MakeTagForDiscTrack(name.Get(), used.Get(), track, &tag);
    if (FAILED(hr)) return hr;
    record->put_Tag(tag.Get());

    ComPtr<IPoltTag> origTag;
    if (SUCCEEDED(source->get_OrigTag(&origTag)) && origTag) record->put_OrigTag(origTag.Get());
    ComPtr<IPoltFileInfoList> wfList;
    if (SUCCEEDED(source->GetWFList(&wfList)) && wfList) record->PutWFList(wfList.Get());
    LONG options = 0;
    if (SUCCEEDED(source->get_Options(&options))) record->set_Options(options);

    *result = record.Detach();
    return hr;
}

HRESULT DiscToResultList(const Job& job, const OLECHAR* filename, IPoltFileInfo* info, IPoltDisc* disc,
                         IPoltFileInfoList** list, LONG poltMatchCode, LONG fonolixMatchCode, LONG matchType,
                         LONG useFullDisc) {
    ComPtr<CPoltFileInfoList> results;
    HRESULT hr = NewResultList(list, results);
    if (FAILED(hr)) return hr;
    const BStr name(filename);

    // A disc that gives no record is no error: the list then holds the no-match record.
    if (disc) {
        ComPtr<IPoltFileInfo> record;
        if (SUCCEEDED(MakeResultFileInfo(job, filename, info, disc, &record, useFullDisc)))
            AppendResult(results.Get(), record.Get(), matchType, poltMatchCode, fonolixMatchCode);
    }
    hr = FinishResultList(results.Get(), name, LIST_MATCH_TRACK_SINGLE);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT DiscListToResultList(const Job& job, const OLECHAR* filename, IPoltFileInfo* info, IPoltDiscs* discs,
                             IPoltFileInfoList** list, LONG poltMatchCode, LONG fonolixMatchCode, LONG matchType,
                             LONG useFullDisc, LONG keepAlbumLevelMatch) {
    ComPtr<CPoltFileInfoList> results;
    HRESULT hr = NewResultList(list, results);
    if (FAILED(hr)) return hr;
    const BStr name(filename);

    LONG count = 0;
    if (discs && FAILED(discs->get_Count(&count))) count = 0;
    // The first disc that gives no record ends the list; what is in stays.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltDisc> disc;
        if (FAILED(discs->GetDisc(i, &disc))) break;
        LONG type = matchType;
        LONG code = fonolixMatchCode;
        // A text answer that is an album's track list in step matched the album, not surely this track.
        if (IsTrackSequenceConsistent(job, discs, i)) {
            if (matchType == MATCH_TYPE_TXT_HINT || matchType == MATCH_TYPE_TXT) type = MATCH_TYPE_TXT_ALBUM_LEVEL;
            if (!keepAlbumLevelMatch) code = FONOLIX_MATCH_NONE;
        }
        ComPtr<IPoltFileInfo> record;
        if (FAILED(MakeResultFileInfo(job, filename, info, disc.Get(), &record, useFullDisc))) break;
        if (FAILED(AppendResult(results.Get(), record.Get(), type, poltMatchCode, code))) break;
    }
    hr = FinishResultList(results.Get(), name, LIST_MATCH_TRACK_MULTIPLE);
    return FAILED(hr) ? hr : S_OK;
}
