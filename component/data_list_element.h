// Forwards a file info's data-list element request to the component's process-wide data lists.
#pragma once

#include "platform/types.h"

struct IPoltExtData;
struct IPoltDataListElement;

// E_INVALIDARG for a zero `listId`, a null `extData` or a null out; E_NOTIMPL while no manager has been
// initialised (no process-wide data lists); else the data lists' answer.
HRESULT GetDataListElementFromControl(LONG listId, LONG level, IPoltExtData* extData, IPoltDataListElement** element);
