#include "component/process_state.h"

#include <type_traits>
#include <utility>

#include "idl/polt_control.h"
#include "platform/comptr.h"

namespace {
// Constant-initialised and trivially destroyed: no static destructor releases anything (see the header).
constinit ProcessState g_state;
static_assert(std::is_trivially_destructible_v<ProcessState>);
}  // namespace

ProcessState& GetProcessState() { return g_state; }

void ReleaseProcessState() {
    ProcessState& state = GetProcessState();
    platform::ComPtr<IPoltControl> control;
    platform::ComPtr<IPoltDataLists> dataLists;
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        control.Attach(std::exchange(state.control, nullptr));
        dataLists.Attach(std::exchange(state.dataLists, nullptr));
        state.managerCount = 0;
    }
    // Released outside the lock, the data lists first, as Shutdown does.
    dataLists.Reset();
}

IPoltControl* AcquireProcessControl() {
    ProcessState& state = GetProcessState();
    std::lock_guard<std::mutex> guard(state.mutex);
    if (state.control) state.control->AddRef();
    return state.control;
}

IPoltDataLists* AcquireProcessDataLists() {
    ProcessState& state = GetProcessState();
    std::lock_guard<std::mutex> guard(state.mutex);
    if (state.dataLists) state.dataLists->AddRef();
    return state.dataLists;
}

HRESULT CreateControlAuxObject(IPoltControl* control, LONG kind, REFIID iid, void** out) {
    *out = nullptr;
    if (!control) return E_POINTER;
    IDispatch* object = nullptr;
    HRESULT hr = control->CreateObject(kind, &object);
    if (FAILED(hr)) return hr;
    if (object) {
        // A pointer that does not answer the kind's interface counts as no object.
        if (FAILED(object->QueryInterface(iid, out))) *out = nullptr;
        object->Release();
    }
    return hr;
}
