// CPoltFileInfoList members that work on the list as a whole: score, merging, folder and batch
// extraction, the waveform check, searches by disc and match type, and full-data retrieval.
#include <cstdint>

#include "component/disc_ops.h"
#include "component/tag_for_track.h"
#include "idl/polt_control.h"
#include "matching/string_helpers.h"
#include "matching/text_distance.h"
#include "results/com_util.h"
#include "results/comparators.h"
#include "results/fileinfolist.h"

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// a * b / c with a 64-bit product, rounded half away from zero; -1 for a zero divisor or overflow.
LONG MulDivRounded(LONG a, LONG b, LONG c) {
    if (c == 0) return -1;
    // Widening a before the multiply keeps the product exact, since the product of two 32-bit
    // factors fits in 64 bits.
    int64_t num = static_cast<int64_t>(a) * b;
    int64_t den = c;
    bool negative = (num < 0) != (den < 0);
    uint64_t n = static_cast<uint64_t>(num < 0 ? -num : num);
    uint64_t d = static_cast<uint64_t>(den < 0 ? -den : den);
    // Half the divisor is added before the truncating division, and on magnitudes, so the sign
    // cannot skew the rounding. For 10000 * 2 / 3 this is (20000 + 1) / 3 = 6667, where plain
    // division would give 6666.
    uint64_t q = (n + d / 2) / d;
    // A negative result may be one larger in magnitude, because LONG runs from -2147483648 to
    // 2147483647.
    if (q > static_cast<uint64_t>(INT32_MAX) + (negative ? 1u : 0u)) return -1;
    return negative ? static_cast<LONG>(-static_cast<int64_t>(q)) : static_cast<LONG>(q);
}

// The record's own score; false when the record cannot be scored.
bool RecordScore(IPoltFileInfo* info, LONG* score) {
    CPoltFileInfo* own = AsOwnFileInfo(info);
    return own && SUCCEEDED(own->GetScore(score));
}

// *type is written on success only, so callers preset it and keep their value when the call fails.
HRESULT MatchTypeOf(IPoltFileInfo* info, LONG* type) {
    CPoltFileInfo* own = AsOwnFileInfo(info);
    if (!own) return E_FAIL;
    FonolixMatchType t = MATCH_TYPE_NONE;
    HRESULT hr = own->get_MatchType(&t);
    if (SUCCEEDED(hr)) *type = t;
    return hr;
}

}  // namespace

// The list score is the mean of the record scores times 10000, kept in scoreCache_, where -1 means
// not computed. A record that cannot be read or scored adds 0 but still counts in the divisor:
// scores of 80, 90 and one unreadable give 10000 * 170 / 3 = 566667.
HRESULT CPoltFileInfoList::GetScore(LONG* score) {
    if (!score) return E_POINTER;
    Guard guard(lock_);
    LONG count = static_cast<LONG>(items_.size());
    if (count == 0) {
        *score = 0;
        return S_OK;
    }
    // A record whose score was dropped since (new disc, track, name) makes the cached average stale.
    if (scoreCache_ != -1 && RecordStampSum() != scoreStamp_) scoreCache_ = -1;
    if (scoreCache_ == -1) {
        // The stamps are summed before the scores are read. If a record's stamp moves while the
        // loop runs, the sum no longer fits on the next call and the score is computed again.
        scoreStamp_ = RecordStampSum();
        LONG sum = 0;
        for (LONG i = 1; i <= count; ++i) {
            platform::ComPtr<IPoltFileInfo> info;
            if (FAILED(GetFileInfo(i, &info))) continue;
            LONG s = 0;
            if (RecordScore(info.Get(), &s)) sum += s;
        }
        scoreCache_ = MulDivRounded(10000, sum, count);
    }
    *score = scoreCache_;
    return S_OK;
}

// A plain sum lets ChangeScoreWithInfo adjust the total for one record without walking the list.
// Elements that are null or not our own records add nothing, so a change inside one of them does
// not show here.
uint64_t CPoltFileInfoList::RecordStampSum() {
    uint64_t sum = 0;
    for (const VARIANT& v : items_) {
        if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !v.punkVal) continue;
        if (CPoltFileInfo* own = AsOwnFileInfo(v.punkVal)) sum += own->ChangeStamp();
    }
    return sum;
}

