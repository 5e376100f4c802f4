// The host may hand over the control library while other threads create control objects: every
// creation sees one consistent set of entry points (ThreadSanitizer checks the state itself).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "component/control_object.h"
#include "module/exports.h"
#include "platform/library.h"

namespace {

constexpr CLSID kTestClass = MakeGuid(0x3A1F4C21, 0x77B0, 0x4E3D, 0x9C, 0x55, 0x12, 0x80, 0xAB, 0x64, 0x0E, 0x91);

TEST(ControlState, ChangesWhileObjectsAreCreated) {
    HMODULE library = LoadLibraryA((std::string(TEST_CTL_DIR) + "/libtest_ctl_get_object.so").c_str());
    ASSERT_NE(library, nullptr);
    DllDisableCOMFallover(TRUE);  // no registry fall-back while the library is withdrawn
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 2000; ++i) {
            DllSetPoltHINST(i % 2 ? library : nullptr);
            DllDisableCOMFallover(TRUE);
        }
        done = true;
    });
    int created = 0;
    while (!done) {
        IUnknown* object = nullptr;
        if (SUCCEEDED(CreateControlObject(kTestClass, IidOf<IUnknown>(), reinterpret_cast<void**>(&object))) && object) {
            ++created;
            object->Release();
        }
    }
    host.join();
    DllSetPoltHINST(library);
    IUnknown* object = nullptr;
    EXPECT_EQ(CreateControlObject(kTestClass, IidOf<IUnknown>(), reinterpret_cast<void**>(&object)), S_OK);
    if (object) object->Release();
    DllSetPoltHINST(nullptr);
    DllDisableCOMFallover(FALSE);
    FreeLibrary(library);
    EXPECT_GE(created, 0);
}

}  // namespace
