// Registry: one file shared by every process of the user (path from PLATFORM_REGISTRY, else
// $XDG_DATA_HOME/poltfonolix/registry, else ~/.local/share/poltfonolix/registry).
// Functions return Win32 error codes as LONG. Key and value names compare case-insensitively.
// A file that does not parse gives ERROR_BADDB and is never overwritten until it parses again. A path
// that names no regular file (a FIFO, a device, a folder) gives ERROR_CANTREAD without blocking, a file
// over 64 MiB ERROR_FILE_TOO_LARGE; an allocation failure inside any call gives ERROR_NOT_ENOUGH_MEMORY.
#pragma once

#include "platform/types.h"

// Predefined keys, sign-extended as in the Windows headers.
#define POLT_PREDEFINED_HKEY(v) (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(v)))))
#define HKEY_CLASSES_ROOT POLT_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER POLT_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE POLT_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS POLT_PREDEFINED_HKEY(0x80000003u)

using REGSAM = DWORD;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
constexpr DWORD REG_OPTION_VOLATILE = 0x1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Creates every missing key of the path; an empty or null subkey opens hKey again.
PLATFORM_API LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                  REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition);
PLATFORM_API LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                                  REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                                  LPDWORD lpdwDisposition);
PLATFORM_API LONG RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
PLATFORM_API LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
PLATFORM_API LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
PLATFORM_API LONG RegCloseKey(HKEY hKey);

// A null or empty value name is the key's default value. REG_SZ data are UTF-16 bytes including the NUL.
PLATFORM_API LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData);
// A narrow REG_SZ/REG_EXPAND_SZ is converted from the ANSI code page to UTF-16 before it is stored.
PLATFORM_API LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData);
// lpData null: only the size and type are reported. A buffer too small gives ERROR_MORE_DATA with the size needed.
PLATFORM_API LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, BYTE* lpData,
                                   LPDWORD lpcbData);
// Text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) come out converted to the ANSI code page; sizes count bytes.
PLATFORM_API LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, BYTE* lpData,
                                   LPDWORD lpcbData);
// Subkeys in case-insensitive name order; ERROR_NO_MORE_ITEMS past the last. lpcchName counts units (in: buffer
// size with the NUL; out: length without it).
PLATFORM_API LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                LPWSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
PLATFORM_API LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                LPDWORD lpReserved, LPDWORD lpType, BYTE* lpData, LPDWORD lpcbData);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
PLATFORM_API LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
PLATFORM_API LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// Deletes the subkey with everything below it; a null subkey deletes the values and subkeys of hKey itself.
PLATFORM_API LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
PLATFORM_API LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
