/*
 * Brings up COM, registers the two libraries and creates the objects the commands work with. A
 * ComRuntime has to exist first: it starts COM and sees to it that the registry names the
 * libraries, which CoCreateInstance relies on. Creation then goes through one helper that turns a
 * failure into a HostError with the result code. A ManagerSession ties a control and an event sink
 * to a manager for as long as it lives. Objects must be released before the ComRuntime goes, since
 * it ends COM.
 */
#include "host/session.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/catalogue_check.h"
#include "host/host_error.h"
#include "idl/module_ids.h"
#include "idl/polt_control_tag.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "platform/text.h"

#ifndef POLT_HOST_RELATIVE_LIBDIR
// Relative to the program's folder; a build with another layout can define it on the compiler's
// command line.
#define POLT_HOST_RELATIVE_LIBDIR "../lib"
#endif

namespace host {

namespace {

struct Library {
    const char* name;
    const CLSID* probe;  // a class it registers
};
// The module must stay first: LibraryFolder looks for entry 0 alone to decide on the folder. The
// probe class stands for its whole library when registration is checked.
constexpr Library kLibraries[] = {{"libPoltFonolix.so", &CLSID_POLTFonolixManager},
                                  {"libPoltControlStandIn.so", &CLSID_POLTControl}};

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    // A path that cannot be resolved, such as one to a deleted file, comes back unchanged, so
    // comparing two paths still works.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// True when the registry already names this very library for the class: registration writes the
// registry file key by key, which is slow enough to skip when nothing would change.
bool IsRegistered(const CLSID& clsid, const std::string& path) {
    OLECHAR guid[64];
    if (StringFromGUID2(clsid, guid, 64) == 0) return false;
    std::u16string keyName = u"CLSID\\" + std::u16string(guid) + u"\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char16_t value[4096] = {};
    // One character is held back from the 4096, so the zero-filled buffer stays terminated even if
    // the stored value has no terminator.
    DWORD size = sizeof value - sizeof(char16_t);
    DWORD type = 0;
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    // Both sides are resolved first, so a link to the library, or a path with ".." in it, counts
    // as the same file.
    return rc == ERROR_SUCCESS && type == REG_SZ && RealPath(platform::ToUtf8(value)) == RealPath(path);
}

bool Exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

void Register(const std::string& path, const CLSID& probe) {
    if (IsRegistered(probe, path)) return;
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) throw HostError(path + ": cannot be loaded");
    using RegisterFn = HRESULT (*)();
    auto reg = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    // A library without the DllRegisterServer export is treated as a failed registration.
    HRESULT hr = reg ? reg() : E_FAIL;
    // Must come after the call, as reg points into the library's code; hr is a plain number and
    // outlives it.
    FreeLibrary(library);
    if (FAILED(hr)) throw HostError(path + ": registration in the registry file failed (" + ResultText(hr) + ")");
}

template <class T>
platform::ComPtr<T> Create(REFCLSID clsid, const char* what) {
    platform::ComPtr<T> object;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<T>(), reinterpret_cast<void**>(&object));
    // Success with a null pointer also counts as failure, so callers may use the result without a
    // check.
    if (FAILED(hr) || !object) throw HostError(std::string("cannot create the ") + what + " (" + ResultText(hr) + ")");
    return object;
}

}  // namespace

std::string ResultText(long hr) {
    char text[32];
    // Where long has 64 bits, a failure code is sign-extended. Cutting it to 32 bits first makes
    // E_FAIL print as 0x80004005 and not 0xFFFFFFFF80004005.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(hr)));
    return text;
}

std::string LibraryFolder() {
    char exe[4096] = {};
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string self(exe, n < sizeof exe ? n : 0);
    // Keeps the final slash, so names can be appended directly: "/opt/p/bin/tool" gives
    // "/opt/p/bin/", and the installed folder becomes "/opt/p/bin/../lib/".
    std::string folder = self.substr(0, self.find_last_of('/') + 1);
    if (Exists(folder + kLibraries[0].name)) return folder;
    std::string installed = folder + POLT_HOST_RELATIVE_LIBDIR + "/";
    if (Exists(installed + kLibraries[0].name)) return installed;
    throw HostError(std::string(kLibraries[0].name) + ": not found beside the program nor in " + installed);
}

ComRuntime::ComRuntime() {
    CoInitialize(nullptr);
    const std::string folder = LibraryFolder();
    for (const Library& library : kLibraries) Register(folder + library.name, *library.probe);
}

ComRuntime::~ComRuntime() {
    // Has to run while COM is still initialised, so before CoUninitialize.
    CoFreeUnusedLibraries();
    CoUninitialize();
}

platform::ComPtr<IPoltFonolixFingerprinter2> NewFingerprinter() {
    // Fingerprinters are not registered classes; the manager hands them out.
    auto manager = Create<IPOLTFonolixManager>(CLSID_POLTFonolixManager, "manager");
    platform::ComPtr<IPoltFonolixFingerprinter> first;
    HRESULT hr = manager->CreateFingerprinter(nullptr, &first);
    platform::ComPtr<IPoltFonolixFingerprinter2> fingerprinter;
    // The manager returns the base interface, so the newer one is asked for separately; a failure
    // at either step ends in the same exception.
    if (FAILED(hr) || !first || FAILED(first.QueryInterface(&fingerprinter))) {
        throw HostError("cannot create a fingerprinter (" + ResultText(hr) + ")");
    }
    return fingerprinter;
}

platform::ComPtr<IPoltTag> NewTag() { return Create<IPoltTag>(CLSID_PoltTag, "tag reader"); }

platform::ComPtr<IPoltControl> NewControl(const std::string& cataloguePath) {
    platform::ComPtr<IPoltControl> control = Create<IPoltControl>(CLSID_POLTControl, "music-data component");
    if (cataloguePath.empty()) return control;
    // Checked before the component sees the file, so a bad file is met here first.
    CheckCatalogueFile(cataloguePath);
    platform::ComPtr<IPoltControlStandInTest> test;
    if (FAILED(control.QueryInterface(&test))) throw HostError("the music-data component takes no catalogue");
    platform::BStr path(platform::ToUtf16(cataloguePath));
    HRESULT hr = test->LoadCatalogueFile(path.Get());
    if (FAILED(hr)) throw FileError(cataloguePath, "not a catalogue the component accepts (" + ResultText(hr) + ")");
    return control;
}

ManagerSession::ManagerSession(IPoltControl* control, IDispatch* sink) {
    manager_ = Create<IPOLTFonolixManager3>(CLSID_POLTFonolixManager, "manager");
    platform::ComPtr<IConnectionPointContainer> container;
    // The steps depend on each other, and || stops at the first failure, so point_ is not used
    // unless it was found.
    if (FAILED(manager_.QueryInterface(&container)) ||
        FAILED(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point_)) ||
        FAILED(point_->Advise(sink, &cookie_))) {
        throw HostError("the manager takes no event sink");
    }
    HRESULT hr = manager_->Initialize(control);
    if (FAILED(hr)) {
        // The destructor does not run when a constructor throws, so the connection made above has
        // to be undone here.
        point_->Unadvise(cookie_);
        throw HostError("the manager refused the music-data component (" + ResultText(hr) + ")");
    }
}

ManagerSession::~ManagerSession() {
    // Shutdown comes first so that events raised while it runs can still reach the sink; only then
    // is the sink disconnected.
    manager_->Shutdown();
    point_->Unadvise(cookie_);
}

}  // namespace host
