// The stand-in catalogue's waveform lookup over 100,000 tracks, against the same scan over
// signatures kept one vector per track (the layout the catalogue used before its signature table).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "control/catalogue.h"

namespace {

constexpr size_t kTracks = 100000;
constexpr size_t kTracksPerAlbum = 10;

std::vector<std::vector<int>> Signatures() {
    // The fixed seed gives both benchmarks the same signatures, so they scan equal data.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 7000);
    std::vector<std::vector<int>> out(kTracks, std::vector<int>(standin::kSignatureLength));
    for (auto& s : out)
        for (int& v : s) v = value(random);
    return out;
}

// Adds shift to each value and writes it in decimal with a space after it: {5, 9} with shift 20
// becomes "25 29 ". The text is pure ASCII, so widening it char by char gives valid UTF-16.
std::u16string Text(const std::vector<int>& values, int shift) {
    std::string text;
    for (int v : values) text += std::to_string(v + shift) + " ";
    return std::u16string(text.begin(), text.end());
}

void CatalogueLookup(benchmark::State& state) {
    const auto signatures = Signatures();
    standin::Catalogue catalogue;
    for (size_t a = 0; a < kTracks / kTracksPerAlbum; ++a) {
        standin::AlbumData album;
        album.id = u"A" + std::u16string(Text({static_cast<int>(a)}, 0));
        for (size_t t = 0; t < kTracksPerAlbum; ++t) {
            standin::TrackData track;
            track.signature = signatures[a * kTracksPerAlbum + t];
            album.tracks.push_back(std::move(track));
        }
        catalogue.AddAlbum(std::move(album));
    }
    const std::u16string query = Text(signatures[kTracks / 2], 20);  // 600 from one track
    const standin::WaveformRules rules;
    for (auto _ : state) {
        auto answer = catalogue.LookupWaveform(query, rules);
        benchmark::DoNotOptimize(answer);
    }
    // Items are tracks scanned, in both benchmarks, so their item rates compare directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTracks));
}
BENCHMARK(CatalogueLookup)->Unit(benchmark::kMicrosecond);

// Peer: the same nearest-signature scan over one heap vector per track.
void PerTrackVectorsLookup(benchmark::State& state) {
    const auto signatures = Signatures();
    std::vector<int> query = signatures[kTracks / 2];
    // The same query as the catalogue gets, but already as integers, so this loop has no text to
    // parse.
    for (int& v : query) v += 20;
    for (auto _ : state) {
        // -1 means no distance yet, which no real sum can equal. The strict comparison below keeps
        // the first of several equally near tracks, and each signature is summed in full, with no
        // early exit.
        long nearest = -1;
        size_t best = 0;
        for (size_t r = 0; r < signatures.size(); ++r) {
            long sum = 0;
            for (size_t i = 0; i < standin::kSignatureLength; ++i) sum += std::labs(static_cast<long>(query[i]) - signatures[r][i]);
            if (nearest < 0 || sum < nearest) {
                nearest = sum;
                best = r;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTracks));
}
BENCHMARK(PerTrackVectorsLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
