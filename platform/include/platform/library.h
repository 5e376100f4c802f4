// Modules over dlopen/dlsym/dladdr. HMODULE/HINSTANCE are the dlopen handles; libraries are
// loaded with RTLD_LOCAL, so sibling modules do not see each other's symbols.
#pragma once

#include "platform/types.h"

using FARPROC = INT_PTR_FN;

// Null on failure, with GetLastError() = ERROR_MOD_NOT_FOUND. '\' in the path counts as '/'.
PLATFORM_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
PLATFORM_API HMODULE LoadLibraryA(LPCSTR lpLibFileName);  // UTF-8 path
PLATFORM_API BOOL FreeLibrary(HMODULE hLibModule);
// Null with ERROR_PROC_NOT_FOUND when the module exports no such name.
PLATFORM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// A null module names the running program. Returns the units copied without the NUL; a buffer too small
// gets the truncated, terminated name, returns nSize and sets ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
PLATFORM_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// Handle of a module already loaded (by file name or full path); null names the running program.
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName);

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, lpModuleName is any address inside the wanted module:
// the module containing this code finds its own handle that way. Without UNCHANGED_REFCOUNT the caller
// owns a reference and frees it with FreeLibrary.
PLATFORM_API BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);
