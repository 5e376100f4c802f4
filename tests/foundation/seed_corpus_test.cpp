// The fuzz targets start from seed corpora in the tree, and the KV1 mutator keeps the checks right:
// without both, the targets spend their time on inputs the readers refuse at the first check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "foundation/memory.h"
#include "foundation/tagged_text.h"
#include "foundation/xml_parser.h"
#include "tests/foundation/kv1_mutator.h"
#include "tests/foundation/mem_test_support.h"

// The mutator's byte-level step, as libFuzzer would do it: change a byte, sometimes grow by one.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) {
    static std::minstd_rand random(7);
    if (size < maxSize && random() % 3 == 0) data[size++] = static_cast<uint8_t>(random());
    if (size > 0) data[random() % size] ^= static_cast<uint8_t>(1 + random() % 255);
    return size;
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kTests = fs::path(POLT_SOURCE_DIR) / "tests";
const uint8_t kFuzzKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<Bytes> Seeds(const std::string& folder, const std::string& target) {
    std::vector<Bytes> seeds;
    fs::path dir = kTests / folder / "corpus" / target;
    if (!fs::is_directory(dir)) return seeds;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

class SeedCorpus : public fa_test::MemoryStarted {};

TEST_F(SeedCorpus, EveryTargetHasSeeds) {
    int targets = 0;
    for (const auto& folder : fs::directory_iterator(kTests)) {
        if (!folder.is_directory()) continue;
        for (const auto& e : fs::directory_iterator(folder.path())) {
            std::string name = e.path().filename().string();
            if (name.rfind("fuzz_", 0) != 0 || e.path().extension() != ".cpp") continue;
            ++targets;
            std::string stem = e.path().stem().string();
            EXPECT_FALSE(Seeds(folder.path().filename().string(), stem).empty()) << folder.path().filename() / stem;
        }
    }
    EXPECT_GE(targets, 10);
}

TEST_F(SeedCorpus, SeedsAreAcceptedByTheirReaders) {
    for (const Bytes& seed : Seeds("foundation", "fuzz_kv1")) {
        uint8_t* data = nullptr;
        uint32_t n = 0;
        EXPECT_EQ(Kv1Decode(seed.data(), static_cast<uint32_t>(seed.size()), &data, &n, kFuzzKey), 0u);
        MemFree(data);
    }
    for (const Bytes& seed : Seeds("foundation", "fuzz_tagged_text")) {
        std::string tagged = "TWFP" + std::string(seed.begin(), seed.end());
        char* text = nullptr;
        EXPECT_EQ(TaggedTextDecode("TWFP", tagged.c_str(), &text), 0u);
        MemFree(text);
    }
    for (const Bytes& seed : Seeds("foundation", "fuzz_xml_parser")) {
        XmlNode* root = nullptr;
        EXPECT_EQ(XmlParse(reinterpret_cast<const char*>(seed.data()), static_cast<uint32_t>(seed.size()), &root), 0u);
        XmlFreeNode(root);
    }
}

// Every mutation but the plain byte one leaves a block whose payload check holds, so the reader
// goes on to decipher and unpack; those that re-encode the data inside leave a block that decodes.
TEST_F(SeedCorpus, Kv1MutationsKeepThePayloadCheck) {
    std::vector<Bytes> seeds = Seeds("foundation", "fuzz_kv1");
    ASSERT_FALSE(seeds.empty());
    int checked = 0, decoded = 0;
    for (unsigned seed = 0; seed < 400; ++seed) {
        Bytes block = seeds[seed % seeds.size()];
        size_t size = block.size();
        block.resize(size + 4096);
        size = kv1_fuzz::MutateKv1(block.data(), size, block.size(), seed, kFuzzKey);
        block.resize(size);
        if (std::minstd_rand(seed)() % 4 == 0) continue;  // the plain byte mutation
        ASSERT_GE(size, KV1_HEADER_SIZE);
        uint8_t check[4];
        KeyedDigest(4, block.data() + KV1_HEADER_SIZE, static_cast<uint32_t>(size - KV1_HEADER_SIZE),
                    FoundationKv1CheckKey(), FOUNDATION_KEY_SIZE, check);
        EXPECT_EQ(std::memcmp(check, block.data() + 4, 4), 0) << "seed " << seed;
        ++checked;
        uint8_t* data = nullptr;
        uint32_t n = 0;
        if (Kv1Decode(block.data(), static_cast<uint32_t>(size), &data, &n, kFuzzKey) == 0) ++decoded;
        MemFree(data);
    }
    EXPECT_GT(checked, 250);
    EXPECT_GT(decoded, checked / 3);  // the re-encoding half of them
}

}  // namespace
