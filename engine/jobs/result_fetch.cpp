/*
 * Fetches the last lookup's disc or disc list through one template, which takes the matching
 * method of each of the two interfaces as a member pointer. The source is settled first; a failure
 * of the chosen call is returned and not retried on the other source.
 */
#include "engine/jobs/result_fetch.h"

#include "engine/jobs/job.h"
#include "component/process_state.h"
#include "platform/comptr.h"

using platform::ComPtr;

namespace {

// The same fetch on the lookup service or on the control (their slots 17 and 18 agree).
template <class Out>
HRESULT FetchLast(const Job& job, Out** out, HRESULT (IPoltQueryFactory::*fromService)(Out**),
                  HRESULT (IPoltControl::*fromControl)(Out**)) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<IPoltQueryFactory> factory;
    // A job without a lookup service is treated like a service that lacks the interface, so both
    // end at the control.
    HRESULT hr = job.Lookup() ? job.Lookup()->QueryInterface(IPoltQueryFactory::iid, reinterpret_cast<void**>(&factory))
                              : E_NOINTERFACE;
    if (SUCCEEDED(hr) && factory) {
        hr = (factory.Get()->*fromService)(out);
    } else if (hr == E_NOINTERFACE || SUCCEEDED(hr)) {
        ComPtr<IPoltControl> control;
        // Attach takes over the acquired reference, which is released on leaving the block.
        control.Attach(AcquireProcessControl());
        if (!control) return E_POINTER;
        hr = (control.Get()->*fromControl)(out);
    } else {
        return hr;
    }
    // Turns a success without an object into a failure, so callers may use the pointer after any
    // success.
    if (SUCCEEDED(hr) && !*out) return E_FAIL;
    return hr;
}

}  // namespace

HRESULT GetLookupResultDisc(const Job& job, IPoltDisc** disc) {
    return FetchLast(job, disc, &IPoltQueryFactory::GetLastResultDisc, &IPoltControl::GetLastResultDisc);
}

HRESULT GetLookupResultDiscs(const Job& job, IPoltDiscs** discs) {
    return FetchLast(job, discs, &IPoltQueryFactory::GetLastResultDiscs, &IPoltControl::GetLastResultDiscs);
}
