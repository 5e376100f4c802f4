// The stand-in registers itself in the platform's registry, so CoCreateInstance finds it; and it
// loads its catalogue from the XML form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/registry.h"
#include "tests/support/deadline.h"
#include "tests/support/fixtures.h"
#include "tests/support/standin.h"

namespace standin_test {
namespace {

namespace fs = std::filesystem;

// A class this component does not serve.
constexpr CLSID CLSID_PoltFileInfoNotOurs() { return MakeGuid(0xCC7D7DC3, 0xD3C6, 0x4516, 0x9C, 0x45, 0x57, 0xE8, 0x07, 0x79, 0x9E, 0x6E); }

class RegistrationTest : public StandInFixture {
protected:
    void SetUp() override {
        registry_.emplace("PLATFORM_REGISTRY", dir_.File("registry"));
        StandInFixture::SetUp();
    }
    void TearDown() override {
        StandInFixture::TearDown();
        registry_.reset();
    }

    static std::u16string ServerPath(REFCLSID clsid) {
        OLECHAR guid[40] = {};
        StringFromGUID2(clsid, guid, 40);
        std::u16string key = std::u16string(u"CLSID\\") + guid + u"\\InprocServer32";
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return u"";
        char16_t value[4096] = {};
        DWORD size = sizeof value;
        DWORD type = 0;
        LONG rc = RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(handle);
        return rc == ERROR_SUCCESS && type == REG_SZ ? std::u16string(value) : u"";
    }

    testutil::TempDir dir_;
    std::optional<testutil::ScopedEnv> registry_;
};

TEST_F(RegistrationTest, RegisteredClassesAreCreatedThroughTheRegistry) {
    auto registerServer = Export<NoArgFn>("DllRegisterServer");
    auto unregisterServer = Export<NoArgFn>("DllUnregisterServer");
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);

    std::u16string path = ServerPath(CLSID_POLTControl);
    EXPECT_TRUE(path.size() > 25 && path.ends_with(u"/libPoltControlStandIn.so")) << platform::ToUtf8(path);
    const CLSID* classes[] = {&CLSID_POLTControl, &CLSID_PoltTag, &CLSID_PoltMediaTag, &CLSID_PoltTagBuilder,
                              &CLSID_PoltExtData};
    for (const CLSID* clsid : classes) {
        EXPECT_EQ(ServerPath(*clsid), path);
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_ALL, IidOf<IDispatch>(), reinterpret_cast<void**>(&object)),
                  S_OK);
        EXPECT_TRUE(object);
    }

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(ServerPath(CLSID_POLTControl), u"");
    ComPtr<IPoltControl> control;
    EXPECT_EQ(CoCreateInstance(CLSID_POLTControl, nullptr, CLSCTX_ALL, IidOf<IPoltControl>(),
                               reinterpret_cast<void**>(&control)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(unregisterServer(), S_OK);  // nothing left to remove is not an error
}

TEST_F(RegistrationTest, ClassObjectsRefuseAggregationAndUnknownClasses) {
    auto getClassObject = Export<GetObjectFn>("DllGetClassObject");
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_PoltTag, IidOf<IClassFactory>(), reinterpret_cast<void**>(&factory)), S_OK);
    ComPtr<IPoltTag> tag;
    EXPECT_EQ(factory->CreateInstance(nullptr, IidOf<IPoltTag>(), reinterpret_cast<void**>(&tag)), S_OK);
    ComPtr<IUnknown> inner;
    EXPECT_EQ(factory->CreateInstance(tag.Get(), IidOf<IUnknown>(), reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
    ComPtr<IClassFactory> none;
    EXPECT_EQ(getClassObject(CLSID_PoltFileInfoNotOurs(), IidOf<IClassFactory>(), reinterpret_cast<void**>(&none)),
              CLASS_E_CLASSNOTAVAILABLE);
    auto getObject = Export<GetObjectFn>("DllGetObject");
    EXPECT_EQ(getObject(CLSID_PoltFileInfoNotOurs(), IidOf<IUnknown>(), reinterpret_cast<void**>(&inner)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getObject(CLSID_PoltTag, IidOf<IPoltDisc>(), reinterpret_cast<void**>(&inner)), E_NOINTERFACE);
}

TEST_F(RegistrationTest, CatalogueLoadsFromXml) {
    const char* xml =
        "<catalogue>"
        "<album id=\"X1\" title=\"Loaded\" artist=\"Reader\" compilation=\"1\" rank=\"2\" track_count=\"9\">"
        "<value name=\"certified_level\">5</value>"
        "<track id=\"X1T1\" title=\"First &amp; Last\" signature=\"" "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30" "\">"
        "<datalist list=\"1\" level=\"0\" value=\"8\"/></track>"
        "</album>"
        "<file name=\"/m/x.mp3\"><field name=\"Title\">From Table</field></file>"
        "</catalogue>";
    testutil::TempDir folder;
    const std::string file = folder.File("catalogue.xml");
    std::ofstream(file) << xml;
    ASSERT_EQ(test_->LoadCatalogueFile(BStr(platform::ToUtf16(file)).Get()), S_OK);

    ComPtr<IPoltDisc> disc = Disc(u"X1", 1, 1);
    ASSERT_TRUE(disc);
    BStr title, level;
    disc->GetTrackTitle(1, title.Out());
    disc->GetNamedValue(0, B(u"certified_level").Get(), level.Out());
    EXPECT_EQ(Text(title), u"First & Last");
    EXPECT_EQ(Text(level), u"5");
    ComPtr<IPoltDisc> gone;
    EXPECT_EQ(test_->MakeDisc(B(u"A1").Get(), 1, 1, &gone), E_INVALIDARG);  // the catalogue was replaced

    ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
    ASSERT_EQ(tag->ReadFromFile(B(u"/m/x.mp3").Get(), 0), S_OK);
    BStr fromTable;
    tag->get_Title(fromTable.Out());
    EXPECT_EQ(Text(fromTable), u"From Table");

    const char16_t* malformed[] = {u"<catalogue><album id=\"\"/></catalogue>", u"<other/>", u"<catalogue><album",
                                   u"<catalogue><album id=\"Y\"><track signature=\"1 2\"/></album></catalogue>"};
    for (const char16_t* bad : malformed) {
        EXPECT_EQ(test_->LoadCatalogueText(B(bad).Get()), E_INVALIDARG) << platform::ToUtf8(bad);
    }
    EXPECT_TRUE(Disc(u"X1", 1, 1));  // a failed load keeps the catalogue
    EXPECT_EQ(test_->LoadCatalogueFile(B(u"/nonexistent/catalogue.xml").Get()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// A FIFO would block the load until a writer came, a device would be read until memory ran out: what
// is not a regular file reads as a missing one, and a file over the size limit is refused.
TEST_F(RegistrationTest, CatalogueFileMustBeASmallRegularFile) {
    fs::path dir = fs::temp_directory_path() / ("standin_catalogues_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
    std::ofstream(dir / "big.xml").close();
    fs::resize_file(dir / "big.xml", (std::uintmax_t{256} << 20) + 1);  // sparse: costs no disk
    struct Case {
        fs::path path;
        HRESULT hr;
    } cases[] = {
        {dir / "fifo.xml", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"/dev/zero", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {dir, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {dir / "big.xml", HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        test_support::Deadline deadline(10);
        EXPECT_EQ(test_->LoadCatalogueFile(BStr(platform::ToUtf16(c.path.string())).Get()), c.hr);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace standin_test
