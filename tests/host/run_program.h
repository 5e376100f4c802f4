// Test support: runs the host program as a user would, capturing its output and exit status.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Runs `program` with `args` in `folder`, PLATFORM_REGISTRY pointing at `registry`.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                         const std::string& registry);

// A program started in the background: its stderr can be read line by line while it runs.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& registry);
    ~RunningProgram();
    // The next stderr line, or false at the end of the output or after `timeoutMs`.
    bool ReadErrLine(std::string* line, int timeoutMs);
    void Signal(int signal);
    ProgramResult Wait();  // collects the rest of the output

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string errBuffer_, errAll_;
};
