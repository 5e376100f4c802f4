#include "component/module_lock.h"

namespace {
// Constant-initialised and trivially destroyed: objects may outlive the module's other statics.
constinit platform::ModuleLockCount g_lockCount;
}  // namespace

void ModuleLockAdd() { g_lockCount.Lock(); }
void ModuleLockRelease() { g_lockCount.Unlock(); }
LONG ModuleLockCount() { return g_lockCount.Count(); }
platform::IModuleLock* ModuleLock() { return &g_lockCount; }
