// The module's object map: the seven classes it serves, in registration order.
#pragma once

#include <cstddef>

#include "platform/com.h"
#include "platform/module_lock.h"

// Makes the class factory of an entry, holding `lock` for the factory's server locks.
using FactoryMaker = HRESULT (*)(platform::IModuleLock* lock, IClassFactory** out);

struct ObjectMapEntry {
    const CLSID* clsid;
    // Registry script values; a null ProgID marks a class that is not registered.
    const char16_t* progId;
    const char16_t* description;
    const char16_t* threadingModel;
    bool managerExtras;       // CurVer, Programmable and TypeLib keys
    FactoryMaker makeFactory;  // null while the class is not part of the build: CLASS_E_CLASSNOTAVAILABLE
};

const ObjectMapEntry* ObjectMapBegin();
size_t ObjectMapSize();
// The entry of `clsid`, or null.
const ObjectMapEntry* FindObjectMapEntry(REFCLSID clsid);
