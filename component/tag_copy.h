// Field-by-field copy of one component tag into another.
#pragma once

#include "platform/types.h"

struct IPoltTag;

// Copies every non-empty text of `source` into `destination`, also the second field family when both
// tags offer it; empty or unreadable texts leave the destination's value. E_INVALIDARG for a null tag.
HRESULT CopyTag(IPoltTag* destination, IPoltTag* source);
