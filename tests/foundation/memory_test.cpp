#include <gtest/gtest.h>

#include "foundation/memory.h"
#include "foundation/str.h"

namespace {

struct MemoryLayer : ::testing::Test {
    void SetUp() override {
        if (MemState() != 0x90100005u) {
            ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
        }
    }
};

TEST_F(MemoryLayer, StateMachine) {
    EXPECT_EQ(MemState(), 0x90100005u);
    EXPECT_EQ(MemInit(nullptr, nullptr), 0x90100005u);
    void* block = MemAlloc(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemShutdown(), 0u);
    EXPECT_EQ(MemShutdown(), 0x90100006u);
    EXPECT_EQ(MemState(), 0x90100006u);
    EXPECT_EQ(MemAlloc(8), nullptr);
    EXPECT_EQ(MemRealloc(block, 32), nullptr);
    EXPECT_EQ(MemFree(block), 0x90100006u);  // refused: nothing freed
    EXPECT_EQ(MemInit(nullptr, nullptr), 0u);
    EXPECT_EQ(MemFree(block), 0u);
    EXPECT_EQ(MemFree(nullptr), 0u);
}

TEST_F(MemoryLayer, ZeroSizesGiveLiveBlocks) {
    void* empty = MemAlloc(0);
    ASSERT_NE(empty, nullptr);
    void* grown = MemRealloc(empty, 64);
    ASSERT_NE(grown, nullptr);
    void* shrunk = MemRealloc(grown, 0);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(MemFree(shrunk), 0u);
}

TEST_F(MemoryLayer, StringWrappers) {
    EXPECT_EQ(StrCmp("a", "\xE9"), -1);
    EXPECT_EQ(StrCmp("b", "a"), 1);
    EXPECT_EQ(StrICmp("HeLLo", "hello"), 0);
    EXPECT_EQ(StrNICmp("ABcd", "abCE", 3), 0);
    EXPECT_EQ(StrNICmp("ABcd", "abCE", 4), -1);
    EXPECT_EQ(MemCompare("\x01", "\xF0", 1), -1);

    char buf[8] = "xxxxxxx";
    StrLCopy(buf, "abcde", 4);
    EXPECT_STREQ(buf, "abc");
    char untouched[2] = "q";
    StrLCopy(untouched, "abc", 0);
    EXPECT_STREQ(untouched, "q");

    char* copy = StrDup("tune");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(StrLwr(copy), "tune");
    MemFree(copy);
    EXPECT_EQ(StrDup(nullptr), nullptr);

    char text[] = "a,,b;c";
    EXPECT_STREQ(StrTok(text, ",;"), "a");
    EXPECT_STREQ(StrTok(nullptr, ",;"), "b");
    EXPECT_STREQ(StrTok(nullptr, ",;"), "c");
    EXPECT_EQ(StrTok(nullptr, ",;"), nullptr);
}

}  // namespace
