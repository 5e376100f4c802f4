// Cost of the text normaliser on typical titles and file names, beside ICU's NFKC case folding of the
// same strings as a yardstick (both writing into a reused buffer, timed side by side in one benchmark
// for the ratio), and of scoring a file against a 12-track disc of the stand-in component.
#include <benchmark/benchmark.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <climits>

#include "bench/alloc_counter.h"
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

// Plain ASCII, accented letters, symbols, dotted initials and a bracketed addition: the per-item
// figures are averages over this mix, so changing an entry shifts them.
const std::vector<std::u16string> kTitles = {
    u"The Beatles",           u"Sgt. Pepper's Lonely Hearts Club Band", u"Beyoncé",
    u"Rock & Roll All Nite",  u"Sigur Rós - Ágætis byrjun",             u"R.E.M.",
    u"100% Pure Love",        u"I Will Survive (Remastered 2009)",      u"Les Misérables",
    u"Don't Stop Me Now",
};

// Windows and Unix paths, with the track number written in several ways.
const std::vector<std::u16string> kFileNames = {
    u"C:\\Music\\The Beatles\\Abbey Road\\01 - Come Together.mp3",
    u"/home/ann/Music/Sigur Rós/Takk/03 Glósóli.flac",
    u"D:\\Rips\\Various Artists - Now That's What I Call Music! 47 - CD2\\12_track.wma",
    u"/srv/media/Daft Punk/Discovery/07 - Superheroes (Radio Edit).ogg",
};

// Both write into a reused buffer of 1024 units.
void NormaliseAll(const std::vector<std::u16string>& texts, char16_t* out) {
    for (const std::u16string& text : texts) {
        const int rc = NormalizeTextWInto(text.c_str(), out, 1024, nullptr, NORM_MATCHING_FLAGS, nullptr);
        benchmark::DoNotOptimize(rc);
    }
}

// ICU owns the shared instance, so callers must not close it. Null means that ICU could not supply
// it, and both users then skip their benchmark.
const UNormalizer2* NfkcCasefold() {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFKCCasefoldInstance(&status);
    return U_FAILURE(status) ? nullptr : n;
}

void IcuAll(const UNormalizer2* n, const std::vector<std::u16string>& texts, UChar* out) {
    for (const std::u16string& text : texts) {
        // Reset for each text, because ICU functions return at once when handed a failed status:
        // one failure would turn the remaining calls into no-ops.
        UErrorCode status = U_ZERO_ERROR;
        const int32_t k = unorm2_normalize(n, text.c_str(), static_cast<int32_t>(text.size()), out, 1024, &status);
        benchmark::DoNotOptimize(k);
    }
}

void Normalise(benchmark::State& state, const std::vector<std::u16string>& texts) {
    char16_t out[1024];
    NormaliseAll(texts, out);  // the first call sets up the tables and the thread's buffers
    // Read after the warm-up call, so one-time set-up does not show in the allocations per call.
    const long before = AllocationCount();
    for (auto _ : state) NormaliseAll(texts, out);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
    // One iteration makes a call per text. With 10 titles, 1000 iterations are 10,000 calls, and
    // 20,000 allocations would be reported as 2.
    state.counters["allocations_per_call"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations() * texts.size());
}

void IcuCaseFold(benchmark::State& state, const std::vector<std::u16string>& texts) {
    const UNormalizer2* n = NfkcCasefold();
    if (!n) {
        state.SkipWithError("no NFKC case folding");
        return;
    }
    UChar out[1024];
    for (auto _ : state) IcuAll(n, texts, out);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

// Ours and ICU's, one after the other in every iteration: the ratio of their times in one run.
void VsIcu(benchmark::State& state, const std::vector<std::u16string>& texts) {
    const UNormalizer2* n = NfkcCasefold();
    if (!n) {
        state.SkipWithError("no NFKC case folding");
        return;
    }
    char16_t ours_out[1024];
    UChar icu_out[1024];
    // Untimed warm-up, so that the first measured round does not pay for our set-up.
    NormaliseAll(texts, ours_out);
    double ours = 0, icu = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // 100 passes between clock readings make the cost of reading the clock negligible: with
        // the ten titles, each side does 1000 calls per reading. Taking turns within an iteration
        // exposes both sides to much the same machine load.
        for (int r = 0; r < 100; ++r) NormaliseAll(texts, ours_out);
        auto t1 = Clock::now();
        for (int r = 0; r < 100; ++r) IcuAll(n, texts, icu_out);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        icu += std::chrono::duration<double>(t2 - t1).count();
    }
    // Turns total seconds into nanoseconds per call: 50 iterations over ten titles are 50,000
    // calls, so 0.5 s becomes 10,000 ns.
    const double calls = 100.0 * static_cast<double>(state.iterations() * texts.size());
    state.counters["ours_ns"] = 1e9 * ours / calls;
    state.counters["icu_ns"] = 1e9 * icu / calls;
    state.counters["ratio"] = icu > 0 ? ours / icu : 0;
}

