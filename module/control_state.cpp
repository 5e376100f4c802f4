/*
 * Records which control library to use, with its two object entry points, and passes the COM
 * fallover switch on to the module state.
 */
#include "component/module_state.h"
#include "module/exports.h"
#include "platform/library.h"

namespace {
ControlEntryPoint EntryPoint(HINSTANCE library, const char* name) {
    return reinterpret_cast<ControlEntryPoint>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
}  // namespace

HRESULT DllSetPoltHINST(HINSTANCE hControl) {
    ControlLibrary control;
    control.module = hControl;
    // A null handle stores null entry points, and so does an export that GetProcAddress cannot
    // find.
    control.getObject = hControl ? EntryPoint(hControl, "DllGetObject") : nullptr;
    control.getClassObject = hControl ? EntryPoint(hControl, "DllGetClassObject") : nullptr;
    SetControlLibrary(control);
    return S_OK;
}

HRESULT DllDisableCOMFallover(BOOL disable) {
    SetCOMFalloverDisabled(disable);
    return S_OK;
}
