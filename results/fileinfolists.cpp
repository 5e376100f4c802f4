// CPoltFileInfoLists: the object, its COM interface, the album order and the removal of a rejected group.
#include "results/fileinfolists.h"

#include <algorithm>
#include <functional>

#include "idl/polt_control.h"
#include "platform/class_factory.h"
#include "results/file_names.h"
#include "results/same_disc_cache.h"

using Guard = std::lock_guard<std::recursive_mutex>;
using platform::BStr;
using platform::ComPtr;

CPoltFileInfoLists::CPoltFileInfoLists() = default;

CPoltFileInfoLists::~CPoltFileInfoLists() {
    // A method still running on another thread finishes before the fields go.
    { Guard wait(lock_); }
    // sameDisc_ may point into runCache_, so it is cleared before that cache is destroyed.
    sameDisc_ = nullptr;
    runCache_.reset();
    resultLists_.Reset();
    ClearGroups();
    ownerManager_.Reset();
}

HRESULT CPoltFileInfoLists::Create(CPoltFileInfoLists** out) { return platform::CreateComObject(out, ModuleLock()); }

HRESULT CreateFileInfoListsObject(IUnknown* outer, REFIID riid, void** ppv) {
    return platform::CreateInstanceOf<CPoltFileInfoLists, platform::Aggregation::Refused>(ModuleLock(), outer, riid,
                                                                                         ppv);
}

// ---- ISupportErrorInfo ----------------------------------------------------------------------------

HRESULT CPoltFileInfoLists::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == IPoltFileInfoLists::iid ? S_OK : S_FALSE;
}

// ---- groups ---------------------------------------------------------------------------------------

ComPtr<IPoltFileInfoList> CPoltFileInfoLists::ListAt(size_t index) {
    ComPtr<IPoltFileInfoList> list;
    // The caller must keep index in range, as the access is unchecked. Both variant types can be
    // read through punkVal, because IDispatch derives from IUnknown and the pointers share their
    // storage.
    const VARIANT& v = groups_[index].item;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        if (FAILED(v.punkVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list))))
            list.Reset();
    return list;
}

// Group does not release its item when it is destroyed, so erasing alone would leak the reference.
// The VARIANT is copied out, the element erased and the reference dropped last: if that release
// runs code that comes back to this collection, groups_ is already consistent.
void CPoltFileInfoLists::EraseGroup(size_t index) {
    VARIANT v = groups_[index].item;
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(index));
    VariantClear(&v);
}

void CPoltFileInfoLists::ClearGroups() {
    std::vector<Group> old;
    // As in EraseGroup, the collection is empty before the first reference is dropped.
    old.swap(groups_);
    for (Group& g : old) VariantClear(&g.item);
}

HRESULT CPoltFileInfoLists::GetFileInfoList(LONG Index, IPoltFileInfoList** ppFileInfoListOut) {
    Guard guard(lock_);
    LONG count = 0;
    get_Count(&count);
    // A position outside 1 to count gives E_INVALIDARG, while an element that exists but is no
    // file info list gives E_FAIL further down.
    if (!ppFileInfoListOut || Index < 1 || Index > count) return E_INVALIDARG;
    *ppFileInfoListOut = nullptr;
    ComPtr<IPoltFileInfoList> list = ListAt(static_cast<size_t>(Index - 1));
    if (!list) return E_FAIL;
    *ppFileInfoListOut = list.Detach();
    return S_OK;
}

HRESULT CPoltFileInfoLists::get_Count(LONG* pVal) {
    if (!pVal) return E_POINTER;
    Guard guard(lock_);
    *pVal = static_cast<LONG>(groups_.size());
    return S_OK;
}

