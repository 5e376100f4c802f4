/*
 * Checks the resampler against an independent calculation and against itself. Feed streams an
 * input through ResamplerProcess in chosen piece sizes and output room, while Reference computes
 * the same outputs directly in double precision from the filter held in the resampler's design.
 * Other tests pin the rational ratios, the filters picked for common rates and the sample counts.
 * A resampler carries history between calls, so it is reset before a second run that must be
 * comparable with the first.
 */
#include "fingerprint/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The tolerance is relative, one millionth of the value. The expected pairs are in lowest terms:
// 11025 / 48000 divided through by 75 is 147 / 640.
TEST(ApproximateRatio, KnownRatios) {
    struct Case {
        double x;
        int64_t num, den;
    } cases[] = {
        {0.25, 1, 4},
        {11025.0 / 48000.0, 147, 640},
        {11025.0 / 22050.0, 1, 2},
        {1.0, 1, 1},
        {11025.0 / 8000.0, 441, 320},
        {11025.0 / 32000.0, 441, 1280},
    };
    for (const Case& c : cases) {
        Ratio r = ApproximateRatio(c.x, 1e-6 * c.x);
        EXPECT_EQ(r.numerator, c.num) << c.x;
        EXPECT_EQ(r.denominator, c.den) << c.x;
    }
    // A value smaller than its tolerance gives 0/0, not 0/1, so a caller can tell that no usable
    // ratio was found.
    Ratio tiny = ApproximateRatio(1e-9, 1e-6);
    EXPECT_EQ(tiny.numerator, 0);
    EXPECT_EQ(tiny.denominator, 0);
}

TEST(Resampler, CommonRatesPickTheirFilters) {
    struct Case {
        double in;
        uint32_t L, M, T, zeros;
    } cases[] = {
        {44100, 1, 4, 84, 40}, {22050, 1, 2, 42, 20}, {11025, 1, 1, 0, 0}, {48000, 147, 640, 13377, 0},
    };
    for (const Case& c : cases) {
        Resampler* r = ResamplerCreate(c.in, 11025);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->L, c.L);
        EXPECT_EQ(r->M, c.M);
        EXPECT_EQ(r->T, c.T);
        // A zero in the table means that the leading zeros are not checked for that rate, not that
        // none are expected.
        if (c.zeros) {
            EXPECT_EQ(ResamplerLeadingZeros(r), c.zeros);
        }
        ResamplerDestroy(r);
    }
    EXPECT_EQ(ResamplerCreate(0, 11025), nullptr);
    EXPECT_EQ(ResamplerCreate(44100, 0), nullptr);
}

TEST(Resampler, FixedFiltersHaveTheirShape) {
    std::vector<float> h4 = FixedFilter1To4(), h2 = FixedFilter1To2();
    ASSERT_EQ(h4.size(), 84u);
    ASSERT_EQ(h2.size(), 42u);
    // The centre tap sits at index 43 of 84, so the symmetric part covers 3 to 83. The shorter
    // filter is centred at 21 of 42 and covers 1 to 41, which leaves index 0 as padding in both.
    EXPECT_FLOAT_EQ(h4[43], 0.25f);
    EXPECT_FLOAT_EQ(h2[21], 0.5f);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_FLOAT_EQ(h4[43 + k], h4[43 - k]);
        // A low-pass filter cut at a quarter of the band crosses zero at every fourth tap from the
        // centre; the computed sine is only nearly zero there, hence a bound and not equality.
        if (k % 4 == 0) {
            EXPECT_LT(std::fabs(h4[43 + k]), 1e-16);
        }
    }
    for (int k = 2; k <= 20; k += 2) EXPECT_LT(std::fabs(h2[21 + k]), 1e-16);
    EXPECT_EQ(h4[0], 0.0f);
    EXPECT_EQ(h2[0], 0.0f);
}

// y[j] = sum_t filter[phi_j + t L] s[w_j + P - 1 - t], phi_j = ((j+1) M) mod L, w_j = floor(j M / L),
// over s = z zeros followed by the input.
std::vector<double> Reference(const Resampler* r, const std::vector<float>& in, size_t outputs) {
    std::vector<double> s(ResamplerLeadingZeros(r), 0.0);
    s.insert(s.end(), in.begin(), in.end());
    std::vector<double> y;
    for (size_t j = 0; j < outputs; ++j) {
        // With L = 147 and M = 640, output 0 has phi = 640 mod 147 = 52 and w = 0; output 1 has
        // phi = 1280 mod 147 = 104 and w = 4. The caller must ask only for outputs whose samples
        // lie inside s, as nothing here checks the index.
        uint64_t phi = ((j + 1) * r->M) % r->L, w = j * r->M / r->L;
        double acc = 0;
        for (uint32_t t = 0; t < r->P; ++t) acc += r->design->filter[phi + t * r->L] * s[w + r->P - 1 - t];
        y.push_back(acc);
    }
    return y;
}

std::vector<float> Noise(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-20000.f, 20000.f);
    std::vector<float> v(n);
    for (float& x : v) x = d(gen);
    return v;
}

