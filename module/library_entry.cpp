// Load and unload of the shared library: the loader runs these as LoadLibrary and FreeLibrary would run
// the entry point.
#include "component/module_state.h"
#include "module/dll_main.h"
#include "platform/library.h"

namespace {

HINSTANCE OwnHandle() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnHandle), &self);
    return self;
}

__attribute__((constructor)) void OnLoad() { DllMain(OwnHandle(), DLL_PROCESS_ATTACH, nullptr); }
__attribute__((destructor)) void OnUnload() { DllMain(ModuleInstance(), DLL_PROCESS_DETACH, nullptr); }

}  // namespace
