#include "module/module_state.h"

#include "foundation/memory.h"
#include "module/class_factory.h"

namespace {
ControlLibrary g_control;
BOOL g_falloverDisabled = FALSE;
HINSTANCE g_instance = nullptr;
}  // namespace

ControlLibrary& ControlLibraryState() { return g_control; }
BOOL& COMFalloverDisabled() { return g_falloverDisabled; }
HINSTANCE ModuleInstance() { return g_instance; }

BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        MemInit(nullptr, nullptr);
    } else if (reason == DLL_PROCESS_DETACH) {
        MemShutdown();
        ReleaseClassFactoryCache();
    }
    return TRUE;
}
