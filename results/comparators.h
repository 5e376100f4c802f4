// Order predicates over list entries (VARIANTs holding records): true when a goes strictly before b.
// Entries holding no object go last.
#pragma once

#include "platform/oleauto.h"

bool CompareByTrackNum(const VARIANT& a, const VARIANT& b);
bool CompareByMatchType(const VARIANT& a, const VARIANT& b);
bool CompareByFolder(const VARIANT& a, const VARIANT& b);
bool CompareByMetadata(const VARIANT& a, const VARIANT& b);
// True when a is the better identification result.
bool CompareByMatchQuality(const VARIANT& a, const VARIANT& b);
