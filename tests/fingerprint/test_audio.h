// Deterministic test audio and small WAV files for the fingerprint tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved 16-bit PCM: tones whose loudness changes over time plus noise, different per channel,
// loud from the first sample. `seed` varies the noise.
std::vector<int16_t> MakeMusic(uint32_t rate, uint32_t channels, uint32_t frames, uint32_t seed = 1);

// Little-endian bytes of the samples.
std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples);

// A RIFF WAVE image: "fmt " (16 bytes, or 40 for the extensible form) then "data".
std::vector<uint8_t> MakeWav(const std::vector<uint8_t>& data, uint16_t format_tag, uint32_t rate, uint16_t channels,
                             uint16_t bits, bool extensible = false, uint16_t sub_format = 1);
// Writes bytes to a fresh file under the test temp dir; returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
