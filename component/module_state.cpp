#include "component/module_state.h"

#include <atomic>
#include <mutex>

namespace {
// Constant-initialised and trivially destroyed: objects may be created while the module's statics go.
constinit std::atomic<HINSTANCE> g_instance{nullptr};
constinit std::mutex g_controlLock;
constinit ControlLibrary g_control;
constinit std::atomic<BOOL> g_falloverDisabled{FALSE};
}  // namespace

HINSTANCE ModuleInstance() { return g_instance.load(); }
void SetModuleInstance(HINSTANCE instance) { g_instance.store(instance); }

ControlLibrary GetControlLibrary() {
    std::lock_guard<std::mutex> guard(g_controlLock);
    return g_control;
}

void SetControlLibrary(const ControlLibrary& library) {
    std::lock_guard<std::mutex> guard(g_controlLock);
    g_control = library;
}

BOOL IsCOMFalloverDisabled() { return g_falloverDisabled.load(); }
void SetCOMFalloverDisabled(BOOL disabled) { g_falloverDisabled.store(disabled); }
