// CPoltFileInfoList: the object, its COM interface, insertion, removal, field access, searches and lock.
#include "results/fileinfolist.h"

#include <algorithm>

#include "component/disc_ops.h"
#include "component/module_lock.h"
#include "idl/fingerprint.h"
#include "idl/polt_control.h"
#include "matching/string_helpers.h"
#include "platform/class_factory.h"
#include "results/com_util.h"
#include "results/comparators.h"

using Guard = std::lock_guard<std::recursive_mutex>;

// Taking and dropping the lock waits for a thread that is still inside a locked section. Each
// entry owns one reference to its record, which VariantClear releases; clearing the deque alone
// would not.
CPoltFileInfoList::~CPoltFileInfoList() {
    { Guard wait(lock_); }
    for (VARIANT& v : items_) VariantClear(&v);
    items_.clear();
}

HRESULT CPoltFileInfoList::Create(CPoltFileInfoList** out) { return platform::CreateComObject(out, ModuleLock()); }

// An aggregated list hands its outer object only the non-delegating unknown.
HRESULT CreateFileInfoListObject(IUnknown* outer, REFIID riid, void** ppv) {
    return platform::CreateInstanceOf<CPoltFileInfoList, platform::Aggregation::Allowed>(ModuleLock(), outer, riid,
                                                                                        ppv);
}

// ---- entries --------------------------------------------------------------------------------------

HRESULT CPoltFileInfoList::AppendEntry(IPoltFileInfo* info) {
    platform::ComPtr<IPoltFileInfo> held(info);  // the entry's reference, once it is stored
    try {
        // If the deque cannot grow, `held` gives its reference back on return and the list is
        // unchanged. Detach comes only after the entry is stored, when the reference belongs to
        // the list.
        items_.push_back(EntryOf(info));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    held.Detach();
    Changed();
    return S_OK;
}

void CPoltFileInfoList::EraseEntry(size_t index) {
    // The entry is copied out, erased and only then cleared. Releasing the last reference can run
    // the record's destructor, and by then the list no longer shows the entry. The caller holds
    // the lock and passes a valid 0-based index.
    VARIANT v = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
    VariantClear(&v);
}

HRESULT CPoltFileInfoList::InsertSorted(IPoltFileInfo* info, bool (*before)(const VARIANT&, const VARIANT&)) {
    if (!info) return E_INVALIDARG;
    Guard guard(lock_);
    VARIANT added = EntryOf(info);
    // The list is in this order, so the first entry that does not go before the new one is found by
    // bisection (entries without a record are passed over, as if they went before).
    size_t lo = 0, hi = items_.size();
    // An entry equal to the new one does not go before it, so the new record lands in front of its
    // equals. Adding 3 to 1, 3, 3, 5 looks at indexes 2, 1 and 0 and inserts at index 1.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const VARIANT& v = items_[mid];
        if (v.vt != VT_DISPATCH || !v.pdispVal || before(v, added))
            lo = mid + 1;
        else
            hi = mid;
    }
    const size_t at = lo;
    platform::ComPtr<IPoltFileInfo> held(info);  // the entry's reference, once it is stored
    try {
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), added);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    held.Detach();
    Changed();
    return S_OK;
}

// The bisection relies on the list already being in the matching order and does not check it.
// AddFileInfo consults the sorted flags before it calls these two; other callers must make sure of
// the order themselves.
HRESULT CPoltFileInfoList::InsertSortedByMetadata(IPoltFileInfo* info) { return InsertSorted(info, CompareByMetadata); }
HRESULT CPoltFileInfoList::InsertSortedByFolder(IPoltFileInfo* info) { return InsertSorted(info, CompareByFolder); }

// ---- IPoltFileInfoList ----------------------------------------------------------------------------

