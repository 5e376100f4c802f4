// Per-frame band statistics and the fingerprint vector: each frame is histogram-equalised,
// halved in rate, DCT-transformed, shaped by a gain curve and summed per band; the vector holds
// the normalised band energies followed by the normalised band fluctuations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fingerprint/dct.h"
#include "fingerprint/fp_config.h"
#include "fingerprint/resampler.h"

struct FrameAnalyzer {
    uint32_t frame_offset = 0;
    uint32_t frame_count = 0;  // 0: no limit
    uint32_t scale = 0;
    uint32_t frames_to_skip = 0;
    uint32_t frames_held = 0;
    // Records in arrival order, frames_held x bands values each.
    std::vector<float> energy;
    std::vector<float> rms;
    std::vector<float> record_energy, record_rms;  // the record being built
    uint32_t frame_size = 0;
    std::vector<float> frame;
    int32_t half_mode = 0;
    Resampler* half_resampler = nullptr;
    uint32_t half_size = 0;
    std::vector<float> half;
    DctPlan* dct = nullptr;
    float bin_width = 0;
    std::vector<float> band_list;
    uint32_t bands = 0;
    std::vector<uint32_t> band_lo, band_count;  // coefficient ranges (neighbours share their boundary)
    uint32_t hist_bins = 0;
    std::vector<uint32_t> histogram;
    std::vector<float> cdf;
    std::vector<uint16_t> vector;
    bool vector_ready = false;

    ~FrameAnalyzer();
};

FrameAnalyzer* FrameAnalyzerCreate(const FpConfig* config);  // NULL on a bad setting or no memory
void FrameAnalyzerDestroy(FrameAnalyzer* a);
void FrameAnalyzerReset(FrameAnalyzer* a);
// One frame given as two pieces (the engine's ring wraps).
void FrameAnalyzerAddFrame(FrameAnalyzer* a, const float* first, uint32_t first_len, const float* second,
                           uint32_t second_len);
uint32_t FrameAnalyzerGetFrameCount(const FrameAnalyzer* a);
bool FrameAnalyzerIsComplete(const FrameAnalyzer* a);
uint32_t FrameAnalyzerGetVectorSize(const FrameAnalyzer* a);  // 4 x bands bytes
size_t FrameAnalyzerCopyVector(FrameAnalyzer* a, void* buffer, size_t size);
uint64_t FrameAnalyzerGetRawSize(const FrameAnalyzer* a);  // 12 + 8 x bands x frames held
size_t FrameAnalyzerSerialize(const FrameAnalyzer* a, void* buffer, size_t size);
bool FrameAnalyzerLoad(FrameAnalyzer* a, const void* data, size_t size);

// The spectrum of one frame as the analyser sees it (equalised, halved, transformed, shaped);
// exposed so that the stages can be checked on their own.
void FrameAnalyzerEqualise(FrameAnalyzer* a, const float* first, uint32_t first_len, const float* second,
                           uint32_t second_len, float* out);
