// A host loads the stand-in component, uses it and unloads it again: everything the component
// allocated for itself goes with it, and a second load starts from a fresh state.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "tests/support/sibling_path.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using platform::BStr;
using platform::ComPtr;
using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using NoArgFn = HRESULT (*)();

std::string LibraryPath() { return SiblingPath("libPoltControlStandIn.so"); }

template <class T>
ComPtr<T> Create(void* library, REFCLSID clsid) {
    auto getObject = reinterpret_cast<GetObjectFn>(dlsym(library, "DllGetObject"));
    ComPtr<T> object;
    if (getObject != nullptr) getObject(clsid, IidOf<T>(), reinterpret_cast<void**>(&object));
    return object;
}

// Touches every part of the component's process-wide state: catalogue, options, version, scripts,
// failures, the call log, the taken result (one disc, or a disc list), the lookup lock and objects of
// each kind.
void UseComponent(void* library, bool takeList) {
    ComPtr<IPoltControlStandInTest> test = Create<IPoltControlStandInTest>(library, CLSID_PoltControlStandInTest);
    ASSERT_TRUE(test);
    ASSERT_EQ(test->AddAlbum(BStr(u"A1").Get(), BStr(u"Album").Get(), BStr(u"Artist").Get(), 0, BStr(u"1").Get(),
                             BStr(u"2").Get()),
              S_OK);
    ASSERT_EQ(test->AddTrack(BStr(u"A1").Get(), BStr(u"T1").Get(), BStr(u"One").Get(), BStr(u"").Get(),
                             BStr(u"").Get()),
              S_OK);
    ASSERT_EQ(test->AddFileTag(BStr(u"/music/one.mp3").Get(), BStr(u"Title").Get(), BStr(u"One").Get()), S_OK);
    ASSERT_EQ(test->SetVersion(BStr(u"POLTControl 9.9.9.9").Get()), S_OK);
    ASSERT_EQ(test->ScriptAnswer(STANDIN_LOOKUP_WAVEFORM, POLT_LOOKUP_SINGLE, BStr(u"A1:1").Get()), S_OK);
    ASSERT_EQ(test->SetFailure(STANDIN_GET_FULL_DISC, E_FAIL, -1), S_OK);

    ComPtr<IPoltControl> control = Create<IPoltControl>(library, CLSID_POLTControl);
    ASSERT_TRUE(control);
    ComPtr<IDispatch> matcherObject;
    ComPtr<IDispatch> lockObject;
    ASSERT_EQ(control->CreateObject(POLT_OBJECT_DISC_MATCHER, &matcherObject), S_OK);
    ASSERT_EQ(control->CreateObject(POLT_OBJECT_LOOKUP_LOCK, &lockObject), S_OK);
    auto* matcher = static_cast<IPoltDiscMatcher*>(matcherObject.Get());
    auto* lock = static_cast<IPoltLookupLock*>(lockObject.Get());
    ASSERT_EQ(lock->Lock(u"Unload"), S_OK);
    LONG code = 0;
    ASSERT_EQ(matcher->LookupWaveform(BStr(u"t").Get(), BStr(u"1").Get(), BStr(u"1").Get(), 0, &code), S_OK);
    EXPECT_EQ(code, POLT_LOOKUP_SINGLE);
    ComPtr<IPoltDisc> disc;
    ASSERT_EQ(control->GetLastResultDisc(&disc), S_OK);
    ASSERT_EQ(lock->Unlock(u"Unload"), S_OK);
    ComPtr<IPoltDiscLegacy> legacy;
    ASSERT_EQ(disc.QueryInterface(&legacy), S_OK);
    if (takeList) {
        ComPtr<IPoltDiscs> discs;
        ASSERT_EQ(test->MakeDiscs(BStr(u"A1:1 A1").Get(), 0, &discs), S_OK);
        ASSERT_EQ(matcher->TakeResultDiscs(discs.Get()), S_OK);  // the state keeps this list
    } else {
        ASSERT_EQ(matcher->TakeResultDisc(legacy.Get()), S_OK);  // the state keeps this disc
    }

    ComPtr<IPoltTag> tag = Create<IPoltTag>(library, CLSID_PoltTag);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->ReadFromFile(BStr(u"/music/one.mp3").Get(), 0), S_OK);
}

TEST(UnloadTest, UnloadFreesTheComponentAndAReloadStartsAfresh) {
    const std::string path = LibraryPath();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        {
            ComPtr<IPoltControl> control = Create<IPoltControl>(library, CLSID_POLTControl);
            ASSERT_TRUE(control);
            BStr version;
            ASSERT_EQ(control->get_Version(version.Out()), S_OK);
            EXPECT_EQ(std::u16string(version.View()), u"POLTControl 2.6.0.12");
        }
        auto canUnload = reinterpret_cast<NoArgFn>(dlsym(library, "DllCanUnloadNow"));
        ASSERT_NE(canUnload, nullptr);
        const bool takeList = round == 1;
        UseComponent(library, takeList);
        // The result taken from the host is the component's own reference: it does not keep it loaded.
        EXPECT_EQ(canUnload(), S_OK);
        {
            ComPtr<IPoltControlStandInTest> test = Create<IPoltControlStandInTest>(library, CLSID_PoltControlStandInTest);
            ComPtr<IPoltDisc> disc;
            ComPtr<IPoltDiscs> discs;
            ASSERT_EQ(test->GetTakenResult(&disc, &discs), S_OK);
            ASSERT_EQ(disc.Get() != nullptr, !takeList);
            test.Reset();
            EXPECT_EQ(canUnload(), S_FALSE);  // the host holds the taken result too
            disc.Reset();
            if (discs) {
                ComPtr<IPoltDisc> first;
                ASSERT_EQ(discs->GetDisc(1, &first), S_OK);
                discs.Reset();
                EXPECT_EQ(canUnload(), S_FALSE);  // and then one disc of the list
            }
        }
        EXPECT_EQ(canUnload(), S_OK);
        ASSERT_EQ(dlclose(library), 0);
        EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD), nullptr) << "still loaded";
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    }
}

}  // namespace
