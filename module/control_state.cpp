#include "module/exports.h"
#include "module/module_state.h"
#include "platform/library.h"

namespace {
ControlLibrary g_control;
BOOL g_falloverDisabled = FALSE;

ControlEntryPoint EntryPoint(HINSTANCE library, const char* name) {
    return reinterpret_cast<ControlEntryPoint>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
}  // namespace

ControlLibrary& ControlLibraryState() { return g_control; }
BOOL& COMFalloverDisabled() { return g_falloverDisabled; }

HRESULT DllSetPoltHINST(HINSTANCE hControl) {
    ControlLibrary& control = ControlLibraryState();
    control.module = hControl;
    control.getObject = hControl ? EntryPoint(hControl, "DllGetObject") : nullptr;
    control.getClassObject = hControl ? EntryPoint(hControl, "DllGetClassObject") : nullptr;
    return S_OK;
}

HRESULT DllDisableCOMFallover(BOOL disable) {
    COMFalloverDisabled() = disable;
    return S_OK;
}
