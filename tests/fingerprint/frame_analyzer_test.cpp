/*
 * Feeds repeatable noise frames of 32768 samples to a FrameAnalyzer and checks the band layout,
 * the equalised samples, the stored energies and the final vector of 16-bit values. Frames go in
 * one at a time until the configured count is held, and the vector is then read out or the raw
 * data saved and loaded into another analyzer. That vector has two halves of 15 values in the
 * default layout, band energies first and fluctuations after them. The closing tests cover a
 * full-scale value and its conversion to signed decimal text.
 */
#include "fingerprint/frame_analyzer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "fingerprint/fp_engine.h"
#include "fingerprint/fp_session.h"
#include "tests/fingerprint/test_audio.h"

namespace {

struct AnalyzerDeleter {
    void operator()(FrameAnalyzer* a) const { FrameAnalyzerDestroy(a); }
};
using AnalyzerPtr = std::unique_ptr<FrameAnalyzer, AnalyzerDeleter>;

// The config is freed when this returns, so the analyzer has to work without it afterwards. Tests
// that need other bands build their own config.
AnalyzerPtr Make(uint32_t frame_count = 12, uint32_t frame_offset = 0) {
    std::unique_ptr<FpConfig, void (*)(FpConfig*)> cfg(FpConfigCreateDefault(), FpConfigFree);
    cfg->frame_count = frame_count;
    cfg->frame_offset = frame_offset;
    return AnalyzerPtr(FrameAnalyzerCreate(cfg.get()));
}

// The same seed gives the same frame within one build, so tests can compare results exactly. The
// seed also picks one of five sine frequencies: seed 2 gives a factor of 3, or 0.15 radians per
// sample.
std::vector<float> Frame(unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0.f, 3000.f);
    std::vector<float> f(32768);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = d(gen) + 4000.f * std::sin(0.05f * static_cast<float>(i) * (1 + seed % 5));
    return f;
}

// The analyzer counts the vector in bytes, hence the division and multiplication by 2 around the
// 16-bit elements.
std::vector<uint16_t> VectorOf(FrameAnalyzer* a) {
    std::vector<uint16_t> v(FrameAnalyzerGetVectorSize(a) / 2);
    EXPECT_EQ(FrameAnalyzerCopyVector(a, v.data(), v.size() * 2), v.size() * 2);
    return v;
}

TEST(FrameAnalyzer, DefaultBandsMapToTheirCoefficientRanges) {
    AnalyzerPtr a = Make();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->bin_width, 11025.0f / 65536.0f);
    // Neighbouring bands share their edge coefficient: 593 ends band 0 and also starts band 1.
    // With a bin width of about 0.168, coefficient 593 lies near 99.8 Hz.
    const uint32_t lo[15] = {0, 593, 1188, 1782, 2377, 3031, 3744, 4576, 5468, 6419, 7548, 8797, 10223, 11888, 13790};
    const uint32_t hi[15] = {593, 1188, 1782, 2377, 3031, 3744, 4576, 5468, 6419, 7548, 8797, 10223, 11888, 13790, 16049};
    ASSERT_EQ(a->bands, 15u);
    for (int b = 0; b < 15; ++b) {
        EXPECT_EQ(a->band_lo[b], lo[b]) << b;
        // Both edges are counted, so band 0 holds 594 coefficients and its last one is 0 + 594 - 1
        // = 593.
        EXPECT_EQ(a->band_lo[b] + a->band_count[b] - 1, hi[b]) << b;
    }
}

TEST(FrameAnalyzer, EqualisedFrameHasZeroMeanAndStaysInsideUnitRange) {
    AnalyzerPtr a = Make();
    std::vector<float> f = Frame(1), out(32768);
    // A frame may come in two pieces, here 20000 + 12768 = 32768 samples. The second call below
    // passes it whole, so the final comparison also shows that the split makes no difference.
    FrameAnalyzerEqualise(a.get(), f.data(), 20000, f.data() + 20000, 12768, out.data());
    double sum = 0;
    for (float x : out) {
        EXPECT_GT(x, -1.0f);
        EXPECT_LT(x, 1.0f);
        sum += x;
    }
    EXPECT_NEAR(sum / out.size(), 0.0, 1e-4);
    // Scale and offset do not change the equalised frame.
    std::vector<float> g(f.size()), out2(32768);
    // Doubling a float is exact, which lets the two outputs be compared for equality rather than
    // nearness.
    for (size_t i = 0; i < f.size(); ++i) g[i] = f[i] * 2.0f;
    FrameAnalyzerEqualise(a.get(), g.data(), 32768, nullptr, 0, out2.data());
    EXPECT_EQ(out, out2);
}

