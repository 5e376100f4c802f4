// A job that runs a plain function on a worker thread, for tests of the thread frame itself. It skips
// the frame's Init, so it also runs for a manager that was never initialised.
#pragma once

#include <memory>

#include "engine/jobs/job.h"

class FunctionJob final : public Job {
public:
    FunctionJob(CPOLTFonolixManager* manager, DWORD (*proc)(void*), void* arg) : Job(manager), proc_(proc), arg_(arg) {}
    DWORD Run() override { return proc_(arg_); }

private:
    DWORD (*proc_)(void*);
    void* arg_;
};

inline std::unique_ptr<Job> MakeFunctionJob(CPOLTFonolixManager* manager, DWORD (*proc)(void*), void* arg) {
    return std::make_unique<FunctionJob>(manager, proc, arg);
}
