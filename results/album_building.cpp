// Album building: per-file result lists become album groups, one file per track of a disc, with the
// exact-or-fuzzy decision from each file's waveform evidence.
#include <map>

#include "component/disc_ops.h"
#include "idl/polt_control.h"
#include "results/file_names.h"
#include "results/fileinfolists.h"
#include "results/same_disc_cache.h"

using Guard = std::lock_guard<std::recursive_mutex>;
using platform::BStr;
using platform::ComPtr;

namespace {

// The waveform agreement of record `index` of `list`; 0 when the list cannot say.
HRESULT VerifyWaveform(IPoltFileInfoList* list, LONG index, LONG* result) {
    *result = 0;
    // Waveform agreement is only available from the project's own list class; another
    // implementation of the interface gives E_FAIL, with the result already zeroed.
    CPoltFileInfoList* own = AsOwnFileInfoList(list);
    if (!own) return E_FAIL;
    return own->VerifyWFAgainstInfo(index, result);
}

HRESULT NewList(IPoltFileInfoList** out) {
    CPoltFileInfoList* fresh = nullptr;
    HRESULT hr = CPoltFileInfoList::Create(&fresh);
    *out = fresh;
    return hr;
}

// The disc's "track_count"; a disc without one counts the tracks it holds.
HRESULT AlbumTrackCount(IPoltDisc* disc, LONG* count) {
    *count = NamedTrackCount(disc);
    return *count > 0 ? S_OK : disc->get_TrackCount(count);
}

// `readable` separates a genuine score of 0 from a score that could not be obtained.
// BuildAlbumMatch needs the difference when two records compete for one track.
LONG ScoreOf(IPoltFileInfo* record, bool* readable) {
    LONG score = 0;
    CPoltFileInfo* own = AsOwnFileInfo(record);
    *readable = own && SUCCEEDED(own->GetScore(&score));
    return score;
}

}  // namespace

HRESULT CPoltFileInfoLists::SetResultLists(IPoltFileInfoLists* lists) {
    if (!lists) return E_INVALIDARG;
    Guard guard(lock_);
    resultLists_ = lists;
    LONG count = 0;
    if (SUCCEEDED(lists->get_Count(&count))) resultListCount_ = count;
    processedCount_ = 0;
    return S_OK;
}

HRESULT CPoltFileInfoLists::GetResultLists(IPoltFileInfoLists** lists) {
    if (!lists) return E_INVALIDARG;
    Guard guard(lock_);
    *lists = ComPtr<IPoltFileInfoLists>(resultLists_).Detach();
    return S_OK;
}

// DiscMatch is the claim mark of album building: 1 keeps a record from seeding or joining another
// group, 0 leaves it free. Lists and records that cannot be fetched are passed over, so one of
// them does not stop the others from being marked.
HRESULT CPoltFileInfoLists::SetResultsListDiscMatches(BYTE flag) {
    Guard guard(lock_);
    if (!resultLists_) return E_FAIL;
    LONG lists = 0;
    HRESULT hr = resultLists_->get_Count(&lists);
    if (FAILED(hr)) return hr;
    for (LONG k = 1; k <= lists; ++k) {
        ComPtr<IPoltFileInfoList> rl;
        hr = resultLists_->GetFileInfoList(k, &rl);
        if (FAILED(hr) || !rl) continue;
        LONG records = 0;
        hr = rl->get_Count(&records);
        if (FAILED(hr)) continue;
        for (LONG j = 1; j <= records; ++j) {
            ComPtr<IPoltFileInfo> r;
            hr = rl->GetFileInfo(j, &r);
            if (FAILED(hr)) continue;
            if (CPoltFileInfo* own = AsOwnFileInfo(r.Get())) own->DiscMatch = flag;
        }
    }
    return hr;
}

