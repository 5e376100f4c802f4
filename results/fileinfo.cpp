// CPoltFileInfo: fields, COM accessors, copy, options and the waveform-list members.
#include "results/fileinfo.h"

#include <new>

#include "idl/fingerprint.h"
#include "idl/polt_control.h"
#include "results/com_util.h"
#include "results/waveform_candidates.h"

using Guard = std::lock_guard<std::recursive_mutex>;

CPoltFileInfo::CPoltFileInfo() = default;

CPoltFileInfo::~CPoltFileInfo() {
    // A method still running on another thread finishes before the fields go.
    { Guard wait(lock_); }
    ReleaseRef(origTag_);
    ReleaseRef(fingerprint_);
    ReleaseRef(tag_);
    ReleaseRef(disc_);
    ReleaseRef(wfList_);
    ReleaseRef(extData_);
    for (BSTR* text : {&filename_, &sortFolder_, &sortAlbum_, &sortArtist_, &sortFilename_, &wfArtist_, &wfTitle_}) {
        SysFreeString(*text);
        *text = nullptr;
    }
}

HRESULT CPoltFileInfo::Create(CPoltFileInfo** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CPoltFileInfo();
    if (!*out) return E_OUTOFMEMORY;
    (*out)->AddRef();
    return S_OK;
}

HRESULT CreateFileInfoObject(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CPoltFileInfo* info = nullptr;
    HRESULT hr = CPoltFileInfo::Create(&info);
    if (FAILED(hr)) return hr;
    hr = info->QueryInterface(riid, ppv);
    info->Release();
    return hr;
}

// ---- IUnknown -------------------------------------------------------------------------------------

