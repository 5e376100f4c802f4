/*
 * Starts a child program with stdout and stderr on two pipes and gathers both texts and the exit
 * status. RunProgram does it in one go: Start forks, Drain reads until both pipes close, Status
 * reaps the child. RunningProgram splits these steps, so a caller can read stderr lines and send
 * signals before Wait collects the rest. Draining comes before reaping, because a child blocked on
 * a full pipe would never exit.
 */
#include "tests/host/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

pid_t Start(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
            const std::string& registry, int* out, int* err) {
    int o[2], e[2];
    if (pipe(o) != 0 || pipe(e) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(o[1], STDOUT_FILENO);
        dup2(e[1], STDERR_FILENO);
        close(o[0]);
        close(e[0]);
        close(o[1]);
        close(e[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("PLATFORM_REGISTRY", registry.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails. _exit keeps the forked copy from running the parent's exit
        // handlers or flushing its buffers.
        _exit(127);
    }
    // The parent must give up its write ends, or Drain would never see the end of the output.
    close(o[1]);
    close(e[1]);
    *out = o[0];
    *err = e[0];
    return pid;
}

// Drains both pipes until they close.
void Drain(int out, int err, std::string* outText, std::string* errText) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a closed pipe drops out while the other is
                // still read.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? outText : errText)->append(buffer, static_cast<size_t>(n));
            }
        }
    }
}

int Status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A program killed by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                         const std::string& registry) {
    ProgramResult result;
    int out = -1, err = -1;
    pid_t pid = Start(program, args, folder, registry, &out, &err);
    if (pid < 0) return result;
    Drain(out, err, &result.out, &result.err);
    result.status = Status(pid);
    return result;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& folder, const std::string& registry) {
    pid_ = Start(program, args, folder, registry, &out_, &err_);
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

bool RunningProgram::ReadErrLine(std::string* line, int timeoutMs) {
    while (true) {
        size_t nl = errBuffer_.find('\n');
        if (nl != std::string::npos) {
            *line = errBuffer_.substr(0, nl);
            errBuffer_.erase(0, nl + 1);
            return true;
        }
        pollfd fd{err_, POLLIN, 0};
        if (err_ < 0 || poll(&fd, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(err_, buffer, sizeof buffer);
        if (n <= 0) return false;
        errBuffer_.append(buffer, static_cast<size_t>(n));
        // errBuffer_ loses each line handed out; errAll_ keeps everything for Wait.
        errAll_.append(buffer, static_cast<size_t>(n));
    }
}

void RunningProgram::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

ProgramResult RunningProgram::Wait() {
    ProgramResult result;
    if (pid_ <= 0) return result;
    std::string restErr;
    Drain(out_, err_, &result.out, &restErr);
    result.err = errAll_ + restErr;
    result.status = Status(pid_);
    // Marks the child as reaped, so the destructor sends no signal and a second Wait returns an
    // empty result with status -1.
    pid_ = -1;
    return result;
}
