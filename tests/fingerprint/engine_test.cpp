/*
 * Feeds generated audio to the fingerprint engine and checks when it completes, what vector it
 * gives and how much leading silence it skips. Most tests follow one path: MakeEngine, FeedAll
 * until the engine reports completion, then Vector for the result and its start and end. Byte
 * counts must be whole frames, and a vector can be read only after completion. The raw form offers
 * a second way in, loading frames without any PCM. Several tests also read the engine's own
 * counters to see what the silence gate did.
 */
#include "fingerprint/fp_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "tests/fingerprint/test_audio.h"

namespace {

// unique_ptr does not call its deleter for null, so an engine that was not created does not reach
// FpEngineDestroy, which would answer with a bad-argument status.
struct EngineDeleter {
    void operator()(FpEngine* e) const { FpEngineDestroy(e); }
};
using EnginePtr = std::unique_ptr<FpEngine, EngineDeleter>;

struct ConfigDeleter {
    void operator()(FpConfig* c) const { FpConfigFree(c); }
};
using ConfigPtr = std::unique_ptr<FpConfig, ConfigDeleter>;

EnginePtr MakeEngine(uint32_t channels, uint32_t rate, uint32_t bits, const FpConfig* config = nullptr) {
    // The defaults are freed when this function returns while the engine lives on, so the engine
    // must not hold on to the configuration it was given.
    ConfigPtr defaults(FpConfigCreateDefault());
    FpEngine* e = nullptr;
    EXPECT_EQ(FpEngineCreate(channels, rate, bits, config ? config : defaults.get(), &e), FP_STATUS_OK);
    return EnginePtr(e);
}

// Feeds in writes of `chunk` bytes (whole frames); returns the status of the last write.
FpStatus FeedAll(FpEngine* e, const std::vector<uint8_t>& bytes, uint32_t chunk) {
    FpStatus st = FP_STATUS_OK;
    // The loop ends at the first status other than OK, so bytes after the completing write are not
    // fed. The last write may be shorter than chunk.
    for (size_t pos = 0; pos < bytes.size() && st == FP_STATUS_OK; pos += chunk) {
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, bytes.size() - pos));
        st = FpEngineFeedPcm(e, bytes.data() + pos, n);
    }
    return st;
}

std::vector<uint16_t> Vector(FpEngine* e, uint32_t* start = nullptr, uint32_t* end = nullptr) {
    uint32_t size = 0;
    EXPECT_EQ(FpEngineGetVectorSize(e, &size), FP_STATUS_OK);
    // The size is in bytes and the elements have two: 60 bytes make 30 values.
    std::vector<uint16_t> v(size / 2);
    uint32_t s = 0, t = 0;
    EXPECT_EQ(FpEngineGetVector(e, v.data(), size, &s, &t), FP_STATUS_OK);
    if (start) *start = s;
    if (end) *end = t;
    return v;
}

const std::vector<int16_t>& Music44k() {
    // Built once and shared by the tests. Its 15 seconds are 661500 frames, more than the 626728
    // that a 44.1 kHz stream needs to complete.
    static const std::vector<int16_t> m = MakeMusic(44100, 2, 15 * 44100);
    return m;
}

