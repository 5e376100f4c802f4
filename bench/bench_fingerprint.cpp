// Fingerprinting speed: a 30-second 44.1 kHz stereo WAV file through GetFileFingerprint, the same PCM
// streamed in 4096-byte writes, and the engine alone with a count of its allocations while feeding;
// against libchromaprint on the same PCM and the fpcalc program on the same file, in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "fingerprint/fingerprinter.h"
#include "fingerprint/fp_engine.h"
#include "foundation/memory.h"
#include "platform/bstr.h"
#include "platform/text.h"

#ifdef POLT_BENCH_CHROMAPRINT
#include <chromaprint.h>
#endif

// POSIX leaves this declaration to the program; the spawned peer gets this process's environment
// unchanged.
extern char** environ;

namespace {



constexpr uint32_t kRate = 44100, kSeconds = 30;
// About 14.21 s, less than half of the 30 s clip. Speeds are worked out from this figure and not
// from the clip's length.
constexpr double kAnalysedSeconds = 156672.0 / 11025.0;  // what one fingerprint covers

// Builds the clip on the first call and hands out the same buffer afterwards: 44,100 x 30 frames
// of 4 bytes, 5,292,000 bytes of little-endian 16-bit stereo. It mixes a swelling tone (220 Hz
// left, 260 Hz right), a steady 1234.5 Hz tone and faint noise. The noise starts from a constant,
// so the samples do not change from run to run.
const std::vector<uint8_t>& Pcm() {
    static const std::vector<uint8_t> pcm = [] {
        std::vector<uint8_t> b(static_cast<size_t>(kRate) * kSeconds * 4);
        uint32_t noise = 1;
        for (uint32_t f = 0; f < kRate * kSeconds; ++f) {
            double t = static_cast<double>(f) / kRate;
            for (int c = 0; c < 2; ++c) {
                // Unsigned arithmetic wraps, which the generator relies on. It steps once per
                // sample, so the two channels get different noise.
                noise = noise * 1664525u + 1013904223u;
                // The parts reach at most 6000 + 2500 + about 1638 = 10,138, well inside the
                // 16-bit range, so the narrowing below loses nothing.
                double v = 6000 * std::sin(2 * M_PI * (220 + 40 * c) * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 0.5 * t)) +
                           2500 * std::sin(2 * M_PI * 1234.5 * t) + (static_cast<int32_t>(noise >> 16) - 32768) * 0.05;
                auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v)));
                // Samples are interleaved: frame 3, right channel, is sample 7 and starts at byte
                // 14.
                size_t i = (static_cast<size_t>(f) * 2 + c) * 2;
                b[i] = static_cast<uint8_t>(s);
                b[i + 1] = static_cast<uint8_t>(s >> 8);
            }
        }
        return b;
    }();
    return pcm;
}

