// LookupFile: one file looked up by waveform and by text under the component's lookup lock; the disc
// or disc list it settles on is handed to the lookup service, and *matchCode says which.
#pragma once

#include "idl/fingerprint.h"
#include "idl/polt_control.h"

class CPOLTFonolixManager;

// 0 in *matchCode until the argument checks pass, then 1 (nothing handed over), 2 or 5 (a disc list of
// that answer code), 3 (one disc). E_FAIL on an abort from an event or a manager shut down meanwhile.
HRESULT RunLookupFile(CPOLTFonolixManager* manager, IPoltFonolixFingerprint* fp, BSTR filename, IPoltTag* tag,
                      LONG lookupMode, LONG eventOnCompletion, LONG* matchCode);
