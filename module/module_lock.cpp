#include "module/module_lock.h"

#include <atomic>

namespace {
std::atomic<LONG> g_lockCount{0};
}

void ModuleLockAdd() { ++g_lockCount; }
void ModuleLockRelease() { --g_lockCount; }
LONG ModuleLockCount() { return g_lockCount.load(); }
