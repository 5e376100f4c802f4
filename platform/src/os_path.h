// File names handed to the OS: UTF-8, with '\' read as '/' since paths may use either separator.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform_internal {

inline std::string OsPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

inline std::string OsPath(LPCWSTR name) { return OsPath(platform::ToUtf8(name)); }

}  // namespace platform_internal
