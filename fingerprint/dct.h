// Fast DCT-II of power-of-two sizes (Lee's algorithm), in place:
// X[k] = sum x[n] cos(pi (2n + 1) k / (2N)), then X[0] /= sqrt(2); with scale, every X[k] first x 2/N.
// Computed stage by stage rather than recursively, each block's arithmetic exactly the recursion's.
#pragma once

#include <cstdint>
#include <vector>

struct DctPlan {
    uint32_t n = 0;                  // log2 of the size
    uint32_t size = 0;               // 2^n
    const float* factors = nullptr;  // block size B's B/2 factors 1 / (2 cos((2i + 1) pi / (2B))) at [B/2, B)
    std::vector<float> scratch;      // size floats
};

// NULL for n > 24 or when out of memory. The factor tables are made once per process and shared.
DctPlan* DctPlanCreate(uint32_t n);
void DctPlanDestroy(DctPlan* plan);
void DctTransform(DctPlan* plan, float* data, int scale);
