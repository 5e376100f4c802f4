/*
 * Checks the in-place DCT in two ways. Small sizes are compared with the cosine sum worked out in
 * double, within a tolerance; sizes up to 4096 are compared bit for bit with a recursive float
 * version. A plan is created for each size from its exponent, used, then destroyed.
 */
#include "fingerprint/dct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(Dct, MatchesTheDefinitionOnSmallSizes) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> d(-1.f, 1.f);
    for (uint32_t n = 0; n <= 8; ++n) {
        DctPlan* plan = DctPlanCreate(n);
        ASSERT_NE(plan, nullptr);
        const uint32_t N = 1u << n;
        for (int scale : {0, 1}) {
            std::vector<float> x(N);
            for (float& v : x) v = d(gen);
            std::vector<float> X = x;
            DctTransform(plan, X.data(), scale);
            for (uint32_t k = 0; k < N; ++k) {
                double acc = 0;
                for (uint32_t i = 0; i < N; ++i) acc += x[i] * std::cos(M_PI * (2 * i + 1) * k / (2.0 * N));
                // For N = 4 and an all-ones input, k = 0 sums to 4; scaling by 2/N gives 2, and
                // the 1/sqrt(2) factor, applied with or without scaling, gives about 1.414.
                if (scale) acc *= 2.0 / N;
                if (k == 0) acc /= std::sqrt(2.0);
                EXPECT_NEAR(X[k], acc, 1e-4 * (1 + std::sqrt(N))) << "N=" << N << " k=" << k << " scale=" << scale;
            }
        }
        DctPlanDestroy(plan);
    }
}

// The recursive form of the same algorithm, step by step as the stages compute it.
void RecursiveLee(float* vec, float* temp, uint32_t len) {
    if (len == 1) return;
    const uint32_t half = len / 2;
    std::vector<float> f(half);
    for (uint32_t i = 0; i < half; ++i) f[i] = static_cast<float>(1.0 / (2.0 * std::cos((i + 0.5) * M_PI / len)));
    if (len == 2) {
        float x = vec[0], y = vec[1];
        vec[0] = x + y;
        vec[1] = (x - y) * f[0];
        return;
    }
    for (uint32_t i = 0; i < half; ++i) {
        float x = vec[i], y = vec[len - 1 - i];
        temp[i] = x + y;
        temp[i + half] = (x - y) * f[i];
    }
    // vec and temp swap roles at each level: the butterflies above wrote into temp, these calls
    // transform it with vec as scratch, and the merge below writes back to vec. temp therefore
    // needs room for len floats.
    RecursiveLee(temp, vec, half);
    RecursiveLee(temp + half, vec, half);
    // Odd outputs add two neighbours of the second half; the last one has no right neighbour and
    // is copied after the loop.
    for (uint32_t i = 0; i + 1 < half; ++i) {
        vec[2 * i] = temp[i];
        vec[2 * i + 1] = temp[i + half] + temp[i + half + 1];
    }
    vec[len - 2] = temp[half - 1];
    vec[len - 1] = temp[len - 1];
}

// The stage-by-stage vector form must give the recursion's bits at every size, small blocks included.
TEST(Dct, GivesTheRecursionsBitsAtEverySize) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> d(-1000.f, 1000.f);
    for (uint32_t n = 0; n <= 12; ++n) {
        DctPlan* plan = DctPlanCreate(n);
        ASSERT_NE(plan, nullptr);
        const uint32_t N = 1u << n;
        std::vector<float> x(N), temp(N);
        for (float& v : x) v = d(gen);
        std::vector<float> want = x;
        RecursiveLee(want.data(), temp.data(), N);
        // The recursion leaves out the 1/sqrt(2) on the first coefficient. It is applied in float,
        // since a product taken in double could round to other bits.
        want[0] *= static_cast<float>(1.0 / std::sqrt(2.0));
        DctTransform(plan, x.data(), 0);
        EXPECT_EQ(std::memcmp(x.data(), want.data(), N * sizeof(float)), 0) << "N=" << N;
        DctPlanDestroy(plan);
    }
}

}  // namespace
