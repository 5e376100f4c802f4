/*
 * Makes the test inputs: synthetic music as samples, their byte form, a WAV image around such
 * bytes, and a file holding it. The results depend only on the arguments, apart from the temp
 * path, which contains the process id. Put and PutId append the little-endian numbers and chunk
 * names from which MakeWav builds its headers.
 */
#include "tests/fingerprint/test_audio.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::vector<int16_t> MakeMusic(uint32_t rate, uint32_t channels, uint32_t frames, uint32_t seed) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    uint32_t noise = seed * 2654435761u + 12345u;
    for (uint32_t f = 0; f < frames; ++f) {
        double t = static_cast<double>(f) / rate;
        for (uint32_t c = 0; c < channels; ++c) {
            double env = 0.6 + 0.4 * std::sin(2 * M_PI * (0.7 + 0.3 * c) * t);
            // The tones peak at 5000 + 3000 + 2000 and the noise adds at most 1639, so the sum
            // stays below 11640 and fits 16 bits without clipping.
            double v = 5000 * env * std::sin(2 * M_PI * (220.0 + 30 * c) * t) +
                       3000 * (0.5 + 0.5 * std::sin(2 * M_PI * 1.3 * t)) * std::sin(2 * M_PI * 660.0 * t) +
                       2000 * std::sin(2 * M_PI * (1500.0 + 200 * std::sin(2 * M_PI * 0.25 * t)) * t);
            // The generator steps once per sample, so channels get different noise. The upper 16
            // bits are used because the low bits of such a generator repeat after short periods.
            noise = noise * 1664525u + 1013904223u;
            v += static_cast<double>(static_cast<int32_t>(noise >> 16) - 32768) * 0.05;
            out[static_cast<size_t>(f) * channels + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return out;
}

std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Shifting an unsigned value gives the same order on any host: -2 becomes 0xFFFE and is
        // stored as FE FF.
        auto v = static_cast<uint16_t>(samples[i]);
        b[2 * i] = static_cast<uint8_t>(v);
        b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return b;
}

namespace {
void Put(std::vector<uint8_t>& o, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Takes exactly four characters, so "fmt " needs its trailing blank.
void PutId(std::vector<uint8_t>& o, const char* id) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(id[i]));
}
}  // namespace

std::vector<uint8_t> MakeWav(const std::vector<uint8_t>& data, uint16_t format_tag, uint32_t rate, uint16_t channels,
                             uint16_t bits, bool extensible, uint16_t sub_format) {
    std::vector<uint8_t> fmt;
    // Bits are rounded up to whole bytes: 12-bit stereo gives 2 x 2 = 4 bytes a frame.
    uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    // The extensible form ignores format_tag; its real format goes into the sub-format below.
    Put(fmt, extensible ? 0xFFFE : format_tag, 2);
    Put(fmt, channels, 2);
    Put(fmt, rate, 4);
    Put(fmt, rate * align, 4);
    Put(fmt, align, 2);
    Put(fmt, bits, 2);
    if (extensible) {
        // The extension holds 2 + 4 + 2 + 14 = 22 bytes, which brings the chunk to 40 with this
        // size field.
        Put(fmt, 22, 2);
        Put(fmt, bits, 2);       // valid bits
        Put(fmt, 0x3, 4);        // channel mask
        Put(fmt, sub_format, 2);  // sub-format GUID: the tag, then the fixed tail
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    std::vector<uint8_t> w;
    PutId(w, "RIFF");
    // Counts all that follows this field, including the pad byte: 400 data bytes with a 16-byte
    // format give 436.
    Put(w, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)), 4);
    PutId(w, "WAVE");
    PutId(w, "fmt ");
    Put(w, static_cast<uint32_t>(fmt.size()), 4);
    w.insert(w.end(), fmt.begin(), fmt.end());
    PutId(w, "data");
    Put(w, static_cast<uint32_t>(data.size()), 4);
    w.insert(w.end(), data.begin(), data.end());
    // Chunks are padded to an even length, but the data size above leaves the pad byte out.
    if (data.size() & 1) w.push_back(0);
    return w;
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/fp_test_" + std::to_string(getpid());
    // The result is ignored because the directory already exists from the second call on; a real
    // failure shows up when fopen fails and the path comes back empty.
    mkdir(dir.c_str(), 0700);
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