// Walks the records of each result list in order and lets each unclaimed one seed a group.
// BuildAlbumMatch gathers the matching records of the other files and marks them claimed, so later
// iterations skip them. Without result lists there is nothing to do and the call succeeds, even
// with a null manager.
HRESULT CPoltFileInfoLists::BuildAlbumLists(IAlbumProgressSink* manager) {
    Guard guard(lock_);
    if (!resultLists_) return S_OK;
    if (!manager) return E_INVALIDARG;
    SameDiscScope sameDisc(this);
    // Claims left from an earlier run would make the walk skip those records, so they are cleared
    // together with the old groups.
    SetResultsListDiscMatches(0);
    ClearGroups();
    LONG n = 0;
    HRESULT hr = resultLists_->get_Count(&n);
    for (LONG i = 1; SUCCEEDED(hr) && i <= n; ++i) {
        ComPtr<IPoltFileInfoList> rl;
        hr = resultLists_->GetFileInfoList(i, &rl);
        if (FAILED(hr)) break;
        BStr name;
        hr = FirstFileName(rl.Get(), &name);
        if (FAILED(hr)) break;
        // A true answer from the sink ends the run with E_ABORT; groups added so far stay in the
        // collection, unsorted.
        if (manager->AlbumStatusUpdate(STATUS_ALBUMID_Processing, name.Get(), i, n)) {
            hr = E_ABORT;
            break;
        }
        LONG code = LIST_MATCH_ERROR;
        hr = rl->GetListMatchCode(&code);
        if (FAILED(hr)) break;
        if (code == LIST_MATCH_ERROR) {
            AddFileInfoList(rl.Get());
            continue;
        }
        LONG m = 0;
        hr = rl->get_Count(&m);
        for (LONG j = 1; SUCCEEDED(hr) && j <= m; ++j) {
            ComPtr<IPoltFileInfo> r;
            hr = rl->GetFileInfo(j, &r);
            if (FAILED(hr)) break;
            CPoltFileInfo* own = AsOwnFileInfo(r.Get());
            if (!own) {
                hr = E_FAIL;
                break;
            }
            if (own->DiscMatch.load() == 1) continue;
            // The seed is claimed before the search. BuildAlbumMatch takes the claim back if no
            // album forms or if a better record wins the seed's track.
            own->DiscMatch = 1;
            FonolixMatchType type = MATCH_TYPE_NONE;
            hr = own->get_MatchType(&type);
            if (FAILED(hr)) break;
            ComPtr<IPoltFileInfoList> group;
            // These two types skip the album search: the record gets a group of its own and stays
            // claimed, so no later seed can draw it in.
            if (type == MATCH_TYPE_NONE || type == MATCH_TYPE_TXT_ALBUM_LEVEL) {
                hr = NewList(&group);
                if (SUCCEEDED(hr)) hr = group->AddFileInfo(r.Get());
                if (SUCCEEDED(hr)) hr = group->SetListMatchCode(LIST_MATCH_NONE);
            } else {
                // `v` carries a value both ways: the seed's own waveform agreement goes in, the
                // album decision comes out. A failed check is not an error here, since the seed
                // then simply enters with no evidence.
                LONG v = 0;
                VerifyWaveform(rl.Get(), j, &v);
                hr = BuildAlbumMatch(r.Get(), &group, &v);
                if (FAILED(hr)) break;
                if (v == 1 || v == 2) {
                    // The repeat ends because the record that took the track stays claimed, so
                    // each new pass over the same seed has fewer free rivals.
                    hr = group->SetListMatchCode(LIST_MATCH_ALBUM_MULTIPLE);
                    // The seed lost its track to a better record: it is walked again.
                    if (own->DiscMatch.load() == 0) --j;
                } else {
                    // With decision 0 the returned group is empty, so the seed becomes its only
                    // record. Its claim has been released, and a later seed may still bring it
                    // into an album.
                    hr = group->AddFileInfo(r.Get());
                    if (SUCCEEDED(hr)) hr = group->SetListMatchCode(LIST_MATCH_NONE);
                }
            }
            if (FAILED(hr)) break;
            AddFileInfoList(group.Get());
        }
    }
    if (SUCCEEDED(hr)) hr = SortAlbumsByMatchTypeCountScore();
    return hr;
}

