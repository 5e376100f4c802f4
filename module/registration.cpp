// Registration and unregistration: the registry scripts of the object map and the type library's keys.
#include <string>

#include "component/module_state.h"
#include "idl/module_ids.h"
#include "module/exports.h"
#include "module/object_map.h"
#include "platform/library.h"
#include "platform/registry.h"

namespace {

using Text = std::u16string;

Text GuidText(REFGUID guid) {
    OLECHAR buffer[64] = {};
    StringFromGUID2(guid, buffer, 64);
    return Text(buffer);
}

Text ModulePath() {
    OLECHAR buffer[4096] = {};
    DWORD n = GetModuleFileNameW(ModuleInstance(), buffer, 4096);
    return Text(buffer, n < 4096 ? n : 4095);
}

Text FolderOf(const Text& path) {
    size_t cut = path.find_last_of(u"/\\");
    return cut == Text::npos ? Text() : path.substr(0, cut);
}

HRESULT FromWin32(LONG rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<uint32_t>(rc)); }

// Creates `path` below `root` and sets its default value (or only creates it when `value` is null),
// plus one optional named value.
HRESULT WriteKey(HKEY root, const Text& path, const char16_t* value, const char16_t* name = nullptr,
                 const char16_t* namedValue = nullptr) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                              nullptr);
    if (rc != ERROR_SUCCESS) return FromWin32(rc);
    auto set = [&](const char16_t* valueName, const char16_t* data) {
        Text t(data);
        return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()),
                              static_cast<DWORD>((t.size() + 1) * sizeof(char16_t)));
    };
    if (value) rc = set(nullptr, value);
    if (rc == ERROR_SUCCESS && name) rc = set(name, namedValue);
    RegCloseKey(key);
    return FromWin32(rc);
}

// Deleting a key that is not there is not a failure.
HRESULT DeleteTree(HKEY root, const Text& path) {
    LONG rc = RegDeleteTreeW(root, path.c_str());
    return rc == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(rc);
}

HRESULT RegisterEntry(const ObjectMapEntry& e, const Text& modulePath) {
    const Text clsid = GuidText(*e.clsid);
    const Text progId = e.progId;
    const Text versioned = progId + u".1";
    const Text libid = GuidText(LIBID_POLTFONOLIXLib);

    HRESULT hr = WriteKey(HKEY_CLASSES_ROOT, versioned, e.description);
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, versioned + u"\\CLSID", clsid.c_str());
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, progId, e.description);
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, progId + u"\\CLSID", clsid.c_str());
    if (SUCCEEDED(hr) && e.managerExtras) hr = WriteKey(HKEY_CLASSES_ROOT, progId + u"\\CurVer", versioned.c_str());
    if (FAILED(hr)) return hr;

    // The class key is made anew.
    const Text classKey = u"CLSID\\" + clsid;
    hr = DeleteTree(HKEY_CLASSES_ROOT, classKey);
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, classKey, e.description);
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, classKey + u"\\ProgID", versioned.c_str());
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, classKey + u"\\VersionIndependentProgID", progId.c_str());
    if (SUCCEEDED(hr))
        hr = WriteKey(HKEY_CLASSES_ROOT, classKey + u"\\InprocServer32", modulePath.c_str(), u"ThreadingModel",
                      e.threadingModel);
    if (SUCCEEDED(hr) && e.managerExtras) hr = WriteKey(HKEY_CLASSES_ROOT, classKey + u"\\Programmable", nullptr);
    if (SUCCEEDED(hr) && e.managerExtras) hr = WriteKey(HKEY_CLASSES_ROOT, classKey + u"\\TypeLib", libid.c_str());
    return hr;
}

HRESULT UnregisterEntry(const ObjectMapEntry& e) {
    const Text progId = e.progId;
    HRESULT hr = DeleteTree(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidText(*e.clsid));
    if (SUCCEEDED(hr)) hr = DeleteTree(HKEY_CLASSES_ROOT, progId + u".1");
    if (SUCCEEDED(hr)) hr = DeleteTree(HKEY_CLASSES_ROOT, progId);
    return hr;
}

const Text kTypeLibVersionKey = u"TypeLib\\" + GuidText(LIBID_POLTFONOLIXLib) + u"\\1.0";

HRESULT RegisterTypeLibrary(const Text& modulePath) {
    HRESULT hr = WriteKey(HKEY_CLASSES_ROOT, kTypeLibVersionKey, u"POLTFONOLIXLib");
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, kTypeLibVersionKey + u"\\0\\win32", modulePath.c_str());
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, kTypeLibVersionKey + u"\\FLAGS", u"0");
    if (SUCCEEDED(hr)) hr = WriteKey(HKEY_CLASSES_ROOT, kTypeLibVersionKey + u"\\HELPDIR", FolderOf(modulePath).c_str());
    return hr;
}

HRESULT UnregisterTypeLibrary() {
    HRESULT hr = DeleteTree(HKEY_CLASSES_ROOT, kTypeLibVersionKey);
    // The library's key goes too once no other version is left below it.
    if (SUCCEEDED(hr)) RegDeleteKeyW(HKEY_CLASSES_ROOT, (u"TypeLib\\" + GuidText(LIBID_POLTFONOLIXLib)).c_str());
    return hr;
}

}  // namespace

HRESULT DllRegisterServer() {
    const Text modulePath = ModulePath();
    for (size_t i = 0; i < ObjectMapSize(); ++i) {
        const ObjectMapEntry& e = ObjectMapBegin()[i];
        if (!e.progId) continue;
        HRESULT hr = RegisterEntry(e, modulePath);
        if (FAILED(hr)) return hr;
    }
    return RegisterTypeLibrary(modulePath);
}

HRESULT DllUnregisterServer() {
    HRESULT result = S_OK;
    for (size_t i = 0; i < ObjectMapSize(); ++i) {
        const ObjectMapEntry& e = ObjectMapBegin()[i];
        if (!e.progId) continue;
        HRESULT hr = UnregisterEntry(e);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    HRESULT hr = UnregisterTypeLibrary();
    return FAILED(result) ? result : hr;
}
