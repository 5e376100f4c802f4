/*
 * Checks WavSource on files built by MakeWav and WriteTempFile: the format it reports, the bytes
 * it delivers, and its answers when a file cannot be parsed. Callers see failure through IsOpen,
 * after which Rewind and Read fail too. The last test covers the choice of a source from the file
 * name alone.
 */
#include "fingerprint/wav_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/text.h"
#include "tests/fingerprint/test_audio.h"

namespace {

// The result is a temporary at the calls below, so a source must not keep the name pointer after
// its constructor returns.
std::u16string Wide(const std::string& s) { return platform::ToUtf16(s); }

TEST(WavSource, ReportsItsFormatAndReadsTheDataChunk) {
    // Ten seconds: 10 x 44100 frames x 4 bytes.
    std::vector<uint8_t> data(1764000);
    // Any two bytes less than 256 apart differ, so data read from a slightly wrong offset does not
    // match.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    std::string path = WriteTempFile("ten_seconds.wav", MakeWav(data, 1, 44100, 2, 16));
    WavSource src(Wide(path).c_str());
    ASSERT_TRUE(src.IsOpen());
    EXPECT_EQ(src.GetSampleRate(), 44100u);
    EXPECT_EQ(src.GetSampleSize(), 16u);
    EXPECT_EQ(src.GetChannels(), 2u);
    EXPECT_EQ(src.GetDataSize(), 1764000u);
    EXPECT_EQ(src.GetDurationMs(), 10000u);
    EXPECT_TRUE(src.IsLinearPcm());
    // The second pass shows that Rewind goes back to the start of the data after the end was
    // reached.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(src.Rewind(), S_OK);
        std::vector<uint8_t> got;
        const uint8_t* block = nullptr;
        uint32_t n = 0;
        // The end of the data is reported as success with a count of zero, so the count ends the
        // loop and not the status.
        do {
            ASSERT_EQ(src.Read(&block, &n), S_OK);
            EXPECT_LE(n, kWavReadBlock);
            got.insert(got.end(), block, block + n);
        } while (n);
        EXPECT_EQ(got, data);
        ASSERT_EQ(src.Read(&block, &n), S_OK);  // still at the end
        EXPECT_EQ(n, 0u);
    }
}

TEST(WavSource, FilesItCannotParseHaveNoFile) {
    std::vector<uint8_t> pcm(400, 1);
    // Carries a .wav name later on, so it is refused for its content.
    std::vector<uint8_t> mp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x64};
    mp3.resize(2000, 0x55);
    // "data" before "fmt ": the reader looks for "data" only after "fmt ".
    std::vector<uint8_t> wav = MakeWav(pcm, 1, 8000, 1, 16);
    // The RIFF header takes bytes 0 to 11 and the format chunk 12 to 35, 8 of header and 16 of
    // body; the data chunk starts at 36.
    std::vector<uint8_t> swapped(wav.begin(), wav.begin() + 12);
    swapped.insert(swapped.end(), wav.begin() + 36, wav.end());
    swapped.insert(swapped.end(), wav.begin() + 12, wav.begin() + 36);
    // Ends inside the format chunk, after 10 of its 16 body bytes.
    std::vector<uint8_t> truncated(wav.begin(), wav.begin() + 30);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"mp3.wav", mp3}, {"data_first.wav", swapped}, {"truncated.wav", truncated}, {"empty.wav", {}}};
    for (const Case& c : cases) {
        WavSource src(Wide(WriteTempFile(c.name, c.bytes)).c_str());
        EXPECT_FALSE(src.IsOpen()) << c.name;
        EXPECT_EQ(src.Rewind(), E_FAIL) << c.name;
        const uint8_t* block = nullptr;
        // Starts at one so that the check below proves that a failed Read sets the count to zero.
        uint32_t n = 1;
        EXPECT_EQ(src.Read(&block, &n), E_FAIL) << c.name;
        EXPECT_EQ(n, 0u);
    }
    WavSource missing(u"/nonexistent/dir/x.wav");
    EXPECT_FALSE(missing.IsOpen());
}

TEST(WavSource, LinearPcmFormats) {
    std::vector<uint8_t> pcm(400, 1);
    struct Case {
        const char* what;
        uint16_t tag;
        bool extensible;
        uint16_t sub;
        bool pcm;
    } cases[] = {
        {"PCM", 1, false, 0, true},        {"A-law", 6, false, 0, false},  {"mu-law", 7, false, 0, false},
        {"float", 3, false, 0, false},     {"ADPCM", 2, false, 0, false},  {"extensible PCM", 0, true, 1, true},
        {"extensible float", 0, true, 3, false},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, which works because the source of the case before
        // has already been destroyed.
        WavSource src(Wide(WriteTempFile("fmt.wav", MakeWav(pcm, c.tag, 8000, 2, 16, c.extensible, c.sub))).c_str());
        // Formats other than linear PCM still open; only IsLinearPcm tells them apart. For the
        // extensible form the sub-format decides, 1 for PCM and 3 for float.
        ASSERT_TRUE(src.IsOpen()) << c.what;
        EXPECT_EQ(src.IsLinearPcm(), c.pcm) << c.what;
        EXPECT_EQ(src.GetChannels(), 2u);
    }
}

TEST(AudioSourceForFile, OnlyWavNamesGetASource) {
    struct Case {
        const char16_t* name;
        bool source;
    } cases[] = {{u"a.wav", true}, {u"a.WAV", true}, {u"C:\\music\\a.WaV", true}, {u".wav", true},
                 {u"a.mp3", false}, {u"a.wav.mp3", false}, {u"wav", false}, {u"", false}};
    // The extension is compared without regard to case and must come last, so "a.wav.mp3" gets no
    // source while a bare ".wav" does. The caller owns the returned source.
    for (const Case& c : cases) {
        std::unique_ptr<AudioSource> s(CreateAudioSourceForFile(c.name));
        EXPECT_EQ(s != nullptr, c.source);
    }
    EXPECT_EQ(CreateAudioSourceForFile(nullptr), nullptr);
    // A text shorter than the suffix cannot match, and the length has to be compared first or the
    // check would read before its start.
    EXPECT_FALSE(EndsWithNoCase(u"wav", u".wav"));
    EXPECT_FALSE(EndsWithNoCase(nullptr, u".wav"));
}

}  // namespace
