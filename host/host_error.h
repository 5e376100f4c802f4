// The host's failures: one line for the user, naming the file and the reason.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "FILE: reason"
inline HostError FileError(const std::string& file, const std::string& reason) {
    return HostError(file + ": " + reason);
}

// A COM failure as text: "the module answered 0x80004001".
std::string ResultText(long hr);

}  // namespace host
