// LibraryID over libraries of 10,000 and 100,000 file infos in folders of 10 (one album each; tracks 1-7
// tagged, every file with a fingerprint the stand-in knows), against a stand-in catalogue of 10,000
// albums, by folder (batches through the AlbumID core) and per file (the TrackID core). Reports files per
// second; the peer is TrackID run over the same files one by one, the per-file work either run must do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/standin_jobs.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "tests/support/com_objects.h"

using platform::BStr;
using platform::ComPtr;
using standin_jobs::U16;

namespace {

constexpr int kAlbums = 10000;
constexpr int kTracksPerAlbum = 10;
constexpr int kTaggedTracks = 7;
constexpr LONG kSources = FONOLIX_GET_FP_FROM_APP | FONOLIX_GET_TAG_FROM_APP;

// Track n's signature: 30 values, far from every other track's.
std::u16string Signature(int n) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        if (i) text += ' ';
        text += std::to_string((n * 37) % 30000 + i * 10 + (n / 30000) * 7);
    }
    return U16(text);
}

// Keeps the stand-in's call log short during a long run: it is cleared after every unit of work.
class LogClearingSink final : public StackObject<IDispatch> {
public:
    explicit LogClearingSink(IPoltControlStandInTest* test)
        : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}), test_(test) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == DISPID_LibraryIDListComplete || id == DISPID_TrackIDComplete) test_->ClearCallLog();
        return S_OK;
    }

private:
    IPoltControlStandInTest* test_;
};

// The stand-in with its catalogue and the manager, with a sink that keeps the call log short.
struct Setup : standin_jobs::StandIn {
    LogClearingSink* sink = nullptr;

    Setup() : StandIn(kAlbums, kTracksPerAlbum, Signature) {
        if (!manager) return;
        sink = new LogClearingSink(test.Get());
        ComPtr<IConnectionPointContainer> container;
        manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container));
        ComPtr<IConnectionPoint> point;
        container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point);
        DWORD cookie = 0;
        point->Advise(sink, &cookie);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// `files` file infos, 10 to a folder, each folder one album with its tracks in order.
std::vector<ComPtr<CPoltFileInfo>> Library(int files) {
    std::vector<ComPtr<CPoltFileInfo>> out;
    out.reserve(static_cast<size_t>(files));
    for (int n = 0; n < files; ++n) {
        const int album = (n / kTracksPerAlbum) % kAlbums, track = n % kTracksPerAlbum + 1;
        const std::string path = "/music/" + std::to_string(n / kTracksPerAlbum) + "/Artist " + std::to_string(album) +
                                 "/Album Number " + std::to_string(album) + "/" + (track < 10 ? "0" : "") +
                                 std::to_string(track) + " Song " + std::to_string(track) + ".mp3";
        out.push_back(
            standin_jobs::TrackFile(path, album, track, kTracksPerAlbum, track <= kTaggedTracks, Signature));
    }
    return out;
}

// Times queueing the library file by file (the host keeps no reference, so a file's results are
// released once they have been handed over) and `run` over it.
template <class Run>
void Measure(benchmark::State& state, Run run) {
    Setup& setup = TheSetup();
    if (!setup.manager) {
        state.SkipWithError("stand-in not loaded");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ComPtr<CPoltFileInfo>> library = Library(files);
        state.ResumeTiming();
        run(setup.manager.Get(), library);
        state.PauseTiming();
        setup.manager->LibraryIDClear();
        state.ResumeTiming();
    }
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void QueueAndStart(IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library, LONG options) {
    for (const ComPtr<CPoltFileInfo>& file : library) manager->LibraryIDAddFileInfo(file.Get());
    library.clear();
    manager->LibraryIDStart(options | kSources);
}

void LibraryByFolder(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library) {
        QueueAndStart(manager, library, FONOLIX_RETURN_SINGLE);
    });
}
void LibraryPerFile(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library) {
        QueueAndStart(manager, library, FONOLIX_RETURN_ALL);
    });
}
// Peer: TrackID of every file of the same library, one call per file.
void TrackIDEach(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library) {
        for (ComPtr<CPoltFileInfo>& file : library) {
            LONG code = 0;
            ComPtr<IPoltFileInfoList> results;
            manager->TrackID(file.Get(), FONOLIX_RETURN_SINGLE | kSources, &code, &results);
            file.Reset();
        }
    });
}

// One run each: a 100,000-file run takes minutes.
BENCHMARK(LibraryByFolder)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
BENCHMARK(LibraryPerFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
BENCHMARK(TrackIDEach)->Arg(10000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

}  // namespace