TEST(FrameAnalyzer, ConstantFrameGivesZeroEnergies) {
    AnalyzerPtr a = Make(2);
    std::vector<float> f(32768, 123.0f);
    FrameAnalyzerAddFrame(a.get(), f.data(), 32768, nullptr, 0);
    ASSERT_EQ(a->frames_held, 1u);
    for (uint32_t b = 0; b < a->bands; ++b) EXPECT_EQ(a->energy[b], 0.0f) << b;
    FrameAnalyzerAddFrame(a.get(), f.data(), 32768, nullptr, 0);
    for (uint16_t v : VectorOf(a.get())) EXPECT_EQ(v, 0);  // no energy: 0 rather than 0/0
}

TEST(FrameAnalyzer, SameFrameTwiceHasNoFluctuation) {
    AnalyzerPtr a = Make(2);
    std::vector<float> f = Frame(2);
    FrameAnalyzerAddFrame(a.get(), f.data(), 32768, nullptr, 0);
    FrameAnalyzerAddFrame(a.get(), f.data(), 10000, f.data() + 10000, 22768);  // same samples, split
    EXPECT_TRUE(FrameAnalyzerIsComplete(a.get()));
    // Energies are stored frame by frame, so the second frame's value for band b is at bands + b.
    for (uint32_t b = 0; b < a->bands; ++b) EXPECT_EQ(a->energy[b], a->energy[a->bands + b]);
    std::vector<uint16_t> v = VectorOf(a.get());
    uint32_t energies = 0;
    for (int b = 0; b < 15; ++b) energies += v[b];
    // The energy half shares out a full scale of 32768. Allowing a loss of one unit in each of 15
    // bands gives 32768 - 15 = 32753.
    EXPECT_GE(energies, 32753u);
    for (int b = 15; b < 30; ++b) EXPECT_EQ(v[b], 0) << b;
}

// Fluctuation needs a change between frames, so with one frame the second half must be zero.
TEST(FrameAnalyzer, SingleFrameHasNoFluctuationHalf) {
    AnalyzerPtr a = Make(1);
    std::vector<float> f = Frame(3);
    FrameAnalyzerAddFrame(a.get(), f.data(), 32768, nullptr, 0);
    std::vector<uint16_t> v = VectorOf(a.get());
    for (int b = 15; b < 30; ++b) EXPECT_EQ(v[b], 0) << b;
}

TEST(FrameAnalyzer, RawDataReloadsToTheSameVector) {
    AnalyzerPtr a = Make();
    for (unsigned i = 0; i < 12; ++i) {
        std::vector<float> f = Frame(10 + i);
        FrameAnalyzerAddFrame(a.get(), f.data(), 32768, nullptr, 0);
    }
    EXPECT_TRUE(FrameAnalyzerIsComplete(a.get()));
    std::vector<float> extra = Frame(99);
    FrameAnalyzerAddFrame(a.get(), extra.data(), 32768, nullptr, 0);  // ignored once complete
    EXPECT_EQ(a->frames_held, 12u);
    std::vector<uint8_t> raw(FrameAnalyzerGetRawSize(a.get()));
    // A 12-byte header is followed by two 4-byte floats per band and frame: 12 + 8 * 15 * 12 =
    // 1452 bytes.
    EXPECT_EQ(raw.size(), 12u + 8 * 15 * 12);
    // A buffer one byte short must give 0 rather than a partly written block.
    EXPECT_EQ(FrameAnalyzerSerialize(a.get(), raw.data(), raw.size() - 1), 0u);
    ASSERT_EQ(FrameAnalyzerSerialize(a.get(), raw.data(), raw.size()), raw.size());

    AnalyzerPtr b = Make();
    ASSERT_TRUE(FrameAnalyzerLoad(b.get(), raw.data(), raw.size()));
    EXPECT_EQ(VectorOf(b.get()), VectorOf(a.get()));

    // The first three entries patch the low byte of a header field, so that the version is unknown
    // or the counts disagree with the analyzer's 15 bands and 12 frames. The last two write the
    // accepted version 1 and fail on size alone; 11 bytes is one less than the header.
    struct Bad {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t size;
    } bad[] = {
        {"version", 0, 2, raw.size()}, {"band count", 4, 14, raw.size()}, {"frame count", 8, 13, raw.size()},
        {"short", 0, 1, raw.size() - 8}, {"header only", 0, 1, 11},
    };
    for (const Bad& c : bad) {
        std::vector<uint8_t> r = raw;
        r[c.offset] = c.value;
        AnalyzerPtr fresh = Make();
        EXPECT_FALSE(FrameAnalyzerLoad(fresh.get(), r.data(), c.size)) << c.what;
    }
}