// Adjusts the cached score for one record added (delta 1) or removed (delta -1) without reading
// the other scores. It must run after items_ has changed, because count is taken as the new size
// and count - delta as the old one. With no score cached there is nothing to adjust; the next
// GetScore computes it.
HRESULT CPoltFileInfoList::ChangeScoreWithInfo(IPoltFileInfo* info, LONG delta) {
    Guard guard(lock_);
    if (scoreCache_ == -1) return S_OK;
    LONG count = static_cast<LONG>(items_.size());
    if (count == 0) {
        scoreCache_ = -1;
        return S_OK;
    }
    CPoltFileInfo* own = AsOwnFileInfo(info);
    // The stamp sum has to follow the record, or GetScore would see a mismatch and throw the
    // adjusted score away. For delta -1 the unsigned addition wraps and so works as a subtraction.
    if (own) scoreStamp_ += static_cast<uint64_t>(static_cast<int64_t>(delta) * own->ChangeStamp());
    // The old sum is recovered from the mean. Two records with a mean of 85 are cached as 850000;
    // after adding one scored 70, this gives 850000 * 2 / 10000 = 170, and the new score is 10000
    // * (170 + 70) / 3 = 800000.
    LONG oldSum = MulDivRounded(scoreCache_, count - delta, 10000);
    LONG s = 0;
    if (!RecordScore(info, &s)) return S_OK;
    scoreCache_ = MulDivRounded(10000, oldSum + delta * s, count);
    return S_OK;
}

// *result becomes 1 when the entry itself is a waveform match or a waveform entry in the list has
// a similar title, and 2 when the list has no waveform entry. It stays 0 when waveform entries
// exist but no title is similar, and also when the entry's own title is empty. The index is
// 1-based.
HRESULT CPoltFileInfoList::VerifyWFAgainstInfo(LONG index, LONG* result) {
    if (!result) return E_POINTER;
    *result = 0;
    Guard guard(lock_);
    if (index < 1 || static_cast<size_t>(index) > items_.size()) return E_INVALIDARG;
    platform::ComPtr<IPoltFileInfo> info;
    HRESULT hr = GetFileInfo(index, &info);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IPoltTag> tag;
    hr = info->get_Tag(&tag);
    if (FAILED(hr)) return hr;
    if (!tag) return E_FAIL;
    LONG type = MATCH_TYPE_NONE;
    hr = MatchTypeOf(info.Get(), &type);
    if (FAILED(hr)) return hr;
    if (type == MATCH_TYPE_NONE) return E_FAIL;
    if (IsWaveformType(type)) {
        *result = 1;
        return S_OK;
    }
    platform::BStr title;
    hr = tag->get_Title(title.Out());
    if (FAILED(hr) || title.Empty()) return hr;
    bool anyWaveform = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> entry;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &entry))) continue;
        LONG entryType = MATCH_TYPE_NONE;
        if (FAILED(MatchTypeOf(entry.Get(), &entryType))) entryType = MATCH_TYPE_NONE;
        if (!IsWaveformType(entryType)) continue;
        // Set before the tag is read: a waveform entry without a usable title still rules out the
        // answer 2.
        anyWaveform = true;
        platform::ComPtr<IPoltTag> entryTag;
        hr = entry->get_Tag(&entryTag);
        if (FAILED(hr) || !entryTag) continue;
        platform::BStr entryTitle;
        hr = entryTag->get_Title(entryTitle.Out());
        if (FAILED(hr) || entryTitle.Empty()) continue;
        // title goes in as a fresh copy because later rounds need it again; entryTitle belongs to
        // this round alone and gives up its string.
        if (IsSimilarText(SysAllocStringLen(title.Get(), title.Length()), entryTitle.Detach())) {
            *result = 1;
            return hr;
        }
    }
    if (!anyWaveform) *result = 2;
    return hr;
}

// Works on a best-effort basis: entries that cannot be read are skipped and the result is S_OK all
// the same.
HRESULT CPoltFileInfoList::AppendList(IPoltFileInfoList* other) {
    if (!other) return S_OK;
    Guard guard(lock_);
    LONG count = 0;
    if (FAILED(other->get_Count(&count))) return S_OK;
    // count was read once before the loop, so the loop ends even if other is this very list and
    // grows while it runs.
    for (LONG i = 1; i <= count; ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(other->GetFileInfo(i, &info))) continue;
        AddFileInfo(info.Get());
    }
    return S_OK;
}

