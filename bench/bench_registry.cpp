// Registering the module into a registry file that already holds 10,000 other keys, beside
// registering it into an empty one: the ratio shows what the size of the file costs each call.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "module/exports.h"

namespace {

// A private registry file of the given number of keys below HKEY_CLASSES_ROOT, each with one value.
class RegistryFile {
public:
    explicit RegistryFile(int keys) {
        char tmpl[] = "/tmp/bench_registry_XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::string path = dir_ + "/registry";
        std::ofstream out(path, std::ios::binary);
        out << "poltfonolix-registry 1\nK 0\n";
        for (int i = 0; i < keys; ++i)
            out << "K 0 :Other.Class." << i << "\nS : 1 :Some%0020description%0000\n";
        out << "K 1\nK 2\nK 3\nend " << keys + 4 << "\n";
        setenv("PLATFORM_REGISTRY", path.c_str(), 1);
    }
    ~RegistryFile() {
        unsetenv("PLATFORM_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

void RegisterServer(benchmark::State& state) {
    RegistryFile file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (DllRegisterServer() != S_OK) state.SkipWithError("DllRegisterServer failed");
    }
}
BENCHMARK(RegisterServer)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
