// Signal-processing front end: interleaved PCM in, mixed to one channel, resampled to the analysis
// rate, leading silence dropped, cut into overlapping frames for the frame analyser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fingerprint/fp_config.h"
#include "fingerprint/frame_analyzer.h"
#include "fingerprint/resampler.h"
#include "fingerprint/silence_gate.h"

struct FpEngine {
    uint32_t channels = 0;
    uint32_t input_rate = 0;
    uint32_t bits = 0;
    uint32_t block_align = 0;  // bytes per input frame
    float analysis_rate = 0;
    Resampler* resampler = nullptr;
    FrameAnalyzer* analyser = nullptr;
    uint32_t frame_count = 0;
    int32_t skipping = 0;
    int32_t skip_setting = 0;
    uint32_t samples_skipped = 0;
    SilenceGate* gate = nullptr;
    std::vector<float> conversion;  // 4096 mixed input samples
    uint32_t frame_size = 0;
    uint32_t read_position = 0;
    uint32_t write_position = 0;
    std::vector<float> ring;
    uint32_t hop = 0;

    ~FpEngine();
};

FpStatus FpEngineCreate(uint32_t channels, uint32_t input_rate, uint32_t bits, const FpConfig* config,
                        FpEngine** engine);
FpStatus FpEngineDestroy(FpEngine* engine);
void FpEngineReset(FpEngine* engine);
FpStatus FpEngineFeedPcm(FpEngine* engine, const void* data, uint32_t length);
FpStatus FpEngineLoadFrames(FpEngine* engine, const void* data, uint32_t length);
bool FpEngineIsComplete(const FpEngine* engine);
FpStatus FpEngineGetVectorSize(const FpEngine* engine, uint32_t* size);
FpStatus FpEngineGetVector(FpEngine* engine, void* buffer, uint32_t size, uint32_t* start_ms, uint32_t* end_ms);
FpStatus FpEngineGetRawSize(const FpEngine* engine, uint32_t* size);
FpStatus FpEngineGetRaw(FpEngine* engine, void* buffer, uint32_t size, uint32_t* start_ms, uint32_t* end_ms);
// Leading silence of a block, as input bytes; runs on the engine's own resampler and gate.
FpStatus FpEngineFindSignalStart(FpEngine* engine, const void* data, uint32_t length, uint32_t* silent_bytes);

// One block of interleaved PCM mixed to floats (channels summed; 8-bit samples scaled to the 16-bit
// range). Returns the frames converted: at most 4096 and none for sizes other than 8 and 16 bits.
uint32_t ConvertPcmBlock(const uint8_t* data, uint32_t bytes, uint32_t channels, uint32_t bits, float* out);
