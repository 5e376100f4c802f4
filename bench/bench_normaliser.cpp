// Cost of the text normaliser on typical titles and file names, beside ICU's NFKC case folding of the
// same strings as a yardstick, and of scoring a file against a 12-track disc of the stand-in component.
#include <benchmark/benchmark.h>
#include <unicode/unorm2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <climits>

#include "foundation/memory.h"
#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "matching/normalizer.h"
#include "matching/track_matcher.h"
#include "module/exports.h"
#include "platform/bstr.h"
#include "platform/library.h"
#include "tests/support/sibling_path.h"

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

// The stand-in music-data component, loaded from the benchmark's folder as the module loads it.
HMODULE StandIn() {
    static HMODULE handle = LoadLibraryA(SiblingPath("libPoltControlStandIn.so").c_str());
    return handle;
}

template <class T>
T* CreateStandIn(REFCLSID clsid) {
    using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getObject = reinterpret_cast<GetObjectFn>(reinterpret_cast<void*>(GetProcAddress(StandIn(), "DllGetObject")));
    T* object = nullptr;
    if (getObject) getObject(clsid, IidOf<T>(), reinterpret_cast<void**>(&object));
    return object;
}

// One file against every track of a 12-track disc of the stand-in component, as the best-track search
// does: one Init, then SelectTrack and GetScore per track.
void BM_TrackMatcherTwelveTracks(benchmark::State& state) {
    MemInit(nullptr, nullptr);
    auto* test = StandIn() ? CreateStandIn<IPoltControlStandInTest>(CLSID_PoltControlStandInTest) : nullptr;
    if (!test) {
        state.SkipWithError("stand-in component not found");
        return;
    }
    DllSetPoltHINST(StandIn());
    auto b = [](const char16_t* text) { return platform::BStr(text); };
    test->Reset();
    test->AddAlbum(b(u"AR").Get(), b(u"Abbey Road").Get(), b(u"The Beatles").Get(), 0, b(u"").Get(), b(u"12").Get());
    const char16_t* titles[12] = {u"Come Together", u"Something", u"Maxwell's Silver Hammer", u"Oh! Darling",
                                  u"Octopus's Garden", u"I Want You (She's So Heavy)", u"Here Comes the Sun",
                                  u"Because", u"You Never Give Me Your Money", u"Sun King", u"Mean Mr. Mustard",
                                  u"Polythene Pam"};
    for (int i = 0; i < 12; ++i) {
        const std::u16string id = u"AR" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        test->AddTrack(b(u"AR").Get(), platform::BStr(id).Get(), b(titles[i]).Get(), b(u"").Get(), b(u"").Get());
    }
    IPoltDisc* disc = nullptr;
    test->MakeDisc(b(u"AR").Get(), 1, 1, &disc);
    IPoltTag* tag = CreateStandIn<IPoltTag>(CLSID_PoltTag);
    if (!disc || !tag) {
        state.SkipWithError("no disc or tag from the stand-in component");
        return;
    }
    tag->put_Artist(b(u"Beatles").Get());
    tag->put_Title(b(u"Here Comes The Sun").Get());
    const std::u16string file = u"/music/The Beatles/Abbey Road/07 - Here Comes the Sun.mp3";
    for (auto _ : state) {
        CTrackMatcher matcher;
        matcher.Init(disc, SysAllocString(file.c_str()), tag);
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
    tag->Release();
    disc->Release();
    test->Reset();
    test->Release();
}
BENCHMARK(BM_TrackMatcherTwelveTracks);

}  // namespace
