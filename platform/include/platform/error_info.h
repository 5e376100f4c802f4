// Helpers for the per-thread COM error object.
#pragma once

#include "platform/com.h"

// Sets an error object for the calling thread (description, source, interface GUID; no help file, help context 0)
// and returns code unchanged. Null texts are stored as empty. Nothing is set when the object cannot be made.
PLATFORM_API HRESULT SetComErrorInfo(HRESULT code, LPCOLESTR description, REFGUID guid, LPCOLESTR source);
// Clears the calling thread's error object.
PLATFORM_API void ClearComErrorInfo();
