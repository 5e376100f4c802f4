#include "fingerprint/silence_gate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {
int32_t TruncToInt(float x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(x);
}
}  // namespace

SilenceGate* SilenceGateCreate(uint32_t width, uint32_t threshold, int32_t clip) {
    if (width == 0) return nullptr;
    try {
        // Owned until complete, so a failing allocation further on does not leak it.
        auto gate = std::make_unique<SilenceGate>();
        gate->width = width;
        gate->threshold = threshold;
        gate->clip = clip;
        gate->samples.assign(width, 0);
        gate->deviations.assign(width, 0);
        return gate.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SilenceGateDestroy(SilenceGate* gate) { delete gate; }

void SilenceGateReset(SilenceGate* gate) {
    gate->primed = false;
    gate->sample_sum = 0;
    gate->deviation_sum = 0;
    gate->position = 0;
}

uint32_t SilenceGateFindStart(SilenceGate* gate, const float* x, uint32_t n) {
    const uint32_t W = gate->width;
    const int64_t w = W;
    if (!gate->primed) {
        gate->sample_sum = 0;
        gate->deviation_sum = 0;
        gate->position = 0;
        for (uint32_t i = 0; i < W; ++i) {
            gate->samples[i] = i < n ? TruncToInt(x[i]) : 0;
            gate->sample_sum += gate->samples[i];
            gate->deviations[i] = 0;
        }
        gate->primed = true;
    }
    uint32_t d = n;
    bool found = false;
    uint32_t pos = gate->position;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t s = TruncToInt(x[i]);
        gate->sample_sum += static_cast<int64_t>(s) - gate->samples[pos];
        gate->samples[pos] = s;
        int64_t dev = s - gate->sample_sum / w;
        if (dev < 0) dev = -dev;
        if (dev > gate->clip) dev = gate->clip;
        gate->deviation_sum += dev - gate->deviations[pos];
        gate->deviations[pos] = static_cast<int32_t>(dev);
        pos = pos + 1 == W ? 0 : pos + 1;
        if (!found && gate->deviation_sum / w > static_cast<int64_t>(gate->threshold)) {
            found = true;
            d = i > W / 2 ? i - W / 2 : 0;
        }
    }
    gate->position = pos;
    return d;
}
