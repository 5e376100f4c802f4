// Progress on stderr: a bar redrawn in place on a terminal, plain lines otherwise, nothing when quiet.
#pragma once

#include <mutex>
#include <string>

#include "host/commands.h"

namespace host {

class Progress {
public:
    explicit Progress(ProgressMode mode);
    ~Progress();
    // `done` of `total` (0: unknown), with what is being worked on.
    void Update(long done, long total, const std::string& what);
    // What is being worked on, keeping the counts of the last Update.
    void Status(const std::string& what);
    void Message(const std::string& text);  // a line of its own, above the bar
    void Finish();

private:
    void Draw();
    std::mutex mutex_;
    bool quiet_;
    bool terminal_;
    bool drawn_ = false;
    long done_ = 0, total_ = 0;
    std::string what_;
    std::string lastLine_;
};

}  // namespace host
