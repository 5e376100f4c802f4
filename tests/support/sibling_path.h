// Test support: files the build puts next to the running test program (the module and the stand-in).
#pragma once

#include <string>

#include "platform/library.h"

// The path of `name` in the folder of the running program; just `name` when that folder is unknown.
inline std::string SiblingPath(const char* name) {
    char exe[4096] = {};
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    const std::string path(exe, n < sizeof exe ? n : 0);
    return path.substr(0, path.find_last_of('/') + 1) + name;
}
