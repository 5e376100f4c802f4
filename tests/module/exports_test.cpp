// The module as a host sees it: loaded with dlopen, reached only through its exported entry points.
#include <gtest/gtest.h>

#include <unistd.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "idl/fileinfolist.h"
#include "idl/module_ids.h"
#include "module/exports.h"
#include "platform/registry.h"
#include "tests/support/fixtures.h"

namespace {

// The dynamic symbols the file defines and exports.
std::set<std::string> ExportedFunctions(const char* path) {
    // Reads the whole file and walks its ELF section headers, so the result is what the file on
    // disk exports and not what a loader resolves. The structures are the 64-bit ones.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A missing or cut-off file gives an empty set, which then fails the comparison in the test.
    if (data.size() < sizeof(Elf64_Ehdr)) return names;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(data.data());
    const auto* sh = reinterpret_cast<const Elf64_Shdr*>(data.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sh[i].sh_type != SHT_DYNSYM) continue;
        // The sh_link of a symbol table is the index of the section holding its names.
        const Elf64_Shdr& strtab = sh[sh[i].sh_link];
        const auto* syms = reinterpret_cast<const Elf64_Sym*>(data.data() + sh[i].sh_offset);
        size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k) {
            const Elf64_Sym& s = syms[k];
            // Undefined symbols are imports, and local ones cannot be seen from outside the
            // module.
            if (s.st_shndx == SHN_UNDEF || ELF64_ST_BIND(s.st_info) == STB_LOCAL) continue;
            // Functions and data count alike, so a variable exported by accident is found too.
            if (ELF64_ST_TYPE(s.st_info) != STT_FUNC && ELF64_ST_TYPE(s.st_info) != STT_OBJECT) continue;
            // st_name is an offset into the string table, where each name ends with a zero byte.
            names.insert(data.data() + strtab.sh_offset + s.st_name);
        }
    }
    return names;
}

template <class Fn>
Fn Entry(void* module, const char* name) {
    // Gives null when the module has no such symbol; the caller names the function type, which
    // nothing checks against the real one.
    return reinterpret_cast<Fn>(dlsym(module, name));
}

// The controlling unknown of an aggregate: counts its references, answers nothing itself.
struct Outer final : IUnknown {
    // The test's own reference. Any other value after an aggregate is gone means that references
    // were lost or left over.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Only counts and never deletes, because the object lives on the stack of the test.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

// Loads the module once for the whole suite and shares its entry points. State inside the module
// therefore lasts from test to test, which is why the lifetime tests first check that nothing is
// alive.
class ModuleExportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One file per process: the cases of this executable may run as parallel processes.
        registry_ = new testutil::RegistryFixture::Registry();
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call. RTLD_LOCAL
        // keeps the module's symbols out of the global scope, so the tests reach them through
        // dlsym alone.
        module_ = dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, module_) << dlerror();
        getClassObject_ = Entry<PFN_DllGetClassObject>(module_, "DllGetClassObject");
        getObject_ = Entry<PFN_DllGetObject>(module_, "DllGetObject");
        canUnload_ = Entry<HRESULT (*)()>(module_, "DllCanUnloadNow");
    }
    static void TearDownTestSuite() {
        // The module goes before the registry fixture, so the registry is still there while the
        // module unloads.
        if (module_) dlclose(module_);
        delete registry_;
        registry_ = nullptr;
    }
    static testutil::RegistryFixture::Registry* registry_;
    static void* module_;
    static PFN_DllGetClassObject getClassObject_;
    static PFN_DllGetObject getObject_;
    static HRESULT (*canUnload_)();
};
testutil::RegistryFixture::Registry* ModuleExportsTest::registry_ = nullptr;
void* ModuleExportsTest::module_ = nullptr;
PFN_DllGetClassObject ModuleExportsTest::getClassObject_ = nullptr;
PFN_DllGetObject ModuleExportsTest::getObject_ = nullptr;
HRESULT (*ModuleExportsTest::canUnload_)() = nullptr;

TEST_F(ModuleExportsTest, ExportsExactlyTheEightEntryPoints) {
    const std::set<std::string> expected = {"DllCanUnloadNow",   "DllDisableCOMFallover", "DllGetClassObject",
                                            "DllGetObject",      "DllGetVersion",         "DllRegisterServer",
                                            "DllSetPoltHINST",   "DllUnregisterServer"};
    // Comparing whole sets catches a missing entry point as well as an additional symbol that
    // slipped out of the module.
    EXPECT_EQ(expected, ExportedFunctions(MODULE_PATH));
}