// A null list is accepted and takes up a position: get_Count includes it, and GetFileInfoList
// answers E_FAIL for it.
HRESULT CPoltFileInfoLists::AddFileInfoList(IPoltFileInfoList* pFileInfoList) {
    Guard guard(lock_);
    Group g;
    g.item.vt = VT_DISPATCH;
    g.item.pdispVal = pFileInfoList;
    g.own = AsOwnFileInfoList(pFileInfoList);
    try {
        groups_.push_back(std::move(g));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The reference is taken once the element is stored, so the out-of-memory return has nothing
    // to undo.
    if (pFileInfoList) pFileInfoList->AddRef();
    return S_OK;
}

// Looks for the same COM object, whatever interface pointer it was added through, and removes the
// first hit only: a list added twice is still there once. A list that is not a member gives
// E_INVALIDARG.
HRESULT CPoltFileInfoLists::RemoveFileInfoList(IPoltFileInfoList* pList) {
    if (!pList) return E_INVALIDARG;
    Guard guard(lock_);
    for (size_t i = 0; i < groups_.size(); ++i) {
        ComPtr<IPoltFileInfoList> list = ListAt(i);
        if (!list || !platform::IsSameComObject(list.Get(), pList)) continue;
        EraseGroup(i);
        return S_OK;
    }
    return E_INVALIDARG;
}

// The mutex is recursive, so the thread holding it can go on calling the methods here. Each Lock
// needs its own Unlock on the same thread. The label is not used.
HRESULT CPoltFileInfoLists::Lock(const WCHAR*) {
    lock_.lock();
    return S_OK;
}

HRESULT CPoltFileInfoLists::Unlock(const WCHAR*) {
    lock_.unlock();
    return S_OK;
}

LONG CPoltFileInfoLists::ResultListCount() {
    Guard guard(lock_);
    return resultListCount_;
}

LONG CPoltFileInfoLists::ProcessedCount() {
    Guard guard(lock_);
    return processedCount_;
}

HRESULT CPoltFileInfoLists::SetOwnerManager(IAlbumProgressSink* manager) {
    Guard guard(lock_);
    ownerManager_ = manager;
    return S_OK;
}

// While sameDisc_ points to the run cache, SameDiscScope finds it set and leaves it alone, so the
// answers outlive a single call.
void CPoltFileInfoLists::KeepSameDiscAnswers(bool keep) {
    Guard guard(lock_);
    if (keep && !runCache_) {
        runCache_ = std::make_unique<SameDiscCache>();
        if (!sameDisc_) sameDisc_ = runCache_.get();
    } else if (!keep && runCache_) {
        // The pointer goes before the cache it points to; a cache opened by a running call is left
        // in place.
        if (sameDisc_ == runCache_.get()) sameDisc_ = nullptr;
        runCache_.reset();
    }
}

// With neither a running scope nor a kept cache, the answer is worked out in a temporary cache and
// then forgotten.
bool CPoltFileInfoLists::SameDisc(IPoltDisc* a, IPoltDisc* b) {
    if (sameDisc_) return sameDisc_->Same(a, b);
    SameDiscCache once;
    return once.Same(a, b);
}

// The name is kept until the list changes (an entry added, removed or reordered) or its first record gets
// a new name; a foreign list is read afresh every time.
bool CPoltFileInfoLists::GroupName(Group& g, const BStr** name) {
    *name = nullptr;
    // g.first is a plain pointer that holds no reference. The list stamp is compared first because
    // a record that has left the list shows up there, and the test then stops before g.first is
    // touched. Testing the record first could read a destroyed object.
    if (g.own && g.listStamp == g.own->ChangeStamp() && (!g.first || g.firstStamp == g.first->ChangeStamp())) {
        *name = &g.name;
        return true;
    }
    ComPtr<IPoltFileInfoList> list;
    if ((g.item.vt != VT_DISPATCH && g.item.vt != VT_UNKNOWN) || !g.item.punkVal) return false;
    if (FAILED(g.item.punkVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list))) || !list)
        return false;
    // Both stamps are read before the name, so a change in between leaves an old stamp behind and
    // the next call reads the name again.
    uint64_t listStamp = g.own ? g.own->ChangeStamp() : UINT64_MAX;
    ComPtr<IPoltFileInfo> first;
    CPoltFileInfo* firstOwn = nullptr;
    uint32_t firstStamp = 0;
    if (SUCCEEDED(list->GetFileInfo(1, &first)) && first) {
        firstOwn = AsOwnFileInfo(first.Get());
        if (firstOwn) firstStamp = firstOwn->ChangeStamp();
    }
    BStr text;
    if (FAILED(FirstFileName(list.Get(), &text))) return false;
    g.name = std::move(text);
    g.nameHash = std::hash<std::u16string_view>()(g.name.View());
    // Only a name read from our own list and record can be trusted until their stamps move.
    bool cacheable = g.own && (firstOwn || !first);
    // UINT64_MAX marks the name as not cached. A foreign first record has no stamp to watch, so
    // its name is not kept even when the list is our own.
    g.listStamp = cacheable ? listStamp : UINT64_MAX;
    g.first = cacheable ? firstOwn : nullptr;
    g.firstStamp = firstStamp;
    *name = &g.name;
    return true;
}