HRESULT CPoltFileInfoList::GetFileInfo(LONG Index, IPoltFileInfo** pVal) {
    Guard guard(lock_);
    // Index 1 is items_[0]; 0 and count + 1 are both refused.
    if (!pVal || Index < 1 || static_cast<size_t>(Index) > items_.size()) return E_INVALIDARG;
    *pVal = nullptr;
    const VARIANT& v = items_[static_cast<size_t>(Index - 1)];
    // punkVal and pdispVal share storage in the VARIANT, so one read serves both accepted types.
    if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !v.punkVal) return E_FAIL;
    // A successful query adds a reference that the caller has to release. The searches below hold
    // it in a ComPtr for that reason.
    if (FAILED(v.punkVal->QueryInterface(IPoltFileInfo::iid, reinterpret_cast<void**>(pVal))) || !*pVal) {
        *pVal = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CPoltFileInfoList::AddFileInfo(IPoltFileInfo* pFileInfo) {
    if (!pFileInfo) return E_INVALIDARG;
    // The sorts and scores call the records' own members: a record made elsewhere cannot be held.
    if (!AsOwnFileInfo(pFileInfo)) return E_INVALIDARG;
    Guard guard(lock_);
    HRESULT hr;
    if (sortedByMetadata_)
        hr = InsertSortedByMetadata(pFileInfo);
    else if (sortedByFolder_)
        hr = InsertSortedByFolder(pFileInfo);
    else
        hr = AppendEntry(pFileInfo);
    // Done after the insertion, and only when a list score is cached; -1 means there is no value
    // to adjust.
    if (SUCCEEDED(hr) && scoreCache_ != -1) hr = AddInfoToScore(pFileInfo);
    // Reset for a failed insertion too.
    batchSize_ = 0;
    return hr;
}

HRESULT CPoltFileInfoList::get_Count(LONG* pVal) {
    if (!pVal) return E_POINTER;
    Guard guard(lock_);
    *pVal = static_cast<LONG>(items_.size());
    return S_OK;
}

// Builds a record from loose fields and adds it. A null pointer or a zero number means "not given"
// and leaves the new record's own default in place.
HRESULT CPoltFileInfoList::AddFileInfoFields(BSTR Filename, IPoltFonolixFingerprint* pFingerprint, LONG TrackCount,
                                             LONG TrackNum, IPoltTag* pTag, IPoltDisc* pDisc, LONG matchCode) {
    platform::ComPtr<CPoltFileInfo> info;
    HRESULT hr = CPoltFileInfo::Create(&info);
    if (FAILED(hr)) return hr;
    if (Filename) info->put_Filename(Filename);
    if (pFingerprint) info->put_Fingerprint(pFingerprint);
    if (TrackCount != 0) info->put_TrackCount(TrackCount);
    if (TrackNum != 0) info->put_TrackNum(TrackNum);
    if (pTag) info->put_Tag(pTag);
    if (pDisc) info->put_Disc(pDisc);
    if (matchCode != 0) info->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(matchCode));
    {
        // The record is filled before the lock is taken, as no other thread can reach it until
        // AddFileInfo stores it.
        Guard guard(lock_);
        hr = AddFileInfo(info.Get());
    }
    return hr;
}

HRESULT CPoltFileInfoList::GetFileInfoFields(LONG Index, BSTR* Filename, IPoltFonolixFingerprint** ppFingerprint,
                                             LONG* pTrackCount, LONG* pTrackNum, IPoltTag** ppTag, IPoltDisc** ppDisc,
                                             LONG* pMatchCode) {
    Guard guard(lock_);
    // A bad index is an error, whereas an entry from which no record can be obtained returns S_OK
    // below with all outputs untouched. Callers that must tell the difference should preset their
    // outputs.
    if (Index < 1 || static_cast<size_t>(Index) > items_.size()) return E_INVALIDARG;
    platform::ComPtr<IPoltFileInfo> info;
    if (FAILED(GetFileInfo(Index, &info))) return S_OK;
    if (Filename) info->get_Filename(Filename);
    if (ppFingerprint) info->get_Fingerprint(ppFingerprint);
    if (pTrackNum) info->get_TrackNum(pTrackNum);
    if (pTrackCount) info->get_TrackCount(pTrackCount);
    if (ppTag) info->get_Tag(ppTag);
    if (ppDisc) info->get_Disc(ppDisc);
    if (pMatchCode) {
        // Read into a local of the enum type, so the caller's LONG is written only when the getter
        // succeeds.
        PoltFonolixMatchCode code = FONOLIX_MATCH_NONE;
        if (SUCCEEDED(info->get_FonolixMatchCode(&code))) *pMatchCode = code;
    }
    return S_OK;
}

HRESULT CPoltFileInfoList::GetListMatchCode(LONG* listMatchCode) {
    return ReadLocked(lock_, listMatchCode_, listMatchCode);
}

HRESULT CPoltFileInfoList::SetListMatchCode(LONG match_code) { return WriteLocked(lock_, listMatchCode_, match_code); }

