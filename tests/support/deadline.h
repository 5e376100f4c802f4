// Ends the test process when a call that must not block is still running after the given seconds,
// so a hang fails the test instead of stalling the run.
#pragma once

#include <unistd.h>

namespace test_support {

class Deadline {
public:
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

}  // namespace test_support