// Min and Max summarise the values of the repetitions and need at least one.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_NormaliseTitles(benchmark::State& state) { Normalise(state, kTitles); }
void BM_IcuCaseFoldTitles(benchmark::State& state) { IcuCaseFold(state, kTitles); }
void BM_NormaliseFileNames(benchmark::State& state) { Normalise(state, kFileNames); }
void BM_IcuCaseFoldFileNames(benchmark::State& state) { IcuCaseFold(state, kFileNames); }

BENCHMARK(BM_NormaliseTitles);
BENCHMARK(BM_IcuCaseFoldTitles);
BENCHMARK(BM_NormaliseFileNames);
BENCHMARK(BM_IcuCaseFoldFileNames);

void BM_NormaliseVsIcuTitles(benchmark::State& state) { VsIcu(state, kTitles); }
void BM_NormaliseVsIcuFileNames(benchmark::State& state) { VsIcu(state, kFileNames); }
BENCHMARK(BM_NormaliseVsIcuTitles)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);
BENCHMARK(BM_NormaliseVsIcuFileNames)->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);

// The stand-in music-data component, loaded from the benchmark's folder as the module loads it.
HMODULE StandIn() {
    // Loaded on the first call only. The result is kept even if it is null, so a failed load is
    // not tried again, and nothing here unloads the library while its objects are in use.
    static HMODULE handle = LoadLibraryA(SiblingPath("libPoltControlStandIn.so").c_str());
    return handle;
}

// Asks the component for clsid through the interface that T names, so the pointer written always
// matches T. The result stays null when the export is not found. The caller owns the reference.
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
    // The handle is checked first, since CreateStandIn looks up its export in that library.
    auto* test = StandIn() ? CreateStandIn<IPoltControlStandInTest>(CLSID_PoltControlStandInTest) : nullptr;
    if (!test) {
        state.SkipWithError("stand-in component not found");
        return;
    }
    DllSetPoltHINST(StandIn());
    // The BStr made here is a temporary that lives until the end of the full expression, so the
    // pointer from Get() stays valid during the call it is passed to, but must not be stored
    // beyond it.
    auto b = [](const char16_t* text) { return platform::BStr(text); };
    test->Reset();
    test->AddAlbum(b(u"AR").Get(), b(u"Abbey Road").Get(), b(u"The Beatles").Get(), 0, b(u"").Get(), b(u"12").Get());
    const char16_t* titles[12] = {u"Come Together", u"Something", u"Maxwell's Silver Hammer", u"Oh! Darling",
                                  u"Octopus's Garden", u"I Want You (She's So Heavy)", u"Here Comes the Sun",
                                  u"Because", u"You Never Give Me Your Money", u"Sun King", u"Mean Mr. Mustard",
                                  u"Polythene Pam"};
    for (int i = 0; i < 12; ++i) {
        // The ids run from ARa to ARl; "Here Comes the Sun", at index 6, gets ARg and is track 7.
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
    // The tag is close to track 7 but not identical: the artist lacks "The" and the title has a
    // capital "The". The file name below carries the number 07 and the exact title.
    tag->put_Artist(b(u"Beatles").Get());
    tag->put_Title(b(u"Here Comes The Sun").Get());
    const std::u16string file = u"/music/The Beatles/Abbey Road/07 - Here Comes the Sun.mp3";
    long per_track = 0;  // allocations of one more track once the matcher holds its buffers
    for (auto _ : state) {
        // A new matcher for each iteration, so the time includes its construction and Init as well
        // as the twelve scores.
        CTrackMatcher matcher;
        matcher.Init(disc, SysAllocString(file.c_str()), tag);
        LONG best = 0;
        // Tracks are numbered from 1. SelectTrack has to come before GetScore, which takes no
        // track number of its own.
        for (LONG n = 1; n <= 12; ++n) {
            LONG score = 0;
            const long before = AllocationCount();
            matcher.SelectTrack(n);
            matcher.GetScore(&score);
            // By the twelfth track the matcher has been through eleven others, so growth of its
            // buffers on earlier tracks is left out.
            if (n == 12) per_track = AllocationCount() - before;
            best = score > best ? score : best;
        }
        benchmark::DoNotOptimize(best);
    }
    // An item is one scored track, so the item rate is twelve times the iteration rate.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 12));
    state.counters["allocations_per_track"] = static_cast<double>(per_track);
    tag->Release();
    disc->Release();
    test->Reset();
    test->Release();
}
BENCHMARK(BM_TrackMatcherTwelveTracks);

}  // namespace
