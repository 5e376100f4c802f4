// A job that runs a plain function on a worker thread, for tests of the thread frame itself. It skips
// the frame's Init, so it also runs for a manager that was never initialised.
#pragma once

#include <memory>
#include <utility>

#include "engine/jobs/job.h"

class FunctionJob final : public Job {
public:
    FunctionJob(CPOLTFonolixManager* manager, DWORD (*proc)(void*), void* arg, std::shared_ptr<void> keep = nullptr)
        : Job(manager), proc_(proc), arg_(arg), keep_(std::move(keep)) {}
    DWORD Run() override { return proc_(arg_); }

private:
    DWORD (*proc_)(void*);
    void* arg_;
    std::shared_ptr<void> keep_;  // the argument, when the job shares it
};

inline std::unique_ptr<Job> MakeFunctionJob(CPOLTFonolixManager* manager, DWORD (*proc)(void*), void* arg) {
    return std::make_unique<FunctionJob>(manager, proc, arg);
}

// The job shares its argument, which so lives until the thread is done with it, even when the test has
// stopped waiting for the thread.
template <class T>
std::unique_ptr<Job> MakeFunctionJob(CPOLTFonolixManager* manager, DWORD (*proc)(void*), std::shared_ptr<T> arg) {
    T* raw = arg.get();
    return std::make_unique<FunctionJob>(manager, proc, raw, std::move(arg));
}