// Merges by disc: a record with a new disc is added, and one with a known disc replaces the entry
// held only if CompareByMatchType puts the newcomer first. Records without a match code, with the
// error code or without a disc are left out.
HRESULT CPoltFileInfoList::AppendFileInfoListMatchesNoDuplicate(IPoltFileInfoList* other) {
    if (!other) return S_OK;
    Guard guard(lock_);
    LONG count = 0;
    if (FAILED(other->get_Count(&count))) return S_OK;
    for (LONG i = 1; i <= count; ++i) {
        platform::ComPtr<IPoltFileInfo> e;
        if (FAILED(other->GetFileInfo(i, &e)) || !e) continue;
        PoltFonolixMatchCode code = FONOLIX_MATCH_NONE;
        if (FAILED(e->get_FonolixMatchCode(&code)) || code == FONOLIX_MATCH_NONE || code == FONOLIX_MATCH_ERROR)
            continue;
        platform::ComPtr<IPoltDisc> disc;
        if (FAILED(e->get_Disc(&disc)) || !disc) continue;
        // k is the 1-based position of the entry with this disc, 0 for none. It is looked up for
        // each record in turn, so records added earlier in this loop are found too.
        LONG k = IsDiscInList(disc.Get());
        if (k == 0) {
            AddFileInfo(e.Get());
            continue;
        }
        platform::ComPtr<IPoltFileInfo> x;
        if (FAILED(GetFileInfo(k, &x))) continue;
        if (CompareByMatchType(EntryOf(e.Get()), EntryOf(x.Get()))) {
            RemoveFileInfo(x.Get());
            AddFileInfo(e.Get());
        }
    }
    return S_OK;
}

// Moves the records of the first folder in folder order into a new list. Repeated calls take this
// list apart folder by folder.
HRESULT CPoltFileInfoList::PopFolderList(IPoltFileInfoList** folderList) {
    if (!folderList) return E_POINTER;
    Guard guard(lock_);
    HRESULT hr = SortItemsByFolder();
    if (FAILED(hr)) return hr;
    CPoltFileInfoList* fresh = nullptr;
    hr = Create(&fresh);
    if (FAILED(hr)) return hr;
    *folderList = fresh;
    WCHAR folder[kKeyFolder] = {};
    bool first = true;
    // The out pointer is set by now, so a failure inside the loop still hands the caller a list
    // with the records moved so far, to be released as usual.
    while (SUCCEEDED(hr) && !items_.empty()) {
        platform::ComPtr<IPoltFileInfo> info;
        hr = GetFileInfo(1, &info);
        if (FAILED(hr)) break;
        CPoltFileInfo* own = AsOwnFileInfo(info.Get());
        if (!own) {
            hr = E_FAIL;
            break;
        }
        if (first) {
            own->get_SortFolder(folder, kKeyFolder);
            first = false;
        } else {
            WCHAR key[kKeyFolder] = {};
            own->get_SortFolder(key, kKeyFolder);
            // The first record of another folder stays in this list and opens the next call's
            // folder.
            if (CompareStringsNoCase(key, folder) != 0) break;
        }
        // Adding comes before removing, so a record that cannot be added is not lost from this
        // list.
        hr = fresh->AddFileInfo(info.Get());
        if (SUCCEEDED(hr)) hr = RemoveFileInfo(info.Get());
    }
    // The flags described the records that have left; whatever is added later has to be sorted
    // anew.
    if (items_.empty()) {
        sortedByFolder_ = false;
        sortedByMetadata_ = false;
    }
    return hr;
}