// Feeds the input in pieces of the given sizes (cycled), offering what was not taken again.
std::vector<float> Feed(Resampler* r, const std::vector<float>& in, const std::vector<uint32_t>& pieces, uint32_t room) {
    std::vector<float> out;
    size_t pos = 0, p = 0;
    std::vector<float> buf(room);
    while (pos < in.size()) {
        // The last piece is cut to what is left of the input.
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(pieces[p++ % pieces.size()], in.size() - pos));
        uint32_t off = 0;
        while (off < n) {
            uint32_t used = 0, made = 0;
            ResamplerProcess(r, in.data() + pos + off, n - off, buf.data(), room, &used, &made);
            out.insert(out.end(), buf.begin(), buf.begin() + made);
            off += used;
            // A call that neither reads nor writes would repeat forever, so the rest of the piece
            // is given up and the output count then fails the test.
            if (used == 0 && made == 0) break;
        }
        pos += n;
    }
    // Outputs that the history alone completes (upsampling) come out on the next call.
    for (;;) {
        uint32_t used = 0, made = 0;
        float dummy = 0;
        ResamplerProcess(r, &dummy, 0, buf.data(), room, &used, &made);
        if (made == 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + made);
    }
    return out;
}

TEST(Resampler, MatchesItsOutputFormulaAndIgnoresHowInputIsSplit) {
    const std::vector<float> in = Noise(60000, 7);
    for (double rate : {44100.0, 22050.0, 48000.0, 8000.0, 32000.0, 11025.0}) {
        Resampler* r = ResamplerCreate(rate, 11025);
        ASSERT_NE(r, nullptr);
        // The room of 1048576 exceeds the largest output here, about 82700 samples at 8000 Hz, so
        // output space does not limit this run.
        std::vector<float> whole = Feed(r, in, {static_cast<uint32_t>(in.size())}, 1u << 20);
        // Output j exists once s[w_j + P - 1] has arrived.
        uint64_t total = ResamplerLeadingZeros(r) + in.size();
        size_t expected = 0;
        // Equal rates use no filter: each input sample comes straight out.
        if (r->T == 0) {
            expected = in.size();
        } else {
            while (expected * r->M / r->L + r->P <= total) ++expected;
        }
        ASSERT_EQ(whole.size(), expected) << rate;
        if (r->T) {
            std::vector<double> ref = Reference(r, in, whole.size());
            // The reference is in double and the resampler returns float, so the allowed error has
            // a fixed part and one that grows with the value.
            for (size_t j = 0; j < whole.size(); ++j) ASSERT_NEAR(whole[j], ref[j], 0.02 + 1e-5 * std::fabs(ref[j])) << rate << " " << j;
        } else {
            EXPECT_EQ(whole, in);
        }
        // Pieces of 83 and 85 fall just below and just above the 84 taps used at 44100 Hz. Room
        // for one output forces the resampler to stop and resume between outputs.
        for (auto split : std::vector<std::vector<uint32_t>>{{1}, {7, 1000, 3}, {4096}, {83, 85}}) {
            for (uint32_t room : {1u, 13u, 5000u}) {
                ResamplerReset(r);
                std::vector<float> parts = Feed(r, in, split, room);
                ASSERT_EQ(parts, whole) << rate << " room " << room;
            }
        }
        ResamplerDestroy(r);
    }
}

// Every instruction-set path sums in the same order, so their outputs are the same bits.
TEST(Resampler, EverySimdPathGivesTheSameBits) {
    const std::vector<float> in = Noise(20000, 11);
    for (double rate : {44100.0, 22050.0, 48000.0, 8000.0, 33075.0}) {
        Resampler* r = ResamplerCreate(rate, 11025);
        ASSERT_NE(r, nullptr);
        r->path = SimdPath::kPortable;
        const std::vector<float> portable = Feed(r, in, {1000, 7}, 5000);
        for (SimdPath path : {SimdPath::kSse2, SimdPath::kAvx2}) {
            if (!SimdSupported(path)) continue;
            ResamplerReset(r);
            r->path = path;
            std::vector<float> simd = Feed(r, in, {1000, 7}, 5000);
            ASSERT_EQ(simd.size(), portable.size());
            // Comparing bytes is stricter than comparing floats, which would take 0.0 and -0.0 as
            // equal.
            EXPECT_EQ(std::memcmp(simd.data(), portable.data(), simd.size() * sizeof(float)), 0)
                << rate << " path " << static_cast<int>(path);
        }
        ResamplerDestroy(r);
    }
}

TEST(Resampler, CountsRoundTheRightWay) {
    Resampler* r = ResamplerCreate(48000, 11025);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ResamplerInputCount(r, 147), 640u);
    EXPECT_EQ(ResamplerInputCount(r, 1), 5u);  // ceil(640 / 147)
    // 639 x 147 / 640 is 146.77, and an output that is not yet complete does not count, so this
    // one rounds down.
    EXPECT_EQ(ResamplerOutputCount(r, 639), 146u);
    EXPECT_EQ(ResamplerInputCount(r, 0xFFFFFFFFull), (640ull * 0xFFFFFFFFull + 146) / 147);  // no 32-bit wrap
    ResamplerDestroy(r);
}

}  // namespace
