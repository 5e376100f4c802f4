// Load and unload of the module, as the loader reports them.
#pragma once

#include "platform/types.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// Memory layer on and off, class-factory cache released. TRUE always.
BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