HRESULT CPoltFileInfoList::RemoveFileInfo(IPoltFileInfo* pInfo) {
    if (!pInfo) return E_INVALIDARG;
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        const VARIANT& v = items_[i];
        if ((v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) || !v.punkVal) continue;
        // Compares through IsSameComObject instead of comparing raw pointers as IsFileInfoInList
        // does. Only the first matching entry is removed.
        if (!platform::IsSameComObject(v.punkVal, pInfo)) continue;
        // The record stays alive until the score has been updated, even when the caller holds no reference.
        platform::ComPtr<IPoltFileInfo> keep(pInfo);
        // This drops the list's own reference, which may be the last one besides `keep`. The index
        // is stale afterwards, which does no harm because the loop ends here.
        EraseEntry(i);
        if (scoreCache_ != -1) RemoveInfoFromScore(pInfo);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CPoltFileInfoList::RemoveFile(BSTR Filename) {
    // Only the text before an embedded NUL counts.
    platform::BStr name(Filename);
    if (name.Empty()) return E_INVALIDARG;
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) continue;
        platform::BStr entryName;
        if (FAILED(info->get_Filename(entryName.Out())) || entryName.Empty()) continue;
        // Ignores case, unlike GetFileInfoByFilename and IsFilenameInList. Entries without a
        // readable name were skipped above and cannot be removed this way.
        if (CompareStringsNoCase(entryName.Get(), name.Get()) != 0) continue;
        // `info` keeps the record alive until the score has been updated.
        EraseEntry(i);
        if (scoreCache_ != -1) RemoveInfoFromScore(info.Get());
        return S_OK;
    }
    return E_FAIL;
}

// ---- searches -------------------------------------------------------------------------------------

HRESULT CPoltFileInfoList::GetFileInfoByFilename(const WCHAR* name, IPoltFileInfo** out) {
    // Returns the first match in list order with a reference for the caller.
    if (!name || !name[0] || !out) return E_INVALIDARG;
    platform::BStr wanted(name);
    if (!wanted.Get()) return E_OUTOFMEMORY;
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) continue;
        platform::BStr entryName;
        if (FAILED(info->get_Filename(entryName.Out())) || entryName.Empty()) continue;
        // No ignore flags are passed, so case counts.
        if (VarBstrCmp(wanted.Get(), entryName.Get(), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) {
            *out = info.Detach();
            return S_OK;
        }
    }
    // Not finding the name is also S_OK, with `out` left as it was. The caller must set it to null
    // beforehand to recognise this case.
    return S_OK;
}

LONG CPoltFileInfoList::IsDiscInList(IPoltDisc* disc) {
    if (!disc) return 0;
    Guard guard(lock_);
    LONG wantedTrack = 0;
    // A disc that cannot tell its matched track is searched for as track 0.
    if (FAILED(disc->get_MatchedTrack(&wantedTrack))) wantedTrack = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) continue;
        platform::ComPtr<IPoltDisc> entryDisc;
        if (FAILED(info->get_Disc(&entryDisc)) || !entryDisc) continue;
        if (!IsSameDisc(disc, entryDisc.Get(), 0)) continue;
        LONG track = 0;
        // On the entry's side a failed read skips the entry; treating it as 0 would make it match
        // a wanted track 0.
        if (FAILED(entryDisc->get_MatchedTrack(&track))) continue;
        // The same disc with another track does not end the search. If entries 1 and 2 are on the
        // disc with tracks 3 and 5, asking for track 5 returns 2. Since positions start at 1, 0 is
        // free to mean "none".
        if (track == wantedTrack) return static_cast<LONG>(i + 1);
    }
    return 0;
}

bool CPoltFileInfoList::IsAlbumInList(const WCHAR* album) {
    if (!album || !album[0]) return false;
    BSTR wanted = SysAllocString(album);
    if (!wanted) return false;
    // Works through the address of the BSTR and can replace the string, so the owner is attached
    // afterwards. Attached earlier, it could be left holding the old pointer.
    NormalizeBstr(&wanted);
    platform::BStr wantedOwner;
    wantedOwner.Attach(wanted);
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) continue;
        platform::ComPtr<IPoltDisc> disc;
        // Entries without a disc have no album title to compare and are passed over.
        if (FAILED(info->get_Disc(&disc)) || !disc) continue;
        BSTR title = nullptr;
        if (FAILED(disc->get_Title(&title))) continue;
        NormalizeBstr(&title);
        platform::BStr titleOwner;
        titleOwner.Attach(title);
        if (CompareStringsNoCase(wantedOwner.Get(), titleOwner.Get()) == 0) return true;
    }
    return false;
}

