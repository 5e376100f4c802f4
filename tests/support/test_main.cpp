// The main of every test program. Each test process gets a registry file of its own, so tests that run
// side by side never share one and none writes to the user's registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/support/fixtures.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    std::optional<testutil::TempDir> dir;
    std::optional<testutil::ScopedEnv> registry;
    if (!std::getenv("PLATFORM_REGISTRY")) {
        dir.emplace("polt_test_registry");
        registry.emplace("PLATFORM_REGISTRY", dir->File("registry"));
    }
    return RUN_ALL_TESTS();
}
