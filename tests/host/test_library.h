// Test support: a small generated music library on disk, written with libsndfile.
#pragma once

#include <string>

struct TrackTags {
    std::string album, artist, title, number;  // all empty: an untagged file
};

enum class AudioFormat { kWav16, kWavFloat, kFlac, kVorbis };

// A music-like piece of `seconds` made from `seed` (notes, tempo and timbre follow from it), at
// 44.1 kHz stereo, `gainDb` louder or quieter, with tags where the format carries them.
void WriteTrack(const std::string& path, unsigned seed, double seconds, AudioFormat format, const TrackTags& tags = {},
                double gainDb = 0);
