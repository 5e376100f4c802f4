// Fingerprinting speed: a 30-second 44.1 kHz stereo WAV file through GetFileFingerprint, the same PCM
// streamed in 4096-byte writes, and the engine alone with a count of its allocations while feeding.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fingerprint/fingerprinter.h"
#include "fingerprint/fp_engine.h"
#include "foundation/memory.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace {

std::atomic<long> g_allocations{0};

constexpr uint32_t kRate = 44100, kSeconds = 30;
constexpr double kAnalysedSeconds = 156672.0 / 11025.0;  // what one fingerprint covers

const std::vector<uint8_t>& Pcm() {
    static const std::vector<uint8_t> pcm = [] {
        std::vector<uint8_t> b(static_cast<size_t>(kRate) * kSeconds * 4);
        uint32_t noise = 1;
        for (uint32_t f = 0; f < kRate * kSeconds; ++f) {
            double t = static_cast<double>(f) / kRate;
            for (int c = 0; c < 2; ++c) {
                noise = noise * 1664525u + 1013904223u;
                double v = 6000 * std::sin(2 * M_PI * (220 + 40 * c) * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 0.5 * t)) +
                           2500 * std::sin(2 * M_PI * 1234.5 * t) + (static_cast<int32_t>(noise >> 16) - 32768) * 0.05;
                auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v)));
                size_t i = (static_cast<size_t>(f) * 2 + c) * 2;
                b[i] = static_cast<uint8_t>(s);
                b[i + 1] = static_cast<uint8_t>(s >> 8);
            }
        }
        return b;
    }();
    return pcm;
}

void Put(std::vector<uint8_t>& o, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

const std::string& WavFile() {
    static const std::string path = [] {
        const std::vector<uint8_t>& pcm = Pcm();
        std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
        Put(w, static_cast<uint32_t>(36 + pcm.size()), 4);
        w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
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

void RealTime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(kAnalysedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

IPoltFonolixFingerprinter2* NewFingerprinter() {
    MemInit(nullptr, nullptr);
    IPoltFonolixFingerprinter2* fp = nullptr;
    CreateFingerprinterObject(IidOf<IPoltFonolixFingerprinter2>(), reinterpret_cast<void**>(&fp));
    return fp;
}

void BM_WavFile(benchmark::State& state) {
    IPoltFonolixFingerprinter2* fp = NewFingerprinter();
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
        long before = g_allocations.load();
        for (size_t pos = 0; pos < pcm.size(); pos += 4096)
            if (FpEngineFeedPcm(engine, pcm.data() + pos, 4096) != FP_STATUS_OK) break;
        allocations = g_allocations.load() - before;
        uint16_t vector[30];
        FpEngineGetVector(engine, vector, sizeof vector, nullptr, nullptr);
        benchmark::DoNotOptimize(vector);
        FpEngineDestroy(engine);
    }
    state.counters["allocations_while_feeding"] = static_cast<double>(allocations);
    RealTime(state);
    FpConfigFree(config);
}
BENCHMARK(BM_EngineFeed)->Unit(benchmark::kMillisecond);

}  // namespace

// Counts every allocation of the process, so the engine's feeding can be checked for none. The
// replacements pair malloc with free, which the compiler cannot see through operator new/delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