// On entry `albumCode` holds the seed's waveform agreement, on success the decision: 1 when some
// agreement was 1, 2 when too few records escaped agreement 2, 0 when no album forms. For 1 and 2
// the group holds one record per track and those records stay claimed; for 0 the group is empty
// and the holders are released.
HRESULT CPoltFileInfoLists::BuildAlbumMatch(IPoltFileInfo* seed, IPoltFileInfoList** group, LONG* albumCode) {
    // BuildAlbumLists already holds this lock when it calls here, which works only because the
    // mutex is recursive.
    Guard guard(lock_);
    if (!seed || !group || !albumCode) return E_INVALIDARG;
    if (!resultLists_) return E_UNEXPECTED;
    SameDiscScope sameDisc(this);
    BStr seedName;
    HRESULT hr = seed->get_Filename(seedName.Out());
    if (FAILED(hr)) return hr;
    ComPtr<IPoltDisc> seedDisc;
    hr = seed->get_Disc(&seedDisc);
    if (FAILED(hr)) return hr;
    if (!seedDisc) return E_POINTER;
    LONG seedTrack = 0;
    hr = seedDisc->get_MatchedTrack(&seedTrack);
    if (FAILED(hr)) return hr;
    LONG trackCount = 0;
    hr = AlbumTrackCount(seedDisc.Get(), &trackCount);
    if (FAILED(hr)) return hr;

    ComPtr<IPoltFileInfoList> fresh;
    // A seed whose track lies outside the album takes no slot: no album forms around it, and the caller
    // gives it a group of its own.
    if (seedTrack < 1 || seedTrack > trackCount) {
        if (CPoltFileInfo* own = AsOwnFileInfo(seed)) own->DiscMatch = 0;
        *albumCode = 0;
        hr = NewList(&fresh);
        if (SUCCEEDED(hr)) *group = fresh.Detach();
        return hr;
    }

    // Holders by track number; only numbers 1..trackCount take a slot.
    std::map<LONG, ComPtr<IPoltFileInfo>> holders;
    // The seed takes the first slot, so `found` starts at 1 and can serve as a divisor below.
    holders[seedTrack] = seed;
    LONG found = 1;
    LONG fuzzy = 0;
    // A seed with agreement 2 is only counted; the code goes back to 0 so that the share of such
    // records decides at the end. An incoming 1 is kept and settles the decision at once.
    if (*albumCode == 2) {
        fuzzy = 1;
        *albumCode = 0;
    }
    LONG lists = 0;
    hr = resultLists_->get_Count(&lists);
    if (FAILED(hr)) return hr;
    for (LONG k = 1; k <= lists; ++k) {
        ComPtr<IPoltFileInfoList> rl;
        hr = resultLists_->GetFileInfoList(k, &rl);
        if (FAILED(hr)) return hr;
        BStr named;
        hr = FirstFileName(rl.Get(), &named);
        if (FAILED(hr)) return hr;
        // One file can fill only one track, so lists of the seed's own file are left out.
        if (SameFileName(named, seedName)) continue;
        LONG records = 0;
        hr = rl->get_Count(&records);
        if (FAILED(hr)) return hr;
        for (LONG j = 1; j <= records; ++j) {
            ComPtr<IPoltFileInfo> r;
            hr = rl->GetFileInfo(j, &r);
            if (FAILED(hr)) return hr;
            CPoltFileInfo* own = AsOwnFileInfo(r.Get());
            if (!own) return E_FAIL;
            if (own->DiscMatch.load() == 1) continue;
            ComPtr<IPoltDisc> disc;
            hr = r->get_Disc(&disc);
            if (FAILED(hr)) return hr;
            if (!SameDisc(seedDisc.Get(), disc.Get())) continue;
            LONG t = 0;
            hr = r->get_TrackNum(&t);
            if (FAILED(hr)) return hr;
            // A track outside the album takes no slot; the record stays free for another group.
            if (t < 1 || t > trackCount) continue;
            auto held = holders.find(t);
            if (held != holders.end()) {
                bool mine = false, theirs = false;
                LONG myScore = ScoreOf(r.Get(), &mine);
                LONG holderScore = ScoreOf(held->second.Get(), &theirs);
                // A holder whose score cannot be read is not higher; a newcomer's unreadable score is not higher.
                if (!mine || (theirs && myScore <= holderScore)) continue;
                // The displaced record is free again for another group. It may be the seed itself,
                // which BuildAlbumLists detects by this 0. `found` stays as it is, because it
                // counts filled tracks and not records tried.
                if (CPoltFileInfo* holder = AsOwnFileInfo(held->second.Get())) holder->DiscMatch = 0;
                held->second = r;
            } else {
                holders.emplace(t, r);
                ++found;
            }
            own->DiscMatch = 1;
            // Once the code is 1 nothing below changes it, so further waveform checks are skipped.
            if (*albumCode != 1) {
                LONG v = 0;
                hr = VerifyWaveform(rl.Get(), j, &v);
                if (FAILED(hr)) return hr;
                if (v == 1) *albumCode = 1;
                if (v == 2) ++fuzzy;
            }
            // The list has given its one record to this album. A record that lost the score
            // comparison does not get here, so the next record of the same list is still tried.
            break;
        }
    }
    // `group` and `fresh` refer to the same list, so records added through `fresh` below reach the
    // caller.
    hr = NewList(&fresh);
    if (FAILED(hr)) return hr;
    *group = ComPtr<IPoltFileInfoList>(fresh).Detach();
    // Integer percentage of records not counted as fuzzy. With 4 found and 3 fuzzy it is 25,
    // giving code 2; with 4 found and 2 fuzzy it is exactly 50, so the code stays 0 and no album
    // forms.
    if (*albumCode != 1 && (found - fuzzy) * 100 / found < 50) *albumCode = 2;
    // The map is ordered by key, so the records enter the group in ascending track order.
    for (auto& [track, holder] : holders) {
        if (*albumCode == 1 || *albumCode == 2) {
            hr = fresh->AddFileInfo(holder.Get());
            if (FAILED(hr)) return hr;
        } else if (CPoltFileInfo* own = AsOwnFileInfo(holder.Get())) {
            own->DiscMatch = 0;
        }
    }
    return S_OK;
}
