// Process-wide state of the module: its instance handle and the control library's entry points.
#pragma once

#include "platform/types.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

using ControlEntryPoint = HRESULT (*)(REFCLSID, REFIID, void**);

struct ControlLibrary {
    HINSTANCE module = nullptr;  // not owned: the host loads and frees it
    ControlEntryPoint getObject = nullptr;
    ControlEntryPoint getClassObject = nullptr;
};

// Values the host sets before it creates objects; read without a lock.
ControlLibrary& ControlLibraryState();
BOOL& COMFalloverDisabled();

// The module's own instance handle (null when linked statically into a program).
HINSTANCE ModuleInstance();

// Load and unload of the module: memory layer on and off, class-factory cache released. TRUE always.
BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
