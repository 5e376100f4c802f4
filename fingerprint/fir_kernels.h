// FIR dot-product kernels of the resamplers in three instruction sets, chosen at run time. Every
// path performs the same single-precision multiplies and adds in the same order per output (no
// fused multiply-add anywhere), so all of them give the same bits on every machine.
#pragma once

#include <cstdint>
#include <vector>

enum class SimdPath : uint8_t { kPortable, kSse2, kAvx2 };

bool SimdSupported(SimdPath path);
SimdPath SimdBest();  // the widest supported path, found once per process

// A single-phase filter (interpolation factor 1) as the terms it sums, zero taps left out and
// mirrored taps of a symmetric filter folded: y = sum over terms, in order, of c x (w[a] + w[b]) for
// the first `pairs` terms and c x w[a] for the rest, starting from 0, over the output's window w.
struct FirTerms {
    uint32_t stride = 1;  // window start advance per output (the decimation factor)
    uint32_t span = 0;    // window length
    uint32_t pairs = 0;
    std::vector<float> c;
    std::vector<uint32_t> a, b;
    std::vector<uint32_t> da, db;  // a and b as offsets into FirBlock's deinterleaved scratch
};

// Builds the terms of the window taps (tap u multiplies window sample u).
FirTerms FirTermsBuild(const float* taps, uint32_t span, uint32_t stride);

// Outputs a single window needs no scratch.
float FirOne(const FirTerms& f, const float* window);

// Outputs that `FirBlock` makes per call at most, and the scratch floats it needs.
constexpr uint32_t kFirBlock = 512;
uint32_t FirScratchSize(const FirTerms& f);

// K <= kFirBlock outputs from x, whose output k's window starts at x + k x stride.
void FirBlock(SimdPath path, const FirTerms& f, const float* x, uint32_t K, float* out, float* scratch);

// A multi-phase window dot product: eight lanes (lane l sums the products i = l mod 8 below the last
// multiple of 8), combined as ((l0+l4)+(l1+l5))+((l2+l6)+(l3+l7)), plus the rest summed in order.
// Four windows at once, each against its own taps.
void DotFour(SimdPath path, const float* const taps[4], const float* const windows[4], uint32_t n, float out[4]);
float DotOne(const float* taps, const float* window, uint32_t n);
