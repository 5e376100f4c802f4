// Test support: a temporary folder and a private registry file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/deadline.h"

namespace testutil {

using test_support::Deadline;

// A fresh folder under /tmp, removed with everything in it at the end of its scope.
class TempDir {
public:
    explicit TempDir(const char* prefix = "polt_test") {
        std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
        const char* made = mkdtemp(tmpl.data());
        if (!made) std::abort();  // never fall back to a shared folder that the destructor would remove
        path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(File(name), std::ios::binary);
        out << bytes;
    }

private:
    std::string path_;
};

// Sets an environment variable for its lifetime; the previous value comes back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// A test whose registry is a fresh file of its own (dir_/registry).
class RegistryFixture : public ::testing::Test {
public:
    // The same for a scope that is not a test: a folder of its own holding the registry file.
    class Registry {
    public:
        Registry() : variable_("PLATFORM_REGISTRY", dir_.File("registry")) {}
        std::string Path() const { return dir_.File("registry"); }

    private:
        TempDir dir_{"polt_registry"};
        ScopedEnv variable_;
    };

protected:
    void SetUp() override {
        path_ = dir_.File("registry");
        registry_.emplace("PLATFORM_REGISTRY", path_);
    }
    void TearDown() override { registry_.reset(); }
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir dir_;
    std::string path_;
    std::optional<ScopedEnv> registry_;
};

}  // namespace testutil
