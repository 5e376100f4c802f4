// The engine's edits and filters of a group collection: filing result lists under their file, finding a
// file's group, the groups holding query results, and dropping one-file groups of files already in albums.
#include <functional>

#include "results/file_names.h"
#include "results/fileinfolists.h"

using Guard = std::lock_guard<std::recursive_mutex>;
using platform::BStr;
using platform::ComPtr;

// Finding no group is not an error: the call returns S_OK with a null `group`, which the caller
// has to test, as AddTrackIDResult does.
HRESULT CPoltFileInfoLists::GetFileInfoListByFilename(const OLECHAR* name, IPoltFileInfoList** group) {
    if (!name || !name[0]) return E_INVALIDARG;
    if (!group) return E_POINTER;
    *group = nullptr;
    BStr wanted(name);
    if (!wanted.Get()) return E_OUTOFMEMORY;
    size_t wantedHash = std::hash<std::u16string_view>()(wanted.View());
    Guard guard(lock_);
    for (size_t i = 0; i < groups_.size(); ++i) {
        const BStr* groupName = nullptr;
        if (!GroupName(groups_[i], &groupName) || groupName->Empty()) continue;
        // Comparing hashes first spares most name comparisons; SameFileName still decides, since
        // different names can share a hash.
        if (groups_[i].nameHash != wantedHash) continue;
        if (!SameFileName(wanted, *groupName)) continue;
        ComPtr<IPoltFileInfoList> list = ListAt(i);
        if (!list) continue;
        *group = list.Detach();
        break;
    }
    return S_OK;
}

// Keeps one group per file: a list for a new file is added as a group, a list for a known file is
// merged into the existing group without duplicates and the group is sorted again by match
// quality. A list without a file name cannot be filed and gives E_FAIL.
HRESULT CPoltFileInfoLists::AddTrackIDResult(IPoltFileInfoList* list) {
    if (!list) return E_INVALIDARG;
    LONG count = 0;
    HRESULT hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;
    BStr name;
    hr = FirstFileName(list, &name);
    if (FAILED(hr)) return hr;
    if (name.Empty()) return E_FAIL;
    // Held across lookup and insertion; otherwise two threads could both miss the file and each
    // add a group for it.
    Guard guard(lock_);
    ComPtr<IPoltFileInfoList> group;
    hr = GetFileInfoListByFilename(name.Get(), &group);
    if (FAILED(hr)) return hr;
    if (!group) return AddFileInfoList(list);
    CPoltFileInfoList* own = AsOwnFileInfoList(group.Get());
    if (!own) return E_FAIL;
    hr = own->AppendFileInfoListMatchesNoDuplicate(list);
    if (SUCCEEDED(hr)) hr = own->SortItemsByMatchQuality();
    return hr;
}

// Stops at the first failure and returns it; lists filed before that stay in the collection. Two
// lists of the same file in one batch end up in one group, because the second finds the group of
// the first.
HRESULT CPoltFileInfoLists::AddTrackIDResults(IPoltFileInfoLists* lists) {
    if (!lists) return E_INVALIDARG;
    LONG count = 0;
    HRESULT hr = lists->get_Count(&count);
    if (FAILED(hr)) return hr;
    Guard guard(lock_);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltFileInfoList> list;
        hr = lists->GetFileInfoList(i, &list);
        if (FAILED(hr)) break;
        if (!list) {
            hr = E_FAIL;
            break;
        }
        hr = AddTrackIDResult(list.Get());
        if (FAILED(hr)) break;
    }
    return hr;
}

namespace {

// Whether the group holds real query results (a record of another match type than album-associated).
HRESULT HoldsQueryResults(IPoltFileInfoList* list, bool* flag) {
    *flag = false;
    CPoltFileInfoList* own = AsOwnFileInfoList(list);
    if (!own) return E_FAIL;
    return own->HasQueryResults(flag);
}

}  // namespace

// Serves both counting and fetching. `seen` must start at 0 and is raised for each group with
// query results; the walk stops when it reaches `wanted`. With `wanted` 0 that never happens, so
// `group` may be null.
HRESULT CPoltFileInfoLists::WalkQueryResults(LONG wanted, LONG* seen, IPoltFileInfoList** group) {
    Guard guard(lock_);
    LONG groups = 0;
    HRESULT hr = get_Count(&groups);
    for (LONG i = 1; SUCCEEDED(hr) && i <= groups; ++i) {
        ComPtr<IPoltFileInfoList> list;
        hr = GetFileInfoList(i, &list);
        if (FAILED(hr)) break;
        bool holds = false;
        hr = HoldsQueryResults(list.Get(), &holds);
        // After a failure this `continue` ends the walk, because the loop condition tests `hr`.
        if (FAILED(hr) || !holds) continue;
        if (++*seen == wanted) {
            *group = list.Detach();
            break;
        }
    }
    return hr;
}

HRESULT CPoltFileInfoLists::GetQueryResultCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return WalkQueryResults(0, count, nullptr);
}

// `index` is 1-based and counts only groups with query results. If groups 2 and 4 of four hold
// some, index 2 returns group 4 and index 3 gives E_INVALIDARG.
HRESULT CPoltFileInfoLists::GetQueryResult(LONG index, IPoltFileInfoList** group) {
    if (!group) return E_POINTER;
    LONG available = 0;
    HRESULT hr = GetQueryResultCount(&available);
    if (FAILED(hr)) return hr;
    if (index < 1 || index > available) return E_INVALIDARG;
    LONG seen = 0;
    return WalkQueryResults(index, &seen, group);
}

// Removes a one-file group when its file also appears in a group of two or more. Such leftovers
// arise when a seed first gets its own group and a later seed then draws the file into an album.
HRESULT CPoltFileInfoLists::HighConfidenceResults() {
    Guard guard(lock_);
    LONG groups = 0;
    HRESULT hr = get_Count(&groups);
    for (LONG i = 1; SUCCEEDED(hr) && i <= groups; ++i) {
        ComPtr<IPoltFileInfoList> list;
        if (FAILED(GetFileInfoList(i, &list))) continue;
        LONG files = 0;
        if (FAILED(list->get_Count(&files)) || files != 1) continue;
        BStr name;
        hr = FirstFileName(list.Get(), &name);
        if (FAILED(hr)) break;
        BYTE inAlbum = 0;
        hr = FileInGoodAlbumIDResult(name.Get(), &inAlbum);
        if (FAILED(hr)) break;
        if (!inAlbum) continue;
        RemoveFileInfoList(list.Get());
        // The following group moves into the freed position, so the index steps back to visit it.
        // After removing group 2 of 5, the loop looks at position 2 again, now with 4 groups.
        --i;
        --groups;
    }
    return hr;
}

HRESULT CPoltFileInfoLists::FileInGoodAlbumIDResult(const OLECHAR* name, BYTE* flag) {
    if (!name || !name[0] || !flag) return E_INVALIDARG;
    Guard guard(lock_);
    LONG groups = 0;
    HRESULT hr = get_Count(&groups);
    if (FAILED(hr)) return hr;
    bool found = false;
    for (LONG i = 1; !found && i <= groups; ++i) {
        ComPtr<IPoltFileInfoList> list = ListAt(static_cast<size_t>(i - 1));
        if (!list) continue;
        LONG files = 0;
        // The minimum of two files also keeps the one-file group being examined from counting as
        // its own album.
        if (FAILED(list->get_Count(&files)) || files < 2) continue;
        CPoltFileInfoList* own = AsOwnFileInfoList(list.Get());
        found = own && own->IsFilenameInList(name);
    }
    *flag = found ? 1 : 0;
    return S_OK;
}
