// Fast DCT-II of power-of-two sizes (Lee's algorithm), in place:
// X[k] = sum x[n] cos(pi (2n + 1) k / (2N)), then X[0] /= sqrt(2); with scale, every X[k] first x 2/N.
#pragma once

#include <cstdint>
#include <vector>

struct DctPlan {
    uint32_t n = 0;              // log2 of the size
    uint32_t size = 0;           // 2^n
    std::vector<float> factors;  // per stage of block size B: 1 / (2 cos((2i + 1) pi / (2B))), i < B/2
    std::vector<float> scratch;  // size floats
};

DctPlan* DctPlanCreate(uint32_t n);  // NULL for n > 24 or when out of memory
void DctPlanDestroy(DctPlan* plan);
void DctTransform(DctPlan* plan, float* data, int scale);
