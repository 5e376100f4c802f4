// Initialize and Shutdown, and the process-wide state they share with every other manager.
#include <utility>

#include "component/process_state.h"
#include "engine/manager.h"
#include "engine/settings.h"
#include "idl/polt_control.h"
#include "results/fileinfolist.h"

HRESULT VersionAtLeast(LONG requiredMajor, LONG requiredMinor, LONG requiredBuild, LONG actualMajor, LONG actualMinor,
                       LONG actualBuild) {
    if (actualMajor != requiredMajor) return actualMajor > requiredMajor ? S_OK : E_FAIL;
    if (actualMinor != requiredMinor) return actualMinor > requiredMinor ? S_OK : E_FAIL;
    return actualBuild >= requiredBuild ? S_OK : E_FAIL;
}

void ParseControlVersion(const OLECHAR* text, LONG numbers[4]) {
    for (int i = 0; i < 4; ++i) numbers[i] = 0;
    if (!text) return;
    // "POLTControl %d.%d.%d.%d" read as the runtime's scanf would: the literal must match, each number may
    // follow blanks and a sign, dots must follow directly; reading stops at the first mismatch.
    static constexpr char16_t kPrefix[] = u"POLTControl";
    const OLECHAR* p = text;
    for (const char16_t* q = kPrefix; *q; ++q, ++p)
        if (*p != *q) return;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != u'.') return;
            ++p;
        }
        while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') ++p;
        bool negative = false;
        if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
        if (*p < u'0' || *p > u'9') return;
        long long value = 0;
        while (*p >= u'0' && *p <= u'9') {
            value = value * 10 + (*p++ - u'0');
            if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
        }
        numbers[i] = static_cast<LONG>(negative ? -value : value);
    }
}

STDMETHODIMP CPOLTFonolixManager::Initialize(IPoltControl* control) {
    if (!control) return E_INVALIDARG;
    // Work still running from an earlier Initialize must not see the objects change under it.
    WaitForWorkerThreads();

    BSTR version = nullptr;
    HRESULT hr = control->get_Version(&version);
    if (FAILED(hr)) {
        SysFreeString(version);
        return hr;
    }
    LONG numbers[4];
    ParseControlVersion(version, numbers);
    const bool empty = SysStringLen(version) == 0;
    SysFreeString(version);
    // The third number is not compared.
    if (empty || FAILED(VersionAtLeast(2, 1, 6, numbers[0], numbers[1], numbers[3]))) return POLTFonolix_POLTControlVersion;

    // Only a control that passed the check replaces the one other managers use.
    ProcessState& state = GetProcessState();
    IPoltControl* previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.control != control) {
            control->AddRef();
            previous = std::exchange(state.control, control);
        }
    }
    if (previous) previous->Release();

    // Jobs copy these under componentLock_; a failed creation leaves none, as before.
    IPoltDiscMatcher* matcher = nullptr;
    hr = CreateControlAuxObject(control, POLT_OBJECT_DISC_MATCHER, IPoltDiscMatcher::iid,
                                reinterpret_cast<void**>(&matcher));
    IPoltLookupLock* lock = nullptr;
    if (SUCCEEDED(hr) && matcher)
        CreateControlAuxObject(control, POLT_OBJECT_LOOKUP_LOCK, IPoltLookupLock::iid, reinterpret_cast<void**>(&lock));
    {
        std::lock_guard<std::mutex> guard(componentLock_);
        std::swap(matcher, discMatcher_);
        std::swap(lock, lookupLock_);
    }
    if (matcher) matcher->Release();
    if (lock) lock->Release();
    if (FAILED(hr)) return hr;
    if (!discMatcher_) return POLTFonolix_POLTControlVersion;

    IPoltFonolixSettings* settings = nullptr;
    hr = CPoltFonolixSettings::Create(&settings);
    if (FAILED(hr)) return hr;
    PutSettings(settings);
    settings->Release();

    CPoltFileInfoList* queue = nullptr;
    hr = CPoltFileInfoList::Create(&queue);
    if (FAILED(hr)) return hr;
    if (auto* old = std::exchange(LibraryIDQueue, queue)) old->Release();

    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // A manager counts once, however often it is initialised.
        if (!counted_) {
            if (state.managerCount <= 0) {
                if (auto* old = std::exchange(state.dataLists, nullptr)) old->Release();
                hr = CreateControlAuxObject(control, POLT_OBJECT_DATA_LISTS, IPoltDataLists::iid,
                                            reinterpret_cast<void**>(&state.dataLists));
                if (FAILED(hr)) return hr;
                if (!state.dataLists) return POLTFonolix_POLTControlVersion;
                state.managerCount = 0;
            }
            ++state.managerCount;
            counted_ = true;
        }
    }
    initialized_.store(1);
    return S_OK;
}

STDMETHODIMP CPOLTFonolixManager::Shutdown() {
    initialized_.store(0);  // running work sees this at its next abort test and stops
    WaitForWorkerThreads();
    ReleaseComponentObjects();

    ProcessState& state = GetProcessState();
    IPoltControl* control = nullptr;
    IPoltDataLists* dataLists = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // Only a counted manager counts down, so unpaired calls cannot release what others use.
        if (!counted_) return S_OK;
        counted_ = false;
        if (--state.managerCount > 0) return S_OK;
        state.managerCount = 0;
        control = std::exchange(state.control, nullptr);
        dataLists = std::exchange(state.dataLists, nullptr);
    }
    if (dataLists) dataLists->Release();
    if (control) control->Release();
    return S_OK;
}
