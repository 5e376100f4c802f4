// CPoltFileInfoLists: the ordered, 1-based collection of album groups (file info lists), with the per-file
// result lists the groups are built from and the receiver of the album progress events.
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <vector>

#include "idl/fileinfolists.h"
#include "component/module_lock.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/object_base.h"
#include "platform/typeinfo.h"
#include "results/album_progress.h"
#include "results/fileinfolist.h"
#include "results/same_disc_cache.h"

// The collection's late-bound members.
extern const DispatchTable kFileInfoListsDispatch;

class CPoltFileInfoLists final : public platform::DispatchImpl<IPoltFileInfoLists, kFileInfoListsDispatch>,
                                 public ISupportErrorInfo,
                                 public IPoltOwnFileInfoLists,
                                 public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    // Reference count 0; the creator takes the first reference.
    CPoltFileInfoLists();
    // A new, empty collection with one reference; E_POINTER for a null out, E_OUTOFMEMORY.
    static HRESULT Create(CPoltFileInfoLists** out);

    // IUnknown
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFileInfoLists, ISupportErrorInfo, IPoltOwnFileInfoLists>(this, riid,
                                                                                                     ppv);
    }
    // IPoltFileInfoLists
    STDMETHOD(GetFileInfoList)(LONG Index, IPoltFileInfoList** ppFileInfoListOut) override;
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(RemoveMatchAndFiles)(LONG Index) override;
    STDMETHOD(RemoveFileInfoList)(IPoltFileInfoList* pList) override;
    STDMETHOD(AddFileInfoList)(IPoltFileInfoList* pFileInfoList) override;
    // ISupportErrorInfo
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;
    // IPoltOwnFileInfoLists
    CPoltFileInfoLists* Self() override { return this; }

    // ---- order of the groups ----
    // The a-goes-before-b predicate of the album order over two group elements.
    static bool CompareAlbumLists(const VARIANT& a, const VARIANT& b);
    // Drops empty groups, then stable-sorts by list code, number of files and list score.
    HRESULT SortAlbumsByMatchTypeCountScore();
    HRESULT Lock(const WCHAR* label);
    HRESULT Unlock(const WCHAR* label);

    // ---- album building ----
    HRESULT SetResultLists(IPoltFileInfoLists* lists);
    HRESULT GetResultLists(IPoltFileInfoLists** lists);
    HRESULT SetResultsListDiscMatches(BYTE flag);
    HRESULT BuildAlbumLists(IAlbumProgressSink* manager);
    HRESULT BuildAlbumMatch(IPoltFileInfo* seed, IPoltFileInfoList** group, LONG* albumCode);
    // The receiver of RemoveMatchAndFiles' progress events (null: none).
    HRESULT SetOwnerManager(IAlbumProgressSink* manager);
    // While kept, same-album answers are remembered across calls (an engine's run), not per call.
    void KeepSameDiscAnswers(bool keep);

    // ---- group edits and result filters ----
    HRESULT GetFileInfoListByFilename(const OLECHAR* name, IPoltFileInfoList** group);
    HRESULT AddTrackIDResult(IPoltFileInfoList* list);
    HRESULT AddTrackIDResults(IPoltFileInfoLists* lists);
    HRESULT GetQueryResultCount(LONG* count);
    HRESULT GetQueryResult(LONG index, IPoltFileInfoList** group);
    HRESULT HighConfidenceResults();
    HRESULT FileInGoodAlbumIDResult(const OLECHAR* name, BYTE* flag);

    // State for the engine and tests.
    LONG ResultListCount();
    LONG ProcessedCount();

private:
    // One group element and what the name lookup last read of it: the name of entry 1, valid while neither
    // the list nor that record changed since.
    struct Group {
        VARIANT item{};
        CPoltFileInfoList* own = nullptr;  // the element as our list, null for null or foreign elements
        uint64_t listStamp = UINT64_MAX;
        CPoltFileInfo* first = nullptr;
        uint32_t firstStamp = 0;
        platform::BStr name;
        size_t nameHash = 0;
    };
    // Opens a same-album cache for the call that runs, unless an outer call opened one already.
    class SameDiscScope {
    public:
        explicit SameDiscScope(CPoltFileInfoLists* owner) : owner_(owner) {
            if (!owner_->sameDisc_) owner_->sameDisc_ = &cache_;
        }
        ~SameDiscScope() {
            if (owner_->sameDisc_ == &cache_) owner_->sameDisc_ = nullptr;
        }
        SameDiscScope(const SameDiscScope&) = delete;
        SameDiscScope& operator=(const SameDiscScope&) = delete;

    private:
        CPoltFileInfoLists* owner_;
        SameDiscCache cache_;
    };

    ~CPoltFileInfoLists();
    // The group at 0-based `index` as a file info list (a reference added), null when it holds none.
    platform::ComPtr<IPoltFileInfoList> ListAt(size_t index);
    void EraseGroup(size_t index);
    void ClearGroups();
    // Entry 1's name of group `g`, refreshed when the group changed; false when it cannot be read.
    bool GroupName(Group& g, const platform::BStr** name);
    bool SameDisc(IPoltDisc* a, IPoltDisc* b);
    // Result list k and the file it names; null when either cannot be read.
    platform::ComPtr<IPoltFileInfoList> NamedResultList(LONG k, platform::BStr* named);
    // Counts the groups holding query results in *seen; the `wanted`-th one (1-based; 0: none) is handed out.
    HRESULT WalkQueryResults(LONG wanted, LONG* seen, IPoltFileInfoList** group);
    // RemoveMatchAndFiles' withdrawal of one file of the removed group from the other groups.
    void WithdrawFile(IPoltFileInfoList* removed, const platform::BStr& name, LONG groupCount);
    HRESULT BestReplacement(IPoltFileInfoList* removed, IPoltFileInfoList* target, const platform::BStr& name,
                            IPoltDisc* disc, LONG track, platform::ComPtr<IPoltFileInfo>& best);

    std::recursive_mutex lock_;
    std::vector<Group> groups_;
    platform::ComPtr<IPoltFileInfoLists> resultLists_;
    LONG resultListCount_ = 0;
    LONG processedCount_ = 0;
    platform::ComPtr<IAlbumProgressSink> ownerManager_;
    // Same-album answers of the call that runs (null outside one), and those kept for a run.
    SameDiscCache* sameDisc_ = nullptr;
    std::unique_ptr<SameDiscCache> runCache_;
};

// Class-factory entry of the object map: a new collection for the host (no aggregation).
HRESULT CreateFileInfoListsObject(IUnknown* outer, REFIID riid, void** ppv);
