#include "component/disc_ops.h"

#include "component/process_state.h"
#include "idl/polt_control.h"
#include "platform/bstr.h"
#include "platform/text.h"

bool IsSameDisc(IPoltDisc* a, IPoltDisc* b, LONG flags) {
    IPoltControl* control = AcquireProcessControl();
    if (!control) return false;
    IPoltDiscMatcher* matcher = nullptr;
    HRESULT hr = CreateControlAuxObject(control, POLT_OBJECT_DISC_MATCHER, IPoltDiscMatcher::iid,
                                        reinterpret_cast<void**>(&matcher));
    control->Release();
    if (FAILED(hr) || !matcher) return false;
    LONG result = 0;
    hr = matcher->CompareDiscs(a, b, flags, &result);
    matcher->Release();
    return SUCCEEDED(hr) && result == 1;
}

HRESULT IsFullDisc(IPoltDisc* disc, bool* full) {
    if (!disc) return E_INVALIDARG;
    if (!full) return E_POINTER;
    LONG count = 0;
    HRESULT hr = disc->get_TrackCount(&count);
    if (FAILED(hr)) return hr;
    *full = count >= 2;
    return S_OK;
}

LONG NamedTrackCount(IPoltDisc* disc) {
    if (!disc) return 0;
    const platform::BStr name(u"track_count");
    platform::BStr value;
    if (!name.Get() || FAILED(disc->GetNamedValue(0, name.Get(), value.Out())) || value.Empty()) return 0;
    return WcsToI(value.Get());
}