// ---- the album order ------------------------------------------------------------------------------

namespace {

// Rank of a list code in the album order; codes outside 3, 4, 5, 6, 2 share the last rank.
int CodeRank(LONG code) {
    static const LONG kOrder[] = {LIST_MATCH_ALBUM_SINGLE, LIST_MATCH_ALBUM_MULTIPLE, LIST_MATCH_TRACK_SINGLE,
                                  LIST_MATCH_TRACK_MULTIPLE, LIST_MATCH_NONE};
    for (int i = 0; i < 5; ++i)
        if (kOrder[i] == code) return i;
    return 5;
}

// Does for a bare VARIANT what ListAt does for a position, so that the static comparison needs no
// collection object.
ComPtr<IPoltFileInfoList> ListOf(const VARIANT& v) {
    ComPtr<IPoltFileInfoList> list;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal)
        if (FAILED(v.punkVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list))))
            list.Reset();
    return list;
}

LONG ListScore(IPoltFileInfoList* list) {
    CPoltFileInfoList* own = AsOwnFileInfoList(list);
    LONG score = 0;
    if (!own || FAILED(own->GetScore(&score))) return 0;
    return score;
}

// What the album order compares of one group element; unreadable values count as code 2, 0 files, score 0.
struct AlbumKey {
    // The defaults describe an element that is no list. KeyBefore settles such elements by isList
    // alone, so their rank is not compared.
    bool isList = false;
    int rank = 5;
    LONG files = 0;
    LONG score = 0;
};

AlbumKey KeyOf(const VARIANT& v) {
    AlbumKey k;
    ComPtr<IPoltFileInfoList> list = ListOf(v);
    if (!list) return k;
    k.isList = true;
    LONG code = LIST_MATCH_NONE;
    if (FAILED(list->GetListMatchCode(&code))) code = LIST_MATCH_NONE;
    k.rank = CodeRank(code);
    if (FAILED(list->get_Count(&k.files))) k.files = 0;
    k.score = ListScore(list.Get());
    return k;
}

// Lists come before other elements, then the lower rank, more files and the higher score decide in
// turn. A rank 0 list with 2 files goes before a rank 1 list with 12; score matters only when rank
// and file count are equal. The test on a has to come first: two elements that are no lists must
// give false both ways, as the sort needs a strict order.
bool KeyBefore(const AlbumKey& a, const AlbumKey& b) {
    if (!a.isList) return false;
    if (!b.isList) return true;
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.files != b.files) return a.files > b.files;
    return a.score > b.score;
}

}  // namespace

bool CPoltFileInfoLists::CompareAlbumLists(const VARIANT& a, const VARIANT& b) { return KeyBefore(KeyOf(a), KeyOf(b)); }

HRESULT CPoltFileInfoLists::SortAlbumsByMatchTypeCountScore() {
    Guard guard(lock_);
    LONG count = 0;
    HRESULT hr = get_Count(&count);
    // i moves on only when nothing was removed, since a removal shifts the next group into the
    // same position. Null elements, foreign ones and lists whose count cannot be read are kept.
    for (LONG i = 1; i <= count;) {
        ComPtr<IPoltFileInfoList> list = ListAt(static_cast<size_t>(i - 1));
        LONG files = 0;
        if (list && SUCCEEDED(list->get_Count(&files)) && files == 0) {
            RemoveFileInfoList(list.Get());
            hr = get_Count(&count);
            continue;
        }
        ++i;
    }
    // Each group's key is read once: the comparisons call into the lists and their records.
    std::vector<std::pair<AlbumKey, Group>> keyed;
    // Reserving first means that no reallocation can fail while groups are being moved out; if the
    // reserve itself throws, groups_ is still untouched.
    keyed.reserve(groups_.size());
    for (Group& g : groups_) {
        AlbumKey key = KeyOf(g.item);
        keyed.emplace_back(key, std::move(g));
    }
    // Groups with equal keys keep their former order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return KeyBefore(a.first, b.first); });
    // Moving a Group copies its VARIANT as it is and changes no reference count. keyed holds the
    // same elements in a new order, so writing them all back neither loses nor doubles a
    // reference.
    for (size_t i = 0; i < keyed.size(); ++i) groups_[i] = std::move(keyed[i].second);
    return hr;
}

