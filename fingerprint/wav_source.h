// Audio sources for the fingerprinter: the format and the sample bytes of one file.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/riff.h"
#include "platform/types.h"

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual uint32_t GetSampleRate() const = 0;
    virtual uint32_t GetSampleSize() const = 0;  // bits per sample
    virtual uint32_t GetChannels() const = 0;
    virtual uint32_t GetDataSize() const = 0;  // bytes of sample data
    virtual uint32_t GetDurationMs() const = 0;
    virtual HRESULT Rewind() { return S_OK; }
    // The next block (at most 4096 bytes); length 0 at the end of the data.
    virtual HRESULT Read(const uint8_t** data, uint32_t* length) = 0;
    // Whether the samples are linear PCM (so that the engine may convert them).
    virtual bool IsLinearPcm() const = 0;
};

// The 18-byte WAVE format record, as stored.
struct WaveFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// Sample data come in reads of up to this many bytes, whole frames where the frame fits.
constexpr uint32_t kWavReadBlock = 65536;

// RIFF WAVE files: "fmt " then "data" inside the RIFF "WAVE" chunk, read through the platform's
// RIFF reader; sample data are never read past the "data" chunk.
class WavSource final : public AudioSource {
public:
    explicit WavSource(const char16_t* path);
    ~WavSource() override;
    WavSource(const WavSource&) = delete;
    WavSource& operator=(const WavSource&) = delete;

    uint32_t GetSampleRate() const override { return format_.samples_per_sec; }
    uint32_t GetSampleSize() const override { return format_.bits_per_sample; }
    uint32_t GetChannels() const override { return format_.channels; }
    uint32_t GetDataSize() const override { return data_size_; }
    uint32_t GetDurationMs() const override { return duration_; }
    HRESULT Rewind() override;
    HRESULT Read(const uint8_t** data, uint32_t* length) override;
    bool IsLinearPcm() const override;

    bool IsOpen() const { return file_ != nullptr; }
    const WaveFormat& format() const { return format_; }

private:
    bool Parse();

    HMMIO file_ = nullptr;
    WaveFormat format_{};
    uint16_t sub_format_tag_ = 0;  // first two bytes of the extensible form's sub-format GUID
    bool sub_format_is_standard_ = false;
    uint32_t duration_ = 0;
    uint32_t position_ = 0;
    uint32_t data_size_ = 0;
    uint32_t data_offset_ = 0;
    uint8_t buffer_[kWavReadBlock];
};

// True when the text ends in the suffix, compared ignoring case; false for NULL or a longer suffix.
bool EndsWithNoCase(const char16_t* text, const char16_t* suffix);
// A new WavSource for a name ending in ".wav", else NULL. The caller deletes it.
AudioSource* CreateAudioSourceForFile(const char16_t* path);