bool CPoltFileInfoList::IsArtistAndTitleInList(IPoltTag* tag) {
    if (!tag) return false;
    BSTR artist = nullptr;
    BSTR title = nullptr;
    // A failed read is turned into a null text, so that NormalizeBstr and the owner below do not
    // work on whatever the getter left behind. The tag still takes part in the search with its
    // other text.
    if (FAILED(tag->get_Artist(&artist))) artist = nullptr;
    if (FAILED(tag->get_Title(&title))) title = nullptr;
    NormalizeBstr(&artist);
    NormalizeBstr(&title);
    platform::BStr artistOwner, titleOwner;
    artistOwner.Attach(artist);
    titleOwner.Attach(title);
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) continue;
        platform::ComPtr<IPoltTag> entryTag;
        if (FAILED(info->get_Tag(&entryTag)) || !entryTag) continue;
        BSTR a = nullptr;
        BSTR t = nullptr;
        // Entry texts are treated like the wanted ones: a failed read counts as null and does not
        // skip the entry.
        if (FAILED(entryTag->get_Artist(&a))) a = nullptr;
        if (FAILED(entryTag->get_Title(&t))) t = nullptr;
        NormalizeBstr(&a);
        NormalizeBstr(&t);
        platform::BStr aOwner, tOwner;
        aOwner.Attach(a);
        tOwner.Attach(t);
        // Both texts must match within one entry; the artist of one record and the title of
        // another do not add up to a hit.
        if (CompareStringsNoCase(artistOwner.Get(), aOwner.Get()) == 0 &&
            CompareStringsNoCase(titleOwner.Get(), tOwner.Get()) == 0)
            return true;
    }
    return false;
}

bool CPoltFileInfoList::IsFilenameInList(const WCHAR* name) {
    if (!name || !name[0]) return false;
    platform::BStr wanted(name);
    if (!wanted.Get()) return false;
    Guard guard(lock_);
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (FAILED(GetFileInfo(static_cast<LONG>(i + 1), &info))) continue;
        platform::BStr entryName;
        if (FAILED(info->get_Filename(entryName.Out()))) continue;
        // Whole names: cutting the entry's name would make long names never match.
        if (entryName.Length() == wanted.Length() &&
            std::equal(wanted.Get(), wanted.Get() + wanted.Length(), entryName.Get()))
            return true;
    }
    return false;
}

