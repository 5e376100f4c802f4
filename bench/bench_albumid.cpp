// AlbumID over lists of 200, 1,000 and 5,000 files (albums of 10 tracks; tracks 1-7 tagged, 8-10 without a
// tag; every file with a fingerprint the stand-in knows), in both return modes, against the stand-in.
// Reports the time per run and the component calls per file; the peer is TrackID run over the same files
// one by one, the per-file work that an album run must at least do.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/manager.h"
#include "idl/fileinfolists.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolist.h"
#include "bench/standin_jobs.h"

using platform::BStr;
using platform::ComPtr;
using standin_jobs::U16;

namespace {

constexpr int kTracksPerAlbum = 10;
constexpr int kTaggedTracks = 7;

// The signature of track `n` of the catalogue: 30 values, far from every other track's.
std::u16string Signature(int n) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        if (i) text += ' ';
        text += std::to_string(n * 5000 + i * 10);
    }
    return U16(text);
}

// The stand-in and an initialised manager, made once per process; the catalogue holds the largest library.
using Setup = standin_jobs::StandIn;

Setup& TheSetup() {
    static Setup setup(500, kTracksPerAlbum, Signature);
    return setup;
}

// `files` files of files / 10 albums, every album's tracks in order.
ComPtr<CPoltFileInfoList> Library(int files) {
    ComPtr<CPoltFileInfoList> list;
    CPoltFileInfoList::Create(&list);
    for (int n = 0; n < files; ++n) {
        const int album = n / kTracksPerAlbum, track = n % kTracksPerAlbum + 1;
        const std::string path = "/music/Artist " + std::to_string(album) + "/Album Number " + std::to_string(album) +
                                 "/" + (track < 10 ? "0" : "") + std::to_string(track) + " Song " +
                                 std::to_string(track) + ".mp3";
        list->AddFileInfo(
            standin_jobs::TrackFile(path, album, track, kTracksPerAlbum, track <= kTaggedTracks, Signature).Get());
    }
    return list;
}

LONG CallLogSize() {
    LONG n = 0;
    TheSetup().test->GetCallLogSize(&n);
    return n;
}

constexpr LONG kSources = FONOLIX_GET_FP_FROM_APP | FONOLIX_GET_TAG_FROM_APP;

// Times `work` on a fresh library of state.range(0) files per iteration; counts the component calls.
template <class Work>
void Measure(benchmark::State& state, Work work) {
    Setup& setup = TheSetup();
    if (!setup.manager) {
        state.SkipWithError("stand-in not loaded");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    double calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<CPoltFileInfoList> list = Library(files);
        setup.test->ClearCallLog();
        state.ResumeTiming();
        work(setup.manager.Get(), list.Get(), files);
        state.PauseTiming();
        calls += CallLogSize();
        list.Reset();
        state.ResumeTiming();
    }
    state.counters["calls_per_file"] = calls / static_cast<double>(state.iterations()) / files;
}

void RunAlbumID(benchmark::State& state, LONG returnMode) {
    LONG code = 0;
    Measure(state, [&](IPOLTFonolixManager3* manager, CPoltFileInfoList* list, int) {
        ComPtr<IPoltFileInfoLists> lists;
        manager->AlbumID(list, returnMode | kSources, &code, &lists);
    });
    state.counters["code"] = code;
}

void AlbumIDSingle(benchmark::State& state) { RunAlbumID(state, FONOLIX_RETURN_SINGLE); }
void AlbumIDAll(benchmark::State& state) { RunAlbumID(state, FONOLIX_RETURN_ALL); }
BENCHMARK(AlbumIDSingle)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AlbumIDAll)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: TrackID of every file of the same list, one call per file.
void TrackIDEach(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, CPoltFileInfoList* list, int files) {
        for (LONG i = 1; i <= files; ++i) {
            ComPtr<IPoltFileInfo> info;
            list->GetFileInfo(i, &info);
            LONG code = 0;
            ComPtr<IPoltFileInfoList> results;
            manager->TrackID(info.Get(), FONOLIX_RETURN_SINGLE | kSources, &code, &results);
        }
    });
}
BENCHMARK(TrackIDEach)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
