/*
 * Checks how a ByteBuffer grows, refuses bad arguments, survives a failed allocation, and is
 * shrunk, cloned and detached. The tests read its capacity and step fields directly, because the
 * growth rule shows only there. Most results are codes, with 0 for success.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/buffer.h"
#include "mem_test_support.h"

namespace {

using fa_test::MemoryStarted;

struct GrowthCase {
    // The shortfall is prefill + append - capacity, and the capacity grows by that or by step,
    // whichever is larger. With 16, 12 and 10 the shortfall is 6.
    uint32_t capacity, step, prefill, append, expectedCapacity;
};

// The fixture already is a gtest Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class BufferGrowth : public MemoryStarted, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(BufferGrowth, GrowsByShortfallOrStepWhicheverIsLarger) {
    const GrowthCase& c = GetParam();
    ByteBuffer* buffer = BufCreate(c.capacity, c.step);
    ASSERT_NE(buffer, nullptr);
    std::string prefill(c.prefill, 'p'), more(c.append, 'm');
    ASSERT_EQ(BufAppend(buffer, prefill.data(), c.prefill), 0u);
    ASSERT_EQ(BufAppend(buffer, more.data(), c.append), 0u);
    EXPECT_EQ(buffer->capacity, c.expectedCapacity);
    EXPECT_EQ(BufLength(buffer), c.prefill + c.append);
    EXPECT_EQ(fa_test::Bytes(BufData(buffer), BufLength(buffer)), prefill + more);
    BufFree(buffer);
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferGrowth,
                         ::testing::Values(GrowthCase{16, 128, 12, 10, 16 + 128},  // 4 free, 10 wanted: step wins
                                           GrowthCase{16, 4, 12, 10, 16 + 6},      // shortfall 6 beats step 4
                                           GrowthCase{16, 128, 0, 16, 16},         // fits exactly
                                           GrowthCase{0, 0, 0, 5, 5}));            // empty buffer, no step

TEST_F(MemoryStarted, BufferArgumentsAndEmptyAppend) {
    ByteBuffer* buffer = BufCreate(4, 4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(BufAppend(nullptr, "x", 1), 0x900a0004u);
    EXPECT_EQ(BufAppend(buffer, nullptr, 1), 0x900a0004u);
    EXPECT_EQ(BufAppendStr(buffer, nullptr), 0x900a0004u);
    EXPECT_EQ(BufAppend(buffer, "x", 0), 0u);
    EXPECT_EQ(BufLength(buffer), 0u);
    EXPECT_EQ(BufShrink(nullptr), 0x900a0004u);
    EXPECT_EQ(BufData(nullptr), nullptr);
    EXPECT_EQ(BufLength(nullptr), 0u);
    BufFree(buffer);
    BufFree(nullptr);
}

TEST_F(MemoryStarted, BufferFailedGrowthLeavesBufferUnchanged) {
    ByteBuffer* buffer = BufCreate(2, 2);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(BufAppendStr(buffer, "ab"), 0u);
    ASSERT_EQ(MemShutdown(), 0u);  // allocations now fail
    EXPECT_EQ(BufAppendStr(buffer, "cd"), 0x900a0001u);
    // The memory layer is started again before BufFree, and the buffer's old block must still be
    // readable after the restart.
    ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
    EXPECT_EQ(buffer->capacity, 2u);
    EXPECT_EQ(fa_test::Bytes(BufData(buffer), BufLength(buffer)), "ab");
    BufFree(buffer);
}

TEST_F(MemoryStarted, BufferShrinkCloneAndDetach) {
    ByteBuffer* buffer = BufCreate(64, 8);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(BufAppendStr(buffer, "hello"), 0u);

    ByteBuffer* copy = BufClone(buffer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->capacity, 64u);
    EXPECT_EQ(copy->step, 8u);
    // The clone has its own storage, so freeing it leaves the original usable for the steps below.
    EXPECT_NE(BufData(copy), BufData(buffer));
    EXPECT_EQ(fa_test::Bytes(BufData(copy), BufLength(copy)), "hello");
    BufFree(copy);

    ASSERT_EQ(BufShrink(buffer), 0u);
    EXPECT_EQ(buffer->capacity, 5u);
    // Shrinking left exactly the 5 bytes of "hello", with no terminator, hence memcmp. From here
    // on the Block holds the bytes and buffer is not used again.
    fa_test::Block<uint8_t> data(BufDetach(buffer));
    EXPECT_EQ(std::memcmp(data.get(), "hello", 5), 0);
}

}  // namespace
