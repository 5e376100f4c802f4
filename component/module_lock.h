// The module's lock count: one for every live object of the module's classes and every server lock.
#pragma once

#include "platform/module_lock.h"
#include "platform/types.h"

void ModuleLockAdd();
void ModuleLockRelease();
LONG ModuleLockCount();
// The same count, for the class factories' server locks.
platform::IModuleLock* ModuleLock();

// Holds one module lock for its lifetime; a member of every class the module serves.
struct ModuleLockHolder {
    ModuleLockHolder() { ModuleLockAdd(); }
    ~ModuleLockHolder() { ModuleLockRelease(); }
    ModuleLockHolder(const ModuleLockHolder&) : ModuleLockHolder() {}
    ModuleLockHolder& operator=(const ModuleLockHolder&) { return *this; }
};