// ---- RemoveMatchAndFiles --------------------------------------------------------------------------

ComPtr<IPoltFileInfoList> CPoltFileInfoLists::NamedResultList(LONG k, BStr* named) {
    // resultLists_ must be set here; RemoveMatchAndFiles checks it before taking this path.
    ComPtr<IPoltFileInfoList> rl;
    if (FAILED(resultLists_->GetFileInfoList(k, &rl)) || !rl || FAILED(FirstFileName(rl.Get(), named))) return nullptr;
    return rl;
}

// Searches the result lists of other files for the best-scored record on the same disc and track.
// Files named in the removed group are passed over, as they are being withdrawn too. Finding none
// is no error: the result is S_OK and best stays empty.
HRESULT CPoltFileInfoLists::BestReplacement(IPoltFileInfoList* removed, IPoltFileInfoList* target, const BStr& name,
                                            IPoltDisc* disc, LONG track, ComPtr<IPoltFileInfo>& best) {
    LONG lists = 0;
    HRESULT hr = resultLists_->get_Count(&lists);
    if (FAILED(hr)) return hr;
    CPoltFileInfoList* removedOwn = AsOwnFileInfoList(removed);
    CPoltFileInfoList* targetOwn = AsOwnFileInfoList(target);
    LONG bestScore = 0;
    for (LONG k = 1; k <= lists; ++k) {
        BStr named;
        ComPtr<IPoltFileInfoList> rl = NamedResultList(k, &named);
        if (!rl || SameFileName(named, name)) continue;
        if (removedOwn && removedOwn->IsFilenameInList(named.Get())) continue;
        // A file the group holds already is not given a second track in it.
        if (targetOwn && targetOwn->IsFilenameInList(named.Get())) continue;
        LONG records = 0;
        if (FAILED(rl->get_Count(&records))) continue;
        for (LONG j = 1; j <= records; ++j) {
            ComPtr<IPoltFileInfo> r;
            if (FAILED(rl->GetFileInfo(j, &r)) || !r) continue;
            CPoltFileInfo* own = AsOwnFileInfo(r.Get());
            // WithdrawFile sets DiscMatch to 1 on a record it places, so a record already used in
            // a group is not offered a second time.
            if (!own || own->DiscMatch.load() != 0) continue;
            ComPtr<IPoltDisc> rd;
            if (FAILED(r->get_Disc(&rd)) || !SameDisc(disc, rd.Get())) continue;
            LONG t = 0;
            if (FAILED(r->get_TrackNum(&t)) || t != track) continue;
            LONG score = 0;
            if (FAILED(own->GetScore(&score))) continue;
            // Testing best lets the first candidate in whatever its score. After that only a
            // higher score wins: of 70, 85 and 85, the second is kept.
            if (!best || score > bestScore) {
                best = r;
                bestScore = score;
            }
        }
    }
    return S_OK;
}

