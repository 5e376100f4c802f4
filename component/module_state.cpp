#include "component/module_state.h"

namespace {
HINSTANCE g_instance = nullptr;
ControlLibrary g_control;
BOOL g_falloverDisabled = FALSE;
}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }
void SetModuleInstance(HINSTANCE instance) { g_instance = instance; }

ControlLibrary& ControlLibraryState() { return g_control; }
BOOL& COMFalloverDisabled() { return g_falloverDisabled; }
