// The fingerprint COM object: holds one FINGERPRINT document and answers its properties.
#pragma once

#include "idl/fingerprint.h"

// Creates a new, empty fingerprint and hands out the requested interface with one reference.
// E_POINTER for a null out, E_OUTOFMEMORY, or the QueryInterface failure (the object is then destroyed).
HRESULT CreateFingerprintObject(REFIID riid, void** ppv);