TEST_F(ModuleExportsTest, GetVersionBySize) {
    auto getVersion = Entry<PFN_DllGetVersion>(module_, "DllGetVersion");
    ASSERT_NE(nullptr, getVersion);
    struct Case {
        DWORD size;
        HRESULT expected;
    } cases[] = {{16, E_INVALIDARG}, {19, E_INVALIDARG}, {20, S_OK}, {24, S_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The first DWORD is the size the caller states; the 77s are marks that show which fields
        // were written.
        DWORD block[6] = {c.size, 77, 77, 77, 77, 77};
        EXPECT_EQ(c.expected, getVersion(reinterpret_cast<DLLVERSIONINFO*>(block)));
        if (c.expected == S_OK) {
            // The size field comes back as 20 even when the caller stated 24, and the sixth DWORD
            // keeps its mark, so nothing is written past the five fields.
            const DWORD written[6] = {20, 2, 6, 203, 1, 77};
            EXPECT_TRUE(std::equal(block, block + 6, written));
        } else {
            // A refused call must not change the block at all, not even the size field.
            const DWORD untouched[6] = {c.size, 77, 77, 77, 77, 77};
            EXPECT_TRUE(std::equal(block, block + 6, untouched));
        }
    }
    EXPECT_EQ(E_POINTER, getVersion(nullptr));
}

TEST_F(ModuleExportsTest, ClassObjectsAndUnknownClasses) {
    // Starts as a non-null mark so that the check below proves the failing call cleared it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(E_POINTER, getClassObject_(CLSID_PoltFileInfo, IidOf<IClassFactory>(), nullptr));
    constexpr CLSID unknown = MakeGuid(0x1, 0x2, 0x3, 4, 5, 6, 7, 8, 9, 10, 11);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject_(unknown, IidOf<IClassFactory>(), &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getObject_(unknown, IidOf<IUnknown>(), &out));

    // The factory is made once and kept.
    IClassFactory* a = nullptr;
    IClassFactory* b = nullptr;
    // Each call hands out its own reference, so both pointers are released below although they are
    // equal.
    ASSERT_EQ(S_OK, getClassObject_(CLSID_PoltFileInfo, IidOf<IClassFactory>(), reinterpret_cast<void**>(&a)));
    ASSERT_EQ(S_OK, getClassObject_(CLSID_PoltFileInfo, IidOf<IClassFactory>(), reinterpret_cast<void**>(&b)));
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
}

// Goes through the served classes and asks each factory for an aggregate, first in the wrong way
// and then in the right way, and last for a plain object. Only the file info list and the settings
// accept an outer unknown.
TEST_F(ModuleExportsTest, AggregationRulesOverTheObjectMap) {
    struct Case {
        const CLSID* clsid;
        const char* name;
        bool aggregatable;
    } cases[] = {
        {&CLSID_POLTFonolixManager, "manager", false},
        {&CLSID_PoltFonolixFingerprinter, "fingerprinter", false},
        {&CLSID_PoltFonolixFingerprint, "fingerprint", false},
        {&CLSID_PoltFileInfo, "file info", false},
        {&CLSID_PoltFileInfoList, "file info list", true},
        {&CLSID_PoltFileInfoLists, "list of lists", false},
        {&CLSID_PoltFonolixSettings, "settings", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IClassFactory* factory = nullptr;
        HRESULT hr = getClassObject_(*c.clsid, IidOf<IClassFactory>(), reinterpret_cast<void**>(&factory));
        ASSERT_EQ(S_OK, hr);
        Outer outer;
        void* out = reinterpret_cast<void*>(0x1);
        // Only the inner unknown may be asked for inside an aggregate.
        EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IidOf<IDispatch>(), &out));
        EXPECT_EQ(nullptr, out);
        hr = factory->CreateInstance(&outer, IidOf<IUnknown>(), &out);
        if (c.aggregatable) {
            ASSERT_EQ(S_OK, hr);
            ASSERT_NE(nullptr, out);
            // This pointer is the inner unknown with a count of its own, so the release ends the
            // inner object without touching the outer.
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(CLASS_E_NOAGGREGATION, hr);
            EXPECT_EQ(nullptr, out);
        }
        // Neither a refused nor a finished aggregate may keep a reference to the outer, which
        // would leave the count above 1.
        EXPECT_EQ(1u, outer.refs);
        // Without an outer every class can be made, whatever its aggregation rule.
        EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IidOf<IUnknown>(), &out));
        static_cast<IUnknown*>(out)->Release();
        EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IidOf<IUnknown>(), nullptr));
        factory->Release();
    }
}

