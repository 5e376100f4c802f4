// Feeds arbitrary bytes to the registry as its file and walks whatever parses.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace {

std::string& RegistryFile() {
    static std::string path = [] {
        char tmpl[] = "/tmp/plat_fuzz_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();  // never fall back to a shared folder we would then remove
        std::string dir = tmpl;
        static std::string folder = dir;
        std::string file = dir + "/registry";
        setenv("PLATFORM_REGISTRY", file.c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return file;
    }();
    return path;
}

void Walk(HKEY key, int depth) {
    if (depth > 8) return;
    for (DWORD i = 0; i < 64; ++i) {
        char16_t name[256];
        DWORD len = 256;
        if (RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
    for (DWORD i = 0; i < 64; ++i) {
        char16_t name[256];
        DWORD len = 256;
        BYTE data[512];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &len, nullptr, nullptr, data, &size) != ERROR_SUCCESS) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = RegistryFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Walk(HKEY_CLASSES_ROOT, 0);
    Walk(HKEY_LOCAL_MACHINE, 0);
    // A write must leave a file it could not read untouched, and rewrite one it could.
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, u"Fuzz", &key) == ERROR_SUCCESS) RegCloseKey(key);
    return 0;
}
