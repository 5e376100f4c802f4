// Initialize and Shutdown, and the process-wide state they share with every other manager.
#include <utility>

#include "component/process_state.h"
#include "engine/manager.h"
#include "engine/settings.h"
#include "idl/polt_control.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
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

    platform::BStr version;
    HRESULT hr = control->get_Version(version.Out());
    if (FAILED(hr)) return hr;
    LONG numbers[4];
    ParseControlVersion(version.Get(), numbers);
    // The third number is not compared.
    if (version.Empty() || FAILED(VersionAtLeast(2, 1, 6, numbers[0], numbers[1], numbers[3])))
        return POLTFonolix_POLTControlVersion;

    // Only a control that passed the check replaces the one other managers use.
    ProcessState& state = GetProcessState();
    platform::ComPtr<IPoltControl> previous;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        if (state.control != control) {
            control->AddRef();
            previous.Attach(std::exchange(state.control, control));
        }
    }
    previous.Reset();

    hr = TakeComponentObjects(control);
    // A manager that was initialised and failed part-way has lost what it had: it is no longer initialised.
    initialized_.store(SUCCEEDED(hr) ? 1 : 0);
    return hr;
}

HRESULT CPOLTFonolixManager::TakeComponentObjects(IPoltControl* control) {
    // Jobs copy these under componentLock_; a failed creation leaves none, as before.
    platform::ComPtr<IPoltDiscMatcher> matcher;
    HRESULT hr = CreateControlAuxObject(control, POLT_OBJECT_DISC_MATCHER, IPoltDiscMatcher::iid,
                                        reinterpret_cast<void**>(&matcher));
    platform::ComPtr<IPoltLookupLock> lock;
    if (SUCCEEDED(hr) && matcher)
        CreateControlAuxObject(control, POLT_OBJECT_LOOKUP_LOCK, IPoltLookupLock::iid, reinterpret_cast<void**>(&lock));
    const bool haveMatcher = static_cast<bool>(matcher);
    {
        std::lock_guard<std::mutex> guard(componentLock_);
        std::swap(matcher, discMatcher_);
        std::swap(lock, lookupLock_);
    }
    matcher.Reset();
    lock.Reset();
    if (FAILED(hr)) return hr;
    if (!haveMatcher) return POLTFonolix_POLTControlVersion;

    platform::ComPtr<IPoltFonolixSettings> settings;
    hr = CPoltFonolixSettings::Create(&settings);
    if (FAILED(hr)) return hr;
    PutSettings(settings.Get());

    platform::ComPtr<CPoltFileInfoList> queue;
    hr = CPoltFileInfoList::Create(&queue);
    if (FAILED(hr)) return hr;
    library_.SetQueue(std::move(queue));

    // A manager counts once, however often it is initialised. The first one fetches the data lists, outside
    // the lock: no component call is made while the process-wide state is locked.
    ProcessState& state = GetProcessState();
    platform::ComPtr<IPoltDataLists> lists;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(state.mutex);
            if (counted_) return S_OK;
            if (state.managerCount > 0 || lists) {
                if (state.managerCount <= 0) {
                    IPoltDataLists* installed = lists.Detach();
                    lists.Attach(std::exchange(state.dataLists, installed));
                    state.managerCount = 0;
                }
                ++state.managerCount;
                counted_ = true;
                break;
            }
        }
        hr = CreateControlAuxObject(control, POLT_OBJECT_DATA_LISTS, IPoltDataLists::iid,
                                    reinterpret_cast<void**>(&lists));
        if (FAILED(hr)) return hr;
        if (!lists) return POLTFonolix_POLTControlVersion;
    }
    return S_OK;  // `lists` now holds the data lists of an earlier count, released here outside the lock
}

STDMETHODIMP CPOLTFonolixManager::Shutdown() {
    initialized_.store(0);  // running work sees this at its next abort test and stops
    WaitForWorkerThreads();
    ReleaseComponentObjects();

    ProcessState& state = GetProcessState();
    platform::ComPtr<IPoltControl> control;
    platform::ComPtr<IPoltDataLists> dataLists;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        // Only a counted manager counts down, so unpaired calls cannot release what others use.
        if (!counted_) return S_OK;
        counted_ = false;
        if (--state.managerCount > 0) return S_OK;
        state.managerCount = 0;
        control.Attach(std::exchange(state.control, nullptr));
        dataLists.Attach(std::exchange(state.dataLists, nullptr));
    }
    dataLists.Reset();
    return S_OK;
}
