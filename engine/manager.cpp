/*
 * Implements the manager's lifetime, its connection point and the calls that need no job: tags,
 * fingerprints, full discs and settings. The settings and the component's lookup objects may be
 * replaced or dropped by one thread while another uses them. Each group therefore has its own
 * lock, held only to copy or swap pointers; calls into the objects and their last releases happen
 * outside it. Code that needs such an object takes a counted copy and works on that.
 */
#include "engine/manager.h"

#include <memory>

#include "component/control_object.h"
#include "component/disc_ops.h"
#include "component/file_ext.h"
#include "component/module_lock.h"
#include "engine/settings.h"
#include "fingerprint/fingerprinter.h"
#include "idl/polt_control.h"
#include "platform/class_factory.h"
#include "platform/threads.h"
#include "results/fileinfolist.h"

// The acquisition mutexes live as long as the manager, so no thread waits on one being created or closed.
CPOLTFonolixManager::CPOLTFonolixManager()
    : FingerprintMutex(CreateMutexW(nullptr, FALSE, nullptr)), TagMutex(CreateMutexW(nullptr, FALSE, nullptr)),
      events_(this) {}

// Component objects go first and the event sinks next, while the manager's locks and mutexes still
// exist; the kernel handles are closed last.
CPOLTFonolixManager::~CPOLTFonolixManager() {
    ReleaseComponentObjects();
    events_.UnadviseAll();
    // Worker threads hold a reference, so none runs this object any more; their handles may still be open.
    for (ThreadSlot& slot : threads_)
        if (slot.handle) CloseHandle(slot.handle);
    // No null test is needed as long as only slots with a real handle are put in retired_.
    for (ThreadSlot& slot : retired_) CloseHandle(slot.handle);
    // CreateMutexW returns null on failure, hence the tests.
    if (TagMutex) CloseHandle(TagMutex);
    if (FingerprintMutex) CloseHandle(FingerprintMutex);
}

void CPOLTFonolixManager::ReleaseComponentObjects() {
    // Released outside the locks: a component object's last release may call back. The LibraryID state
    // swaps its lists out under its own lock, so a Shutdown from an event handler on a worker thread and one
    // on the host's thread may both get here.
    library_.ReleaseAll();
    platform::ComPtr<IPoltFonolixSettings> settings;
    {
        // The swap leaves settings_ null, so of two threads arriving together only one gets the
        // object to release. The mutex is not recursive: releasing under it could deadlock if the
        // object called back into GetSettings.
        std::lock_guard<std::mutex> guard(settingsLock_);
        std::swap(settings, settings_);
    }
    settings.Reset();
    platform::ComPtr<IPoltLookupLock> lock;
    platform::ComPtr<IPoltDiscMatcher> matcher;
    {
        // Both pointers leave under one lock, so AcquireLookupObjects sees either the pair or
        // neither. The locals are released at the end of the function, after the guard is gone,
        // the matcher before the lock.
        std::lock_guard<std::mutex> guard(componentLock_);
        std::swap(lock, lookupLock_);
        std::swap(matcher, discMatcher_);
    }
}

void CPOLTFonolixManager::AcquireLookupObjects(platform::ComPtr<IPoltDiscMatcher>* matcher,
                                               platform::ComPtr<IPoltLookupLock>* lock) {
    std::lock_guard<std::mutex> guard(componentLock_);
    *matcher = discMatcher_;
    *lock = lookupLock_;
}

HRESULT CreateManagerObject(IUnknown* outer, REFIID riid, void** ppv) {
    return platform::CreateInstanceOf<CPOLTFonolixManager, platform::Aggregation::Refused>(ModuleLock(), outer, riid,
                                                                                         ppv);
}

// ---- ISupportErrorInfo, IConnectionPointContainer ------------------------------------------------

STDMETHODIMP CPOLTFonolixManager::InterfaceSupportsErrorInfo(REFIID riid) {
    // S_FALSE is also a success code, so a caller has to compare with S_OK rather than use
    // SUCCEEDED.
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
    // The caller owns the string and frees it with SysFreeString.
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// The algorithm name is ignored: whatever is passed, the same kind of fingerprinter is made.
STDMETHODIMP CPOLTFonolixManager::CreateFingerprinter(BSTR, IPoltFonolixFingerprinter** pVal) {
    return CreateFingerprinterObject(IPoltFonolixFingerprinter::iid, reinterpret_cast<void**>(pVal));
}

STDMETHODIMP CPOLTFonolixManager::GetTagInternal(BSTR Filename, IPoltTag** Tag) {
    // SysStringLen gives 0 for a null BSTR, so a null name and an empty one are refused alike.
    if (SysStringLen(Filename) == 0) return E_INVALIDARG;
    if (!Tag) return E_POINTER;
    *Tag = nullptr;
    const bool media = IsWmaFile(Filename) || IsAsfFile(Filename);
    platform::ComPtr<IPoltTag> tag;
    // Both branches store into the same IPoltTag pointer, so IPoltMediaTag must stay usable
    // through an IPoltTag pointer.
    HRESULT hr = media ? CreateControlObject(CLSID_PoltMediaTag, IPoltMediaTag::iid, reinterpret_cast<void**>(&tag))
                       : CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&tag));
    if (FAILED(hr)) return hr;
    if (!tag) return E_POINTER;
    hr = tag->ReadFromFile(Filename, 0);
    // The tag is handed out only once it has been read; on failure *Tag stays null and the ComPtr
    // releases the object.
    if (SUCCEEDED(hr)) *Tag = tag.Detach();
    return hr;
}