TEST(FrameAnalyzer, FrameOffsetDropsTheFirstFrames) {
    // With FRAME_OFFSET 2 the fingerprint covers frames 3 to 14 of those the engine cuts.
    AnalyzerPtr skipped = Make(12, 2), plain = Make(12, 0);
    std::vector<std::vector<float>> frames;
    for (unsigned i = 0; i < 14; ++i) frames.push_back(Frame(40 + i));
    for (unsigned i = 0; i < 14; ++i) FrameAnalyzerAddFrame(skipped.get(), frames[i].data(), 32768, nullptr, 0);
    // Starting at index 2 gives this analyzer the 12 frames that the other one keeps after
    // dropping its first two.
    for (unsigned i = 2; i < 14; ++i) FrameAnalyzerAddFrame(plain.get(), frames[i].data(), 32768, nullptr, 0);
    EXPECT_TRUE(FrameAnalyzerIsComplete(skipped.get()));
    EXPECT_EQ(VectorOf(skipped.get()), VectorOf(plain.get()));
}

TEST(FrameAnalyzer, BandsBeyondTheSpectrumAreCut) {
    std::unique_ptr<FpConfig, void (*)(FpConfig*)> cfg(FpConfigCreateDefault(), FpConfigFree);
    // The list is read as low and high pairs: 2000 to 9000, then 8000 to 9000.
    const float bands[4] = {2000.0f, 9000.0f, 8000.0f, 9000.0f};  // the spectrum ends at 2756 Hz
    ASSERT_TRUE(FpConfigSetBandList(cfg.get(), bands, 4));
    AnalyzerPtr a(FrameAnalyzerCreate(cfg.get()));
    ASSERT_NE(a, nullptr);
    // The first band is cut at coefficient 16384, since 16384 * 11025 / 65536 is 2756.25 Hz. The
    // second starts above that, so it is empty and its energy must come out as zero.
    EXPECT_EQ(a->band_lo[0] + a->band_count[0], 16384u);
    EXPECT_EQ(a->band_count[1], 0u);
    std::vector<float> f = Frame(5);
    FrameAnalyzerAddFrame(a.get(), f.data(), 32768, nullptr, 0);
    EXPECT_EQ(a->energy[1], 0.0f);
}

}  // namespace

namespace {

// A band that holds all the energy reaches the full scale, 32768, whose low 16 bits are kept: the
// Traditional DATA text then shows it as -32768, as fingerprints made elsewhere do.
TEST(FrameAnalyzer, FullScaleBandKeepsItsLow16Bits) {
    AnalyzerPtr a = Make();
    std::vector<uint8_t> raw(12 + 8 * 15 * 12, 0);
    // The header holds the version, band count and frame count at offsets 0, 4 and 8. They must
    // match the analyzer from Make or the load is refused.
    raw[0] = 1;
    raw[4] = 15;
    raw[8] = 12;
    for (uint32_t f = 0; f < 12; ++f) {
        // The raw block runs band by band, so its first 12 float pairs are the 12 frames of band
        // 0. This differs from the energy array, which runs frame by frame. The other bands stay
        // zero, leaving band 0 with the whole share in both halves.
        float e = 4.0f, r = 1.0f + static_cast<float>(f);  // band 0 only
        std::memcpy(&raw[12 + 8 * f], &e, 4);
        std::memcpy(&raw[12 + 8 * f + 4], &r, 4);
    }
    ASSERT_TRUE(FrameAnalyzerLoad(a.get(), raw.data(), raw.size()));
    std::vector<uint16_t> v = VectorOf(a.get());
    EXPECT_EQ(v[0], 0x8000);
    EXPECT_EQ(v[15], 0x8000);
    // 0x8000 read as a signed 16-bit number is -32768. The count is in values and the last
    // argument is the width in bits.
    EXPECT_EQ(FormatSignedValues(v.data(), 2, 16), "-32768 0");
}

// The lowest value of a width has the longest text, such as 11 characters for -2147483648, so a
// buffer sized for the highest value would be too small. Values are separated by one space, with
// none at the end.
TEST(FormatSignedValues, EveryWidthHasRoomForItsWidestValue) {
    const int8_t bytes[3] = {-128, 127, 0};
    const int32_t words[2] = {INT32_MIN, INT32_MAX};
    const int16_t halves[2] = {-32768, 32767};
    EXPECT_EQ(FormatSignedValues(bytes, 3, 8), "-128 127 0");
    EXPECT_EQ(FormatSignedValues(halves, 2, 16), "-32768 32767");
    EXPECT_EQ(FormatSignedValues(words, 2, 32), "-2147483648 2147483647");
}

}  // namespace
