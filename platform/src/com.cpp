// COM runtime: per-thread initialisation counts, class creation through the registry, ProgIDs.
#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "kernel.h"
#include "platform/com.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

// Creates COM objects from server libraries named in the registry. CoCreateInstance gets a class
// factory from CoGetClassObject, which finds the library through ServerFor; that reads its path
// and, on first use, loads it into a process-wide map guarded by one mutex. CoFreeUnusedLibraries
// later drops the libraries that agree to be unloaded. The ProgID functions share the registry
// reading but load nothing. The initialisation count is kept per thread, and class creation does
// not consult it.
thread_local int t_com_inits = 0;

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFn = HRESULT (*)();

// One loaded library and its entry points. canUnloadNow is null when the library does not export
// it; such a library stays loaded.
struct LoadedServer {
    void* handle;
    DllGetClassObjectFn getClassObject;
    DllCanUnloadNowFn canUnloadNow;
};

// Recursive: a library's load-time code may itself create objects.
std::recursive_mutex& ServerMutex() {
    // Allocated once and not deleted, so it is still usable while static objects are destroyed at
    // process exit. The map below is kept the same way.
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::map<std::string, LoadedServer>& Servers() {
    static auto* map = new std::map<std::string, LoadedServer>;
    return *map;
}

// Reads the default value of HKEY_CLASSES_ROOT\<path> as text: REGDB_E_CLASSNOTREG when the key or value is
// missing, REGDB_E_READREGDB when the registry cannot be read (a broken file, say).
HRESULT ReadDefault(const std::u16string& path, std::u16string* out) {
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB;
    DWORD type = 0;
    DWORD size = 0;
    // This first call asks just for the type and size; the data is read once the type is known to
    // be text.
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
    std::u16string value;
    if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One spare unit, so the buffer is not empty even for a value of size 0: 8 bytes of data
        // get 5 units.
        value.resize(size / sizeof(char16_t) + 1);
        DWORD got = static_cast<DWORD>(value.size() * sizeof(char16_t));
        rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &got);
        // Cuts the text at its first zero, as the stored data may include a terminator. The byte
        // count bounds the search when there is none.
        value.resize(WcsNLen(value.c_str(), got / sizeof(char16_t)));
    } else if (rc == ERROR_SUCCESS) {
        // A value that is not text ends as REGDB_E_READREGDB, not as a missing class.
        rc = ERROR_BAD_FORMAT;
    }
    RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
    if (rc != ERROR_SUCCESS) return REGDB_E_READREGDB;
    *out = value;
    return S_OK;
}

std::u16string ClsidText(REFCLSID clsid) {
    // A GUID in braces takes 38 characters and a terminating zero, so 40 units are enough.
    OLECHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return text;
}

// The server library of a class, loaded once per process.
HRESULT ServerFor(REFCLSID clsid, LoadedServer* out) {
    std::u16string path;
    HRESULT hr = ReadDefault(u"CLSID\\" + ClsidText(clsid) + u"\\InprocServer32", &path);
    if (FAILED(hr)) return hr;
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    std::string file = platform::ToUtf8(path);
    // Held from the lookup to the insertion, so two threads cannot both load and add the same
    // library. The key is the path, so classes that name the same path share one entry.
    std::lock_guard<std::recursive_mutex> lock(ServerMutex());
    auto it = Servers().find(file);
    if (it == Servers().end()) {
        // RTLD_NOW makes an unresolved symbol fail here and not in a later call. RTLD_LOCAL keeps
        // the servers' symbols apart, as they export the same entry point names.
        void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        auto get = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
        if (!get) {
            dlclose(h);
            return CO_E_ERRORINDLL;
        }
        auto unload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
        it = Servers().emplace(file, LoadedServer{h, get, unload}).first;
    }
    *out = it->second;
    return S_OK;
}

}  // namespace

PLATFORM_API HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

PLATFORM_API HRESULT CoInitializeEx(LPVOID, DWORD) {
    platform_internal::EnsureMessageQueue();  // apartment threads pump messages
    // Both arguments are ignored. The first call on a thread returns S_OK and nested ones S_FALSE,
    // which also count and need their own CoUninitialize.
    return t_com_inits++ == 0 ? S_OK : S_FALSE;
}

PLATFORM_API void CoUninitialize() {
    if (t_com_inits > 0) --t_com_inits;
}

PLATFORM_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // In-process servers are the only kind supported; a request without that context bit is
    // answered as an unregistered class.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    LoadedServer server;
    HRESULT hr = ServerFor(rclsid, &server);
    if (FAILED(hr)) return hr;
    hr = server.getClassObject(rclsid, riid, ppv);
    // Clears whatever the server may have left there, so a caller sees null on failure.
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

PLATFORM_API HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                                      LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // Covers a server that reports success without handing out a factory.
    if (!factory) return E_POINTER;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory is needed for this one call, so its reference is dropped whether or not creation
    // worked.
    factory->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

PLATFORM_API void CoFreeUnusedLibraries() {
    std::lock_guard<std::recursive_mutex> lock(ServerMutex());
    for (auto it = Servers().begin(); it != Servers().end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            dlclose(it->second.handle);
            // erase returns the next entry, which keeps the loop valid after the removal.
            it = Servers().erase(it);
        } else {
            ++it;
        }
    }
}

PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::u16string progid;
    HRESULT hr = ReadDefault(u"CLSID\\" + ClsidText(clsid) + u"\\ProgID", &progid);
    if (FAILED(hr)) return hr;
    if (progid.empty()) return REGDB_E_CLASSNOTREG;
    // Comes from the task allocator, so the caller frees it with CoTaskMemFree.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((progid.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    WcsCopy(out, progid.size() + 1, progid.c_str());
    *lplpszProgID = out;
    return S_OK;
}

PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    std::u16string text;
    // Any registry failure, a missing ProgID or an unreadable key alike, is reported as
    // CO_E_CLASSSTRING.
    if (FAILED(ReadDefault(std::u16string(lpszProgID) + u"\\CLSID", &text))) return CO_E_CLASSSTRING;
    return CLSIDFromString(text.c_str(), lpclsid);
}
