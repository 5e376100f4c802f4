// Modules over dlopen, dlsym and dladdr.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/library.h"
#include "platform/misc.h"
#include "platform/text.h"

#include "os_path.h"

using platform_internal::OsPath;

namespace {

// Both LoadLibrary forms end here once the name is UTF-8 with forward slashes. A name without any
// '/' is passed on as it is, so the loader looks it up on its search path.
HMODULE Open(std::string path) {
    // A relative path is made absolute now, while it still names the file: the module's own file name must
    // stay right after the working folder changes.
    if (path.find('/') != std::string::npos && path[0] != '/') {
        // When realpath fails, the path stays as given and dlopen decides the outcome. The
        // returned buffer comes from malloc, hence the free.
        if (char* full = realpath(path.c_str(), nullptr)) {
            path = full;
            std::free(full);
        }
    }
    // RTLD_NOW makes an unresolved function fail the load here instead of at its first call.
    // RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded later.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(h);
}

// The file name of a module: the running program for null, else the dlopen handle's object.
bool ModulePath(HMODULE module, std::string* path) {
    // The main program is handled apart because its link map entry carries an empty name, which
    // the branch below reports as failure.
    if (!module || module == static_cast<HMODULE>(dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD))) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return false;
        // readlink writes no terminating NUL, so the length must come from its result.
        path->assign(buf, static_cast<size_t>(n));
        return true;
    }
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return false;
    // A library loaded by a relative name still gets its full path (it goes into the registry).
    char* full = realpath(map->l_name, nullptr);
    path->assign(full ? full : map->l_name);
    std::free(full);
    return true;
}

// Copies a name into a buffer of size units, NUL included. With the 7-unit name "/a/b.so", size 8
// returns 7, while size 5 stores "/a/b" plus the NUL, returns 5 and sets
// ERROR_INSUFFICIENT_BUFFER. A result equal to size therefore means truncation, since a full copy
// returns at most size - 1.
template <class Ch>
DWORD GiveName(const std::basic_string<Ch>& name, Ch* out, DWORD size) {
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() + 1 > size) {
        std::memcpy(out, name.data(), (size - 1) * sizeof(Ch));
        out[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(out, name.data(), name.size() * sizeof(Ch));
    out[name.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
}

}  // namespace

PLATFORM_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Open(OsPath(lpLibFileName));
}

PLATFORM_API HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Open(OsPath(std::string(lpLibFileName)));
}

// Drops one reference; the module is unloaded only when no other reference keeps it in memory.
PLATFORM_API BOOL FreeLibrary(HMODULE hLibModule) {
    if (!hLibModule || dlclose(hLibModule) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!hModule || !lpProcName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A symbol whose address is null is reported as not found too, since only the pointer is
    // tested.
    void* p = dlsym(hModule, lpProcName);
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(p);
}

PLATFORM_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string path;
    if (!ModulePath(hModule, &path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return GiveName(path, lpFilename, nSize);
}

PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::string path;
    if (!ModulePath(hModule, &path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // The conversion comes before the size check because nSize counts UTF-16 units: a letter that
    // takes two UTF-8 bytes may need only one unit.
    return GiveName(platform::ToUtf16(path), lpFilename, nSize);
}

PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    // RTLD_NOLOAD only finds a module that is already loaded, and a hit adds a reference that the
    // dlclose below gives back.
    void* h = lpModuleName ? dlopen(OsPath(lpModuleName).c_str(), RTLD_LAZY | RTLD_NOLOAD)
                           : dlopen(nullptr, RTLD_LAZY);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(h);  // the module stays loaded by whoever loaded it; this handle holds no reference
    return static_cast<HMODULE>(h);
}

PLATFORM_API BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
    if (!phModule) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phModule = nullptr;
    void* h = nullptr;
    std::string name;
    // With this flag lpModuleName is not a string but an address inside the wanted module, so it
    // must not be read as text.
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<const void*>(lpModuleName), &info) || !info.dli_fname) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // The main program's own name does not reopen it; its handle is dlopen(null).
        name = info.dli_fname;
        h = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        std::string self;
        if (!h && ModulePath(nullptr, &self) && self == info.dli_fname) h = dlopen(nullptr, RTLD_LAZY);
    } else if (lpModuleName) {
        name = OsPath(lpModuleName);
        h = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    } else {
        h = dlopen(nullptr, RTLD_LAZY);
    }
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Each successful dlopen above added a reference. By default the caller keeps it and owes a
    // FreeLibrary; with this flag it is dropped and the handle stays valid only while another
    // holder keeps the module loaded.
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) dlclose(h);
    // The name is empty only for the running program, which cannot be unloaded and so needs no
    // pin.
    if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && !name.empty())
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // stays loaded until the process ends
    *phModule = static_cast<HMODULE>(h);
    return TRUE;
}