// Each call makes a fingerprinter of its own and releases it on return, so calls share no
// fingerprinter.
STDMETHODIMP CPOLTFonolixManager::GetFingerprintInternal(BSTR Filename, IPoltFonolixFingerprint** Fingerprint) {
    platform::ComPtr<IPoltFonolixFingerprinter> fingerprinter;
    HRESULT hr = CreateFingerprinter(nullptr, &fingerprinter);
    if (FAILED(hr)) return hr;
    if (!fingerprinter) return E_POINTER;
    return fingerprinter->GetFileFingerprint(Filename, Fingerprint);
}

// Once IsFullDisc has succeeded, *ppFullDisc is set even when the result is a failure. On a
// manager without a matcher, a partial disc comes back as itself together with E_UNEXPECTED, so
// the caller must release the disc whatever the HRESULT.
STDMETHODIMP CPOLTFonolixManager::GetFullDisc(IPoltDisc* pDisc, IPoltDisc** ppFullDisc) {
    if (!pDisc) return E_INVALIDARG;
    if (!ppFullDisc) return E_POINTER;
    *ppFullDisc = nullptr;
    bool full = false;
    HRESULT hr = IsFullDisc(pDisc, &full);
    if (FAILED(hr)) return hr;
    HRESULT result = S_OK;
    if (!full) {
        // Without a lookup service (not initialised) the component cannot be asked. A counted copy, as a
        // Shutdown on another thread may release the manager's own meanwhile.
        platform::ComPtr<IPoltDiscMatcher> matcher;
        platform::ComPtr<IPoltLookupLock> lock;
        // std::addressof is needed because the ComPtr's own & operator yields the address of the
        // interface pointer inside it, not of the ComPtr.
        AcquireLookupObjects(std::addressof(matcher), std::addressof(lock));
        result = matcher ? matcher->GetFullDisc(pDisc, 1, 0, ppFullDisc) : E_UNEXPECTED;
    }
    // Reached with a null pointer for a disc that is already full, or when the matcher gave
    // nothing; the input then stands in, with a reference added for the caller.
    if (!*ppFullDisc) {
        pDisc->AddRef();
        *ppFullDisc = pDisc;
    }
    return result;
}

// Detach passes the counted copy to the caller, who releases it. Without settings the call still
// returns S_OK, with a null pointer.
STDMETHODIMP CPOLTFonolixManager::GetSettings(IPoltFonolixSettings** ppSettings) {
    if (!ppSettings) return E_POINTER;
    *ppSettings = AcquireSettings().Detach();
    return S_OK;
}

// Null is accepted and clears the settings. Code that took a copy earlier keeps the old object
// until it lets go; the new one is seen from the next AcquireSettings on.
STDMETHODIMP CPOLTFonolixManager::PutSettings(IPoltFonolixSettings* pSettings) {
    platform::ComPtr<IPoltFonolixSettings> settings(pSettings);
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        std::swap(settings, settings_);
    }
    return S_OK;  // the old settings are released here, outside the lock
}

platform::ComPtr<IPoltFonolixSettings> CPOLTFonolixManager::AcquireSettings() {
    // The returned copy is made before the guard is destroyed, so its reference is counted while
    // settings_ cannot change.
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_;
}

LONG CPOLTFonolixManager::GetLibraryIDBatchSize() {
    platform::ComPtr<IPoltFonolixSettings> settings = AcquireSettings();
    return LibraryIDBatchSizeOf(settings.Get());
}

int CPOLTFonolixManager::GetWorkerThreadPriority() {
    platform::ComPtr<IPoltFonolixSettings> settings = AcquireSettings();
    if (!settings) return THREAD_PRIORITY_LOWEST;
    LONG priority = 0;
    // A failed read becomes 0, which matches no case below and so ends in the default, the lowest
    // priority.
    if (FAILED(settings->get_ThreadPriority(&priority))) priority = 0;
    // The settings' values are not the Win32 ones, which run from 2 for highest to -2 for lowest,
    // with -15 for idle, so they are mapped one by one instead of cast.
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

