// Cost of the text normaliser on typical titles and file names, beside ICU's NFKC case folding of the
// same strings as a yardstick, and of scoring a file against a 12-track disc.
#include <benchmark/benchmark.h>
#include <unicode/unorm2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/matching/fake_component.h"
#include "foundation/memory.h"
#include "matching/normalizer.h"
#include "matching/track_matcher.h"

namespace {

const std::vector<std::u16string> kTitles = {
    u"The Beatles",           u"Sgt. Pepper's Lonely Hearts Club Band", u"Beyoncé",
    u"Rock & Roll All Nite",  u"Sigur Rós - Ágætis byrjun",             u"R.E.M.",
    u"100% Pure Love",        u"I Will Survive (Remastered 2009)",      u"Les Misérables",
    u"Don't Stop Me Now",
};

const std::vector<std::u16string> kFileNames = {
    u"C:\\Music\\The Beatles\\Abbey Road\\01 - Come Together.mp3",
    u"/home/ann/Music/Sigur Rós/Takk/03 Glósóli.flac",
    u"D:\\Rips\\Various Artists - Now That's What I Call Music! 47 - CD2\\12_track.wma",
    u"/srv/media/Daft Punk/Discovery/07 - Superheroes (Radio Edit).ogg",
};

void Normalise(benchmark::State& state, const std::vector<std::u16string>& texts) {
    size_t units = 0;
    for (auto _ : state) {
        for (const std::u16string& text : texts) {
            char16_t* out = nullptr;
            const int rc = NormalizeTextW(text.c_str(), &out, nullptr, NORM_MATCHING_FLAGS);
            benchmark::DoNotOptimize(rc);
            std::free(out);
            units += text.size();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
    state.counters["units"] = benchmark::Counter(static_cast<double>(units), benchmark::Counter::kIsRate);
}

void IcuCaseFold(benchmark::State& state, const std::vector<std::u16string>& texts) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkcCasefold = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) {
        state.SkipWithError("no NFKC case folding");
        return;
    }
    UChar out[1024];
    size_t units = 0;
    for (auto _ : state) {
        for (const std::u16string& text : texts) {
            status = U_ZERO_ERROR;
            const int32_t n = unorm2_normalize(nfkcCasefold, text.c_str(), static_cast<int32_t>(text.size()), out,
                                               1024, &status);
            benchmark::DoNotOptimize(n);
            units += text.size();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
    state.counters["units"] = benchmark::Counter(static_cast<double>(units), benchmark::Counter::kIsRate);
}

void BM_NormaliseTitles(benchmark::State& state) { Normalise(state, kTitles); }
void BM_IcuCaseFoldTitles(benchmark::State& state) { IcuCaseFold(state, kTitles); }
void BM_NormaliseFileNames(benchmark::State& state) { Normalise(state, kFileNames); }
void BM_IcuCaseFoldFileNames(benchmark::State& state) { IcuCaseFold(state, kFileNames); }

BENCHMARK(BM_NormaliseTitles);
BENCHMARK(BM_IcuCaseFoldTitles);
BENCHMARK(BM_NormaliseFileNames);
BENCHMARK(BM_IcuCaseFoldFileNames);

// One file against every track of a 12-track disc, as the best-track search does: one Init, then
// SelectTrack and GetScore per track. The disc and tag are in-memory stand-ins.
void BM_TrackMatcherTwelveTracks(benchmark::State& state) {
    MemInit(nullptr, nullptr);
    fake::Ref<fake::Disc> disc;
    disc->artist = u"The Beatles";
    disc->title = u"Abbey Road";
    disc->tracks = {{u"Come Together", u""},    {u"Something", u""},      {u"Maxwell's Silver Hammer", u""},
                    {u"Oh! Darling", u""},      {u"Octopus's Garden", u""}, {u"I Want You (She's So Heavy)", u""},
                    {u"Here Comes the Sun", u""}, {u"Because", u""},        {u"You Never Give Me Your Money", u""},
                    {u"Sun King", u""},         {u"Mean Mr. Mustard", u""}, {u"Polythene Pam", u""}};
    disc->matched = 1;
    fake::Ref<fake::Tag> tag;
    tag->Artist = u"Beatles";
    tag->Title = u"Here Comes The Sun";
    const std::u16string file = u"C:\\Music\\The Beatles\\Abbey Road\\07 - Here Comes the Sun.mp3";
    for (auto _ : state) {
        CTrackMatcher matcher;
        matcher.Init(disc.p, SysAllocString(file.c_str()), tag.p);
        LONG best = 0;
        for (LONG n = 1; n <= 12; ++n) {
            LONG score = 0;
            matcher.SelectTrack(n);
            matcher.GetScore(&score);
            best = score > best ? score : best;
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 12));
}
BENCHMARK(BM_TrackMatcherTwelveTracks);

}  // namespace

BENCHMARK_MAIN();
