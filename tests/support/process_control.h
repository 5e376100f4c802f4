// The stand-in component loaded by the module and installed as the process-wide control, as after a
// manager's Initialize: disc comparisons of the result classes then reach the stand-in.
#pragma once

#include <mutex>

#include "component/process_state.h"
#include "foundation/memory.h"
#include "module/exports.h"
#include "tests/support/standin.h"

namespace standin_test {

class ProcessControlFixture : public StandInFixture {
protected:
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
    void SetUp() override {
        StandInFixture::SetUp();
        DllSetPoltHINST(reinterpret_cast<HINSTANCE>(StandInHandle()));
        DllDisableCOMFallover(TRUE);
        control_ = NewControl();
        ASSERT_TRUE(control_);
        ProcessState& state = GetProcessState();
        std::lock_guard<std::mutex> guard(state.mutex);
        ASSERT_EQ(nullptr, state.control);
        state.control = control_.Get();
        state.control->AddRef();
    }
    void TearDown() override {
        {
            ProcessState& state = GetProcessState();
            std::lock_guard<std::mutex> guard(state.mutex);
            if (state.control) state.control->Release();
            state.control = nullptr;
        }
        control_.Reset();
        DllSetPoltHINST(nullptr);
        DllDisableCOMFallover(FALSE);
        StandInFixture::TearDown();
    }

    ComPtr<IPoltControl> control_;
};

}  // namespace standin_test
