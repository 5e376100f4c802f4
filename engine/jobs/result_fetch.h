// The answer the lookup service keeps from its latest waveform or text lookup. Callers hold the
// component's lookup lock from the lookup to the fetch, so no other thread's lookup replaces it.
#pragma once

#include "idl/polt_control.h"

class Job;

// The disc (or disc list) of the last lookup, from the job's lookup service when it offers
// IPoltQueryFactory, else from the process-wide control. E_FAIL when the call hands out nothing;
// E_POINTER without a control to ask; any other failure of the interface query as it is.
HRESULT GetLookupResultDisc(const Job& job, IPoltDisc** disc);
HRESULT GetLookupResultDiscs(const Job& job, IPoltDiscs** discs);
