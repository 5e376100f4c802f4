// CPoltFileInfo: the record of one music file and the unit of every identification answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "component/module_lock.h"
#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/fingerprint.h"
#include "idl/polt_control.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/object_base.h"
#include "platform/typeinfo.h"
#include "results/own_object.h"

// Options word default: tag and fingerprint internally and from the host, one result per file.
constexpr LONG kDefaultFonolixOptions = 0x3310;
// Options flag: score without the file name.
constexpr LONG kOptionDisableFilenameParsing = 0x100000;

// The record's late-bound members.
extern const DispatchTable kFileInfoDispatch;

class CPoltFileInfo final : public platform::DispatchImpl<IPoltFileInfo2_6, kFileInfoDispatch>,
                            public ISupportErrorInfo,
                            public IPoltOwnFileInfo,
                            public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    // Reference count 0; the creator takes the first reference.
    CPoltFileInfo();
    // A new record with one reference; E_POINTER for a null out, E_OUTOFMEMORY.
    static HRESULT Create(CPoltFileInfo** out);

    // IUnknown
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFileInfo2_6, IPoltFileInfo, IPoltFileInfo2, ISupportErrorInfo,
                                           IPoltOwnFileInfo>(this, riid, ppv);
    }
    // IPoltFileInfo
    STDMETHOD(get_Filename)(BSTR* pVal) override;
    STDMETHOD(put_Filename)(BSTR newVal) override;
    STDMETHOD(get_Fingerprint)(IPoltFonolixFingerprint** pVal) override;
    STDMETHOD(put_Fingerprint)(IPoltFonolixFingerprint* newVal) override;
    STDMETHOD(get_TrackNum)(LONG* pVal) override;
    STDMETHOD(put_TrackNum)(LONG newVal) override;
    STDMETHOD(get_TrackCount)(LONG* pVal) override;
    STDMETHOD(put_TrackCount)(LONG newVal) override;
    STDMETHOD(get_Tag)(IPoltTag** pVal) override;
    STDMETHOD(put_Tag)(IPoltTag* newVal) override;
    STDMETHOD(get_Disc)(IPoltDisc** pVal) override;
    STDMETHOD(put_Disc)(IPoltDisc* newVal) override;
    STDMETHOD(get_FonolixMatchCode)(PoltFonolixMatchCode* pVal) override;
    STDMETHOD(put_FonolixMatchCode)(PoltFonolixMatchCode newVal) override;
    // IPoltFileInfo2
    STDMETHOD(GetExtData)(IPoltExtData** pVal) override;
    STDMETHOD(PutExtData)(IPoltExtData* newVal) override;
    STDMETHOD(GetDataListElement)(LONG ListId, LONG Level, IPoltDataListElement** pVal) override;
    STDMETHOD(GetExtDataSerialized)(BSTR* pVal) override;
    STDMETHOD(PutExtDataSerialized)(BSTR newVal) override;
    // IPoltFileInfo2_6
    STDMETHOD(get_MatchType)(FonolixMatchType* pVal) override;
    STDMETHOD(RetrieveData)(LONG poltDataOptions) override;
    // ISupportErrorInfo
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;
    // IPoltOwnFileInfo
    CPoltFileInfo* Self() override { return this; }

    // Direct members for the engine and the containers.
    HRESULT GetScore(LONG* score);
    HRESULT get_OrigTag(IPoltTag** pVal);
    HRESULT put_OrigTag(IPoltTag* newVal);
    HRESULT put_MatchType(LONG newVal);
    HRESULT get_POLTMatchCode(LONG* pVal);
    HRESULT put_POLTMatchCode(LONG newVal);
    // Sort keys: the key copied into `buffer` (at most size - 1 characters, then a 0); an empty key leaves the
    // buffer untouched. E_POINTER for a null buffer, E_INVALIDARG for a size below 1.
    HRESULT get_SortFolder(WCHAR* buffer, LONG size);
    HRESULT get_SortAlbum(WCHAR* buffer, LONG size);
    HRESULT get_SortArtist(WCHAR* buffer, LONG size);
    HRESULT get_SortFilename(WCHAR* buffer, LONG size);
    HRESULT CopyPropertiesTo(CPoltFileInfo* target);
    HRESULT IsHighConfidence(bool* flag);
    HRESULT GetBestTrackNumForDisc(IPoltDisc* disc, LONG* track, LONG* score);
    HRESULT GetTagForScore(IPoltTag** tag);
    HRESULT PutWFList(IPoltFileInfoList* list);
    HRESULT GetWFList(IPoltFileInfoList** list);
    HRESULT set_Options(LONG options);
    HRESULT get_Options(LONG* options);
    HRESULT Lock(const WCHAR* label);
    HRESULT Unlock(const WCHAR* label);

    // Last computed score 0..100, -1 while not computed.
    LONG CachedScore();
    // Grows whenever the score is dropped (a new file name, track, disc or original tag): lists that cache
    // a score over their records see from it that a record changed.
    uint32_t ChangeStamp() const { return changeStamp_.load(std::memory_order_acquire); }

    // Plain flags the engine and the album code read and write without the record's lock.
    std::atomic<BYTE> DiscMatch{0};
    std::atomic<BYTE> TagObtained{0};
    std::atomic<BYTE> FingerprintObtained{0};

private:
    friend struct CPoltFileInfoTestAccess;
    ~CPoltFileInfo();
    enum class SortKey { Folder, Album, Artist, Filename };
    HRESULT GetSortKey(SortKey which, WCHAR* buffer, LONG size);
    void ComputeSortKey(SortKey which, platform::BStr& key);
    void DropScore() {
        scoreCache_ = -1;
        changeStamp_.fetch_add(1, std::memory_order_acq_rel);
    }

    std::recursive_mutex lock_;
    platform::ComPtr<IPoltExtData> extData_;
    platform::BStr filename_;
    platform::ComPtr<IPoltFonolixFingerprint> fingerprint_;
    LONG trackNum_ = 0;
    LONG trackCount_ = 0;
    platform::ComPtr<IPoltTag> tag_;
    platform::ComPtr<IPoltDisc> disc_;
    platform::ComPtr<IPoltTag> origTag_;
    LONG fonolixMatchCode_ = FONOLIX_MATCH_NONE;
    LONG matchType_ = MATCH_TYPE_NONE;
    LONG poltMatchCode_ = 1;
    platform::BStr sortFolder_;
    platform::BStr sortAlbum_;
    platform::BStr sortArtist_;
    platform::BStr sortFilename_;
    LONG scoreCache_ = -1;
    std::atomic<uint32_t> changeStamp_{0};
    LONG options_ = kDefaultFonolixOptions;
    platform::ComPtr<IPoltFileInfoList> wfList_;
    platform::BStr wfArtist_;
    platform::BStr wfTitle_;
};

// Class-factory entry of the object map: a new record for the host (no aggregation).
HRESULT CreateFileInfoObject(IUnknown* outer, REFIID riid, void** ppv);
