#include "fingerprint/dct.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// Factors of block size len start at offset size - len in the plan's table.
void Lee(float* vec, float* temp, uint32_t len, const float* factors_end) {
    if (len == 1) return;
    const float* f = factors_end - len;  // len/2 factors for this block size
    if (len == 2) {  // the general step with its two one-point transforms left out
        float x = vec[0], y = vec[1];
        vec[0] = x + y;
        vec[1] = (x - y) * f[0];
        return;
    }
    const uint32_t half = len / 2;
    for (uint32_t i = 0; i < half; ++i) {
        float x = vec[i], y = vec[len - 1 - i];
        temp[i] = x + y;
        temp[i + half] = (x - y) * f[i];
    }
    Lee(temp, vec, half, factors_end);
    Lee(temp + half, vec, half, factors_end);
    for (uint32_t i = 0; i + 1 < half; ++i) {
        vec[2 * i] = temp[i];
        vec[2 * i + 1] = temp[i + half] + temp[i + half + 1];
    }
    vec[len - 2] = temp[half - 1];
    vec[len - 1] = temp[len - 1];
}

}  // namespace

DctPlan* DctPlanCreate(uint32_t n) {
    if (n > 24) return nullptr;
    try {
        // Owned until complete, so a failing allocation further on does not leak it.
        auto plan = std::make_unique<DctPlan>();
        plan->n = n;
        plan->size = 1u << n;
        // Block size B's B/2 factors start B floats before the table's end, so a stage finds its own
        // by a plain offset and the stages never overlap.
        plan->factors.assign(static_cast<size_t>(plan->size) * 2, 0.0f);
        for (uint32_t len = plan->size; len >= 2; len /= 2) {
            float* f = plan->factors.data() + plan->factors.size() - len;
            for (uint32_t i = 0; i < len / 2; ++i)
                f[i] = static_cast<float>(1.0 / (2.0 * std::cos((i + 0.5) * M_PI / len)));
        }
        plan->scratch.assign(plan->size, 0.0f);
        return plan.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DctPlanDestroy(DctPlan* plan) { delete plan; }

void DctTransform(DctPlan* plan, float* data, int scale) {
    const uint32_t N = plan->size;
    if (scale) {
        float s = 2.0f / static_cast<float>(N);
        for (uint32_t i = 0; i < N; ++i) data[i] *= s;
    }
    Lee(data, plan->scratch.data(), N, plan->factors.data() + plan->factors.size());
    data[0] *= static_cast<float>(1.0 / std::sqrt(2.0));
}
