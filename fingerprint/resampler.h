// Rational polyphase resampler (L/M) with the fixed 1:4 and 1:2 filters and a windowed-sinc design
// for other ratios. The outputs depend only on the input stream since the last reset, never on
// how it was split into calls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fingerprint/fir_kernels.h"

struct Ratio {
    int64_t numerator;
    int64_t denominator;
};

// Continued-fraction approximation with nearest-integer partial quotients.
Ratio ApproximateRatio(double x, double tolerance);

// The fixed filters, each tap the double formula rounded to float.
std::vector<float> FixedFilter1To4();  // 84 taps
std::vector<float> FixedFilter1To2();  // 42 taps
// Hamming-windowed sinc for L/M; its length is a multiple of L.
std::vector<float> DesignSincFilter(uint32_t L, uint32_t M);

// What a ratio's streams share, made once per process for each ratio in use.
struct ResamplerDesign {
    uint32_t T = 0;                    // filter length
    uint32_t P = 0;                    // taps per phase
    std::vector<float> filter;         // T taps (padded to P x L)
    std::vector<float> phase_taps;     // per phase, the P taps reversed so a window is one dot product
    std::vector<uint32_t> next_phase;  // per phase: the phase of the output after it
    std::vector<uint32_t> advance;     // per phase: how far the window start moves to that output
    FirTerms terms;                    // L = 1: the one phase's taps, summed across outputs
};

struct Resampler {
    uint32_t L = 1;                   // interpolation factor
    uint32_t M = 1;                   // decimation factor
    uint32_t P = 0;                   // taps per phase
    uint32_t T = 0;                   // filter length
    std::shared_ptr<const ResamplerDesign> design;
    std::vector<float> scratch;       // FirBlock's
    SimdPath path = SimdPath::kPortable;
    uint32_t phase = 0;               // (j x M) mod L of the next output j
    std::vector<float> history;       // stream samples from the next output's window start
    uint32_t history_count = 0;
    std::vector<float> window;        // windows gathered across the history and new input
    uint64_t skip = 0;                // future input samples before the next window starts
};

// NULL for a zero rate or when out of memory.
Resampler* ResamplerCreate(double input_rate, double output_rate);
void ResamplerDestroy(Resampler* r);
void ResamplerReset(Resampler* r);
// Makes as many outputs as the input and the room allow. *used: input samples taken (through the
// end of the last window made, or all of it); *made: outputs written.
void ResamplerProcess(Resampler* r, const float* in, uint32_t n, float* out, uint32_t room, uint32_t* used,
                      uint32_t* made);
// ceil(M x n / L) and floor(L x n / M), in 64 bits.
uint64_t ResamplerInputCount(const Resampler* r, uint64_t n);
uint64_t ResamplerOutputCount(const Resampler* r, uint64_t n);
// The zeros that a reset places before the first input sample.
uint32_t ResamplerLeadingZeros(const Resampler* r);
