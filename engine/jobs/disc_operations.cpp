#include "engine/jobs/disc_operations.h"

#include <algorithm>
#include <cstdint>

#include "component/disc_ops.h"
#include "component/tag_for_track.h"
#include "engine/disc_choice.h"
#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "platform/bstr.h"
#include "platform/comptr.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// Reach of the album window on each side of the tested position.
constexpr int64_t kWindowReach = 3;
// Positions in step (the tested one included) that make an album's track list.
constexpr LONG kPositionsInStep = 3;

LONG ListMatchCode(IPoltFileInfoList* list, HRESULT* hr) {
    LONG code = LIST_MATCH_NONE;
    *hr = list->GetListMatchCode(&code);
    return code;
}

// Gives one record `disc` and a tag rebuilt from it for the record's own track; false at the first step
// that fails (the record then stays partly updated).
bool PutDiscAndTag(IPoltFileInfo* record, IPoltDisc* disc, LONG track) {
    if (FAILED(record->put_Disc(disc))) return false;
    BStr filename;
    if (FAILED(record->get_Filename(filename.Out()))) return false;
    ComPtr<IPoltTag> tag;
    if (FAILED(MakeTagForDiscTrack(filename.Get(), disc, track, &tag)) || !tag) return false;
    return SUCCEEDED(record->put_Tag(tag.Get()));
}

// The disc of the first record whose disc is full; null when none is.
ComPtr<IPoltDisc> FirstFullDisc(IPoltFileInfoList* list, LONG count) {
    for (LONG k = 1; k <= count; ++k) {
        ComPtr<IPoltDisc> disc;
        if (FAILED(list->GetFileInfoFields(k, nullptr, nullptr, nullptr, nullptr, nullptr, &disc, nullptr)) || !disc)
            continue;
        bool full = false;
        if (SUCCEEDED(IsFullDisc(disc.Get(), &full)) && full) return disc;
    }
    return nullptr;
}

}  // namespace

bool IsTrackSequenceConsistent(const Job&, IPoltDiscs* discs, LONG i) {
    if (!discs) return false;
    LONG n = 0;
    if (FAILED(discs->get_Count(&n)) || n < kPositionsInStep || i < 1 || i > n) return false;
    ComPtr<IPoltDisc> disc;
    if (FAILED(discs->GetDisc(i, &disc)) || !disc) return false;
    LONG track = 0;
    if (FAILED(disc->get_MatchedTrack(&track)) || track == 0) return false;
    // Without "track_count" the album has no track after this one, so the window stays too small.
    const LONG albumTracks = NamedTrackCount(disc.Get());

    // 64-bit: track numbers come from the component and may be anything.
    const int64_t at = i;
    int64_t lo = std::max<int64_t>(at - kWindowReach, 1);
    int64_t hi = std::min<int64_t>(at + kWindowReach, n);
    const int64_t before = int64_t{track} - 1;
    const int64_t after = int64_t{albumTracks} - track;
    if (at - lo > before) lo = at - before;
    if (hi - at > after) hi = at + after;
    if (hi - lo + 1 < kPositionsInStep) return false;

    LONG inStep = 1;
    for (int64_t j = lo; j <= hi; ++j) {
        if (j == at) continue;
        ComPtr<IPoltDisc> other;
        if (FAILED(discs->GetDisc(static_cast<LONG>(j), &other)) || !other) continue;
        LONG otherTrack = 0;
        if (FAILED(other->get_MatchedTrack(&otherTrack)) || otherTrack == 0) continue;
        if (int64_t{track} - otherTrack != at - j || !IsSameDisc(disc.Get(), other.Get(), 0)) continue;
        if (++inStep >= kPositionsInStep) return true;
    }
    return false;
}

HRESULT EnsureDiscTrackNum(const Job&, const OLECHAR* filename, IPoltTag* tag, IPoltDisc* disc) {
    if (!disc) return E_POINTER;
    LONG track = 0;
    if (FAILED(disc->get_MatchedTrack(&track))) track = 0;
    if (track != 0) return S_OK;
    HRESULT hr = InferTrackNumFromText(filename, tag, disc, &track);
    if (FAILED(hr)) return hr;
    return disc->put_MatchedTrack(track);
}

HRESULT ExpandTrackResultsToFullDisc(const Job& job, IPoltFileInfoList* list) {
    if (!list) return E_INVALIDARG;
    HRESULT hr = S_OK;
    const LONG code = ListMatchCode(list, &hr);
    if (FAILED(hr)) return hr;
    if (code != LIST_MATCH_TRACK_SINGLE && code != LIST_MATCH_TRACK_MULTIPLE) return S_FALSE;
    LONG count = 0;
    hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;

    // A record that cannot be updated keeps what it has and the next one is tried.
    for (LONG k = 1; k <= count; ++k) {
        ComPtr<IPoltFileInfo> record;
        if (FAILED(list->GetFileInfo(k, &record)) || !record) continue;
        ComPtr<IPoltDisc> disc;
        if (FAILED(record->get_Disc(&disc)) || !disc) continue;
        ComPtr<IPoltDisc> full;
        if (FAILED(job.Manager().GetFullDisc(disc.Get(), &full)) || !full) continue;
        LONG track = 0;
        if (FAILED(record->get_TrackNum(&track))) continue;
        PutDiscAndTag(record.Get(), full.Get(), track);
    }
    return S_OK;
}

HRESULT ApplyFullDiscToAlbumList(const Job& job, IPoltFileInfoList* list) {
    if (!list) return E_INVALIDARG;
    HRESULT hr = S_OK;
    const LONG code = ListMatchCode(list, &hr);
    if (FAILED(hr)) return hr;
    if (code == LIST_MATCH_ERROR || code == LIST_MATCH_NONE) return S_FALSE;
    LONG count = 0;
    hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;

    ComPtr<IPoltDisc> full = FirstFullDisc(list, count);
    if (!full) {
        ComPtr<IPoltDisc> first;
        hr = list->GetFileInfoFields(1, nullptr, nullptr, nullptr, nullptr, nullptr, &first, nullptr);
        if (FAILED(hr)) return hr;
        if (!first) return E_FAIL;
        hr = job.Manager().GetFullDisc(first.Get(), &full);
        if (FAILED(hr)) return hr;
        if (!full) return E_FAIL;
    }

    // Each record gets a copy of its own, matched to its own track.
    for (LONG k = 1; k <= count; ++k) {
        ComPtr<IPoltDisc> clone;
        if (FAILED(full->Clone(&clone)) || !clone) continue;
        ComPtr<IPoltFileInfo> record;
        if (FAILED(list->GetFileInfo(k, &record)) || !record) continue;
        LONG track = 0;
        if (FAILED(record->get_TrackNum(&track)) || track == 0) continue;
        if (FAILED(clone->put_MatchedTrack(track))) continue;
        PutDiscAndTag(record.Get(), clone.Get(), track);
    }
    return S_OK;
}
