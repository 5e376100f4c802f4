#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/md5.h"
#include "foundation/random.h"

namespace {

std::string Take(uint32_t n) {
    std::string out(n, '\0');
    EXPECT_EQ(RandomBytes(reinterpret_cast<uint8_t*>(out.data()), n), 0u);
    return out;
}

std::string Md5Of(const std::string& data) {
    Md5Context md5;
    Md5Init(&md5);
    Md5Update(&md5, data.data(), static_cast<uint32_t>(data.size()));
    Md5Final(&md5);
    return std::string(reinterpret_cast<char*>(md5.digest), 16);
}

struct Random : ::testing::Test {
    void TearDown() override { RandomClearFixedSeed(); }
};

TEST_F(Random, FixedSeedRepeatsAndIgnoresReseeding) {
    const std::string seed = "0123456789abcdefEXTRA";  // only the first 16 bytes count
    ASSERT_EQ(RandomSetFixedSeed(seed.data(), static_cast<uint32_t>(seed.size())), 0u);
    std::string first = Take(16);
    EXPECT_EQ(first, Md5Of(seed.substr(0, 16)));  // a chunk is MD5 of the pool
    EXPECT_EQ(Take(16), first);
    EXPECT_EQ(RandomAddSeed("other", 5), 0u);  // ignored while fixed
    EXPECT_EQ(RandomSeedUInt32(42), 0u);
    EXPECT_EQ(Take(16), first);
    EXPECT_EQ(Take(40), first + first + first.substr(0, 8));  // every chunk repeats
}

TEST_F(Random, ShortFixedSeedIsZeroPadded) {
    ASSERT_EQ(RandomSetFixedSeed("ab", 2), 0u);
    EXPECT_EQ(Take(16), Md5Of(std::string("ab") + std::string(14, '\0')));
}

TEST_F(Random, PoolChainsThroughTheBytesHandedOut) {
    ASSERT_EQ(RandomAddSeed("seed", 4), 0u);
    std::string pool = Md5Of("seed");
    std::string a = Take(10);
    EXPECT_EQ(a, Md5Of(pool).substr(0, 10));
    // The pool is now MD5 of the 10 bytes just handed out.
    EXPECT_EQ(Take(16), Md5Of(Md5Of(a)));
}

TEST_F(Random, EmptyPoolIsSeededFromTheSystem) {
    // A zero pool counts as empty; once unfrozen it must be seeded afresh every time, never from a
    // fixed or repeating source.
    const uint8_t zeros[16] = {};
    std::set<std::string> outputs;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(RandomSetFixedSeed(zeros, sizeof zeros), 0u);
        ASSERT_EQ(RandomClearFixedSeed(), 0u);
        outputs.insert(Take(16));
    }
    EXPECT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs.count(Md5Of(std::string(16, '\0'))), 0u);
}

TEST_F(Random, TwoProcessesFromOneStateSeedDifferently) {
    // A seed from a deterministic source (such as an unseeded rand()) would repeat across a fork.
    const uint8_t zeros[16] = {};
    ASSERT_EQ(RandomSetFixedSeed(zeros, sizeof zeros), 0u);
    ASSERT_EQ(RandomClearFixedSeed(), 0u);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint8_t bytes[16];
        bool ok = RandomBytes(bytes, sizeof bytes) == 0 && write(pipeEnds[1], bytes, sizeof bytes) == 16;
        _exit(ok ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string mine = Take(16);
    std::string theirs(16, '\0');
    EXPECT_EQ(read(pipeEnds[0], theirs.data(), 16), 16);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(mine, theirs);
}

TEST_F(Random, ArgumentErrors) {
    uint8_t byte;
    EXPECT_EQ(RandomBytes(nullptr, 1), 0x90210004u);
    EXPECT_EQ(RandomBytes(&byte, 0), 0x90210004u);
    EXPECT_EQ(RandomAddSeed(nullptr, 1), 0x90210004u);
    EXPECT_EQ(RandomAddSeed("x", 0), 0x90210004u);
    EXPECT_EQ(RandomSetFixedSeed(nullptr, 1), 0x90210004u);
    EXPECT_EQ(RandomSetFixedSeed("x", 0), 0x90210004u);
    EXPECT_EQ(RandomUInt32(nullptr), 0x90210004u);
    EXPECT_EQ(PackUInt32BE(1, nullptr), 0x90210004u);
    EXPECT_EQ(UnpackUInt32BE(nullptr, nullptr), 0x90210004u);
}

TEST_F(Random, BigEndianPacking) {
    uint8_t bytes[4];
    ASSERT_EQ(PackUInt32BE(0x01020304u, bytes), 0u);
    EXPECT_EQ(std::memcmp(bytes, "\x01\x02\x03\x04", 4), 0);
    uint32_t value = 0;
    ASSERT_EQ(UnpackUInt32BE(bytes, &value), 0u);
    EXPECT_EQ(value, 0x01020304u);

    ASSERT_EQ(RandomSetFixedSeed("k", 1), 0u);
    std::string chunk = Take(4);
    ASSERT_EQ(RandomUInt32(&value), 0u);
    EXPECT_EQ(value, (uint32_t{uint8_t(chunk[0])} << 24) | (uint32_t{uint8_t(chunk[1])} << 16) |
                         (uint32_t{uint8_t(chunk[2])} << 8) | uint8_t(chunk[3]));
}

TEST_F(Random, ConcurrentCallersNeverShareAPoolState) {
    ASSERT_EQ(RandomAddSeed("threads", 7), 0u);
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&results, t] {
            for (int i = 0; i < kEach; ++i) results[t].push_back(Take(16));
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> all;
    for (const auto& list : results) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), size_t{kThreads} * kEach);
}

}  // namespace
