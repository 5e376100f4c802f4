// Test helpers: start the memory layer once, and own blocks and trees the library hands out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/memory.h"
#include "foundation/xml_tree.h"

namespace fa_test {

inline void StartMemory() {
    if (MemState() != 0x90100005u) MemInit(nullptr, nullptr);
}

struct MemFreeDeleter {
    void operator()(void* block) const { MemFree(block); }
};
template <typename T>
using Block = std::unique_ptr<T, MemFreeDeleter>;

struct XmlFreeDeleter {
    void operator()(XmlNode* node) const { XmlFreeNode(node); }
};
using Tree = std::unique_ptr<XmlNode, XmlFreeDeleter>;

inline std::string Bytes(const void* data, uint32_t n) { return std::string(static_cast<const char*>(data), n); }

// Every test of these files needs the memory layer running.
struct MemoryStarted : ::testing::Test {
    void SetUp() override { StartMemory(); }
};

}  // namespace fa_test