// Appends the low n bytes of v, lowest first, as WAV headers need: 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00.
void Put(std::vector<uint8_t>& o, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes the clip behind a 44-byte header to a temporary file on the first call; later calls only
// return the path. Nothing here deletes the file, and one already there under that name is
// overwritten.
const std::string& WavFile() {
    static const std::string path = [] {
        const std::vector<uint8_t>& pcm = Pcm();
        std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
        // The RIFF size leaves out its own 8-byte chunk header, so it is the other 36 header bytes
        // plus the samples: 5,292,036.
        Put(w, static_cast<uint32_t>(36 + pcm.size()), 4);
        w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        // The format chunk is 16 bytes long: format 1 (PCM), 2 channels, the sample rate, 176,400
        // bytes per second, 4 bytes per frame and 16 bits per sample.
        Put(w, 16, 4);
        Put(w, 1, 2);
        Put(w, 2, 2);
        Put(w, kRate, 4);
        Put(w, kRate * 4, 4);
        Put(w, 4, 2);
        Put(w, 16, 2);
        w.insert(w.end(), {'d', 'a', 't', 'a'});
        Put(w, static_cast<uint32_t>(pcm.size()), 4);
        w.insert(w.end(), pcm.begin(), pcm.end());
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_fingerprint_30s.wav";
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f) {
            std::fwrite(w.data(), 1, w.size(), f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

// Reports seconds of audio covered per second of measured time, since kIsRate divides the total by
// that time. 100 iterations in 2 s give 1421 / 2, about 710 times real time.
void RealTime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(kAnalysedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The caller owns the one reference returned and must Release it. MemInit comes before the
// creation on every call.
IPoltFonolixFingerprinter2* NewFingerprinter() {
    MemInit(nullptr, nullptr);
    IPoltFonolixFingerprinter2* fp = nullptr;
    CreateFingerprinterObject(IidOf<IPoltFonolixFingerprinter2>(), reinterpret_cast<void**>(&fp));
    return fp;
}

void BM_WavFile(benchmark::State& state) {
    IPoltFonolixFingerprinter2* fp = NewFingerprinter();
    // The first WavFile call builds and writes the clip. Doing it here keeps that work out of the
    // timed loop.
    platform::BStr path(platform::ToUtf16(WavFile()));
    for (auto _ : state) {
        IPoltFonolixFingerprint* out = nullptr;
        if (fp->GetFileFingerprint(path.Get(), &out) != S_OK || !out) {
            state.SkipWithError("GetFileFingerprint failed");
            break;
        }
        out->Release();
    }
    RealTime(state);
    fp->Release();
}
BENCHMARK(BM_WavFile)->Unit(benchmark::kMillisecond);

void BM_StreamPcm(benchmark::State& state) {
    IPoltFonolixFingerprinter2* fp = NewFingerprinter();
    const std::vector<uint8_t>& pcm = Pcm();
    for (auto _ : state) {
        // One fingerprinter serves all iterations, each with a stream of its own between Begin and
        // End.
        fp->BeginAudioStream(kRate, 16, 2);
        for (size_t pos = 0; pos < pcm.size(); pos += 4096)
            if (fp->WriteAudioData(const_cast<uint8_t*>(pcm.data() + pos), 4096) != S_OK) break;
        IPoltFonolixFingerprint* out = nullptr;
        if (fp->EndAudioStream(&out) != S_OK || !out) {
            state.SkipWithError("EndAudioStream failed");
            break;
        }
        out->Release();
    }
    RealTime(state);
    fp->Release();
}
BENCHMARK(BM_StreamPcm)->Unit(benchmark::kMillisecond);

// The engine alone; counts the allocations made while feeding (after start-up).
void BM_EngineFeed(benchmark::State& state) {
    FpConfig* config = FpConfigCreateDefault();
    const std::vector<uint8_t>& pcm = Pcm();
    long allocations = 0;
    for (auto _ : state) {
        FpEngine* engine = nullptr;
        FpEngineCreate(2, kRate, 16, config, &engine);
        // Read after FpEngineCreate, so the engine's start-up is not counted, and read again
        // before the vector is fetched. The counter reported is that of the last iteration.
        long before = AllocationCount();
        for (size_t pos = 0; pos < pcm.size(); pos += 4096)
            if (FpEngineFeedPcm(engine, pcm.data() + pos, 4096) != FP_STATUS_OK) break;
        allocations = AllocationCount() - before;
        uint16_t vector[30];
        // The size is passed in bytes: 30 values of 2 bytes are 60.
        FpEngineGetVector(engine, vector, sizeof vector, nullptr, nullptr);
        benchmark::DoNotOptimize(vector);
        FpEngineDestroy(engine);
    }
    state.counters["allocations_while_feeding"] = static_cast<double>(allocations);
    RealTime(state);
    FpConfigFree(config);
}
BENCHMARK(BM_EngineFeed)->Unit(benchmark::kMillisecond);

// Wall time of one call of job. The steady clock does not jump when the system time is changed.
double Seconds(const std::function<void()>& job) {
    auto t0 = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Heap and allocations of the first file fingerprint of a new fingerprinter, and of one more once
// the first has set everything up.
void BM_WavFileHeap(benchmark::State& state) {
    IPoltFonolixFingerprinter2* fp = NewFingerprinter();
    platform::BStr path(platform::ToUtf16(WavFile()));
    long allocations = 0, peak = 0;
    {
        // A second object, so that fp plays no part in the first-file figures. It is created
        // before the counters are read, which leaves its construction out.
        IPoltFonolixFingerprinter2* first = NewFingerprinter();
        IPoltFonolixFingerprint* out = nullptr;
        long before = AllocationCount(), base = HeapInUse();
        // The peak restarts from the bytes held now, so HeapPeak() - base is what the call adds at
        // its highest point: a base of 10 MB and a peak of 12 MB give 2048 kB, whatever the clip
        // itself occupies.
        ResetHeapPeak();
        if (first->GetFileFingerprint(path.Get(), &out) == S_OK && out) out->Release();
        state.counters["first_allocations"] = static_cast<double>(AllocationCount() - before);
        state.counters["first_peak_heap_kb"] = static_cast<double>(HeapPeak() - base) / 1024.0;
        first->Release();
    }
    for (auto _ : state) {
        IPoltFonolixFingerprint* out = nullptr;
        long before = AllocationCount(), base = HeapInUse();
        ResetHeapPeak();
        if (fp->GetFileFingerprint(path.Get(), &out) != S_OK || !out) {
            state.SkipWithError("GetFileFingerprint failed");
            break;
        }
        // Overwritten on each pass, so the counters below describe the last iteration, when fp has
        // already handled the earlier files.
        allocations = AllocationCount() - before;
        peak = HeapPeak() - base;
        out->Release();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["peak_heap_kb"] = static_cast<double>(peak) / 1024.0;
    fp->Release();
}
BENCHMARK(BM_WavFileHeap)->Unit(benchmark::kMillisecond);

// *taken: the PCM bytes written until the fingerprint was complete.
double StreamOnce(IPoltFonolixFingerprinter2* fp, size_t* taken) {
    // Fetched outside the timed job, so building the clip can never count as streaming time.
    const std::vector<uint8_t>& pcm = Pcm();
    return Seconds([&] {
        fp->BeginAudioStream(kRate, 16, 2);
        size_t pos = 0;
        while (pos < pcm.size()) {
            HRESULT hr = fp->WriteAudioData(const_cast<uint8_t*>(pcm.data() + pos), 4096);
            // Moves on before the result is checked, so the piece that ended the stream is
            // included: a stop at the third write gives 12,288.
            pos += 4096;
            if (hr != S_OK) break;
        }
        *taken = pos;
        IPoltFonolixFingerprint* out = nullptr;
        if (fp->EndAudioStream(&out) == S_OK && out) out->Release();
    });
}

// Takes total seconds over all iterations and reports the mean in milliseconds: 3 s over 200
// iterations is 15 ms. A ratio below 1 means ours was faster; 0 stands for a peer without any
// measured time.
void Ratio(benchmark::State& state, double ours, double peer) {
    state.counters["ours_ms"] = benchmark::Counter(1e3 * ours / static_cast<double>(state.iterations()));
    state.counters["peer_ms"] = benchmark::Counter(1e3 * peer / static_cast<double>(state.iterations()));
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

// Google Benchmark calls Min and Max with one value per repetition, and only when there are at
// least two repetitions. Both dereference the found element, so v must not be empty.
template <typename T>
T Min(const std::vector<T>& v) { return *std::min_element(v.begin(), v.end()); }
template <typename T>
T Max(const std::vector<T>& v) { return *std::max_element(v.begin(), v.end()); }

#ifdef POLT_BENCH_CHROMAPRINT
// Ours and libchromaprint, one after the other in each iteration, on the same PCM in the same
// 4096-byte pieces: the first 14.2 s, which is what ours takes before its fingerprint is complete.
void BM_VsChromaprintPcm(benchmark::State& state) {
    IPoltFonolixFingerprinter2* fp = NewFingerprinter();
    const std::vector<uint8_t>& pcm = Pcm();
    std::vector<int16_t> samples(pcm.size() / 2);
    // Copied rather than read through a cast pointer, which would break the aliasing rules. The
    // bytes are little-endian, so the values match on a little-endian machine.
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    // One context serves all iterations; chromaprint_start begins a new fingerprint in it each
    // time.
    ChromaprintContext* ctx = chromaprint_new(CHROMAPRINT_ALGORITHM_DEFAULT);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        size_t taken = 0;
        ours += StreamOnce(fp, &taken);
        // Bytes become 16-bit samples, both channels counted: 12,288 bytes are 6,144 samples. The
        // peer thus gets as much audio as ours took in this very iteration.
        const size_t count = std::min(samples.size(), taken / 2);
        peer += Seconds([&] {
            chromaprint_start(ctx, kRate, 2);
            // 2048 samples are 1024 stereo frames, or 4096 bytes, the same piece size as ours.
            for (size_t pos = 0; pos < count; pos += 2048)
                chromaprint_feed(ctx, samples.data() + pos, static_cast<int>(std::min<size_t>(2048, count - pos)));
            chromaprint_finish(ctx);
            char* text = nullptr;
            // The text is allocated by the library and has to go back through its own dealloc
            // function.
            if (chromaprint_get_fingerprint(ctx, &text)) chromaprint_dealloc(text);
        });
    }
    Ratio(state, ours, peer);
    chromaprint_free(ctx);
    fp->Release();
}
BENCHMARK(BM_VsChromaprintPcm)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min<double>)->ComputeStatistics("max", Max<double>);
#endif

#ifdef POLT_BENCH_FPCALC
// Ours on the WAV file in process against the fpcalc program (start-up included) on the same file,
// told to take 14 s: a little less than the 14.2 s ours reads.
void BM_VsFpcalcFile(benchmark::State& state) {
    IPoltFonolixFingerprinter2* fp = NewFingerprinter();
    platform::BStr path(platform::ToUtf16(WavFile()));
    std::string file = WavFile();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        ours += Seconds([&] {
            IPoltFonolixFingerprint* out = nullptr;
            if (fp->GetFileFingerprint(path.Get(), &out) == S_OK && out) out->Release();
        });
        peer += Seconds([&] {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Sends the child's standard output to /dev/null, so its fingerprint does not mix with
            // the benchmark's report.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            // posix_spawn takes pointers to non-const char, hence the casts, and finds the end of
            // the list by the null.
            char* argv[] = {const_cast<char*>(POLT_BENCH_FPCALC), const_cast<char*>("-length"), const_cast<char*>("14"),
                            const_cast<char*>(file.c_str()), nullptr};
            pid_t pid = 0;
            if (posix_spawn(&pid, POLT_BENCH_FPCALC, &actions, nullptr, argv, environ) == 0) {
                int status = 0;
                // Waiting inside the timed job makes the figure cover the child's whole life; it
                // also reaps the child, so no zombies pile up over the iterations.
                waitpid(pid, &status, 0);
            }
            posix_spawn_file_actions_destroy(&actions);
        });
    }
    Ratio(state, ours, peer);
    fp->Release();
}
BENCHMARK(BM_VsFpcalcFile)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min<double>)->ComputeStatistics("max", Max<double>);
#endif

}  // namespace
