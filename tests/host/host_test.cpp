// A small host: loads the module and the stand-in component with dlopen, hands the module the
// component, drives a manager, its events, settings, file infos and lists, and unloads both.
// Under AddressSanitizer the run must end without a leak.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/manager.h"
#include "idl/module_ids.h"
#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "tests/support/com_objects.h"
#include "tests/support/sibling_path.h"

namespace {

using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using SetHinstFn = HRESULT (*)(HINSTANCE);
using CanUnloadFn = HRESULT (*)();

// F appears only as the return type, so the caller has to name it. A missing export gives a null
// pointer, which the test checks before the first call.
template <class F>
F Entry(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

// The host's event sink: counts the events it receives.
class HostSink final : public StackObject<IDispatch> {
public:
    // Lists both interface ids under which the sink is to be found: plain IDispatch and the
    // manager's event interface.
    HostSink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        ++events;
        return S_OK;
    }
    // Atomic, so that Invoke may count from whatever thread delivers the event.
    std::atomic<int> events{0};
};

TEST(Host, DrivesTheModuleThroughItsExports) {
    void* component = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(component, nullptr) << dlerror();
    void* module = dlopen(SiblingPath("libPoltFonolix.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();

    auto getObject = Entry<GetObjectFn>(module, "DllGetObject");
    auto setHinst = Entry<SetHinstFn>(module, "DllSetPoltHINST");
    auto canUnload = Entry<CanUnloadFn>(module, "DllCanUnloadNow");
    auto componentObject = Entry<GetObjectFn>(component, "DllGetObject");
    ASSERT_TRUE(getObject && setHinst && canUnload && componentObject);
    // The module receives the component as the handle from dlopen, cast to HINSTANCE. This comes
    // before the manager is created and initialized.
    ASSERT_EQ(setHinst(reinterpret_cast<HINSTANCE>(component)), S_OK);

    // Made first and released last: it counts the component's live objects at the end and is
    // itself the one still alive then.
    IPoltControlStandInTest* probe = nullptr;
    ASSERT_EQ(componentObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid,
                              reinterpret_cast<void**>(&probe)),
              S_OK);
    IPoltControl* control = nullptr;
    ASSERT_EQ(componentObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control)), S_OK);

    IPOLTFonolixManager3* manager = nullptr;
    ASSERT_EQ(getObject(CLSID_POLTFonolixManager, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)),
              S_OK);
    // The manager is alive, so the module must refuse to be unloaded.
    EXPECT_EQ(canUnload(), S_FALSE);

    // Events: advise before Initialize, as a host does.
    HostSink sink;
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    // The sink starts with one reference of its own; more than one shows that the connection point
    // holds it.
    EXPECT_GT(sink.refs.load(), 1u);

    ASSERT_EQ(manager->Initialize(control), S_OK);
    BSTR version = nullptr;
    ASSERT_EQ(manager->get_Version(&version), S_OK);
    EXPECT_EQ(std::u16string(version), u"PoltFonolix 2.6.206.203");
    // The returned string belongs to the caller, who has to free it.
    SysFreeString(version);

    // Settings: the default object, then one of the host's making through the module.
    IPoltFonolixSettings* settings = nullptr;
    ASSERT_EQ(manager->GetSettings(&settings), S_OK);
    ASSERT_NE(settings, nullptr);
    LONG batch = 0;
    settings->get_LibraryIDBatchSize(&batch);
    EXPECT_EQ(batch, 200);
    settings->Release();
    IPoltFonolixSettings* mine = nullptr;
    ASSERT_EQ(getObject(CLSID_PoltFonolixSettings, IPoltFonolixSettings::iid, reinterpret_cast<void**>(&mine)), S_OK);
    // The value is not kept as given: 5 is put here and 10 is read back below.
    mine->put_LibraryIDBatchSize(5);
    mine->put_ThreadPriority(FONOLIX_THREAD_PRIORITY_NORMAL);
    ASSERT_EQ(manager->PutSettings(mine), S_OK);
    IPoltFonolixSettings* back = nullptr;
    ASSERT_EQ(manager->GetSettings(&back), S_OK);
    // The same pointer, not a copy with equal values: the manager keeps the host's own object.
    EXPECT_EQ(back, mine);
    back->get_LibraryIDBatchSize(&batch);
    EXPECT_EQ(batch, 10);
    // back and mine are two references to one object, so both have to be released.
    back->Release();
    mine->Release();

    // File infos and lists made through the module.
    IPoltFileInfoList* list = nullptr;
    ASSERT_EQ(getObject(CLSID_PoltFileInfoList, IPoltFileInfoList::iid, reinterpret_cast<void**>(&list)), S_OK);
    for (const char16_t* name : {u"/music/a.mp3", u"/music/b.mp3"}) {
        IPoltFileInfo* info = nullptr;
        ASSERT_EQ(getObject(CLSID_PoltFileInfo, IPoltFileInfo::iid, reinterpret_cast<void**>(&info)), S_OK);
        BSTR file = SysAllocString(name);
        EXPECT_EQ(info->put_Filename(file), S_OK);
        SysFreeString(file);
        EXPECT_EQ(list->AddFileInfo(info), S_OK);
        // The list holds its own reference, so the info outlives this release and can still be
        // fetched below.
        info->Release();
    }
    LONG count = 0;
    ASSERT_EQ(list->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    IPoltFileInfo* second = nullptr;
    // Positions count from 1, so 2 is the last of the two entries.
    ASSERT_EQ(list->GetFileInfo(2, &second), S_OK);
    BSTR file = nullptr;
    second->get_Filename(&file);
    EXPECT_EQ(std::u16string(file), u"/music/b.mp3");
    SysFreeString(file);
    second->Release();
    list->Release();

    EXPECT_EQ(manager->Shutdown(), S_OK);
    // The sink lives on the stack, so the connection must let go of it before the test returns. A
    // count of exactly 1 afterwards proves that no reference is left.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.refs.load(), 1u);
    point->Release();
    container->Release();
    // The interfaces queried from the manager are released first, so this must be the last
    // reference, and only then may the module report that it can be unloaded.
    EXPECT_EQ(manager->Release(), 0u);
    control->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // Starts at -1, so a call that writes nothing cannot pass for the expected 1.
    LONG live = -1;
    probe->GetLiveObjects(STANDIN_OBJECTS_ALL, &live);
    EXPECT_EQ(live, 1) << "only the test object itself is left of the component";
    probe->Release();

    // Takes the component's handle back while the module is still loaded; after dlclose the
    // function pointer would lead nowhere.
    setHinst(nullptr);
    EXPECT_EQ(dlclose(module), 0);
    // The component stays loaded, as hosts keep it: its process-wide state lives until the process ends.
}

}  // namespace
