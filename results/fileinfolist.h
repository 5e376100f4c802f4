// CPoltFileInfoList: the ordered, 1-based container of file info records.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "idl/fileinfolist.h"
#include "platform/object_base.h"
#include "platform/typeinfo.h"
#include "results/fileinfo.h"
#include "results/own_object.h"

// The list's late-bound members.
extern const DispatchTable kFileInfoListDispatch;

class CPoltFileInfoList final : public platform::DispatchImpl<IPoltFileInfoList2_6, kFileInfoListDispatch>,
                                public IPoltOwnFileInfoList,
                                public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    // Reference count 0; the creator takes the first reference. When aggregated, the list lives inside a
    // platform::AggregatedObject and delegates its IUnknown to the outer object.
    CPoltFileInfoList() = default;
    ~CPoltFileInfoList() override;
    // A new, empty list with one reference; E_POINTER for a null out, E_OUTOFMEMORY.
    static HRESULT Create(CPoltFileInfoList** out);

    // IUnknown (delegates to the outer object when aggregated)
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFileInfoList2_6, IPoltFileInfoList, IPoltOwnFileInfoList>(this, riid,
                                                                                                      ppv);
    }
    // IPoltFileInfoList
    STDMETHOD(GetFileInfo)(LONG Index, IPoltFileInfo** pVal) override;
    STDMETHOD(AddFileInfo)(IPoltFileInfo* pFileInfo) override;
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(AddFileInfoFields)(BSTR Filename, IPoltFonolixFingerprint* pFingerprint, LONG TrackCount, LONG TrackNum,
                                 IPoltTag* pTag, IPoltDisc* pDisc, LONG matchCode) override;
    STDMETHOD(GetFileInfoFields)(LONG Index, BSTR* Filename, IPoltFonolixFingerprint** ppFingerprint,
                                 LONG* pTrackCount, LONG* pTrackNum, IPoltTag** ppTag, IPoltDisc** ppDisc,
                                 LONG* pMatchCode) override;
    STDMETHOD(GetListMatchCode)(LONG* listMatchCode) override;
    STDMETHOD(SetListMatchCode)(LONG match_code) override;
    STDMETHOD(RemoveFileInfo)(IPoltFileInfo* pInfo) override;
    STDMETHOD(RemoveFile)(BSTR Filename) override;
    // IPoltFileInfoList2_6
    STDMETHOD(RetrieveData)(LONG poltDataOptions) override;
    // IPoltOwnFileInfoList
    CPoltFileInfoList* Self() override { return this; }

    // Ordered insertion and searches.
    HRESULT InsertSortedByMetadata(IPoltFileInfo* info);
    HRESULT InsertSortedByFolder(IPoltFileInfo* info);
    // First entry whose file name equals `name` (case-sensitive); `out` untouched when there is none.
    HRESULT GetFileInfoByFilename(const WCHAR* name, IPoltFileInfo** out);
    // 1-based index of the first entry on the same disc with the same matched track, 0 when none.
    LONG IsDiscInList(IPoltDisc* disc);
    bool IsAlbumInList(const WCHAR* album);
    bool IsArtistAndTitleInList(IPoltTag* tag);
    bool IsFilenameInList(const WCHAR* name);
    HRESULT IsFileInfoInList(IPoltFileInfo* info, bool* flag);
    HRESULT AddFileInfoNoDuplicate(IPoltFileInfo* info);
    HRESULT Clear();
    HRESULT set_Options(LONG options);
    HRESULT get_Options(LONG* options);
    // The list's recursive lock, for callers that keep the list unchanged across several calls.
    HRESULT Lock(const WCHAR* label);
    HRESULT Unlock(const WCHAR* label);

    // Stable sorts.
    HRESULT SortItemsByTrackNum();
    HRESULT SortItemsByMatchType();
    HRESULT SortItemsByFolder();
    HRESULT SortItemsByMetadata();
    HRESULT SortItemsByMatchQuality();

    // Whole-list members.
    // 10000 times the average record score (0 for an empty list).
    HRESULT GetScore(LONG* score);
    // Keeps the cached list score current after `info` was added (+1) or removed (-1).
    HRESULT ChangeScoreWithInfo(IPoltFileInfo* info, LONG delta);
    HRESULT AddInfoToScore(IPoltFileInfo* info) { return ChangeScoreWithInfo(info, 1); }
    HRESULT RemoveInfoFromScore(IPoltFileInfo* info) { return ChangeScoreWithInfo(info, -1); }
    HRESULT VerifyWFAgainstInfo(LONG index, LONG* result);
    HRESULT AppendList(IPoltFileInfoList* other);
    HRESULT AppendFileInfoListMatchesNoDuplicate(IPoltFileInfoList* other);
    HRESULT PopFolderList(IPoltFileInfoList** folderList);
    HRESULT PopBatch(LONG size, IPoltFileInfoList** batch);
    bool IsFileInMyFolder(const WCHAR* path);
    HRESULT HasQueryResults(bool* flag);
    HRESULT GetFileInfoByDisc(IPoltDisc* disc, IPoltFileInfo** record);

    // State for the containers and tests.
    LONG CachedScore();
    bool IsSortedByFolder();
    bool IsSortedByMetadata();
    LONG GetBatchSize();
    // Grows with every change of the entries (added, removed, reordered).
    uint64_t ChangeStamp() const { return changeStamp_.load(std::memory_order_acquire); }

private:
    HRESULT AppendEntry(IPoltFileInfo* info);
    HRESULT InsertSorted(IPoltFileInfo* info, bool (*before)(const VARIANT&, const VARIANT&));
    void EraseEntry(size_t index);
    template <class Compare>
    void StableSort(Compare before);
    void Changed() { changeStamp_.fetch_add(1, std::memory_order_acq_rel); }
    // Sum of the records' change stamps: differs from `scoreStamp_` once a record's score was dropped.
    uint64_t RecordStampSum();

    std::recursive_mutex lock_;
    // A deque: LibraryID takes folders and batches record by record off the front of a long queue.
    std::deque<VARIANT> items_;
    LONG listMatchCode_ = LIST_MATCH_NONE;
    LONG scoreCache_ = -1;
    uint64_t scoreStamp_ = 0;
    std::atomic<uint64_t> changeStamp_{0};
    bool sortedByFolder_ = false;
    bool sortedByMetadata_ = false;
    LONG options_ = kDefaultFonolixOptions;
    LONG batchSize_ = 0;
};

// Class-factory entry of the object map: a new list, aggregated when `outer` is given (then only IUnknown may
// be asked for).
HRESULT CreateFileInfoListObject(IUnknown* outer, REFIID riid, void** ppv);

// The list's count; 0 for no list or one that cannot tell.
inline LONG CountOf(CPoltFileInfoList* list) {
    LONG n = 0;
    if (list && FAILED(list->get_Count(&n))) n = 0;
    return n;
}
