// CPoltFileInfo: fields, COM accessors, copy, options and the waveform-list members.
#include "results/fileinfo.h"

#include "component/module_lock.h"
#include "idl/fingerprint.h"
#include "idl/polt_control.h"
#include "platform/class_factory.h"
#include "results/com_util.h"
#include "results/waveform_candidates.h"

using Guard = std::lock_guard<std::recursive_mutex>;

CPoltFileInfo::CPoltFileInfo() = default;

CPoltFileInfo::~CPoltFileInfo() {
    // A method still running on another thread finishes before the fields go.
    { Guard wait(lock_); }
}

HRESULT CPoltFileInfo::Create(CPoltFileInfo** out) { return platform::CreateComObject(out, ModuleLock()); }

HRESULT CreateFileInfoObject(IUnknown* outer, REFIID riid, void** ppv) {
    return platform::CreateInstanceOf<CPoltFileInfo, platform::Aggregation::Refused>(ModuleLock(), outer, riid, ppv);
}

// ---- ISupportErrorInfo ----------------------------------------------------------------------------

HRESULT CPoltFileInfo::InterfaceSupportsErrorInfo(REFIID riid) {
    // Only the base interface reports rich error information; the newer record interfaces get
    // S_FALSE, although QueryInterface hands them out.
    return riid == IPoltFileInfo::iid ? S_OK : S_FALSE;
}

// ---- IPoltFileInfo --------------------------------------------------------------------------------

HRESULT CPoltFileInfo::get_Filename(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    Guard guard(lock_);
    *pVal = nullptr;
    return filename_.CopyTo(pVal);
}

HRESULT CPoltFileInfo::put_Filename(BSTR newVal) {
    Guard guard(lock_);
    // Only the text before an embedded NUL is kept. The copy is made first: the new text may be the old one.
    filename_.Attach(newVal ? SysAllocString(newVal) : nullptr);
    // The file name can feed the score, so the cached value goes back to -1 and the change stamp
    // grows. Lists that cache a score over their records notice the change by that stamp.
    DropScore();
    return S_OK;
}

HRESULT CPoltFileInfo::get_Fingerprint(IPoltFonolixFingerprint** pVal) { return ReadLocked(lock_, fingerprint_, pVal); }

