/*
 * Drives FingerprintSession from PCM or raw frames to the finished XML document and checks the
 * text by parsing it again. Document does the common run: it writes the shared test music in
 * blocks until the session reports completion, then returns a copy of the document. The tests vary
 * the configuration text, feed Raw output back in as input, and check the status before, at and
 * after completion. Base64 coding, which carries the Raw data, is tested separately at the end.
 */
#include "fingerprint/fp_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fingerprint/fp_base64.h"
#include "fingerprint/fp_xml.h"
#include "tests/fingerprint/test_audio.h"

namespace {

// Owns a parsed tree, so it is freed even when an ASSERT leaves the test early. Do not copy a
// Tree: both copies would free the same root.
struct Tree {
    FpXmlElement* root = nullptr;
    ~Tree() { FpXmlFreeTree(root); }
};

// Built once and shared, as 15 seconds of stereo take 2646000 bytes. The length must exceed the
// 14210 ms that a default fingerprint covers, or the writes would end before completion.
const std::vector<uint8_t>& Music() {
    static const std::vector<uint8_t> b = ToBytes(MakeMusic(44100, 2, 15 * 44100));
    return b;
}

std::string Document(const char* config, FpStatus* status = nullptr) {
    FpStatus st;
    FingerprintSession s(44100, 16, 2, config, &st);
    EXPECT_EQ(st, FP_STATUS_OK);
    FpStatus w = FP_STATUS_OK;
    // A block of 4096 bytes is 1024 whole stereo frames. The loop ends at the first status other
    // than OK, so completion and an error both stop it, and the check below tells them apart.
    for (size_t pos = 0; pos < Music().size() && w == FP_STATUS_OK; pos += 4096)
        w = s.Write(Music().data() + pos, static_cast<uint32_t>(std::min<size_t>(4096, Music().size() - pos)));
    EXPECT_EQ(w, FP_STATUS_COMPLETE);
    const char* text = nullptr;
    uint32_t len = 0;
    FpStatus d = s.GetDocument(&text, &len);
    if (status) *status = d;
    if (d != FP_STATUS_OK) return {};
    EXPECT_EQ(std::strlen(text), len);
    // The return value is a std::string, so the text is copied before the session is destroyed.
    return text;
}

TEST(FingerprintSession, DefaultDocumentFields) {
    std::string doc = Document(nullptr);
    Tree t;
    ASSERT_EQ(FpXmlParseStr(doc.c_str(), &t.root), FPXML_OK);
    // The duration agrees with the frame settings: 12 frames of 32768 samples starting 11264 apart
    // span 32768 + 11 x 11264 = 156672 samples, which at 11025 Hz is 14210 ms, rounded down. The
    // 30 values likewise match two for each of the 15 low and high pairs in the band list.
    struct Case {
        const char* path;
        const char* value;
    } cases[] = {
        {"FINGERPRINT/ALG", "Sorvandelle"}, {"FINGERPRINT/VERSION", "1.1"}, {"FINGERPRINT/BUILD", "1.3.3"},
        {"FINGERPRINT/DATA/TYPE", "SIGNED_INT_16"}, {"FINGERPRINT/DATA/COUNT", "30"},
        {"FINGERPRINT/DATA/ENCODING", "ASCII"}, {"FINGERPRINT/DATA/SEPARATOR", " "},
        {"FINGERPRINT/COMP_TIME/UNITS", "ms"}, {"FINGERPRINT/AUDIO/CHANNELS", "2"},
        {"FINGERPRINT/AUDIO/SAMPLE_RATE", "44100"}, {"FINGERPRINT/AUDIO/SAMPLE_SIZE", "16"},
        {"FINGERPRINT/AUDIO/OFFSET", "0"}, {"FINGERPRINT/AUDIO/DURATION", "14210"},
        {"FINGERPRINT/AUDIO/DURATION/UNITS", "ms"}, {"FINGERPRINT/SV_CONFIG/VERSION", "1.0"},
        {"FINGERPRINT/SV_CONFIG/SKIP_INITIAL_SILENCE", "1"}, {"FINGERPRINT/SV_CONFIG/MIN_SIGNAL_WIDTH", "128"},
        {"FINGERPRINT/SV_CONFIG/MIN_SIGNAL_HEIGHT", "100"}, {"FINGERPRINT/SV_CONFIG/SIGNAL_CLIP_THRESHOLD", "1000"},
        {"FINGERPRINT/SV_CONFIG/HIST_EQ_BIN_COUNT", "256"}, {"FINGERPRINT/SV_CONFIG/SAMPLE_RATE", "11025"},
        {"FINGERPRINT/SV_CONFIG/LOG2_FRAME_SAMPLES", "15"}, {"FINGERPRINT/SV_CONFIG/HALF_DCT_MODE", "1"},
        {"FINGERPRINT/SV_CONFIG/FREQ_BAND_LIST",
         "0 99.8 99.8 200 200 299.8 299.8 400 400 510 510 630 630 769.9 769.9 920 920 1080 1080 1269.8 1269.8 1480 "
         "1480 1719.8 1719.8 2000 2000 2320 2320 2700"},
        {"FINGERPRINT/SV_CONFIG/FRAME_SAMPLE_OFFSET", "11264"}, {"FINGERPRINT/SV_CONFIG/FRAME_COUNT", "12"},
        {"FINGERPRINT/SV_CONFIG/FRAME_OFFSET", "0"}, {"FINGERPRINT/SV_CONFIG/TRAD_SCALING_FACTOR", "32768"},
    };
    // One path form reaches both attributes and elements: ALG is an attribute in the root's start
    // tag, while DATA is an element whose own text holds the vector.
    for (const Case& c : cases) EXPECT_STREQ(FpXmlGetPathValue(t.root, c.path), c.value) << c.path;
    EXPECT_EQ(FpXmlGetPathValue(t.root, "FINGERPRINT/WORKORDER_ID"), nullptr);
    // The root's start tag on the first line, children indented by two blanks, a final line break.
    EXPECT_EQ(doc.rfind("<FINGERPRINT ALG=\"Sorvandelle\" VERSION=\"1.1\" BUILD=\"1.3.3\">\n  <DATA ", 0), 0u);
    // The closing tag has 14 characters and the line break is the fifteenth.
    EXPECT_EQ(doc.substr(doc.size() - 15), "</FINGERPRINT>\n");
    std::istringstream values(FpXmlGetPathValue(t.root, "FINGERPRINT/DATA"));
    // Only the first 15 of the 30 values go into sum_e.
    int count = 0, sum_e = 0, v;
    while (values >> v) sum_e += (count++ < 15) ? v : 0;
    EXPECT_EQ(count, 30);
    // The bound is 32768 - 15: fifteen values scaled to a total of 32768 may each lose up to one
    // in rounding.
    EXPECT_GE(sum_e, 32753);
}

TEST(FingerprintSession, ConfigurationDocumentsChangeTheOutput) {
    // A FINGERPRINT document serves as a configuration.
    std::string raw = Document("<FINGERPRINT><SV_CONFIG><OUTPUT_FORMAT>Raw</OUTPUT_FORMAT><FP_VERSION>9.9</FP_VERSION>"
                               "<SKIP_INITIAL_SILENCE>0</SKIP_INITIAL_SILENCE></SV_CONFIG></FINGERPRINT>");
    Tree t;
    ASSERT_EQ(FpXmlParseStr(raw.c_str(), &t.root), FPXML_OK);
    EXPECT_STREQ(FpXmlGetPathValue(t.root, "FINGERPRINT/VERSION"), "9.9");
    EXPECT_STREQ(FpXmlGetPathValue(t.root, "FINGERPRINT/DATA/TYPE"), "BINARY");
    EXPECT_STREQ(FpXmlGetPathValue(t.root, "FINGERPRINT/DATA/ENCODING"), "Base64");
    EXPECT_STREQ(FpXmlGetPathValue(t.root, "FINGERPRINT/DATA/COUNT"), "1460");  // 8 + 12 + 8 x 15 x 12
    // Raw output stops at the frames, so the settings that belong to the vector calculation are
    // absent from its document.
    EXPECT_EQ(FpXmlGetPathValue(t.root, "FINGERPRINT/SV_CONFIG/TRAD_SCALING_FACTOR"), nullptr);
    EXPECT_EQ(FpXmlGetPathValue(t.root, "FINGERPRINT/SV_CONFIG/MIN_SIGNAL_WIDTH"), nullptr);
    EXPECT_STREQ(FpXmlGetPathValue(t.root, "FINGERPRINT/SV_CONFIG/SKIP_INITIAL_SILENCE"), "0");

    // The Raw output fed back as Raw input gives the default vector.
    const char* b64 = FpXmlGetPathValue(t.root, "FINGERPRINT/DATA");
    uint8_t* bytes = nullptr;
    size_t n = 0;
    ASSERT_EQ(FpBase64DecodeAlloc(b64, std::strlen(b64), &bytes, &n), 0);
    EXPECT_EQ(n, 1460u);
    FpStatus st;
    // The bytes written here are frames, not PCM, so a single write completes the session. The
    // root element is called C here and X elsewhere; the settings are still found in SV_CONFIG.
    FingerprintSession in(44100, 16, 2, "<C><SV_CONFIG><INPUT_FORMAT>Raw</INPUT_FORMAT></SV_CONFIG></C>", &st);
    EXPECT_EQ(in.Write(bytes, static_cast<uint32_t>(n)), FP_STATUS_COMPLETE);
    // The buffer is freed before the document is asked for, so Write must have taken all it needs
    // from it.
    std::free(bytes);
    const char* text = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(in.GetDocument(&text, &len), FP_STATUS_OK);
    Tree a, b;
    ASSERT_EQ(FpXmlParseStr(text, &a.root), FPXML_OK);
    // The frames above were made with silence skipping off, so the run they are compared with must
    // turn it off as well.
    std::string plain = Document("<C><SV_CONFIG><SKIP_INITIAL_SILENCE>0</SKIP_INITIAL_SILENCE></SV_CONFIG></C>");
    ASSERT_EQ(FpXmlParseStr(plain.c_str(), &b.root), FPXML_OK);
    EXPECT_STREQ(FpXmlGetPathValue(a.root, "FINGERPRINT/DATA"), FpXmlGetPathValue(b.root, "FINGERPRINT/DATA"));
}

TEST(FingerprintSession, ConfigurationValuesAreRead) {
    FpStatus st;
    FingerprintSession s(44100, 16, 2,
                         "<X><SV_CONFIG><SAMPLE_RATE>8000.5</SAMPLE_RATE><FREQ_BAND_LIST> 10 20\n30 40 50 junk"
                         "</FREQ_BAND_LIST><FRAME_COUNT>3</FRAME_COUNT><HIST_EQ_BIN_COUNT>12abc</HIST_EQ_BIN_COUNT>"
                         "</SV_CONFIG></X>",
                         &st);
    EXPECT_EQ(st, FP_STATUS_OK);
    EXPECT_FLOAT_EQ(s.config()->sample_rate, 8000.5f);
    // Numbers are split at blanks and line breaks, and reading stops at the first word that is not
    // a number.
    EXPECT_EQ(s.config()->band_list, (std::vector<float>{10, 20, 30, 40, 50}));
    // Five edges make two bands, 10 to 20 and 30 to 40; the unpaired 50 stays in the list but adds
    // no band.
    EXPECT_EQ(s.config()->bands(), 2u);
    EXPECT_EQ(s.config()->frame_count, 3u);
    // Leading digits are enough: "12abc" is read as 12.
    EXPECT_EQ(s.config()->hist_bins, 12u);
    // Text that is not XML is no error; the session keeps its default values.
    FingerprintSession ignored(44100, 16, 2, "not xml", &st);
    EXPECT_EQ(st, FP_STATUS_OK);
    EXPECT_EQ(ignored.config()->frame_count, 12u);
}

TEST(FingerprintSession, StatesAndCaching) {
    FpStatus st;
    // A sample size of 4 bits is refused. The constructor reports this through the status, and the
    // object can still be called: each write repeats the error.
    FingerprintSession bad(44100, 4, 2, nullptr, &st);
    EXPECT_EQ(st, FP_STATUS_BAD_ARGUMENT);
    uint8_t buf[4] = {};
    EXPECT_EQ(bad.Write(buf, 4), FP_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(bad.IsComplete(), FP_STATUS_NOT_READY);

    FingerprintSession s(44100, 16, 2, nullptr, &st);
    const char* text = nullptr;
    uint32_t len = 0;
    // One second is 44100 frames of 4 bytes, too little for a fingerprint.
    EXPECT_EQ(s.Write(Music().data(), 44100 * 4), FP_STATUS_OK);
    EXPECT_EQ(s.GetDocument(&text, &len), FP_STATUS_NOT_READY);
    EXPECT_EQ(s.IsComplete(), FP_STATUS_NOT_READY);
    EXPECT_EQ(s.GetDurationMs(), 1000u);
    EXPECT_EQ(s.Write(Music().data() + 44100 * 4, static_cast<uint32_t>(Music().size() - 44100 * 4)), FP_STATUS_COMPLETE);
    EXPECT_EQ(s.IsComplete(), FP_STATUS_COMPLETE);
    ASSERT_EQ(s.GetDocument(&text, &len), FP_STATUS_OK);
    std::string first = text;
    const char* again = nullptr;
    ASSERT_EQ(s.GetDocument(&again, &len), FP_STATUS_OK);
    EXPECT_EQ(again, text);  // the cached text, not a new one
    // Reset also drops the finished document, so pointers obtained earlier must not be used after
    // it.
    s.Reset();
    EXPECT_EQ(s.IsComplete(), FP_STATUS_NOT_READY);
    EXPECT_EQ(s.GetDocument(&text, &len), FP_STATUS_NOT_READY);
}

TEST(FpBase64, EncodeAndDecode) {
    struct Case {
        const char* data;
        const char* text;
    } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        char* text = nullptr;
        size_t len = 0;
        ASSERT_EQ(FpBase64EncodeAlloc(c.data, std::strlen(c.data), &text, &len, true), 0);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(len, std::strlen(c.text));
        // Both coding functions hand back a buffer that the caller releases with free.
        std::free(text);
        uint8_t* data = nullptr;
        ASSERT_EQ(FpBase64DecodeAlloc(c.text, std::strlen(c.text), &data, &len), 0) << c.text;
        // The string is built from the reported length, not from a terminator after the decoded
        // bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), len), c.data);
        std::free(data);
    }
    char* text = nullptr;
    size_t len = 0;
    // Empty input is refused in both directions, here and at the end of the list below.
    EXPECT_EQ(FpBase64EncodeAlloc("", 0, &text, &len, true), -1);
    // The first two have lengths that are not a multiple of four, the next two have padding in the
    // first half of a group, then comes padding before further data, and then a character outside
    // the alphabet.
    for (const char* bad : {"Zg=", "Zm9vY", "=m9v", "Z=9v", "Zm9v=g==", "Zm!v", ""}) {
        uint8_t* data = nullptr;
        EXPECT_EQ(FpBase64DecodeAlloc(bad, std::strlen(bad), &data, &len), -1) << bad;
    }
}

}  // namespace
