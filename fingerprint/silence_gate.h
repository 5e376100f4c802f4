// Leading-silence detector: the signal starts half a window before the first place where the mean
// absolute deviation from the window's running mean (each deviation clipped) exceeds a threshold.
#pragma once

#include <cstdint>
#include <vector>

struct SilenceGate {
    uint32_t width = 0;      // W
    uint32_t threshold = 0;  // H
    int32_t clip = 0;        // C
    bool primed = false;
    int64_t sample_sum = 0;  // wider than a sample sum can need, so no overflow is possible
    int64_t deviation_sum = 0;
    uint32_t position = 0;
    std::vector<int32_t> samples;
    std::vector<int32_t> deviations;
};

// NULL for a zero width or when out of memory.
SilenceGate* SilenceGateCreate(uint32_t width, uint32_t threshold, int32_t clip);
void SilenceGateDestroy(SilenceGate* gate);
void SilenceGateReset(SilenceGate* gate);
// Samples of x to drop as silence: n when the signal has not started.
uint32_t SilenceGateFindStart(SilenceGate* gate, const float* x, uint32_t n);