HRESULT CPoltFileInfo::put_Fingerprint(IPoltFonolixFingerprint* newVal) {
    Guard guard(lock_);
    fingerprint_ = newVal;
    // Set for a null fingerprint too: the flag tells that a put took place, not that a fingerprint
    // is held. The cached score stays.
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

// Unlike the track number, the track count leaves the cached score and the change stamp alone.
HRESULT CPoltFileInfo::put_TrackCount(LONG newVal) { return WriteLocked(lock_, trackCount_, newVal); }

HRESULT CPoltFileInfo::get_Tag(IPoltTag** pVal) { return ReadLocked(lock_, tag_, pVal); }

// Replacing the current tag keeps the cached score; it is put_OrigTag that drops it.
HRESULT CPoltFileInfo::put_Tag(IPoltTag* newVal) {
    Guard guard(lock_);
    tag_ = newVal;
    TagObtained = 1;
    return S_OK;
}

HRESULT CPoltFileInfo::get_Disc(IPoltDisc** pVal) { return ReadLocked(lock_, disc_, pVal); }

HRESULT CPoltFileInfo::put_Disc(IPoltDisc* newVal) {
    Guard guard(lock_);
    disc_ = newVal;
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
    origTag_ = newVal;
    DropScore();
    return S_OK;
}

// Not part of the COM interface: the host can read the match type, but only code holding the class
// pointer can set it.
HRESULT CPoltFileInfo::put_MatchType(LONG newVal) { return WriteLocked(lock_, matchType_, newVal); }

HRESULT CPoltFileInfo::get_POLTMatchCode(LONG* pVal) { return ReadLocked(lock_, poltMatchCode_, pVal); }

HRESULT CPoltFileInfo::put_POLTMatchCode(LONG newVal) { return WriteLocked(lock_, poltMatchCode_, newVal); }

HRESULT CPoltFileInfo::set_Options(LONG options) { return WriteLocked(lock_, options_, options); }

HRESULT CPoltFileInfo::get_Options(LONG* options) { return ReadLocked(lock_, options_, options); }

// The label is ignored. The mutex is recursive, so the holding thread can go on calling the
// record's members. Two calls to Lock need two calls to Unlock, made by the same thread.
HRESULT CPoltFileInfo::Lock(const WCHAR*) {
    lock_.lock();
    return S_OK;
}

HRESULT CPoltFileInfo::Unlock(const WCHAR*) {
    lock_.unlock();
    return S_OK;
}

// Never computes anything: -1 means that no score is held at the moment.
LONG CPoltFileInfo::CachedScore() {
    Guard guard(lock_);
    return scoreCache_;
}

HRESULT CPoltFileInfo::CopyPropertiesTo(CPoltFileInfo* target) {
    Guard guard(lock_);
    if (!target) return E_INVALIDARG;
    // The target's setters take the target's lock: source first, then target.
    IPoltFileInfo* to = target;
    // The first failing setter ends the copy, and the fields already written stay in the target.
    // Going through the setters also keeps the target's score honest: a full copy drops it three
    // times, for name, track number and disc, so its change stamp grows by 3.
    HRESULT hr = to->put_Filename(filename_.Get());
    if (SUCCEEDED(hr)) hr = to->put_Fingerprint(fingerprint_.Get());
    if (SUCCEEDED(hr)) hr = to->put_TrackNum(trackNum_);
    if (SUCCEEDED(hr)) hr = to->put_TrackCount(trackCount_);
    if (SUCCEEDED(hr)) hr = to->put_Tag(tag_.Get());
    if (SUCCEEDED(hr)) hr = to->put_Disc(disc_.Get());
    if (SUCCEEDED(hr)) hr = to->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(fonolixMatchCode_));
    // These three have no setter on IPoltFileInfo, so they are called on the class itself.
    if (SUCCEEDED(hr)) hr = target->put_MatchType(matchType_);
    if (SUCCEEDED(hr)) hr = target->put_POLTMatchCode(poltMatchCode_);
    if (SUCCEEDED(hr)) hr = target->set_Options(options_);
    if (FAILED(hr)) return hr;
    // An atomic can't be assigned from another atomic, hence the load. The other two flags need no
    // copy, because put_Tag and put_Fingerprint have already set them to 1 in the target.
    target->DiscMatch = DiscMatch.load();
    return S_OK;
}

HRESULT CPoltFileInfo::GetWFList(IPoltFileInfoList** list) { return ReadLocked(lock_, wfList_, list); }

// Works in three steps: store the list under the lock, derive the candidates without it, then take
// the lock again to store the best candidate's texts. Another thread can therefore see the new
// list while the old artist and title are still in place.
HRESULT CPoltFileInfo::PutWFList(IPoltFileInfoList* list) {
    if (!list) return E_INVALIDARG;
    {
        Guard guard(lock_);
        if (wfList_.Get() != list) wfList_ = list;
    }
    // The candidates are built from another list without this record's lock held: that list takes its
    // own lock and then its records' locks, and lists are always locked before records.
    platform::ComPtr<IPoltFileInfoList> candidates;
    // A failure here leaves the new list stored and the earlier texts unchanged.
    HRESULT hr = BuildWaveformResultInfos(list, &candidates);
    if (FAILED(hr)) return hr;
    platform::BStr artist, title;
    if (candidates) {
        platform::ComPtr<IPoltTag> best;
        // Entries count from 1, and the null arguments are fields not asked for, so only the first
        // candidate's tag is fetched. With no tag, both texts stay empty.
        candidates->GetFileInfoFields(1, nullptr, nullptr, nullptr, nullptr, &best, nullptr, nullptr);
        if (best) {
            // A failed read is turned into an empty text, which the last step treats as nothing
            // new.
            if (FAILED(best->get_Artist(artist.Out()))) artist.Reset();
            if (FAILED(best->get_Title(title.Out()))) title.Reset();
        }
    }
    Guard guard(lock_);
    // Empty texts keep the earlier candidate's values.
    if (!artist.Empty()) wfArtist_ = std::move(artist);
    // Artist and title are decided separately: a candidate with an artist but no title replaces
    // wfArtist_ only.
    if (!title.Empty()) wfTitle_ = std::move(title);
    return S_OK;
}
