#include "component/process_state.h"

#include "idl/polt_control.h"

ProcessState::~ProcessState() {
    if (dataLists) dataLists->Release();
    if (control) control->Release();
    dataLists = nullptr;
    control = nullptr;
}

ProcessState& GetProcessState() {
    static ProcessState state;
    return state;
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