// Takes one batch off the list per call and avoids cutting through an album or artist. size is a
// guide, not a hard limit: a batch grows on while neighbouring records share an album or artist.
HRESULT CPoltFileInfoList::PopBatch(LONG size, IPoltFileInfoList** batch) {
    if (!batch) return E_POINTER;
    if (size < 10 || size > 100000) return E_INVALIDARG;
    Guard guard(lock_);
    LONG count = static_cast<LONG>(items_.size());
    // The target is set once by halving and kept for later calls. 1000 records with size 300 go
    // 1000, 500, 250, which aims at four even batches instead of three of 300 and a rest of 100.
    // Rounding up avoids a stray last record: 1001 gives 501, then 251.
    if (batchSize_ == 0) {
        batchSize_ = count;
        while (batchSize_ > size) batchSize_ = (batchSize_ + 1) / 2;
    }
    HRESULT hr = S_OK;
    // Sorting puts records of one album or artist next to each other, which the cut below relies
    // on. On a first call, a list that fits into size is moved whole and needs no order.
    if (count > size) {
        hr = SortItemsByMetadata();
        if (FAILED(hr)) return hr;
    }
    CPoltFileInfoList* fresh = nullptr;
    hr = Create(&fresh);
    if (FAILED(hr)) return hr;
    *batch = fresh;
    LONG moved = 0;
    while (moved < count) {
        platform::ComPtr<IPoltFileInfo> e;
        hr = GetFileInfo(1, &e);
        if (FAILED(hr)) break;
        CPoltFileInfo* ownE = AsOwnFileInfo(e.Get());
        if (!ownE) {
            hr = E_FAIL;
            break;
        }
        hr = fresh->AddFileInfo(e.Get());
        if (SUCCEEDED(hr)) hr = RemoveFileInfo(e.Get());
        if (FAILED(hr)) break;
        ++moved;
        // Below the target there is nothing to decide, and once count records have moved there is
        // no next record to compare with.
        if (moved < batchSize_ || moved >= count) continue;
        platform::ComPtr<IPoltFileInfo> n;
        hr = GetFileInfo(1, &n);
        if (FAILED(hr)) break;
        CPoltFileInfo* ownN = AsOwnFileInfo(n.Get());
        if (!ownN) {
            hr = E_FAIL;
            break;
        }
        WCHAR albumE[kKeyText] = {}, albumN[kKeyText] = {}, artistE[kKeyText] = {}, artistN[kKeyText] = {};
        ownE->get_SortAlbum(albumE, kKeyText);
        ownN->get_SortAlbum(albumN, kKeyText);
        ownE->get_SortArtist(artistE, kKeyText);
        ownN->get_SortArtist(artistN, kKeyText);
        // Two empty texts are no shared album or artist: an untagged folder is cut at the batch size.
        const bool sameAlbum = albumE[0] != 0 && CompareStringsNoCase(albumE, albumN) == 0;
        const bool sameArtist = artistE[0] != 0 && CompareStringsNoCase(artistE, artistN) == 0;
        // The cut falls between two neighbours that share neither album nor artist. With a target
        // of 250, record 251 still comes along if it shares the album of record 250, and then 251
        // is compared with 252.
        if (!sameAlbum && !sameArtist) break;
        WCHAR nameE[kKeyNamePrefix] = {}, nameN[kKeyNamePrefix] = {};
        ownE->get_SortFilename(nameE, kKeyNamePrefix);
        ownN->get_SortFilename(nameN, kKeyNamePrefix);
        if (CompareStringsNoCase(nameE, nameN) != 0 && albumE[0] == 0 && artistE[0] == 0) break;
    }
    if (items_.empty()) {
        sortedByFolder_ = false;
        sortedByMetadata_ = false;
    }
    return hr;
}

// The first entry's folder stands for the whole list, so the answer fits lists holding a single
// folder, such as those PopFolderList makes.
bool CPoltFileInfoList::IsFileInMyFolder(const WCHAR* path) {
    if (!path || !path[0]) return false;
    Guard guard(lock_);
    if (items_.empty()) return false;
    BSTR folder = nullptr;
    BSTR name = nullptr;
    HRESULT hr = SplitFolderAndName(path, &folder, &name);
    // Both strings get an owner before hr is looked at, so they are freed on every way out.
    platform::BStr folderOwner, nameOwner;
    folderOwner.Attach(folder);
    nameOwner.Attach(name);
    if (FAILED(hr) || folderOwner.Empty()) return false;
    platform::ComPtr<IPoltFileInfo> first;
    if (FAILED(GetFileInfo(1, &first))) return false;
    CPoltFileInfo* own = AsOwnFileInfo(first.Get());
    if (!own) return false;
    WCHAR key[kKeyFolder] = {};
    if (FAILED(own->get_SortFolder(key, kKeyFolder)) || key[0] == 0) return false;
    return CompareStringsNoCase(folderOwner.Get(), key) == 0;
}

