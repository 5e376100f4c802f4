// Process-wide state of the module: its instance handle and the control library's entry points.
#pragma once

#include "platform/types.h"

using ControlEntryPoint = HRESULT (*)(REFCLSID, REFIID, void**);

struct ControlLibrary {
    HINSTANCE module = nullptr;  // not owned: the host loads and frees it
    ControlEntryPoint getObject = nullptr;
    ControlEntryPoint getClassObject = nullptr;
};

// The host sets these while other threads may be creating objects: each read is a consistent copy.
ControlLibrary GetControlLibrary();
void SetControlLibrary(const ControlLibrary& library);
BOOL IsCOMFalloverDisabled();
void SetCOMFalloverDisabled(BOOL disabled);

// The module's own instance handle (null when linked statically into a program).
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);
