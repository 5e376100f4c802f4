// One fingerprint computation: configuration, engine, timings, and the FINGERPRINT document that a
// fingerprint object carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fingerprint/fp_config.h"
#include "fingerprint/fp_engine.h"

// Optional texts attached to a session; only the work-order id is written to documents.
struct WorkOrderInfo {
    std::string first, second, work_order_id, fourth;
};

class FingerprintSession {
public:
    // `config_text` may be NULL; a FINGERPRINT document serves as a configuration (its SV_CONFIG).
    FingerprintSession(uint32_t sample_rate, uint32_t sample_bits, uint32_t channels, const char* config_text,
                       FpStatus* status);
    ~FingerprintSession();
    FingerprintSession(const FingerprintSession&) = delete;
    FingerprintSession& operator=(const FingerprintSession&) = delete;

    FpStatus Write(const void* data, uint32_t length);
    FpStatus IsComplete() const;  // 1 when FRAME_COUNT frames are held, else 2
    // The document text (owned by the session, cached) and its length without the NUL.
    FpStatus GetDocument(const char** text, uint32_t* length);
    void Reset();
    // Starts over as a new session of this format would (false, leaving it as it was, for another
    // format or an engine that failed), keeping the engine and its buffers.
    bool Restart(uint32_t sample_rate, uint32_t sample_bits, uint32_t channels);
    FpStatus FindSignalStart(const void* data, uint32_t length, uint32_t* silent_bytes);
    uint32_t GetDurationMs() const;
    uint32_t GetComputeTimeMs() const { return compute_time_; }
    uint32_t GetTotalTimeMs();

    const FpConfig* config() const { return config_; }
    FpEngine* engine() const { return engine_; }

private:
    void ReadConfiguration(const char* text);
    FpStatus BuildDocument(const void* output, uint32_t size, uint32_t start_ms, uint32_t end_ms);

    FpInputFormat input_format_ = FP_INPUT_PCM;
    FpOutputFormat output_format_ = FP_OUTPUT_TRADITIONAL;
    std::string version_text_;
    bool has_version_text_ = false;
    FpConfig* config_ = nullptr;
    FpEngine* engine_ = nullptr;
    std::string document_;
    bool has_document_ = false;
    uint32_t channels_ = 0, sample_rate_ = 0, sample_size_ = 0;
    const WorkOrderInfo* work_order_ = nullptr;  // nothing attaches one here
    uint32_t creation_time_ = 0;
    uint32_t compute_time_ = 0;
    uint32_t total_time_ = 0;
    uint32_t frames_fed_ = 0;
};

// The Traditional DATA text: `count` values of `bits` width (8: signed bytes, 16: signed 16-bit,
// 32: words printed as signed), separated by one blank.
std::string FormatSignedValues(const void* data, uint32_t count, uint32_t bits);
