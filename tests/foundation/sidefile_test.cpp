#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "foundation/memory.h"
#include "foundation/sidefile.h"
#include "tests/support/deadline.h"

namespace {

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class SideFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (MemState() != 0x90100005u) {
            ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
        }
        char tmpl[] = "/tmp/sideXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        FoundationSetSideFileKey(nullptr);
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    FILE* Open(const std::string& name) {
        FILE* stream = nullptr;
        EXPECT_EQ(OpenBinSideFile(Widen(dir_ + "/" + name).c_str(), &stream), 0);
        return stream;
    }
    std::vector<uint8_t> Contents(const std::string& name) {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "rb");
        if (!f) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return bytes;
    }
    void Replace(const std::string& name, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    // Reads one record: the result and the text (as UTF-16 units).
    std::pair<int, std::u16string> ReadOne(FILE* stream) {
        char16_t* text = nullptr;
        size_t size = 0;
        int rc = ReadBinRecord(stream, &text, &size);
        std::u16string s;
        if (rc == 0) {
            EXPECT_EQ(size % 2, 0u);
            s.assign(text, size / 2);
            EXPECT_EQ(text[size / 2], u'\0');
            MemFree(text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        return {rc, s};
    }
    std::string dir_;
};

TEST_F(SideFile, RecordsRoundTripInOrder) {
    const std::u16string texts[] = {
        u"first record",
        u"\uFEFFstarts with a byte-order mark",
        u"caf\u00e9 \u20ac \U0001F600",
        std::u16string(5000, u'x'),
    };
    FILE* stream = Open("song.mp3");
    ASSERT_NE(stream, nullptr);
    for (const auto& t : texts) ASSERT_EQ(WriteBinRecord(stream, t.c_str()), 0);
    std::rewind(stream);
    for (const auto& t : texts) {
        auto [rc, text] = ReadOne(stream);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(text, t);
    }
    EXPECT_EQ(ReadOne(stream).first, -1);  // end of file
    std::fclose(stream);

    // Appending keeps earlier records.
    stream = Open("song.mp3");
    ASSERT_EQ(WriteBinRecord(stream, u"appended"), 0);
    std::rewind(stream);
    for (const auto& t : texts) EXPECT_EQ(ReadOne(stream).second, t);
    EXPECT_EQ(ReadOne(stream).second, u"appended");
    std::fclose(stream);
}

TEST_F(SideFile, NameAndArguments) {
    FILE* stream = nullptr;
    ASSERT_EQ(OpenBinSideFile(Widen(dir_ + "/C:\\x\\song.mp3").c_str(), &stream), 0);
    std::fclose(stream);
    struct stat st;
    EXPECT_EQ(::stat((dir_ + "/C:\\x\\song.mp3.bin").c_str(), &st), 0);

    EXPECT_EQ(OpenBinSideFile(nullptr, &stream), 4);
    EXPECT_EQ(OpenBinSideFile(u"", &stream), 4);
    EXPECT_EQ(OpenBinSideFile(u"x", nullptr), 4);
    EXPECT_EQ(OpenBinSideFile(u"\xD800x", &stream), 4);  // not valid UTF-16
    // A failed open is reported, not passed off as success.
    EXPECT_EQ(OpenBinSideFile(Widen(dir_ + "/no/such/folder/f").c_str(), &stream), 9);
    EXPECT_EQ(stream, nullptr);

    stream = Open("f");
    EXPECT_EQ(WriteBinRecord(stream, u""), 4);  // refused, nothing written
    EXPECT_EQ(WriteBinRecord(nullptr, u"x"), 4);
    EXPECT_EQ(WriteBinRecord(stream, nullptr), 4);
    EXPECT_EQ(WriteBinRecord(stream, u"a\xDC00"), static_cast<int>(0x901b0802u));
    std::fclose(stream);
    EXPECT_TRUE(Contents("f.bin").empty());

    char16_t* text = nullptr;
    size_t size = 0;
    EXPECT_EQ(ReadBinRecord(nullptr, &text, &size), -1);
}

TEST_F(SideFile, AFifoIsRefusedWithoutBlocking) {
    ASSERT_EQ(mkfifo((dir_ + "/f.bin").c_str(), 0600), 0);
    test_support::Deadline deadline(10);
    FILE* stream = nullptr;
    EXPECT_EQ(OpenBinSideFile(Widen(dir_ + "/f").c_str(), &stream), 9);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(SideFile, WriteFailureIsReported) {
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(WriteBinRecord(full, u"does not fit"), 9);
    std::fclose(full);
}

TEST_F(SideFile, DamagedFilesReadAsFailures) {
    FILE* stream = Open("d");
    ASSERT_EQ(WriteBinRecord(stream, u"intact record"), 0);
    std::fclose(stream);
    const std::vector<uint8_t> good = Contents("d.bin");
    ASSERT_GT(good.size(), 16u);

    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> flipped = good;
    flipped.back() ^= 0x01;
    std::vector<uint8_t> hugeLength = {0xFF, 0xFF, 0xFF, 0xFF, 'K', 'V', '1'};
    std::vector<uint8_t> shortHeader = {0x05, 0x00};
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated block", truncated},
        {"flipped byte", flipped},
        {"length beyond the file", hugeLength},
        {"cut length field", shortHeader},
        {"zero length", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Replace("d.bin", c.bytes);
        stream = Open("d");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(ReadOne(stream).first, -1) << c.name;
        std::fclose(stream);
    }

    // Another key fails the checks.
    Replace("d.bin", good);
    uint8_t otherKey[16] = {1};
    FoundationSetSideFileKey(otherKey);
    stream = Open("d");
    EXPECT_EQ(ReadOne(stream).first, -1);
    std::fclose(stream);
}

TEST_F(SideFile, EmptyDataReadsAsEmptyText) {
    uint8_t* block = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(Kv1Encode("", 0, &block, &length, KV1_ENCIPHERED | KV1_COMPRESSED, FoundationSideFileKey()), 0u);
    std::vector<uint8_t> record = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 0};
    record.insert(record.end(), block, block + length);
    MemFree(block);
    Replace("e.bin", record);
    FILE* stream = Open("e");
    auto [rc, text] = ReadOne(stream);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(text.empty());
    std::fclose(stream);
}

}  // namespace
