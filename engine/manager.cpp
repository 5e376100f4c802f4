#include "engine/manager.h"

#include <new>

#include "component/control_object.h"
#include "component/disc_ops.h"
#include "component/file_ext.h"
#include "engine/settings.h"
#include "fingerprint/fingerprinter.h"
#include "idl/polt_control.h"
#include "platform/threads.h"
#include "results/fileinfolist.h"

// The acquisition mutexes live as long as the manager, so no thread waits on one being created or closed.
CPOLTFonolixManager::CPOLTFonolixManager()
    : FingerprintMutex(CreateMutexW(nullptr, FALSE, nullptr)), TagMutex(CreateMutexW(nullptr, FALSE, nullptr)),
      events_(this) {}

CPOLTFonolixManager::~CPOLTFonolixManager() {
    ReleaseComponentObjects();
    events_.UnadviseAll();
    // Worker threads hold a reference, so none runs this object any more; their handles may still be open.
    for (ThreadSlot& slot : threads_)
        if (slot.handle) CloseHandle(slot.handle);
    for (ThreadSlot& slot : retired_) CloseHandle(slot.handle);
    if (TagMutex) CloseHandle(TagMutex);
    if (FingerprintMutex) CloseHandle(FingerprintMutex);
}

void CPOLTFonolixManager::ReleaseComponentObjects() {
    auto drop = [](auto*& p) {
        if (auto* q = p) {
            p = nullptr;
            q->Release();
        }
    };
    drop(CurrentBatchList);
    drop(CurrentFolderList);
    drop(LibraryIDQueue);
    IPoltFonolixSettings* settings = nullptr;
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        std::swap(settings, settings_);
    }
    if (settings) settings->Release();
    IPoltLookupLock* lock = nullptr;
    IPoltDiscMatcher* matcher = nullptr;
    {
        std::lock_guard<std::mutex> guard(componentLock_);
        std::swap(lock, lookupLock_);
        std::swap(matcher, discMatcher_);
    }
    drop(lock);
    drop(matcher);
}

void CPOLTFonolixManager::AcquireLookupObjects(platform::ComPtr<IPoltDiscMatcher>* matcher,
                                               platform::ComPtr<IPoltLookupLock>* lock) {
    std::lock_guard<std::mutex> guard(componentLock_);
    *matcher = discMatcher_;
    *lock = lookupLock_;
}

HRESULT CreateManagerObject(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* manager = new (std::nothrow) CPOLTFonolixManager();
    if (!manager) return E_OUTOFMEMORY;
    manager->AddRef();
    HRESULT hr = manager->QueryInterface(riid, ppv);
    manager->Release();
    return hr;
}

// ---- IUnknown, ISupportErrorInfo, IConnectionPointContainer ----------------------------------------

STDMETHODIMP CPOLTFonolixManager::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPOLTFonolixManager::iid) ||
        IsEqualIID(riid, IPOLTFonolixManager2::iid) || IsEqualIID(riid, IPOLTFonolixManager3::iid)) {
        *ppv = static_cast<IPOLTFonolixManager3*>(this);
    } else if (IsEqualIID(riid, ISupportErrorInfo::iid)) {
        *ppv = static_cast<ISupportErrorInfo*>(this);
    } else if (IsEqualIID(riid, IConnectionPointContainer::iid)) {
        *ppv = static_cast<IConnectionPointContainer*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CPOLTFonolixManager::AddRef() { return static_cast<ULONG>(++refs_); }

STDMETHODIMP_(ULONG) CPOLTFonolixManager::Release() {
    LONG left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CPOLTFonolixManager::InterfaceSupportsErrorInfo(REFIID riid) {
    return (IsEqualIID(riid, IPOLTFonolixManager::iid) || IsEqualIID(riid, IPOLTFonolixManager2::iid) ||
            IsEqualIID(riid, IPOLTFonolixManager3::iid))
               ? S_OK
               : S_FALSE;
}

STDMETHODIMP CPOLTFonolixManager::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    return platform::EnumSingleConnectionPoint(events_.Point(), ppEnum);
}

STDMETHODIMP CPOLTFonolixManager::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return platform::FindSingleConnectionPoint(events_.Point(), riid, ppCP);
}

// ---- Simple members ------------------------------------------------------------------------------------

STDMETHODIMP CPOLTFonolixManager::get_Version(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = SysAllocString(u"PoltFonolix 2.6.206.203");
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CPOLTFonolixManager::CreateFingerprinter(BSTR, IPoltFonolixFingerprinter** pVal) {
    return CreateFingerprinterObject(IPoltFonolixFingerprinter::iid, reinterpret_cast<void**>(pVal));
}

STDMETHODIMP CPOLTFonolixManager::GetTagInternal(BSTR Filename, IPoltTag** Tag) {
    if (SysStringLen(Filename) == 0) return E_INVALIDARG;
    if (!Tag) return E_POINTER;
    const bool media = IsWmaFile(Filename) || IsAsfFile(Filename);
    IPoltTag* tag = nullptr;
    HRESULT hr = media ? CreateControlObject(CLSID_PoltMediaTag, IPoltMediaTag::iid, reinterpret_cast<void**>(&tag))
                       : CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&tag));
    if (FAILED(hr)) return hr;
    if (!tag) return E_POINTER;
    hr = tag->ReadFromFile(Filename, 0);
    if (SUCCEEDED(hr)) {
        *Tag = tag;
    } else {
        tag->Release();
    }
    return hr;
}