// A class asked for an interface it does not answer (none answers IDispatch) gives the QueryInterface
// failure, and the object made for the call is gone again.
TEST_F(ModuleExportsTest, RefusedInterfaceLeavesNoObject) {
    struct Case {
        const CLSID* clsid;
        const char* name;
    } cases[] = {
        {&CLSID_POLTFonolixManager, "manager"},         {&CLSID_PoltFonolixFingerprinter, "fingerprinter"},
        {&CLSID_PoltFonolixFingerprint, "fingerprint"}, {&CLSID_PoltFileInfo, "file info"},
        {&CLSID_PoltFileInfoList, "file info list"},    {&CLSID_PoltFonolixSettings, "settings"},
        {&CLSID_PoltFileInfoLists, "list of lists"},
    };
    // The starting point must be clean, or the checks in the loop would blame the wrong class.
    ASSERT_EQ(S_OK, canUnload_());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(E_NOINTERFACE, getObject_(*c.clsid, IidOf<IDispatch>(), &out));
        EXPECT_EQ(nullptr, out);
        // Checked after each class, so that an object left behind is reported under the name in
        // the trace.
        EXPECT_EQ(S_OK, canUnload_());
    }
}

// An aggregated object has two sides: the inner unknown, which owns the object's life, and its
// other interfaces, whose references go to the outer. The outer count, read before and after,
// shows which side a call went to.
TEST_F(ModuleExportsTest, AggregatedListDelegatesToItsOuter) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, getClassObject_(CLSID_PoltFileInfoList, IidOf<IClassFactory>(), reinterpret_cast<void**>(&factory)));
    Outer outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IidOf<IUnknown>(), reinterpret_cast<void**>(&inner)));
    // The factory is not needed once the object exists; the inner unknown keeps the object alive
    // by itself.
    factory->Release();
    IPoltFileInfoList* list = nullptr;
    // The query has to go through the inner unknown, since the test's outer answers no interface
    // at all.
    ASSERT_EQ(S_OK, inner->QueryInterface(IidOf<IPoltFileInfoList>(), reinterpret_cast<void**>(&list)));
    // The list's references are the outer's.
    EXPECT_EQ(2u, outer.refs);
    LONG count = -1;
    // The list works normally inside the aggregate and starts empty.
    EXPECT_EQ(S_OK, list->get_Count(&count));
    EXPECT_EQ(0, count);
    list->Release();
    EXPECT_EQ(1u, outer.refs);
    // This release ends the object. Releasing the list pointer only lowered the outer's count, so
    // it must come first, while the object still exists.
    inner->Release();
}

TEST_F(ModuleExportsTest, CanUnloadOnlyWhenNothingIsAlive) {
    ASSERT_EQ(S_OK, canUnload_());
    IPoltFileInfo* info = nullptr;
    ASSERT_EQ(S_OK, getObject_(CLSID_PoltFileInfo, IidOf<IPoltFileInfo>(), reinterpret_cast<void**>(&info)));
    IPoltFileInfoList* list = nullptr;
    ASSERT_EQ(S_OK, getObject_(CLSID_PoltFileInfoList, IidOf<IPoltFileInfoList>(), reinterpret_cast<void**>(&list)));
    EXPECT_EQ(S_FALSE, canUnload_());
    info->Release();
    // The list is still alive, so releasing one of two objects is not enough.
    EXPECT_EQ(S_FALSE, canUnload_());
    list->Release();
    EXPECT_EQ(S_OK, canUnload_());
    IUnknown* manager = nullptr;
    ASSERT_EQ(S_OK, getObject_(CLSID_POLTFonolixManager, IidOf<IUnknown>(), reinterpret_cast<void**>(&manager)));
    EXPECT_EQ(S_FALSE, canUnload_());
    manager->Release();
    EXPECT_EQ(S_OK, canUnload_());

    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, getClassObject_(CLSID_PoltFileInfo, IidOf<IClassFactory>(), reinterpret_cast<void**>(&factory)));
    // A server lock keeps the module loaded with no object alive, and each lock needs its matching
    // unlock.
    factory->LockServer(TRUE);
    EXPECT_EQ(S_FALSE, canUnload_());
    factory->LockServer(FALSE);
    // The factory is still held here, yet the module may unload: references to a factory do not
    // count, only objects and locks do.
    EXPECT_EQ(S_OK, canUnload_());
    factory->Release();
}

