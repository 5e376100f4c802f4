// Creating objects of the music-data component without depending on its registration.
#pragma once

#include "platform/com.h"

// Tries, in order: the control library's "DllGetObject", its "DllGetClassObject" factory, then
// CoCreateInstance (unless DllDisableCOMFallover switched that off). Returns the failure of the last
// way tried; E_FAIL when nothing could be tried.
HRESULT CreateControlObject(REFCLSID clsid, REFIID riid, void** ppv);

// Marks a class as barred from use by the web browser (a registry flag under HKEY_LOCAL_MACHINE).
HRESULT SetActiveXKillBit(CLSID clsid);
