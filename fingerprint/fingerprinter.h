// The fingerprinter COM object: WAV files or streamed PCM in, fingerprint objects out.
#pragma once

#include "idl/fingerprint.h"

// Creates a new fingerprinter and hands out the requested interface with one reference.
// E_POINTER for a null out, E_OUTOFMEMORY, or the QueryInterface failure (the object is then destroyed).
HRESULT CreateFingerprinterObject(REFIID riid, void** ppv);