// One entry with a type other than MATCH_TYPE_ALBUM_ASSOCIATED is enough; an empty list gives
// false. An unreadable entry met before that ends the call with its error.
HRESULT CPoltFileInfoList::HasQueryResults(bool* flag) {
    if (!flag) return E_POINTER;
    *flag = false;
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        HRESULT hr = GetFileInfo(static_cast<LONG>(i + 1), &info);
        if (FAILED(hr)) return hr;
        LONG type = MATCH_TYPE_NONE;
        hr = MatchTypeOf(info.Get(), &type);
        if (FAILED(hr)) return hr;
        if (type != MATCH_TYPE_ALBUM_ASSOCIATED) {
            *flag = true;
            return S_OK;
        }
    }
    return S_OK;
}

// S_OK does not mean that a record was found. *record is written on a match only, so the caller
// sets it to null first and tests it afterwards.
HRESULT CPoltFileInfoList::GetFileInfoByDisc(IPoltDisc* disc, IPoltFileInfo** record) {
    if (!disc || !record) return E_INVALIDARG;
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) break;
        platform::ComPtr<IPoltDisc> entryDisc;
        if (FAILED(info->get_Disc(&entryDisc)) || !entryDisc) break;
        if (IsSameDisc(disc, entryDisc.Get(), 0)) {
            *record = info.Detach();
            break;
        }
    }
    return S_OK;
}

// After fetching record i, its disc is passed on to the later records of the same album. The first
// failure ends the call, and records finished before it keep their new data.
HRESULT CPoltFileInfoList::RetrieveData(LONG poltDataOptions) {
    Guard guard(lock_);
    // S_FALSE tells a list with nothing to fetch from a completed run, yet still passes a
    // SUCCEEDED test.
    if (listMatchCode_ == LIST_MATCH_ERROR || listMatchCode_ == LIST_MATCH_NONE) return S_FALSE;
    LONG count = static_cast<LONG>(items_.size());
    for (LONG i = 1; i <= count; ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        HRESULT hr = GetFileInfo(i, &info);
        if (FAILED(hr)) return hr;
        CPoltFileInfo* own = AsOwnFileInfo(info.Get());
        if (!own) return E_FAIL;
        hr = own->RetrieveData(poltDataOptions);
        if (FAILED(hr)) return hr;
        platform::ComPtr<IPoltDisc> disc;
        hr = info->get_Disc(&disc);
        if (FAILED(hr)) return hr;
        for (LONG j = i + 1; j <= count; ++j) {
            platform::ComPtr<IPoltFileInfo> later;
            hr = GetFileInfo(j, &later);
            if (FAILED(hr)) return hr;
            platform::ComPtr<IPoltDisc> laterDisc;
            hr = later->get_Disc(&laterDisc);
            if (FAILED(hr)) return hr;
            if (!IsSameDisc(disc.Get(), laterDisc.Get(), 0)) continue;
            platform::ComPtr<IPoltDisc> copy;
            // The matched track is stored in the disc object, so each record needs its own copy.
            // If records on tracks 3 and 7 shared one disc, both would show the track that was set
            // last.
            hr = disc->Clone(&copy);
            if (FAILED(hr)) return hr;
            if (!copy) return E_FAIL;
            LONG track = 0;
            hr = later->get_TrackNum(&track);
            if (FAILED(hr)) return hr;
            if (track == 0) return E_FAIL;
            hr = copy->put_MatchedTrack(track);
            if (FAILED(hr)) return hr;
            hr = later->put_Disc(copy.Get());
            if (FAILED(hr)) return hr;
            platform::BStr filename;
            hr = later->get_Filename(filename.Out());
            if (FAILED(hr)) return hr;
            platform::ComPtr<IPoltTag> tag;
            // The tag later holds predates the new disc, so it is built again from the copy and
            // the track.
            hr = MakeTagForDiscTrack(filename.Get(), copy.Get(), track, &tag);
            if (FAILED(hr)) return hr;
            hr = later->put_Tag(tag.Get());
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}
