#include "module/module_state.h"

#include "foundation/memory.h"
#include "module/factory_cache.h"

namespace {
HINSTANCE g_instance = nullptr;
}  // namespace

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