STDMETHODIMP CPOLTFonolixManager::GetFingerprintInternal(BSTR Filename, IPoltFonolixFingerprint** Fingerprint) {
    IPoltFonolixFingerprinter* fingerprinter = nullptr;
    HRESULT hr = CreateFingerprinter(nullptr, &fingerprinter);
    if (FAILED(hr)) return hr;
    if (!fingerprinter) return E_POINTER;
    hr = fingerprinter->GetFileFingerprint(Filename, Fingerprint);
    fingerprinter->Release();
    return hr;
}

STDMETHODIMP CPOLTFonolixManager::GetFullDisc(IPoltDisc* pDisc, IPoltDisc** ppFullDisc) {
    if (!pDisc) return E_INVALIDARG;
    if (!ppFullDisc) return E_POINTER;
    *ppFullDisc = nullptr;
    bool full = false;
    HRESULT hr = IsFullDisc(pDisc, &full);
    if (FAILED(hr)) return hr;
    HRESULT result = S_OK;
    if (!full) {
        // Without a lookup service (not initialised) the component cannot be asked.
        result = discMatcher_ ? discMatcher_->GetFullDisc(pDisc, 1, 0, ppFullDisc) : E_UNEXPECTED;
    }
    if (!*ppFullDisc) {
        pDisc->AddRef();
        *ppFullDisc = pDisc;
    }
    return result;
}

STDMETHODIMP CPOLTFonolixManager::GetSettings(IPoltFonolixSettings** ppSettings) {
    if (!ppSettings) return E_POINTER;
    *ppSettings = AcquireSettings();
    return S_OK;
}

STDMETHODIMP CPOLTFonolixManager::PutSettings(IPoltFonolixSettings* pSettings) {
    if (pSettings) pSettings->AddRef();
    IPoltFonolixSettings* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        old = settings_;
        settings_ = pSettings;
    }
    if (old) old->Release();
    return S_OK;
}

IPoltFonolixSettings* CPOLTFonolixManager::AcquireSettings() {
    std::lock_guard<std::mutex> guard(settingsLock_);
    if (settings_) settings_->AddRef();
    return settings_;
}

LONG CPOLTFonolixManager::GetLibraryIDBatchSize() {
    IPoltFonolixSettings* settings = AcquireSettings();
    if (!settings) return kDefaultLibraryIDBatchSize;
    LONG size = kDefaultLibraryIDBatchSize;
    // A host's own settings object may answer anything: a failure means no settings, values are clamped.
    if (FAILED(settings->get_LibraryIDBatchSize(&size))) size = kDefaultLibraryIDBatchSize;
    settings->Release();
    return ClampLibraryIDBatchSize(size);
}

int CPOLTFonolixManager::GetWorkerThreadPriority() {
    IPoltFonolixSettings* settings = AcquireSettings();
    if (!settings) return THREAD_PRIORITY_LOWEST;
    LONG priority = 0;
    if (FAILED(settings->get_ThreadPriority(&priority))) priority = 0;
    settings->Release();
    switch (priority) {
        case FONOLIX_THREAD_PRIORITY_HIGHEST: return THREAD_PRIORITY_HIGHEST;
        case FONOLIX_THREAD_PRIORITY_ABOVE_NORMAL: return THREAD_PRIORITY_ABOVE_NORMAL;
        case FONOLIX_THREAD_PRIORITY_NORMAL: return THREAD_PRIORITY_NORMAL;
        case FONOLIX_THREAD_PRIORITY_BELOW_NORMAL: return THREAD_PRIORITY_BELOW_NORMAL;
        case FONOLIX_THREAD_PRIORITY_LOWEST: return THREAD_PRIORITY_LOWEST;
        case FONOLIX_THREAD_PRIORITY_IDLE: return THREAD_PRIORITY_IDLE;
        default: return THREAD_PRIORITY_LOWEST;
    }
}

// ---- Operations of the identification jobs (not offered yet) -----------------------------------------

STDMETHODIMP CPOLTFonolixManager::AlbumID(IPoltFileInfoList*, LONG, LONG*, IPoltFileInfoLists**) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryID(IPoltFileInfoList*, LONG) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDAdd(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDAddFileInfo(IPoltFileInfo*) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDRemove(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDStart(LONG) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDStop(LONG) { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDClear() { return E_NOTIMPL; }
STDMETHODIMP CPOLTFonolixManager::LibraryIDStatus(LONG*, LONG*) { return E_NOTIMPL; }