HRESULT CPoltFileInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IidOf<IUnknown>() || riid == IidOf<IPoltFileInfo>() || riid == IidOf<IPoltFileInfo2>() ||
        riid == IidOf<IPoltFileInfo2_6>()) {
        *ppv = static_cast<IPoltFileInfo2_6*>(this);
    } else if (riid == IidOf<ISupportErrorInfo>()) {
        *ppv = static_cast<ISupportErrorInfo*>(this);
    } else if (riid == IidOf<IPoltOwnFileInfo>()) {
        *ppv = static_cast<IPoltOwnFileInfo*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CPoltFileInfo::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG CPoltFileInfo::Release() {
    LONG left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CPoltFileInfo::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == IidOf<IPoltFileInfo>() ? S_OK : S_FALSE;
}

// ---- IPoltFileInfo --------------------------------------------------------------------------------

HRESULT CPoltFileInfo::get_Filename(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    Guard guard(lock_);
    *pVal = nullptr;
    if (!filename_) return S_OK;
    *pVal = SysAllocStringLen(filename_, SysStringLen(filename_));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPoltFileInfo::put_Filename(BSTR newVal) {
    Guard guard(lock_);
    // Only the text before an embedded NUL is kept. The copy is made first: the new text may be the old one.
    BSTR copy = newVal ? SysAllocString(newVal) : nullptr;
    SysFreeString(filename_);
    filename_ = copy;
    DropScore();
    return S_OK;
}

HRESULT CPoltFileInfo::get_Fingerprint(IPoltFonolixFingerprint** pVal) { return ReadLocked(lock_, fingerprint_, pVal); }

HRESULT CPoltFileInfo::put_Fingerprint(IPoltFonolixFingerprint* newVal) {
    Guard guard(lock_);
    ReplaceRef(fingerprint_, newVal);
    FingerprintObtained = 1;
    return S_OK;
}

HRESULT CPoltFileInfo::get_TrackNum(LONG* pVal) { return ReadLocked(lock_, trackNum_, pVal); }

HRESULT CPoltFileInfo::put_TrackNum(LONG newVal) {
    Guard guard(lock_);
    trackNum_ = newVal;
    DropScore();
    return S_OK;
}

HRESULT CPoltFileInfo::get_TrackCount(LONG* pVal) { return ReadLocked(lock_, trackCount_, pVal); }

HRESULT CPoltFileInfo::put_TrackCount(LONG newVal) { return WriteLocked(lock_, trackCount_, newVal); }

HRESULT CPoltFileInfo::get_Tag(IPoltTag** pVal) { return ReadLocked(lock_, tag_, pVal); }

HRESULT CPoltFileInfo::put_Tag(IPoltTag* newVal) {
    Guard guard(lock_);
    ReplaceRef(tag_, newVal);
    TagObtained = 1;
    return S_OK;
}

HRESULT CPoltFileInfo::get_Disc(IPoltDisc** pVal) { return ReadLocked(lock_, disc_, pVal); }

HRESULT CPoltFileInfo::put_Disc(IPoltDisc* newVal) {
    Guard guard(lock_);
    ReplaceRef(disc_, newVal);
    DropScore();
    return S_OK;
}

HRESULT CPoltFileInfo::get_FonolixMatchCode(PoltFonolixMatchCode* pVal) {
    return ReadLocked(lock_, fonolixMatchCode_, pVal);
}

HRESULT CPoltFileInfo::put_FonolixMatchCode(PoltFonolixMatchCode newVal) {
    return WriteLocked(lock_, fonolixMatchCode_, newVal);
}

HRESULT CPoltFileInfo::get_MatchType(FonolixMatchType* pVal) { return ReadLocked(lock_, matchType_, pVal); }

// ---- direct members -------------------------------------------------------------------------------

HRESULT CPoltFileInfo::get_OrigTag(IPoltTag** pVal) { return ReadLocked(lock_, origTag_, pVal); }

HRESULT CPoltFileInfo::put_OrigTag(IPoltTag* newVal) {
    Guard guard(lock_);
    ReplaceRef(origTag_, newVal);
    DropScore();
    return S_OK;
}

HRESULT CPoltFileInfo::put_MatchType(LONG newVal) { return WriteLocked(lock_, matchType_, newVal); }

HRESULT CPoltFileInfo::get_POLTMatchCode(LONG* pVal) { return ReadLocked(lock_, poltMatchCode_, pVal); }

HRESULT CPoltFileInfo::put_POLTMatchCode(LONG newVal) { return WriteLocked(lock_, poltMatchCode_, newVal); }

HRESULT CPoltFileInfo::set_Options(LONG options) { return WriteLocked(lock_, options_, options); }

HRESULT CPoltFileInfo::get_Options(LONG* options) { return ReadLocked(lock_, options_, options); }

HRESULT CPoltFileInfo::Lock(const WCHAR*) {
    lock_.lock();
    return S_OK;
}

HRESULT CPoltFileInfo::Unlock(const WCHAR*) {
    lock_.unlock();
    return S_OK;
}

LONG CPoltFileInfo::CachedScore() {
    Guard guard(lock_);
    return scoreCache_;
}

HRESULT CPoltFileInfo::CopyPropertiesTo(CPoltFileInfo* target) {
    Guard guard(lock_);
    if (!target) return E_INVALIDARG;
    // The target's setters take the target's lock: source first, then target.
    IPoltFileInfo* to = target;
    HRESULT hr = to->put_Filename(filename_);
    if (SUCCEEDED(hr)) hr = to->put_Fingerprint(fingerprint_);
    if (SUCCEEDED(hr)) hr = to->put_TrackNum(trackNum_);
    if (SUCCEEDED(hr)) hr = to->put_TrackCount(trackCount_);
    if (SUCCEEDED(hr)) hr = to->put_Tag(tag_);
    if (SUCCEEDED(hr)) hr = to->put_Disc(disc_);
    if (SUCCEEDED(hr)) hr = to->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(fonolixMatchCode_));
    if (SUCCEEDED(hr)) hr = target->put_MatchType(matchType_);
    if (SUCCEEDED(hr)) hr = target->put_POLTMatchCode(poltMatchCode_);
    if (SUCCEEDED(hr)) hr = target->set_Options(options_);
    if (FAILED(hr)) return hr;
    target->DiscMatch = DiscMatch.load();
    return S_OK;
}

HRESULT CPoltFileInfo::GetWFList(IPoltFileInfoList** list) { return ReadLocked(lock_, wfList_, list); }

HRESULT CPoltFileInfo::PutWFList(IPoltFileInfoList* list) {
    if (!list) return E_INVALIDARG;
    {
        Guard guard(lock_);
        if (wfList_ != list) ReplaceRef(wfList_, list);
    }
    // The candidates are built from another list without this record's lock held: that list takes its
    // own lock and then its records' locks, and lists are always locked before records.
    IPoltFileInfoList* candidates = nullptr;
    HRESULT hr = BuildWaveformResultInfos(list, &candidates);
    if (FAILED(hr)) {
        ReleaseRef(candidates);
        return hr;
    }
    BSTR artist = nullptr;
    BSTR title = nullptr;
    if (candidates) {
        IPoltTag* best = nullptr;
        candidates->GetFileInfoFields(1, nullptr, nullptr, nullptr, nullptr, &best, nullptr, nullptr);
        if (best) {
            if (FAILED(best->get_Artist(&artist))) artist = nullptr;
            if (FAILED(best->get_Title(&title))) title = nullptr;
            best->Release();
        }
        candidates->Release();
    }
    Guard guard(lock_);
    // Empty texts keep the earlier candidate's values.
    if (SysStringLen(artist) > 0) {
        SysFreeString(wfArtist_);
        wfArtist_ = artist;
        artist = nullptr;
    }
    if (SysStringLen(title) > 0) {
        SysFreeString(wfTitle_);
        wfTitle_ = title;
        title = nullptr;
    }
    SysFreeString(artist);
    SysFreeString(title);
    return S_OK;
}
