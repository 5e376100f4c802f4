#include "module/dll_main.h"

#include "component/module_state.h"
#include "component/process_state.h"
#include "foundation/memory.h"
#include "module/factory_cache.h"

BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetModuleInstance(instance);
        MemInit(nullptr, nullptr);
    } else if (reason == DLL_PROCESS_DETACH) {
        ReleaseProcessState();
        MemShutdown();
        ReleaseClassFactoryCache();
    }
    return TRUE;
}