HRESULT CPoltFileInfoList::IsFileInfoInList(IPoltFileInfo* info, bool* flag) {
    if (!info) return E_INVALIDARG;
    if (!flag) return E_POINTER;
    Guard guard(lock_);
    *flag = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        platform::ComPtr<IPoltFileInfo> entry;
        HRESULT hr = GetFileInfo(static_cast<LONG>(i + 1), &entry);
        // Unlike the other searches, an entry that yields no record ends this one with an error.
        // AddFileInfoNoDuplicate then adds nothing, as it cannot rule out a duplicate.
        if (FAILED(hr)) return hr;
        if (entry.Get() == info) {
            *flag = true;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT CPoltFileInfoList::AddFileInfoNoDuplicate(IPoltFileInfo* info) {
    if (!info) return E_INVALIDARG;
    // Held across the check and the insertion, so no other thread can add the same record in
    // between. Both calls lock again, which the recursive mutex allows.
    Guard guard(lock_);
    bool present = false;
    HRESULT hr = IsFileInfoInList(info, &present);
    // A record that is already present is not an error: the result stays S_OK and the list is
    // unchanged.
    if (SUCCEEDED(hr) && !present) hr = AddFileInfo(info);
    return hr;
}

HRESULT CPoltFileInfoList::Clear() {
    Guard guard(lock_);
    std::deque<VARIANT> old;
    // Swapped out first, so items_ is already empty when the releases below run record destructors
    // that might look at the list.
    old.swap(items_);
    Changed();
    for (VARIANT& v : old) VariantClear(&v);
    // With both flags off, AddFileInfo appends again until the next sort by folder or metadata.
    sortedByFolder_ = false;
    sortedByMetadata_ = false;
    return S_OK;
}

HRESULT CPoltFileInfoList::set_Options(LONG options) { return WriteLocked(lock_, options_, options); }

HRESULT CPoltFileInfoList::get_Options(LONG* options) { return ReadLocked(lock_, options_, options); }

// The label is not used. Each Lock needs one Unlock on the same thread, because a recursive mutex
// may be released only by its owner. That thread can go on calling the list's members in between,
// while other threads wait.
HRESULT CPoltFileInfoList::Lock(const WCHAR*) {
    lock_.lock();
    return S_OK;
}

HRESULT CPoltFileInfoList::Unlock(const WCHAR*) {
    lock_.unlock();
    return S_OK;
}

// Returns the stored value without computing anything; -1 means no score is cached.
LONG CPoltFileInfoList::CachedScore() {
    Guard guard(lock_);
    return scoreCache_;
}

bool CPoltFileInfoList::IsSortedByFolder() {
    Guard guard(lock_);
    return sortedByFolder_;
}

bool CPoltFileInfoList::IsSortedByMetadata() {
    Guard guard(lock_);
    return sortedByMetadata_;
}

LONG CPoltFileInfoList::GetBatchSize() {
    Guard guard(lock_);
    return batchSize_;
}

// ---- sorts ----------------------------------------------------------------------------------------

// A bottom-up merge sort whose every access is bounded by the ranges it merges: the comparators read the
// records afresh, and a record changed by another thread during the sort must not make the sort run off
// the sequence (the library's unguarded insertion steps assume a consistent order).
template <class Compare>
void CPoltFileInfoList::StableSort(Compare before) {
    const size_t n = items_.size();
    if (n < 2) return;
    // The merging works on bitwise copies and leaves the reference counts alone. This holds
    // because each VARIANT ends up in the result exactly once, even if the comparisons contradict
    // each other. The caller must hold the lock.
    std::vector<VARIANT> work(items_.begin(), items_.end());
    std::vector<VARIANT> buffer(n);
    std::vector<VARIANT>* from = &work;
    std::vector<VARIANT>* to = &buffer;
    // Runs of `width` sorted entries are merged in pairs, and the width doubles with each pass.
    // Five entries take three passes, with widths 1, 2 and 4.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Both bounds are clamped to n. With n = 5 and width 2 the last group starts at 4 and
            // gets mid = hi = 5, so its right run is empty and the single entry is just copied
            // across.
            size_t mid = std::min(lo + width, n);
            size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            // Take from the right only when it goes strictly before the left: equal entries keep their order.
            while (i < mid && j < hi) (*to)[k++] = before((*from)[j], (*from)[i]) ? (*from)[j++] : (*from)[i++];
            while (i < mid) (*to)[k++] = (*from)[i++];
            while (j < hi) (*to)[k++] = (*from)[j++];
        }
        // After each pass `from` points at the newest data. Which vector that is depends on the
        // number of passes, so the final copy must read through `from` and not from `work`.
        std::swap(from, to);
    }
    std::copy(from->begin(), from->end(), items_.begin());
    // The stamp moves even when the order came out the same; only lists of fewer than two entries
    // skip it.
    Changed();
}

HRESULT CPoltFileInfoList::SortItemsByTrackNum() {
    Guard guard(lock_);
    StableSort(CompareByTrackNum);
    return S_OK;
}

HRESULT CPoltFileInfoList::SortItemsByMatchType() {
    Guard guard(lock_);
    // Because the sort is stable, an earlier order survives among equals: after
    // SortItemsByTrackNum, records that compare equal by match type stay in track order.
    StableSort(CompareByMatchType);
    return S_OK;
}

HRESULT CPoltFileInfoList::SortItemsByFolder() {
    Guard guard(lock_);
    if (sortedByFolder_) return S_OK;
    StableSort(CompareByFolder);
    // Set only after the sort is done. From then on AddFileInfo places new records by folder
    // instead of appending them, unless the metadata flag is set, which it checks first.
    sortedByFolder_ = true;
    return S_OK;
}

HRESULT CPoltFileInfoList::SortItemsByMetadata() {
    Guard guard(lock_);
    if (sortedByMetadata_) return S_OK;
    StableSort(CompareByMetadata);
    // Makes AddFileInfo insert by metadata from now on; Clear switches it off again.
    sortedByMetadata_ = true;
    return S_OK;
}

HRESULT CPoltFileInfoList::SortItemsByMatchQuality() {
    Guard guard(lock_);
    // No sorted flag belongs to this order, so each call sorts again and AddFileInfo does not
    // maintain it for records added later.
    StableSort(CompareByMatchQuality);
    return S_OK;
}