// ---- registration ---------------------------------------------------------------------------------

std::u16string GuidText(REFGUID g) {
    // A GUID in braces takes 38 characters and a terminator, so 64 is ample room.
    OLECHAR buffer[64] = {};
    StringFromGUID2(g, buffer, 64);
    return buffer;
}

// Opens the key without creating it, so asking leaves the registry unchanged. Paths are relative
// to HKEY_CLASSES_ROOT.
bool KeyExists(const std::u16string& path) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// The value as text, or "<missing>".
std::u16string Value(const std::u16string& path, const char16_t* name = nullptr) {
    // A null name reads the default value of the key, which holds most of the texts checked below.
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return u"<missing>";
    char16_t buffer[1024] = {};
    // The size is in bytes, not characters: it goes in as the whole buffer and comes back as the
    // length of the data.
    DWORD size = sizeof(buffer), type = 0;
    LONG rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    // A value of another type counts as missing, so the comparisons also prove that the text was
    // stored as REG_SZ.
    if (rc != ERROR_SUCCESS || type != REG_SZ) return u"<missing>";
    return buffer;
}

// What registration must write for one class. The manager flag marks the class that also gets the
// Programmable, CurVer and TypeLib entries.
struct Registered {
    const CLSID* clsid;
    const char16_t* progId;
    const char16_t* description;
    const char16_t* threading;
    bool manager;
};
// Kept apart from the module's own tables, so a changed name, description or threading model there
// shows up as a difference here.
const Registered kRegistered[] = {
    {&CLSID_POLTFonolixManager, u"PoltFonolix.POLTFonolixManager", u"POLTFonolixManager Class", u"Apartment", true},
    {&CLSID_PoltFileInfo, u"PoltFonolix.PoltFileInfo", u"PoltFileInfo Class", u"both", false},
    {&CLSID_PoltFileInfoList, u"PoltFonolix.PoltFileInfoList", u"PoltFileInfoList Class", u"both", false},
    {&CLSID_PoltFileInfoLists, u"PoltFonolix.PoltFileInfoLists", u"PoltFileInfoLists Class", u"both", false},
    {&CLSID_PoltFonolixSettings, u"PoltFonolix.PoltFonolixSettings", u"PoltFonolixSettings Class", u"both", false},
};

