// The module's eight exported entry points (C linkage; the shared library exports exactly these).
#pragma once

#include "platform/com.h"

struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
constexpr DWORD DLLVER_PLATFORM_WINDOWS = 1;

#define POLT_EXPORT extern "C" __attribute__((visibility("default")))

POLT_EXPORT HRESULT DllCanUnloadNow();
POLT_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
POLT_EXPORT HRESULT DllRegisterServer();
POLT_EXPORT HRESULT DllUnregisterServer();
POLT_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* pdvi);
POLT_EXPORT HRESULT DllGetObject(REFCLSID rclsid, REFIID riid, void** ppv);
POLT_EXPORT HRESULT DllSetPoltHINST(HINSTANCE hControl);
POLT_EXPORT HRESULT DllDisableCOMFallover(BOOL disable);

// Signatures for hosts that look the entry points up by name.
using PFN_DllGetObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllSetPoltHINST = HRESULT (*)(HINSTANCE);
using PFN_DllDisableCOMFallover = HRESULT (*)(BOOL);
using PFN_DllGetVersion = HRESULT (*)(DLLVERSIONINFO*);
