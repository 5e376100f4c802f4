/*
 * Builds small RIFF files in memory, writes them to a temporary folder and reads them back through
 * the mmio functions. Le32, Chunk and Riff nest to form the bytes, with a size field that can be
 * made to lie. A test then descends into the RIFF chunk first, since the result bounds the search
 * for the chunks inside it, and ascends before it looks for the next one. The cases tell apart
 * sizes that are refused from those cut back to the end of the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/riff.h"
#include "tests/support/fixtures.h"

namespace {

// Writes the lowest byte first on any host, as it shifts rather than copies memory: 16 gives 10 00
// 00 00 in hex.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}
// A claimed size of 0 or more replaces the true one in the header without changing the data. Odd
// data gets a zero byte of padding that the size leaves out: "abc" gives 8 + 3 + 1 = 12 bytes with
// size 3.
std::string Chunk(const char* id, const std::string& data, int64_t claimed = -1) {
    std::string s = std::string(id, 4) + Le32(claimed < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(claimed)) + data;
    if (data.size() & 1) s.push_back('\0');
    return s;
}
std::string Riff(const std::string& body, int64_t claimed = -1) {
    return Chunk("RIFF", "WAVE" + body, claimed < 0 ? -1 : claimed);
}

class RiffReader : public ::testing::Test {
protected:
    // mmioOpenA takes a writable char*, hence the named string whose buffer is passed. Opening
    // again overwrites f.wav, so one test holds one file at a time.
    HMMIO Open(const std::string& bytes) {
        dir_.Write("f.wav", bytes);
        std::string path = dir_.File("f.wav");
        return mmioOpenA(path.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    }
    testutil::TempDir dir_;
};

TEST_F(RiffReader, FindsWaveFormatAndData) {
    std::string fmt(16, '\x01');
    HMMIO h = Open(Riff(Chunk("LIST", "INFOxyz") + Chunk("fmt ", fmt) + Chunk("junk", "abc") + Chunk("data", "PCMDATA!")));
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 12);  // after the form type
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(ck.cksize, 16u);
    char buf[16];
    EXPECT_EQ(mmioRead(h, buf, 16), 16);
    EXPECT_EQ(std::memcmp(buf, fmt.data(), 16), 0);
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);  // skips the odd-sized "junk"
    EXPECT_EQ(data.cksize, 8u);
    // Sixteen bytes are asked for, but the file ends after eight; the read returns what there is
    // and the next returns 0.
    EXPECT_EQ(mmioRead(h, buf, 16), 8);
    EXPECT_EQ(std::string(buf, 8), "PCMDATA!");
    EXPECT_EQ(mmioRead(h, buf, 16), 0);
    EXPECT_EQ(mmioSeek(h, static_cast<LONG>(data.dwDataOffset), SEEK_SET), static_cast<LONG>(data.dwDataOffset));
    EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
    mmioClose(h, 0);
}

TEST_F(RiffReader, RefusesSizesThatOverrun) {
    // The third case in numbers: the RIFF chunk ends at 8 + 16 = 24, while the data chunk starts
    // its content at 20 and claims 6 bytes, to 26. That is the file's end too, so the parent's
    // bound alone is what refuses it.
    struct Case {
        std::string file;
        const char* chunk;  // what to look for after the RIFF header (null: the RIFF header itself)
        MMRESULT expected;
    } cases[] = {
        {Riff(Chunk("fmt ", std::string(16, 'x'))).substr(0, 30), "fmt ", MMIOERR_INVALIDFILE},  // file cut short
        {Riff(Chunk("LIST", "INFOabcd", 1000)), "data", MMIOERR_INVALIDFILE},       // past the parent and file
        {Riff(Chunk("data", "abcd", 6), 16) + "zz", "data", MMIOERR_INVALIDFILE},   // in the file, past the parent
        {Riff(Chunk("data", "abcd", 1000), 16) + "zz", "data", MMIOERR_INVALIDFILE},  // parent ends before the file
        {Riff(Chunk("fmt ", "abcd", 0xFFFFFFF0u)), "fmt ", MMIOERR_INVALIDFILE},
        {Chunk("RIFF", "WAV"), nullptr, MMIOERR_INVALIDFILE},                         // too small for a form type
        {Riff(Chunk("fmt ", "abcd")), "data", MMIOERR_CHUNKNOTFOUND},
        {"RIFF", nullptr, MMIOERR_CHUNKNOTFOUND},
        {Chunk("RIFX", "WAVEabcd"), nullptr, MMIOERR_CHUNKNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        HMMIO h = Open(c.file);
        ASSERT_NE(h, nullptr);
        MMCKINFO riff{};
        riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        MMRESULT r = mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
        if (!c.chunk) {
            EXPECT_EQ(r, c.expected);
        } else {
            ASSERT_EQ(r, MMSYSERR_NOERROR);
            MMCKINFO ck{};
            ck.ckid = mmioFOURCC(c.chunk[0], c.chunk[1], c.chunk[2], c.chunk[3]);
            EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), c.expected);
        }
        mmioClose(h, 0);
    }
}

// Streaming recorders write the RIFF size as 0 or 0xFFFFFFFF, and a recording cut short keeps sizes
// that run past the end: the data chunk, last in the file, is read up to the end.
TEST_F(RiffReader, ReadsStreamedAndCutFilesToTheEnd) {
    const std::string fmt = Chunk("fmt ", std::string(16, 'f'));
    // The expected 36 is the form type (4), the fmt chunk (8 + 16) and the data header (8); the
    // data's own length is added to it.
    struct Case {
        std::string file;
        DWORD riffSize;  // as read back
        DWORD dataSize;
    } cases[] = {
        {Riff(fmt + Chunk("data", "PCMDATA!"), 0), 36 + 8, 8},
        {Riff(fmt + Chunk("data", "PCMDATA!"), 0xFFFFFFFFu), 36 + 8, 8},
        {Riff(fmt + Chunk("data", "PCMDATA!", 0xFFFFFFFFu), 0xFFFFFFFFu), 36 + 8, 8},
        {Riff(fmt + Chunk("data", "PCMDATA!", 1000), 1000 + 28), 36 + 8, 8},  // cut short
        {Riff(fmt + Chunk("data", "PCMDATA!", 1000)), 36 + 8, 8},            // RIFF size right, data cut
        {Riff(fmt + Chunk("data", "PCMDAT", 0), 0), 36 + 6, 0},              // an empty data chunk stays empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        HMMIO h = Open(c.file);
        ASSERT_NE(h, nullptr);
        MMCKINFO riff{};
        riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
        EXPECT_EQ(riff.cksize, c.riffSize);
        MMCKINFO fmtCk{};
        fmtCk.ckid = mmioFOURCC('f', 'm', 't', ' ');
        ASSERT_EQ(mmioDescend(h, &fmtCk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
        ASSERT_EQ(mmioAscend(h, &fmtCk, 0), MMSYSERR_NOERROR);
        MMCKINFO data{};
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
        EXPECT_EQ(data.cksize, c.dataSize);
        char buf[16];
        // The read is bounded by the file and not by the chunk: in the last case the chunk size is
        // 0, yet the six bytes after its header are returned. Callers have to limit the length by
        // cksize themselves.
        EXPECT_EQ(mmioRead(h, buf, 16), static_cast<LONG>(c.file.size() - data.dwDataOffset));
        EXPECT_EQ(mmioAscend(h, &data, 0), MMSYSERR_NOERROR);
        mmioClose(h, 0);
    }
}

// A FIFO would block open(2) until a writer came, a folder or device is no audio file: each is
// refused at once like an unreadable file.
TEST_F(RiffReader, RefusesWhatIsNotARegularFileWithoutBlocking) {
    ASSERT_EQ(mkfifo(dir_.File("fifo.wav").c_str(), 0600), 0);
    for (std::string path : {dir_.File("fifo.wav"), dir_.Path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        MMIOINFO info{};
        testutil::Deadline deadline(10);
        EXPECT_EQ(mmioOpenA(path.data(), &info, MMIO_READ), nullptr);
        EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
    }
}

TEST_F(RiffReader, OpenFailures) {
    MMIOINFO info{};
    char missing[] = "/nonexistent/x.wav";
    EXPECT_EQ(mmioOpenA(missing, &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    dir_.Write("w.wav", "RIFF");
    std::u16string path = u"";
    // Widening byte by byte holds for ASCII paths, where a byte and its UTF-16 unit have the same
    // value.
    for (char c : dir_.File("w.wav")) path.push_back(static_cast<char16_t>(c));
    // Reading the same path succeeds right after, so it is the write mode that is refused.
    EXPECT_EQ(mmioOpenW(path.data(), &info, MMIO_WRITE), nullptr);
    HMMIO h = mmioOpenW(path.data(), &info, MMIO_READ);
    ASSERT_NE(h, nullptr);
    mmioClose(h, 0);
}

}  // namespace
