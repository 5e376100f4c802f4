// Settings of the fingerprint algorithm, its identity and the result codes of the engine and session.
#pragma once

#include <cstdint>
#include <vector>

enum FpStatus : int32_t {
    FP_STATUS_OK = 0,            // success; when feeding: accepted, not complete
    FP_STATUS_COMPLETE = 1,      // FRAME_COUNT frames are held; more input is ignored
    FP_STATUS_NOT_READY = 2,     // not enough audio for a result yet
    FP_STATUS_BAD_ARGUMENT = 3,  // invalid argument or unsupported audio format
    FP_STATUS_NO_MEMORY = 4,     // allocation failed; also any failure to build the document
};

enum FpInputFormat : int32_t { FP_INPUT_PCM = 0, FP_INPUT_RAW = 1 };
enum FpOutputFormat : int32_t { FP_OUTPUT_TRADITIONAL = 0, FP_OUTPUT_RAW = 1 };

const char* GetAlgorithmName();     // "Sorvandelle"
const char* GetAlgorithmVersion();  // "1.1"
const char* GetFingerprintBuild();  // "1.3.3"

struct FpConfig {
    int32_t skip_initial_silence = 1;  // SKIP_INITIAL_SILENCE
    uint32_t gate_width = 128;         // MIN_SIGNAL_WIDTH, samples
    uint32_t gate_threshold = 100;     // MIN_SIGNAL_HEIGHT
    int32_t gate_clip = 1000;          // SIGNAL_CLIP_THRESHOLD
    uint32_t hist_bins = 256;          // HIST_EQ_BIN_COUNT (0: no equalisation)
    float sample_rate = 11025.0f;      // SAMPLE_RATE: the analysis rate in Hz
    uint32_t log2_frame_samples = 15;  // LOG2_FRAME_SAMPLES
    int32_t half_dct_mode = 1;         // HALF_DCT_MODE
    uint32_t hop = 11264;              // FRAME_SAMPLE_OFFSET
    std::vector<float> band_list;      // FREQ_BAND_LIST: flat (low, high) pairs in Hz
    uint32_t frame_count = 12;         // FRAME_COUNT (0: no limit)
    uint32_t frame_offset = 0;         // FRAME_OFFSET
    uint32_t trad_scale = 32768;       // TRAD_SCALING_FACTOR

    uint32_t bands() const { return static_cast<uint32_t>(band_list.size() / 2); }
};

// NULL when out of memory. The default band list holds the 15 default bands.
FpConfig* FpConfigCreateDefault();
void FpConfigFree(FpConfig* config);
// A new copy of the band list (delete[] it); false when out of memory.
bool FpConfigCopyBandList(const FpConfig* config, float** list, uint32_t* count);
// Replaces the band list by a copy; on failure the old list stays and false is returned.
bool FpConfigSetBandList(FpConfig* config, const float* list, uint32_t count);
