#include "component/module_lock.h"

namespace {
// Constant-initialised and trivially destroyed: objects may outlive the module's other statics.
constinit platform::ModuleLockCount g_lockCount;
}  // namespace

LONG ModuleLockCount() { return g_lockCount.Count(); }
platform::IModuleLock* ModuleLock() { return &g_lockCount; }