TEST(FpEngine, RefusesBadFormatsAndFeeds) {
    ConfigPtr cfg(FpConfigCreateDefault());
    FpEngine* e = nullptr;
    // In the last case channels times bits is 0x10000 * 0x10000 = 2^32, which wraps to 0 in 32
    // bits, so the frame size cannot be judged from a 32-bit product.
    struct Case {
        uint32_t channels, rate, bits;
    } bad[] = {{0, 44100, 16}, {2, 0, 16}, {2, 44100, 4}, {0x10000, 44100, 0x10000}};
    for (const Case& c : bad) EXPECT_EQ(FpEngineCreate(c.channels, c.rate, c.bits, cfg.get(), &e), FP_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(FpEngineCreate(2, 44100, 16, cfg.get(), nullptr), FP_STATUS_BAD_ARGUMENT);
    // The format is valid here and the configuration is not; the expected status differs from the
    // one for a bad format.
    cfg->sample_rate = 0;
    EXPECT_EQ(FpEngineCreate(2, 44100, 16, cfg.get(), &e), FP_STATUS_NO_MEMORY);

    EnginePtr eng = MakeEngine(2, 44100, 16);
    uint8_t buf[8] = {};
    EXPECT_EQ(FpEngineFeedPcm(eng.get(), buf, 3), FP_STATUS_BAD_ARGUMENT);  // not whole frames
    EXPECT_EQ(FpEngineFeedPcm(eng.get(), buf, 0), FP_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(FpEngineFeedPcm(eng.get(), nullptr, 4), FP_STATUS_BAD_ARGUMENT);
    // Refused writes must not count as skipped silence, although the buffer holds nothing but
    // zeros.
    EXPECT_EQ(eng->samples_skipped, 0u);
    EXPECT_EQ(FpEngineDestroy(nullptr), FP_STATUS_BAD_ARGUMENT);
}

TEST(FpEngine, StereoAt44kCompletesAtInputFrame626728) {
    EnginePtr e = MakeEngine(2, 44100, 16);
    std::vector<uint8_t> bytes = ToBytes(Music44k());
    // 626728 frames at 44100 Hz are about 14.21 seconds. The stream is fed up to one frame short
    // of that and then given the last frame alone, which pins the completion to a single frame of
    // 4 bytes.
    const uint32_t last = 626728;
    ASSERT_EQ(FpEngineFeedPcm(e.get(), bytes.data(), (last - 1) * 4), FP_STATUS_OK);
    EXPECT_FALSE(FpEngineIsComplete(e.get()));
    EXPECT_EQ(FpEngineFeedPcm(e.get(), bytes.data() + (last - 1) * 4, 4), FP_STATUS_COMPLETE);
    EXPECT_TRUE(FpEngineIsComplete(e.get()));
    EXPECT_EQ(FpEngineFeedPcm(e.get(), bytes.data(), 4), FP_STATUS_COMPLETE);  // later input is ignored
    // start begins at 1 so that the 0 expected below must have been written by the call.
    uint32_t start = 1, end = 0;
    std::vector<uint16_t> v = Vector(e.get(), &start, &end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 14210u);
    ASSERT_EQ(v.size(), 30u);
    // The vector is two halves of 15 values. Each half sums to 32768 or at most 15 less, as
    // rounding 15 values down would allow: 32768 - 15 = 32753.
    uint32_t energies = std::accumulate(v.begin(), v.begin() + 15, 0u);
    uint32_t fluctuations = std::accumulate(v.begin() + 15, v.end(), 0u);
    EXPECT_GE(energies, 32753u);
    EXPECT_LE(energies, 32768u);
    EXPECT_GE(fluctuations, 32753u);
    EXPECT_LE(fluctuations, 32768u);
}

TEST(FpEngine, VectorIsUnchangedByGainChannelOrderAndWriteSizes) {
    const std::vector<int16_t>& m = Music44k();
    EnginePtr ref = MakeEngine(2, 44100, 16);
    // The chunk is larger than the data, so everything goes in as one write.
    ASSERT_EQ(FeedAll(ref.get(), ToBytes(m), 1 << 30), FP_STATUS_COMPLETE);
    const std::vector<uint16_t> expected = Vector(ref.get());

    std::vector<int16_t> louder(m.size()), swapped(m.size());
    // This works only while the music stays within half of the 16-bit range: 16384 * 2 would wrap
    // to -32768 and change the signal.
    for (size_t i = 0; i < m.size(); ++i) louder[i] = static_cast<int16_t>(m[i] * 2);
    for (size_t i = 0; i < m.size(); i += 2) {
        swapped[i] = m[i + 1];
        swapped[i + 1] = m[i];
    }
    // Chunks are multiples of 4 to keep frames whole. 4 * 997 = 3988 bytes holds a prime number of
    // frames, so its boundaries drift against power-of-two buffers.
    struct Case {
        const char* what;
        const std::vector<int16_t>* pcm;
        uint32_t chunk;
    } cases[] = {
        {"same input", &m, 1 << 30}, {"gain x2", &louder, 1 << 30}, {"swapped channels", &swapped, 1 << 30},
        {"4096-byte writes", &m, 4096}, {"odd writes", &m, 4 * 997}, {"first write just past the filter delay", &m, 4 * 300},
    };
    // Writes so small that the gate opens only after several of them move the start: the gate
    // measures each write on its own, as fingerprints made elsewhere do.
    for (const Case& c : cases) {
        EnginePtr e = MakeEngine(2, 44100, 16);
        EXPECT_EQ(FeedAll(e.get(), ToBytes(*c.pcm), c.chunk), FP_STATUS_COMPLETE) << c.what;
        EXPECT_EQ(Vector(e.get()), expected) << c.what;
    }
}

TEST(FpEngine, DigitalSilenceNeverStartsTheSignal) {
    EnginePtr e = MakeEngine(2, 44100, 16);
    // 20 seconds would be more than enough to complete if silence counted as signal.
    std::vector<uint8_t> zeros(44100 * 4 * 20, 0);
    EXPECT_EQ(FeedAll(e.get(), zeros, 4096), FP_STATUS_OK);
    EXPECT_EQ(FrameAnalyzerGetFrameCount(e->analyser), 0u);
    EXPECT_EQ(e->skipping, 1);
    // Every analysis sample made so far was counted as skipped.
    EXPECT_NEAR(e->samples_skipped, 20 * 11025, 20);
    uint16_t v[30];
    EXPECT_EQ(FpEngineGetVector(e.get(), v, sizeof v, nullptr, nullptr), FP_STATUS_NOT_READY);
}

TEST(FpEngine, LeadingSilenceSetsTheOffset) {
    // 1000 analysis-rate samples of silence = 4000 input frames at 44.1 kHz.
    std::vector<int16_t> pcm(4000 * 2, 0);
    const std::vector<int16_t>& m = Music44k();
    pcm.insert(pcm.end(), m.begin(), m.end());
    // One write for everything, then writes of one second, so the gate is seen both with the
    // silence and the music in one write and with them spread over several.
    for (uint32_t chunk : {1u << 30, 44100u * 4}) {
        EnginePtr e = MakeEngine(2, 44100, 16);
        ASSERT_EQ(FeedAll(e.get(), ToBytes(pcm), chunk), FP_STATUS_COMPLETE);
        // The gate may open up to 64 samples before the music, but not after its start at 1000:
        // 1000 - 64 = 936.
        EXPECT_GE(e->samples_skipped, 936u);
        EXPECT_LE(e->samples_skipped, 1000u);
        uint32_t start = 0, end = 0;
        Vector(e.get(), &start, &end);
        // The same bounds in milliseconds at 11025 samples per second: 936 samples are 84.9 ms and
        // 1000 are 90.7 ms, with the fraction dropped.
        EXPECT_GE(start, 84u);
        EXPECT_LE(start, 90u);
        // The end does not move with the start; it is the same 14210 as for a stream without
        // leading silence.
        EXPECT_EQ(end, 14210u);
    }
}

TEST(FpEngine, EightBitAudioIsGatedLikeSixteenBit) {
    // A quiet 8-bit signal (+-8 steps) is well above the gate once on the 16-bit scale.
    std::vector<uint8_t> pcm(44100 * 15);
    const std::vector<int16_t> m = MakeMusic(44100, 1, 44100 * 15, 3);
    // 8-bit samples are unsigned around 128. The division truncates towards zero, so 5000 gives
    // 132 and -5000 gives 124.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(128 + m[i] / 1024);
    EnginePtr e = MakeEngine(1, 44100, 8);
    EXPECT_EQ(FeedAll(e.get(), pcm, 4096), FP_STATUS_COMPLETE);
    EXPECT_LT(e->samples_skipped, 100u);
}

TEST(FpEngine, SizesWithoutAConversionNeverComplete) {
    EnginePtr e = MakeEngine(2, 44100, 24);
    // 24-bit stereo has 6 bytes per frame, so this is 16 seconds. The writes are accepted without
    // an error, yet the engine gets nothing to complete with.
    std::vector<uint8_t> pcm(44100 * 6 * 16, 0x55);
    EXPECT_EQ(FeedAll(e.get(), pcm, 6 * 1000), FP_STATUS_OK);
    EXPECT_FALSE(FpEngineIsComplete(e.get()));
}

TEST(FpEngine, FrameSizesThatDoNotDivide4096AreFedWhole) {
    // 16-bit 5.1: 12 bytes per frame; written in whole frames of any count.
    const std::vector<int16_t> m = MakeMusic(44100, 6, 15 * 44100, 5);
    std::vector<uint8_t> bytes = ToBytes(m);
    EnginePtr one = MakeEngine(6, 44100, 16), many = MakeEngine(6, 44100, 16);
    ASSERT_EQ(FeedAll(one.get(), bytes, 1 << 30), FP_STATUS_COMPLETE);
    // 4096 / 12 * 12 = 4092, the largest whole number of 12-byte frames that fits in 4096 bytes.
    ASSERT_EQ(FeedAll(many.get(), bytes, 4096 / 12 * 12), FP_STATUS_COMPLETE);
    EXPECT_EQ(Vector(one.get()), Vector(many.get()));
}

TEST(FpEngine, OtherInputRatesGiveAVector) {
    // The list has rates below and above 11025, some of them not whole multiples of it, and each
    // gets 15 seconds so that length does not decide the outcome.
    for (uint32_t rate : {48000u, 22050u, 11025u, 8000u, 96000u, 16000u}) {
        const std::vector<int16_t> m = MakeMusic(rate, 1, 15 * rate, 9);
        EnginePtr e = MakeEngine(1, rate, 16);
        ASSERT_EQ(FeedAll(e.get(), ToBytes(m), 4096), FP_STATUS_COMPLETE) << rate;
        std::vector<uint16_t> v = Vector(e.get());
        uint32_t energies = std::accumulate(v.begin(), v.begin() + 15, 0u);
        EXPECT_GE(energies, 32753u) << rate;
    }
}

TEST(FpEngine, RawOutputRoundTripsThroughLoadFrames) {
    EnginePtr src = MakeEngine(2, 44100, 16);
    // Leading silence makes the start differ from 0, so the comparison of s2 with s1 shows that
    // the raw form carries the offset.
    std::vector<int16_t> pcm(4000 * 2, 0);
    pcm.insert(pcm.end(), Music44k().begin(), Music44k().end());
    ASSERT_EQ(FeedAll(src.get(), ToBytes(pcm), 4096), FP_STATUS_COMPLETE);
    uint32_t size = 0;
    ASSERT_EQ(FpEngineGetRawSize(src.get(), &size), FP_STATUS_OK);
    // 8 * 15 * 12 = 1440, and 20 more make 1460 bytes.
    EXPECT_EQ(size, 8u + 12u + 8u * 15 * 12);
    std::vector<uint8_t> raw(size);
    uint32_t s1 = 0, e1 = 0;
    ASSERT_EQ(FpEngineGetRaw(src.get(), raw.data(), size, &s1, &e1), FP_STATUS_OK);
    EXPECT_EQ(FpEngineGetRaw(src.get(), raw.data(), size - 1, &s1, &e1), FP_STATUS_BAD_ARGUMENT);

    EnginePtr dst = MakeEngine(2, 44100, 16);
    // This engine has seen no PCM; the loaded frames alone make it complete.
    EXPECT_EQ(FpEngineLoadFrames(dst.get(), raw.data(), size), FP_STATUS_COMPLETE);
    uint32_t s2 = 0, e2 = 0;
    EXPECT_EQ(Vector(dst.get(), &s2, &e2), Vector(src.get()));
    EXPECT_EQ(s2, s1);
    EXPECT_EQ(e2, e1);

    EXPECT_EQ(FpEngineLoadFrames(dst.get(), raw.data(), 8), FP_STATUS_BAD_ARGUMENT);
    // The size is still right, so the refusal comes from the changed first byte.
    raw[0] = 2;
    EXPECT_EQ(FpEngineLoadFrames(dst.get(), raw.data(), size), FP_STATUS_BAD_ARGUMENT);
}

TEST(FpEngine, ResetStartsANewStream) {
    EnginePtr e = MakeEngine(2, 44100, 16);
    std::vector<uint8_t> bytes = ToBytes(Music44k());
    ASSERT_EQ(FeedAll(e.get(), bytes, 1 << 30), FP_STATUS_COMPLETE);
    std::vector<uint16_t> first = Vector(e.get());
    FpEngineReset(e.get());
    EXPECT_FALSE(FpEngineIsComplete(e.get()));
    // The second pass uses another write size, so an equal vector shows that the reset left no
    // samples behind and that the write boundaries do not matter.
    ASSERT_EQ(FeedAll(e.get(), bytes, 8192), FP_STATUS_COMPLETE);
    EXPECT_EQ(Vector(e.get()), first);
}

}  // namespace

namespace {

TEST(FpEngine, FindSignalStartMeasuresLeadingSilenceInInputBytes) {
    // Bounds are in input bytes, at 4 input frames of 4 bytes per analysis sample. 2000 silent
    // frames are 500 analysis samples, so the result lies between (500 - 80) * 16 = 6720 and 8000.
    // 40000 frames would be 160000 bytes, but the measuring limit gives 1024 * 16 = 16384.
    struct Case {
        uint32_t silent_frames;
        uint32_t min_bytes, max_bytes;
    } cases[] = {
        {0, 0, 0},
        {2000, (2000 / 4 - 80) * 4 * 4, 2000 * 4},  // the start moves back half a window
        {40000, 1024 * 4 * 4, 1024 * 4 * 4},        // at most 1024 analysis samples are measured
    };
    for (const Case& c : cases) {
        std::vector<int16_t> pcm(c.silent_frames * 2, 0);
        const std::vector<int16_t> m = MakeMusic(44100, 2, 44100);
        pcm.insert(pcm.end(), m.begin(), m.end());
        std::vector<uint8_t> bytes = ToBytes(pcm);
        EnginePtr e = MakeEngine(2, 44100, 16);
        // 12345 is not a multiple of 4, so a result that was not written fails the frame check
        // below.
        uint32_t silent = 12345;
        ASSERT_EQ(FpEngineFindSignalStart(e.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), &silent),
                  FP_STATUS_OK);
        EXPECT_GE(silent, c.min_bytes) << c.silent_frames;
        EXPECT_LE(silent, c.max_bytes) << c.silent_frames;
        EXPECT_EQ(silent % 4, 0u);
    }
}

}  // namespace
