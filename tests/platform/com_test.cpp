#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/comptr.h"
#include "platform/error_info.h"
#include "platform/library.h"
#include "platform/misc.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "test_server.h"
#include "tests/support/fixtures.h"

namespace {

class Com : public testutil::RegistryFixture {
protected:
    static void SetDefault(const std::u16string& path, const std::u16string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static std::u16string ClsidKey(REFCLSID clsid) {
        OLECHAR text[40];
        StringFromGUID2(clsid, text, 40);
        return std::u16string(u"CLSID\\") + text;
    }
};

TEST_F(Com, CreatesARegisteredClassThroughItsLibrary) {
    SetDefault(ClsidKey(kProbeClsid) + u"\\InprocServer32", platform::ToUtf16(TEST_SERVER_PATH));
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    platform::ComPtr<IServerProbe> probe;
    ASSERT_EQ(CoCreateInstance(kProbeClsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<IServerProbe>(),
                               reinterpret_cast<void**>(&probe)),
              S_OK);
    EXPECT_EQ(probe->Answer(), 42);
    // Loaded once: a second object comes from the same library.
    platform::ComPtr<IUnknown> second;
    ASSERT_EQ(CoCreateInstance(kProbeClsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    HMODULE server = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(*reinterpret_cast<void**>(probe.Get())), &server));
    char16_t name[1024];
    ASSERT_GT(GetModuleFileNameW(server, name, 1024), 0u);
    EXPECT_EQ(platform::ToUtf8(name).find("platform_test_server"), platform::ToUtf8(name).rfind('/') + 4);
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(kProbeClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    CoUninitialize();
    CoUninitialize();
}

TEST_F(Com, UnregisteredOrBrokenClassesFail) {
    constexpr CLSID other = MakeGuid(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    SetDefault(ClsidKey(other) + u"\\InprocServer32", u"/nonexistent/libnothing.so");
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, &p), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    // The library exists but does not serve this class.
    SetDefault(ClsidKey(other) + u"\\InprocServer32", platform::ToUtf16(TEST_SERVER_PATH));
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    dir_.Write("registry", "not a registry\n");
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_READREGDB);
}

TEST_F(Com, ProgIdsComeFromTheRegistry) {
    SetDefault(ClsidKey(kProbeClsid) + u"\\ProgID", u"Test.Probe.1");
    OLECHAR text[40];
    StringFromGUID2(kProbeClsid, text, 40);
    SetDefault(u"Test.Probe.1\\CLSID", text);
    LPOLESTR progid = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kProbeClsid, &progid), S_OK);
    EXPECT_EQ(std::u16string(progid), u"Test.Probe.1");
    CoTaskMemFree(progid);
    CLSID back{};
    ASSERT_EQ(CLSIDFromProgID(u"test.probe.1", &back), S_OK);
    EXPECT_TRUE(IsEqualCLSID(back, kProbeClsid));
    EXPECT_EQ(CLSIDFromProgID(u"No.Such", &back), CO_E_CLASSSTRING);
    EXPECT_EQ(ProgIDFromCLSID(GUID_NULL, &progid), REGDB_E_CLASSNOTREG);
}

TEST(ErrorInfo, OneObjectPerThreadTakenByGet) {
    constexpr GUID iid = MakeGuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    EXPECT_EQ(SetComErrorInfo(E_FAIL, u"Bad thing", iid, u"Source.1"), E_FAIL);
    std::thread other([] {
        IErrorInfo* info = reinterpret_cast<IErrorInfo*>(1);
        EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
        EXPECT_EQ(info, nullptr);
    });
    other.join();
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr, source = nullptr;
    GUID guid{};
    info->GetDescription(&description);
    info->GetSource(&source);
    info->GetGUID(&guid);
    EXPECT_EQ(std::u16string(description), u"Bad thing");
    EXPECT_EQ(std::u16string(source), u"Source.1");
    EXPECT_TRUE(IsEqualGUID(guid, iid));
    SysFreeString(description);
    SysFreeString(source);
    info->Release();
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);  // taken
}

TEST(Library, LoadLookUpAndName) {
    HMODULE lib = LoadLibraryA(TEST_SERVER_PATH);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(GetProcAddress(lib, "DllGetClassObject"), nullptr);
    EXPECT_EQ(GetProcAddress(lib, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    char path[1024];
    ASSERT_GT(GetModuleFileNameA(lib, path, sizeof path), 0u);
    char* real = realpath(TEST_SERVER_PATH, nullptr);
    EXPECT_STREQ(path, real);
    free(real);
    char tiny[4];
    EXPECT_EQ(GetModuleFileNameA(lib, tiny, 4), 4u);
    EXPECT_EQ(tiny[3], 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/lib.so"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_GT(GetModuleFileNameW(nullptr, reinterpret_cast<char16_t*>(path), 512), 0u);  // the running program
}

TEST(Library, RelativeLoadStillGivesTheFullName) {
    std::string full = TEST_SERVER_PATH;
    std::string folder = full.substr(0, full.rfind('/'));
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    HMODULE lib = LoadLibraryA(("./" + full.substr(full.rfind('/') + 1)).c_str());
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(lib, nullptr);
    char path[1024];
    ASSERT_GT(GetModuleFileNameA(lib, path, sizeof path), 0u);
    char* real = realpath(TEST_SERVER_PATH, nullptr);
    EXPECT_STREQ(path, real);
    free(real);
    FreeLibrary(lib);
}

}  // namespace
