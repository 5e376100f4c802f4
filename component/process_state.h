// State shared by every manager of the process: the control of the latest accepted Initialize, the
// component's data-list object and the count of initialised managers, all behind one mutex. The two
// references go when the last initialised manager shuts down or the module unloads, never in a static
// destructor: by then the host may have unloaded the component's library.
#pragma once

#include <mutex>

#include "platform/types.h"

struct IPoltControl;
struct IPoltDataLists;

struct ProcessState {
    std::mutex mutex;
    IPoltControl* control = nullptr;
    IPoltDataLists* dataLists = nullptr;
    LONG managerCount = 0;
};
// Lives as long as the module; never destroyed.
ProcessState& GetProcessState();
// Releases both references (the module is unloading); the count starts again at 0.
void ReleaseProcessState();

// The process-wide control or data lists with a reference added for the caller; null when none.
IPoltControl* AcquireProcessControl();
IPoltDataLists* AcquireProcessDataLists();

// A new auxiliary object of `kind` from `control`, queried for the interface `iid`.
// The call's failure is returned; a missing object or interface gives S_OK with *out null.
HRESULT CreateControlAuxObject(IPoltControl* control, LONG kind, REFIID iid, void** out);
