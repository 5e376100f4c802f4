// The class factories of the object map, created on first request and kept for the life of the module.
#pragma once

#include "module/object_map.h"

// The cached factory of `entry` with a reference added for the caller.
HRESULT GetCachedClassFactory(const ObjectMapEntry* entry, IClassFactory** factory);
// Releases every cached factory (module termination).
void ReleaseClassFactoryCache();
