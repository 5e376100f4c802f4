// The module's lock count: one for every live object of the module's classes and every server lock.
// Objects and class factories hold it through the platform's IModuleLock.
#pragma once

#include "platform/module_lock.h"
#include "platform/types.h"

platform::IModuleLock* ModuleLock();
LONG ModuleLockCount();
