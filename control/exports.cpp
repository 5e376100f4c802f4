// The stand-in's entry points: class objects and registry-free creation, its own registration, and
// the unload test. Everything else in the library is hidden.
#include <iterator>
#include <type_traits>

#include "control/aux_objects.h"
#include "control/control.h"
#include "control/tag.h"
#include "foundation/memory.h"
#include "platform/class_factory.h"
#include "platform/module_lock.h"
#include "platform/library.h"
#include "platform/registry.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace standin {

namespace {

// Server locks and the objects the factories made. A plain counter with nothing to destroy, so it stays
// usable by objects released after the library's static destructors ran.
platform::ModuleLockCount& ModuleLock() {
    static_assert(std::is_trivially_destructible_v<platform::ModuleLockCount>);
    static platform::ModuleLockCount lock;
    return lock;
}

using FactoryMaker = HRESULT (*)(platform::IModuleLock* lock, IClassFactory** out);

struct ClassEntry {
    const CLSID* clsid;
    FactoryMaker makeFactory;
    const char16_t* description;
};

const ClassEntry kClasses[] = {
    {&CLSID_POLTControl, &platform::CreateClassFactory<ControlObject>, u"POLTControl Class"},
    {&CLSID_PoltTag, &platform::CreateClassFactory<TagObject>, u"PoltTag Class"},
    {&CLSID_PoltMediaTag, &platform::CreateClassFactory<MediaTagObject>, u"PoltMediaTag Class"},
    {&CLSID_PoltTagBuilder, &platform::CreateClassFactory<TagBuilderObject>, u"PoltTagBuilder Class"},
    {&CLSID_PoltExtData, &platform::CreateClassFactory<ExtDataObject>, u"PoltExtData Class"},
    {&CLSID_PoltControlStandInTest, &platform::CreateClassFactory<StandInTestObject>, u"PoltControlStandInTest Class"},
};

const ClassEntry* FindClass(REFCLSID clsid) {
    for (const ClassEntry& entry : kClasses) {
        if (*entry.clsid == clsid) return &entry;
    }
    return nullptr;
}

std::u16string GuidText(REFGUID guid) {
    OLECHAR text[40] = {};
    StringFromGUID2(guid, text, static_cast<INT>(std::size(text)));
    return text;
}

LONG SetText(HKEY key, const char16_t* name, const std::u16string& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

std::u16string OwnPath() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnPath), &self)) {
        return std::u16string();
    }
    char16_t path[4096] = {};
    DWORD n = GetModuleFileNameW(self, path, static_cast<DWORD>(std::size(path)));
    return n == 0 || n >= std::size(path) ? std::u16string() : std::u16string(path, n);
}

HRESULT RegisterClass(const ClassEntry& entry, const std::u16string& path) {
    std::u16string keyName = u"CLSID\\" + GuidText(*entry.clsid);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, keyName.c_str());
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<uint32_t>(rc));
    rc = SetText(key, nullptr, entry.description);
    HKEY server = nullptr;
    if (rc == ERROR_SUCCESS) {
        rc = RegCreateKeyExW(key, u"InprocServer32", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &server, nullptr);
    }
    if (rc == ERROR_SUCCESS) rc = SetText(server, nullptr, path);
    if (rc == ERROR_SUCCESS) rc = SetText(server, u"ThreadingModel", u"Both");
    if (server != nullptr) RegCloseKey(server);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<uint32_t>(rc));
}

// The library carries its own copy of the foundation (for the catalogue's XML form).
__attribute__((constructor)) void StartFoundation() { MemInit(nullptr, nullptr); }
// Unloading frees the process-wide state, unless objects of the component outlive the library.
__attribute__((destructor)) void StopFoundation() {
    if (State::FreeAtUnload()) LookupLockCore::FreeAtUnload();
    MemShutdown();
}

}  // namespace

}  // namespace standin

using namespace standin;

STANDIN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const ClassEntry* entry = FindClass(clsid);
    if (entry == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    HRESULT hr = entry->makeFactory(&ModuleLock(), &factory);
    return SUCCEEDED(hr) ? factory->QueryInterface(riid, out) : hr;
}

STANDIN_EXPORT HRESULT DllGetObject(REFCLSID clsid, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const ClassEntry* entry = FindClass(clsid);
    if (entry == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    HRESULT hr = entry->makeFactory(&ModuleLock(), &factory);
    return SUCCEEDED(hr) ? factory->CreateInstance(nullptr, riid, out) : hr;
}

STANDIN_EXPORT HRESULT DllCanUnloadNow() {
    State& state = State::Get();
    bool inUse = ModuleLock().Count() != 0 ||
                 state.LiveObjects(STANDIN_OBJECTS_ALL) != state.ObjectsHeldOnlyByState();
    return inUse ? S_FALSE : S_OK;
}

STANDIN_EXPORT HRESULT DllRegisterServer() {
    std::u16string path = OwnPath();
    if (path.empty()) return SELFREG_E_CLASS;
    for (const ClassEntry& entry : kClasses) {
        HRESULT hr = RegisterClass(entry, path);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

STANDIN_EXPORT HRESULT DllUnregisterServer() {
    for (const ClassEntry& entry : kClasses) {
        std::u16string keyName = u"CLSID\\" + GuidText(*entry.clsid);
        LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, keyName.c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(static_cast<uint32_t>(rc));
    }
    return S_OK;
}