void CPoltFileInfoLists::WithdrawFile(IPoltFileInfoList* removed, const BStr& name, LONG groupCount) {
    // The file's own result list leaves the result lists.
    LONG lists = 0;
    if (SUCCEEDED(resultLists_->get_Count(&lists))) {
        for (LONG k = 1; k <= lists; ++k) {
            BStr named;
            ComPtr<IPoltFileInfoList> rl = NamedResultList(k, &named);
            if (!rl || !SameFileName(named, name)) continue;
            resultLists_->RemoveFileInfoList(rl.Get());
            // Leaving at once also avoids walking on with positions that the removal has shifted.
            break;
        }
    }
    std::vector<ComPtr<IPoltFileInfoList>> changed;
    for (LONG gi = 1; gi <= groupCount; ++gi) {
        if (static_cast<size_t>(gi) > groups_.size()) break;
        ComPtr<IPoltFileInfoList> g = ListAt(static_cast<size_t>(gi - 1));
        // The removed group keeps its entries for now, because BestReplacement still asks it which
        // files to pass over.
        if (!g || platform::IsSameComObject(g.Get(), removed)) continue;
        LONG entries = 0;
        if (FAILED(g->get_Count(&entries))) continue;
        bool gChanged = false;
        for (LONG e = 1; e <= entries; ++e) {
            ComPtr<IPoltFileInfo> entry;
            if (FAILED(g->GetFileInfo(e, &entry)) || !entry) continue;
            BStr entryName;
            if (FAILED(entry->get_Filename(entryName.Out())) || entryName.Empty()) continue;
            if (!SameFileName(entryName, name)) continue;
            ComPtr<IPoltDisc> disc;
            LONG track = 0;
            // Disc and track are read before the entry goes, since they describe the gap to fill.
            // If the file held track 4, another file's record for track 4 of the same disc is
            // wanted.
            entry->get_Disc(&disc);
            entry->get_TrackNum(&track);
            if (FAILED(g->RemoveFileInfo(entry.Get()))) continue;
            // The next entry has slid into this position, so stepping back cancels the loop's
            // increment. entries shrinks along with the list and is not raised for a replacement.
            --e;
            --entries;
            ComPtr<IPoltFileInfo> best;
            if (FAILED(BestReplacement(removed, g.Get(), name, disc.Get(), track, best)) || !best) continue;
            CPoltFileInfo* own = AsOwnFileInfo(best.Get());
            // own cannot be null, as BestReplacement accepts our own records only.
            own->DiscMatch = 1;
            if (SUCCEEDED(g->AddFileInfo(best.Get()))) gChanged = true;
        }
        if (gChanged) changed.push_back(g);
    }
    // Groups that received a replacement are put back into track order once all groups are done; a
    // removal alone does not disturb the order.
    for (const ComPtr<IPoltFileInfoList>& g : changed)
        if (CPoltFileInfoList* own = AsOwnFileInfoList(g.Get())) own->SortItemsByTrackNum();
}

// Rejects one album group. Its files are withdrawn from the result lists and the other groups,
// gaps are filled from other files' results where possible, and then the group is dropped and the
// rest sorted. Without result lists, only the last two steps run.
HRESULT CPoltFileInfoLists::RemoveMatchAndFiles(LONG Index) {
    Guard guard(lock_);
    // Declared after guard, so it is destroyed first and resets sameDisc_ while the lock is still
    // held.
    SameDiscScope sameDisc(this);
    LONG count = 0;
    get_Count(&count);
    // Index 0 passes this test but is turned down by GetFileInfoList with the same E_INVALIDARG.
    if (Index > count || Index < 0) return E_INVALIDARG;
    ComPtr<IPoltFileInfoList> group;
    HRESULT hr = GetFileInfoList(Index, &group);
    if (FAILED(hr)) return hr;
    if (resultLists_) {
        LONG files = 0;
        hr = group->get_Count(&files);
        if (FAILED(hr)) return hr;
        // The names first: withdrawing files must not change which files the group stands for.
        std::vector<BStr> names;
        for (LONG i = 1; i <= files; ++i) {
            BStr name;
            if (FAILED(group->GetFileInfoFields(i, name.Out(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)))
                continue;
            names.push_back(std::move(name));
        }
        for (const BStr& name : names) {
            // count stays right through the loop because WithdrawFile takes entries out of groups
            // but removes no group.
            WithdrawFile(group.Get(), name, count);
            if (ownerManager_) {
                ++processedCount_;
                // A nonzero answer from the receiver cancels the call. The group is then still in
                // the collection, while the files handled so far stay withdrawn.
                if (ownerManager_->AlbumStatusUpdate(STATUS_ALBUMID_Processed, name.Get(), processedCount_,
                                                     resultListCount_))
                    return E_ABORT;
            }
        }
    }
    hr = RemoveFileInfoList(group.Get());
    // The sort also drops groups that the withdrawals have left empty, so positions a caller held
    // before this call may no longer fit.
    if (SUCCEEDED(hr)) hr = SortAlbumsByMatchTypeCountScore();
    return hr;
}
