// Creating control objects: which way runs for each kind of control library, and the registry fall-back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "component/control_object.h"
#include "module/exports.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "tests/support/fixtures.h"

namespace {

constexpr CLSID kTestClass = MakeGuid(0x3A1F4C21, 0x77B0, 0x4E3D, 0x9C, 0x55, 0x12, 0x80, 0xAB, 0x64, 0x0E, 0x91);

std::string LibraryPath(const char* name) { return std::string(TEST_CTL_DIR) + "/lib" + name + ".so"; }

using LogFn = const char* (*)();
using ClearFn = void (*)();
using CountFn = int (*)();

// A control library seen through its test entry points. With no handle it reads as an empty log
// and no live objects, so the table rows without a library need no special case.
struct Library {
    HMODULE handle = nullptr;
    std::string Log() const {
        if (!handle) return "";
        // The entry point is cast by way of void* because the lookup gives a general function
        // pointer.
        auto fn = reinterpret_cast<LogFn>(reinterpret_cast<void*>(GetProcAddress(handle, "CallLog")));
        return fn ? fn() : "";
    }
    void Clear() const {
        if (handle) reinterpret_cast<ClearFn>(reinterpret_cast<void*>(GetProcAddress(handle, "ClearCallLog")))();
    }
    int Live() const {
        return handle ? reinterpret_cast<CountFn>(reinterpret_cast<void*>(GetProcAddress(handle, "LiveObjects")))() : 0;
    }
};

// Widens byte by byte, which is right for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ControlObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One file per process: the cases of this executable may run as parallel processes.
        registry_ = new testutil::RegistryFixture::Registry();
        // The fall-back class, registered to its own library.
        OLECHAR clsid[64] = {};
        StringFromGUID2(kTestClass, clsid, 64);
        // The default value of this key is the library path that CoCreateInstance looks up for the
        // class.
        std::u16string key = u"CLSID\\" + std::u16string(clsid) + u"\\InprocServer32";
        HKEY h = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                                                 nullptr));
        std::u16string path = Wide(LibraryPath("test_ctl_registered"));
        // The size is in bytes and includes the terminator: a path of 10 characters gives (10 + 1)
        // * 2 = 22.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                                static_cast<DWORD>((path.size() + 1) * 2)));
        RegCloseKey(h);
        // Loading the same file here gives the tests access to the log that creations through the
        // registry write to.
        registered_.handle = LoadLibraryA(LibraryPath("test_ctl_registered").c_str());
        ASSERT_NE(nullptr, registered_.handle);
    }
    static void TearDownTestSuite() {
        if (registered_.handle) FreeLibrary(registered_.handle);
        delete registry_;
        registry_ = nullptr;
    }
    // The handed-over library and the fall-back switch are state of the whole process, so they go
    // back to their defaults even when an ASSERT ended a test early.
    void TearDown() override {
        DllSetPoltHINST(nullptr);
        DllDisableCOMFallover(FALSE);
    }
    static testutil::RegistryFixture::Registry* registry_;
    static Library registered_;
};
testutil::RegistryFixture::Registry* ControlObjectTest::registry_ = nullptr;
Library ControlObjectTest::registered_;

// One situation with its expected result. The two logs together prove which way was taken and in
// what order.
struct PathCase {
    const char* library;  // null: no control module handed over
    BOOL falloverDisabled;
    HRESULT expected;
    const char* controlLog;     // calls the handed-over library saw
    const char* registeredLog;  // calls the registered library saw through CoCreateInstance
};

// The order is the library's DllGetObject, then its DllGetClassObject, then the registry unless
// that is disabled. "test_ctl_failing_get_object" shows the first two steps in one log. With the
// registry disabled the library's own failure comes back, such as E_NOTIMPL, and E_FAIL stands for
// no way at all.
const PathCase kPathCases[] = {
    {nullptr, FALSE, S_OK, "", "getclassobject factory"},
    {nullptr, TRUE, E_FAIL, "", ""},
    {"test_ctl_none", FALSE, S_OK, "", "getclassobject factory"},
    {"test_ctl_none", TRUE, E_FAIL, "", ""},
    {"test_ctl_get_object", TRUE, S_OK, "getobject", ""},
    {"test_ctl_class_object", TRUE, S_OK, "getclassobject factory", ""},
    {"test_ctl_failing_get_object", TRUE, S_OK, "getobject getclassobject factory", ""},
    {"test_ctl_failing_only", FALSE, S_OK, "getobject", "getclassobject factory"},
    {"test_ctl_failing_only", TRUE, E_NOTIMPL, "getobject", ""},
    // A factory call that reports success without a factory is a failure, and the fall-back still runs.
    {"test_ctl_no_factory", FALSE, S_OK, "getclassobject", "getclassobject factory"},
    {"test_ctl_no_factory", TRUE, E_POINTER, "getclassobject", ""},
};

