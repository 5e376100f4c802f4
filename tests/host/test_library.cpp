/*
 * Turns a seed into a repeatable, pseudo-musical piece and writes it as a stereo file through
 * libsndfile. Music draws tempo, root note and harmonic count from one generator, lays decaying
 * notes on a half-beat grid with a lower note under some of them, and scales the sum to a fixed
 * peak. WriteTrack applies the gain, derives both channels from that one signal, and sets any tags
 * before the audio goes out. A file that cannot be opened raises std::runtime_error.
 */
#include "tests/host/test_library.h"

#include <sndfile.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRate = 44100;

std::vector<float> Music(unsigned seed, double seconds) {
    std::mt19937 random(seed);
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> left(frames, 0.0f);
    // The draws share one generator, so adding or reordering any of them changes the piece that
    // every seed gives.
    const double beat = 60.0 / std::uniform_real_distribution<double>(80, 150)(random);
    const double root = 110.0 * std::pow(2.0, std::uniform_int_distribution<int>(0, 11)(random) / 12.0);
    const int scale[] = {0, 2, 4, 5, 7, 9, 11};
    std::uniform_int_distribution<int> degree(0, 13);
    const int harmonics = std::uniform_int_distribution<int>(2, 6)(random);
    auto tone = [&](size_t start, double freq, double length, double level, double decay) {
        // Cuts a note off at the end of the piece; one that starts beyond it gets no samples.
        const size_t n = std::min(frames - std::min(frames, start), static_cast<size_t>(length * kRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * M_PI * freq * h * t) / h;
            // The last factor is a 5 ms fade-in, which keeps the note from starting with a click.
            left[start + i] += static_cast<float>(level * v * std::exp(-t / decay) * std::min(1.0, t * 200));
        }
    };
    for (double at = 0; at < seconds; at += beat / 2) {
        const size_t start = static_cast<size_t>(at * kRate);
        const int d = degree(random);
        tone(start, root * 4 * std::pow(2.0, (scale[d % 7] + 12 * (d / 7)) / 12.0), beat, 0.15, beat * 0.4);
        if (static_cast<int>(at / beat * 2) % 4 == 0) {
            tone(start, root * std::pow(2.0, scale[d % 7] / 12.0), beat * 2, 0.25, beat);
        }
    }
    float peak = 1e-6f;
    for (float v : left) peak = std::max(peak, std::fabs(v));
    // A peak of 0.7 leaves about 3.1 dB before full scale, so a larger gainDb in WriteTrack goes
    // past 1.0.
    for (float& v : left) v *= 0.7f / peak;
    return left;
}

}  // namespace

void WriteTrack(const std::string& path, unsigned seed, double seconds, AudioFormat format, const TrackTags& tags,
                double gainDb) {
    std::vector<float> mono = Music(seed, seconds);
    const float gain = static_cast<float>(std::pow(10.0, gainDb / 20));
    std::vector<float> stereo(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        stereo[2 * i] = mono[i] * gain;
        stereo[2 * i + 1] = mono[i] * gain * 0.9f;
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    switch (format) {
        case AudioFormat::kWav16: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        case AudioFormat::kWavFloat: info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
        case AudioFormat::kFlac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
        case AudioFormat::kVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    // The title decides for all four tags: without one, artist, album and number are not written
    // either.
    if (!tags.title.empty()) {
        sf_set_string(file, SF_STR_TITLE, tags.title.c_str());
        sf_set_string(file, SF_STR_ARTIST, tags.artist.c_str());
        sf_set_string(file, SF_STR_ALBUM, tags.album.c_str());
        sf_set_string(file, SF_STR_TRACKNUMBER, tags.number.c_str());
    }
    sf_writef_float(file, stereo.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(file);
}