// Runs the whole cycle in one test, because each step needs the state the one before it left:
// stale key, registration, creation through the registry, then removal twice.
TEST_F(ModuleExportsTest, RegisterWritesTheScriptsAndUnregisterRemovesThem) {
    auto reg = Entry<HRESULT (*)()>(module_, "DllRegisterServer");
    auto unreg = Entry<HRESULT (*)()>(module_, "DllUnregisterServer");
    // A stale value below a class key goes with the key, which is made anew.
    HKEY stale = nullptr;
    std::u16string staleKey = u"CLSID\\" + GuidText(CLSID_PoltFileInfo) + u"\\Stale";
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CLASSES_ROOT, staleKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &stale, nullptr));
    RegCloseKey(stale);

    ASSERT_EQ(S_OK, reg());
    // The same path that was given to dlopen; the registered path must match it exactly. Widening
    // byte by byte is enough for an ASCII path.
    const std::u16string modulePath = [] {
        std::string p = MODULE_PATH;
        return std::u16string(p.begin(), p.end());
    }();
    const std::u16string libid = GuidText(LIBID_POLTFONOLIXLib);
    for (const Registered& r : kRegistered) {
        SCOPED_TRACE(std::string(r.progId, r.progId + std::char_traits<char16_t>::length(r.progId)).c_str());
        const std::u16string clsid = GuidText(*r.clsid);
        const std::u16string classKey = u"CLSID\\" + clsid;
        // The versioned name is the plain one with ".1" added, as in "PoltFonolix.PoltFileInfo.1".
        const std::u16string versioned = std::u16string(r.progId) + u".1";
        EXPECT_EQ(r.description, Value(versioned));
        // Both names lead to the class key, and the class key leads back to both names, so a
        // lookup works from either end.
        EXPECT_EQ(clsid, Value(versioned + u"\\CLSID"));
        EXPECT_EQ(r.description, Value(r.progId));
        EXPECT_EQ(clsid, Value(std::u16string(r.progId) + u"\\CLSID"));
        EXPECT_EQ(r.description, Value(classKey));
        EXPECT_EQ(versioned, Value(classKey + u"\\ProgID"));
        EXPECT_EQ(r.progId, Value(classKey + u"\\VersionIndependentProgID"));
        EXPECT_EQ(modulePath, Value(classKey + u"\\InprocServer32"));
        EXPECT_EQ(r.threading, Value(classKey + u"\\InprocServer32", u"ThreadingModel"));
        // The key made before registration is gone, so registering replaced the class key and did
        // not merge into it.
        EXPECT_FALSE(KeyExists(classKey + u"\\Stale"));
        EXPECT_EQ(r.manager, KeyExists(classKey + u"\\Programmable"));
        // For the other classes the value must be absent, not merely empty, which is what
        // "<missing>" checks.
        EXPECT_EQ(r.manager ? versioned : u"<missing>", Value(std::u16string(r.progId) + u"\\CurVer"));
        EXPECT_EQ(r.manager ? libid : u"<missing>", Value(classKey + u"\\TypeLib"));
    }
    // The fingerprint classes are served but not registered.
    EXPECT_FALSE(KeyExists(u"CLSID\\" + GuidText(CLSID_PoltFonolixFingerprinter)));
    EXPECT_FALSE(KeyExists(u"CLSID\\" + GuidText(CLSID_PoltFonolixFingerprint)));
    // The type library is filed under its identifier and version; the 0 below it stands for the
    // neutral language.
    const std::u16string typeLib = u"TypeLib\\" + libid + u"\\1.0";
    EXPECT_EQ(u"POLTFONOLIXLib", Value(typeLib));
    EXPECT_EQ(modulePath, Value(typeLib + u"\\0\\win32"));
    EXPECT_EQ(u"0", Value(typeLib + u"\\FLAGS"));
    // The help directory is the module path up to its last slash, without the slash.
    EXPECT_EQ(modulePath.substr(0, modulePath.find_last_of(u'/')), Value(typeLib + u"\\HELPDIR"));

    // A host that knows only the registry reaches the classes.
    IPoltFileInfo* viaRegistry = nullptr;
    // Goes through CoCreateInstance and not the loaded entry points, so it succeeds only if the
    // class key and its library path were written correctly.
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PoltFileInfo, nullptr, CLSCTX_ALL, IID_IPoltFileInfo,
                                     reinterpret_cast<void**>(&viaRegistry)));
    // Released before the keys are removed, so no object made from the registration outlives it.
    viaRegistry->Release();

    ASSERT_EQ(S_OK, unreg());
    void* gone = nullptr;
    // The fall-back by registry must now fail with the code for an unregistered class.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_PoltFileInfo, nullptr, CLSCTX_ALL, IID_IPoltFileInfo, &gone));
    for (const Registered& r : kRegistered) {
        EXPECT_FALSE(KeyExists(u"CLSID\\" + GuidText(*r.clsid)));
        // Both the plain and the versioned name must go, or one of them would point to a class key
        // that no longer exists.
        EXPECT_FALSE(KeyExists(r.progId));
        EXPECT_FALSE(KeyExists(std::u16string(r.progId) + u".1"));
    }
    // Removal stops at the module's own keys: the shared CLSID parent holds the classes of others
    // and has to stay.
    EXPECT_TRUE(KeyExists(u"CLSID"));
    EXPECT_FALSE(KeyExists(u"TypeLib\\" + libid));
    // Unregistering twice finds nothing to remove and still succeeds.
    EXPECT_EQ(S_OK, unreg());
}

}  // namespace
