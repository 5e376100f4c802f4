#include "fingerprint/dct.h"

#include <gtest/gtest.h>

#include <cmath>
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
                if (scale) acc *= 2.0 / N;
                if (k == 0) acc /= std::sqrt(2.0);
                EXPECT_NEAR(X[k], acc, 1e-4 * (1 + std::sqrt(N))) << "N=" << N << " k=" << k << " scale=" << scale;
            }
        }
        DctPlanDestroy(plan);
    }
}

}  // namespace
