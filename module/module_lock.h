// The module's lock count: one for every live object of the module's classes and every server lock.
#pragma once

#include "platform/types.h"

void ModuleLockAdd();
void ModuleLockRelease();
LONG ModuleLockCount();

// Holds one module lock for its lifetime; a member of every class the module serves.
struct ModuleLockHolder {
    ModuleLockHolder() { ModuleLockAdd(); }
    ~ModuleLockHolder() { ModuleLockRelease(); }
    ModuleLockHolder(const ModuleLockHolder&) : ModuleLockHolder() {}
    ModuleLockHolder& operator=(const ModuleLockHolder&) { return *this; }
};
