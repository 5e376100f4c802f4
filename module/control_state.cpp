#include "module/exports.h"
#include "module/module_state.h"
#include "platform/library.h"

namespace {
ControlLibrary g_control;
BOOL g_falloverDisabled = FALSE;
}  // namespace

ControlLibrary& ControlLibraryState() { return g_control; }
BOOL& COMFalloverDisabled() { return g_falloverDisabled; }

HRESULT DllSetPoltHINST(HINSTANCE hControl) {
    ControlLibrary& control = ControlLibraryState();
    control.module = hControl;
    if (hControl) {
        control.getObject = reinterpret_cast<ControlEntryPoint>(reinterpret_cast<void*>(GetProcAddress(hControl, "DllGetObject")));
        control.getClassObject = reinterpret_cast<ControlEntryPoint>(
            reinterpret_cast<void*>(GetProcAddress(hControl, "DllGetClassObject")));
    } else {
        control.getObject = nullptr;
        control.getClassObject = nullptr;
    }
    return S_OK;
}

HRESULT DllDisableCOMFallover(BOOL disable) {
    COMFalloverDisabled() = disable;
    return S_OK;
}