TEST_F(ControlObjectTest, EachLibraryKindTakesItsPath) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(std::string(c.library ? c.library : "(none)") + (c.falloverDisabled ? " no fall-back" : ""));
        Library control;
        if (c.library) {
            control.handle = LoadLibraryA(LibraryPath(c.library).c_str());
            ASSERT_NE(nullptr, control.handle);
        }
        // Both logs are cleared for each row, because the registered library stays loaded through
        // the loop and would otherwise still show the calls of the row before.
        control.Clear();
        registered_.Clear();
        DllSetPoltHINST(control.handle);
        DllDisableCOMFallover(c.falloverDisabled);

        // A non-null start value proves that a failed creation sets the result to null itself.
        IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
        HRESULT hr = CreateControlObject(kTestClass, IidOf<IUnknown>(), reinterpret_cast<void**>(&object));
        EXPECT_EQ(c.expected, hr);
        EXPECT_EQ(c.controlLog, control.Log());
        EXPECT_EQ(c.registeredLog, registered_.Log());
        if (SUCCEEDED(hr)) {
            ASSERT_NE(nullptr, object);
            object->Release();
        } else {
            EXPECT_EQ(nullptr, object);
        }
        // Checked after the release above, so a count other than 0 means that the creation left an
        // object or a factory behind.
        EXPECT_EQ(0, control.Live());
        EXPECT_EQ(0, registered_.Live());
        // The handle is withdrawn before the library is freed; otherwise the module would keep
        // entry points into unloaded code.
        DllSetPoltHINST(nullptr);
        if (control.handle) FreeLibrary(control.handle);
    }
}

// The first library offers only DllGetObject and the second only DllGetClassObject. If the new
// handle replaced just the entry points it has, the old DllGetObject would still run first and
// appear in the first log.
TEST_F(ControlObjectTest, NewHandleReplacesBothEntryPoints) {
    Library first{LoadLibraryA(LibraryPath("test_ctl_get_object").c_str())};
    Library second{LoadLibraryA(LibraryPath("test_ctl_class_object").c_str())};
    first.Clear();
    second.Clear();
    // Without the registry, success can only come from one of the two handed-over libraries.
    DllDisableCOMFallover(TRUE);
    DllSetPoltHINST(first.handle);
    DllSetPoltHINST(second.handle);
    IUnknown* object = nullptr;
    ASSERT_EQ(S_OK, CreateControlObject(kTestClass, IidOf<IUnknown>(), reinterpret_cast<void**>(&object)));
    object->Release();
    EXPECT_EQ("", first.Log());
    EXPECT_EQ("getclassobject factory", second.Log());
    DllSetPoltHINST(nullptr);
    FreeLibrary(first.handle);
    FreeLibrary(second.handle);
}

TEST_F(ControlObjectTest, KillBitWritesTheCompatibilityFlag) {
    ASSERT_EQ(S_OK, SetActiveXKillBit(kTestClass));
    OLECHAR clsid[64] = {};
    StringFromGUID2(kTestClass, clsid, 64);
    std::u16string key = u"Software\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\" + std::u16string(clsid);
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h));
    // The size goes in as the room available, here the four bytes of a DWORD.
    DWORD value = 0, type = 0, size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExW(h, u"Compatibility Flags", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size));
    EXPECT_EQ(REG_DWORD, type);
    // 0x400 is the flag bit that keeps Internet Explorer from loading the control.
    EXPECT_EQ(0x400u, value);
    RegCloseKey(h);
}

}  // namespace
