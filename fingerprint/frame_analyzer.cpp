#include "fingerprint/frame_analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

struct EqPoint {
    float hz, gain;
};
constexpr EqPoint kEqualiser[10] = {{2320, 1.0f},   {2380, 1.016f}, {2420, 1.04f},  {2460, 1.086f}, {2500, 1.135f},
                                    {2540, 1.175f}, {2580, 1.111f}, {2620, 1.437f}, {2660, 1.705f}, {2700, 1.943f}};

void ApplyEqualiser(float* X, uint32_t N, float bin_width) {
    for (int s = 0; s < 9; ++s) {
        float ga = 1.0f + 0.675f * (kEqualiser[s].gain - 1.0f);
        float gb = 1.0f + 0.675f * (kEqualiser[s + 1].gain - 1.0f);
        double ka = std::trunc(static_cast<double>(kEqualiser[s].hz) / bin_width);
        double kb = std::trunc(static_cast<double>(kEqualiser[s + 1].hz) / bin_width);
        if (!(ka >= 0) || ka > N || kb > N || kb - ka < 1) continue;
        auto a = static_cast<uint32_t>(ka), b = static_cast<uint32_t>(kb);
        float step = static_cast<float>(static_cast<double>(gb - ga) / (kb - ka));
        for (uint32_t i = 0; i < b - a; ++i) X[a + i] *= ga + static_cast<float>(i) * step;
    }
}

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
uint32_t GetU32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void PutF32(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}
float GetF32(const uint8_t* p) {
    uint32_t v = GetU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

bool AppendRecord(FrameAnalyzer* a, const float* energy, const float* rms) {
    try {
        a->energy.insert(a->energy.end(), energy, energy + a->bands);
        a->rms.insert(a->rms.end(), rms, rms + a->bands);
    } catch (const std::bad_alloc&) {
        a->energy.resize(static_cast<size_t>(a->frames_held) * a->bands);
        a->rms.resize(static_cast<size_t>(a->frames_held) * a->bands);
        return false;
    }
    ++a->frames_held;
    a->vector_ready = false;
    return true;
}

// trunc(v x scale), kept as its low 16 bits; a value that is not a number (raw frames loaded from
// outside may hold any bits) counts as 0.
uint16_t Quantise(float v, uint32_t scale) {
    float x = v * static_cast<float>(scale);
    if (!(x >= 0.0f) || !(x < 1.8e19f)) return 0;
    return static_cast<uint16_t>(static_cast<uint64_t>(x));
}

void ComputeVector(FrameAnalyzer* a) {
    const uint32_t B = a->bands, n = a->frames_held;
    std::vector<float> e(B, 0.0f), s(B, 0.0f);
    for (uint32_t b = 0; b < B; ++b) {
        float E = 0.0f, R = 0.0f;
        for (uint32_t f = 0; f < n; ++f) {
            E += a->energy[static_cast<size_t>(f) * B + b];
            R += a->rms[static_cast<size_t>(f) * B + b];
        }
        e[b] = n ? std::sqrt(E / static_cast<float>(n)) : 0.0f;
        if (n >= 2) {
            float mean = R / static_cast<float>(n), sq = 0.0f;
            for (uint32_t f = 0; f < n; ++f) {
                float d = a->rms[static_cast<size_t>(f) * B + b] - mean;
                sq += d * d;
            }
            s[b] = std::sqrt(sq / static_cast<float>(n - 1));
        }
    }
    // A half whose sum is 0 (no frames, no energy, identical frames) stays 0 rather than 0/0.
    float se = 0.0f, ss = 0.0f;
    for (uint32_t b = 0; b < B; ++b) {
        se += e[b];
        ss += s[b];
    }
    for (uint32_t b = 0; b < B; ++b) {
        float ve = se > 0 ? e[b] / se : 0.0f;
        float vs = ss > 0 ? s[b] / ss : 0.0f;
        a->vector[b] = Quantise(ve, a->scale);
        a->vector[B + b] = Quantise(vs, a->scale);
    }
    a->vector_ready = true;
}

}  // namespace

FrameAnalyzer::~FrameAnalyzer() {
    ResamplerDestroy(half_resampler);
    DctPlanDestroy(dct);
}

FrameAnalyzer* FrameAnalyzerCreate(const FpConfig* config) {
    if (!config || config->log2_frame_samples < 2 || config->log2_frame_samples > 24) return nullptr;
    FrameAnalyzer* a = new (std::nothrow) FrameAnalyzer;
    if (!a) return nullptr;
    try {
        a->frame_offset = config->frame_offset;
        a->frame_count = config->frame_count;
        a->scale = config->trad_scale;
        a->frame_size = 1u << config->log2_frame_samples;
        a->frame.assign(a->frame_size, 0.0f);
        a->half_mode = config->half_dct_mode;
        uint32_t spectrum;
        if (a->half_mode) {
            a->half_size = a->frame_size / 2;
            a->half.assign(a->half_size, 0.0f);
            a->half_resampler = ResamplerCreate(config->sample_rate, static_cast<float>(config->sample_rate * 0.5));
            a->dct = DctPlanCreate(config->log2_frame_samples - 1);
            a->bin_width = (config->sample_rate / 2.0f) / (2.0f * static_cast<float>(a->half_size));
            spectrum = a->half_size;
        } else {
            a->dct = DctPlanCreate(config->log2_frame_samples);
            a->bin_width = config->sample_rate / (2.0f * static_cast<float>(a->frame_size));
            spectrum = a->frame_size;
        }
        if (!a->dct || (a->half_mode && !a->half_resampler) || !(a->bin_width > 0)) {
            delete a;
            return nullptr;
        }
        a->band_list = config->band_list;
        a->bands = config->bands();
        a->band_lo.resize(a->bands);
        a->band_count.resize(a->bands);
        // Bands above the spectrum are cut to it (and one wholly above it sums nothing).
        for (uint32_t b = 0; b < a->bands; ++b) {
            float lo = std::trunc(a->band_list[2 * b] / a->bin_width);
            float hi = std::trunc(a->band_list[2 * b + 1] / a->bin_width);
            // A limit that is not a number (a configured "nan") counts as 0 rather than being converted.
            lo = lo == lo ? std::clamp(lo, 0.0f, static_cast<float>(spectrum)) : 0.0f;
            hi = hi == hi ? std::clamp(hi, 0.0f, static_cast<float>(spectrum) - 1.0f) : 0.0f;
            a->band_lo[b] = static_cast<uint32_t>(lo);
            a->band_count[b] = hi >= lo ? static_cast<uint32_t>(hi - lo) + 1 : 0;
        }
        a->hist_bins = config->hist_bins;
        if (a->hist_bins) {
            a->histogram.assign(4 * static_cast<size_t>(a->hist_bins), 0);
            a->cdf.assign(a->hist_bins, 0.0f);
        }
        a->vector.assign(static_cast<size_t>(a->bands) * 2, 0);
        a->record_energy.assign(a->bands, 0.0f);
        a->record_rms.assign(a->bands, 0.0f);
        if (a->frame_count) {
            a->energy.reserve(static_cast<size_t>(a->frame_count) * a->bands);
            a->rms.reserve(static_cast<size_t>(a->frame_count) * a->bands);
        }
    } catch (const std::bad_alloc&) {
        delete a;
        return nullptr;
    }
    FrameAnalyzerReset(a);
    return a;
}

void FrameAnalyzerDestroy(FrameAnalyzer* a) { delete a; }

void FrameAnalyzerReset(FrameAnalyzer* a) {
    a->energy.clear();
    a->rms.clear();
    a->frames_held = 0;
    a->frames_to_skip = a->frame_offset;
    a->vector_ready = false;
}

namespace {

typedef float Float8 __attribute__((vector_size(32)));
typedef int32_t Int8 __attribute__((vector_size(32)));

#define POLT_EQ_LOAD(p) ({ Float8 v_; std::memcpy(&v_, (p), sizeof v_); v_; })

// Lane-wise mask ? yes : no; a macro, since a function would pass the wide vectors by value.
#define POLT_EQ_SELECT(mask, yes, no)                                                    \
    reinterpret_cast<Float8>((reinterpret_cast<Int8>(yes) & (mask)) | (reinterpret_cast<Int8>(no) & ~(mask)))

// The same extremes as a sample-by-sample std::min and std::max (up to the sign of a zero, which
// changes no bin).
inline __attribute__((always_inline)) void MinMax(const float* x, uint32_t n, float& mn, float& mx) {
    uint32_t i = 0;
    if (n >= 8) {
        Float8 lo = POLT_EQ_LOAD(x), hi = lo;
        for (i = 8; i + 8 <= n; i += 8) {
            Float8 v = POLT_EQ_LOAD(x + i);
            lo = POLT_EQ_SELECT(v < lo, v, lo);
            hi = POLT_EQ_SELECT(hi < v, v, hi);
        }
        for (int l = 0; l < 8; ++l) {
            mn = std::min(mn, lo[l]);
            mx = std::max(mx, hi[l]);
        }
    }
    for (; i < n; ++i) {
        mn = std::min(mn, x[i]);
        mx = std::max(mx, x[i]);
    }
}

// Each sample's bin, as trunc(min((x - mn) x scale, top)) for a positive value and 0 otherwise.
inline __attribute__((always_inline)) void Bins(const float* x, uint32_t n, float mn, float scale, float top,
                                                uint32_t* bins) {
    uint32_t i = 0;
    if (top < 16777216.0f) {  // every bin is exact in a float and an int32
        const Float8 vmn = mn - Float8{}, vscale = scale - Float8{}, vtop = top - Float8{}, zero = {};
        for (; i + 8 <= n; i += 8) {
            Float8 v = (POLT_EQ_LOAD(x + i) - vmn) * vscale;
            Float8 capped = POLT_EQ_SELECT(vtop < v, vtop, v);
            Int8 b = __builtin_convertvector(POLT_EQ_SELECT(v > zero, capped, zero), Int8);
            std::memcpy(bins + i, &b, sizeof b);
        }
    }
    for (; i < n; ++i) {
        float v = (x[i] - mn) * scale;
        bins[i] = v > 0 ? static_cast<uint32_t>(std::min(v, top)) : 0;
    }
}

inline __attribute__((always_inline)) void Equalise(FrameAnalyzer* a, const float* const piece[2],
                                                    const uint32_t piece_len[2], float* out) {
    const uint32_t size = a->frame_size, n = piece_len[0] + piece_len[1];
    const uint32_t bins = a->hist_bins;
    uint32_t* count = a->histogram.data();  // four interleaved counts per bin, summed at the end
    float* cdf = a->cdf.data();
    std::fill(count, count + 4 * static_cast<size_t>(bins), 0u);
    float mn = 1e6f, mx = -1e6f;
    for (int p = 0; p < 2; ++p) MinMax(piece[p], piece_len[p], mn, mx);
    // Each sample's bin waits in the output's own room (its bits) until the bins are mapped.
    static_assert(sizeof(float) == sizeof(uint32_t));
    auto* sample_bins = reinterpret_cast<uint32_t*>(out);
    if (mx != mn) {
        const float scale = static_cast<float>(bins - 1) / (mx - mn), top = static_cast<float>(bins - 1);
        Bins(piece[0], piece_len[0], mn, scale, top, sample_bins);
        Bins(piece[1], piece_len[1], mn, scale, top, sample_bins + piece_len[0]);
    } else {
        std::memset(out, 0, n * sizeof(float));  // bin 0
    }
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (uint32_t j = 0; j < 4; ++j) ++count[4 * static_cast<size_t>(sample_bins[i + j]) + j];
    for (; i < n; ++i) ++count[4 * static_cast<size_t>(sample_bins[i])];
    for (uint32_t b = 0; b < bins; ++b) count[b] = count[4 * b] + count[4 * b + 1] + count[4 * b + 2] + count[4 * b + 3];
    const float total = static_cast<float>(size);
    cdf[0] = static_cast<float>(count[0]) / total;
    for (uint32_t b = 1; b < bins; ++b) cdf[b] = cdf[b - 1] + static_cast<float>(count[b]) / total;
    float mean = 0.0f;
    for (uint32_t b = 0; b < bins; ++b) mean += cdf[b] * static_cast<float>(count[b]);
    mean /= total;
    for (uint32_t b = 0; b < bins; ++b) cdf[b] -= mean;
    for (i = 0; i < n; ++i) out[i] = cdf[sample_bins[i]];
    std::fill(out + n, out + size, 0.0f);
}

void EqualiseDefault(FrameAnalyzer* a, const float* const piece[2], const uint32_t piece_len[2], float* out) {
    Equalise(a, piece, piece_len, out);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void EqualiseAvx2(FrameAnalyzer* a, const float* const piece[2],
                                                  const uint32_t piece_len[2], float* out) {
    Equalise(a, piece, piece_len, out);
}
#endif

}  // namespace

void FrameAnalyzerEqualise(FrameAnalyzer* a, const float* first, uint32_t first_len, const float* second,
                           uint32_t second_len, float* out) {
    const uint32_t size = a->frame_size;
    if (first_len > size) first_len = size;
    if (second_len > size - first_len) second_len = size - first_len;
    const uint32_t n = first_len + second_len;
    if (a->hist_bins == 0) {
        std::memcpy(out, first, first_len * sizeof(float));
        std::memcpy(out + first_len, second, second_len * sizeof(float));
        std::fill(out + n, out + size, 0.0f);
        return;
    }
    const float* piece[2] = {first, second};
    const uint32_t piece_len[2] = {first_len, second_len};
#if defined(__x86_64__) || defined(__i386__)
    if (SimdBest() == SimdPath::kAvx2) return EqualiseAvx2(a, piece, piece_len, out);
#endif
    EqualiseDefault(a, piece, piece_len, out);
}

void FrameAnalyzerAddFrame(FrameAnalyzer* a, const float* first, uint32_t first_len, const float* second,
                           uint32_t second_len) {
    if (!a) return;
    if (a->frames_to_skip > 0) {
        --a->frames_to_skip;
        return;
    }
    if (a->frame_count && a->frames_held >= a->frame_count) return;
    FrameAnalyzerEqualise(a, first, first_len, second, second_len, a->frame.data());
    float* X;
    if (a->half_mode) {
        Resampler* r = a->half_resampler;
        uint32_t used = 0, made = 0, total = 0;
        ResamplerProcess(r, a->frame.data(), a->frame_size, a->half.data(), a->half_size, &used, &made);
        total = made;
        if (total < a->half_size) {
            static const float kZeros[60] = {};
            ResamplerProcess(r, kZeros, 60, a->half.data() + total, a->half_size - total, &used, &made);
            total += made;
        }
        std::fill(a->half.begin() + total, a->half.end(), 0.0f);
        ResamplerReset(r);
        X = a->half.data();
        DctTransform(a->dct, X, 0);
        ApplyEqualiser(X, a->half_size, a->bin_width);
    } else {
        X = a->frame.data();
        DctTransform(a->dct, X, 0);
    }
    float* pe = a->record_energy.data();
    float* pr = a->record_rms.data();
    for (uint32_t b = 0; b < a->bands; ++b) {
        float e = 0.0f;
        const float* x = X + a->band_lo[b];
        const uint32_t count = a->band_count[b];
        for (uint32_t k = 0; k < count; ++k) e += x[k] * x[k];
        pe[b] = e;
        pr[b] = count ? std::sqrt(e / static_cast<float>(count)) : 0.0f;
    }
    AppendRecord(a, pe, pr);
}

uint32_t FrameAnalyzerGetFrameCount(const FrameAnalyzer* a) { return a ? a->frames_held : 0; }

bool FrameAnalyzerIsComplete(const FrameAnalyzer* a) {
    return a && a->frame_count != 0 && a->frames_held >= a->frame_count;
}

uint32_t FrameAnalyzerGetVectorSize(const FrameAnalyzer* a) { return a ? 4 * a->bands : 0; }

size_t FrameAnalyzerCopyVector(FrameAnalyzer* a, void* buffer, size_t size) {
    if (!a || !buffer) return 0;
    if (!a->vector_ready) ComputeVector(a);
    size_t need = static_cast<size_t>(a->bands) * 4;
    if (size < need) return 0;
    std::memcpy(buffer, a->vector.data(), need);
    return need;
}

uint64_t FrameAnalyzerGetRawSize(const FrameAnalyzer* a) {
    return a ? 12 + 8ull * a->bands * a->frames_held : 0;
}

size_t FrameAnalyzerSerialize(const FrameAnalyzer* a, void* buffer, size_t size) {
    if (!a || !buffer) return 0;
    uint64_t need = FrameAnalyzerGetRawSize(a);
    if (size < need) return 0;
    auto* p = static_cast<uint8_t*>(buffer);
    PutU32(p, 1);
    PutU32(p + 4, a->bands);
    PutU32(p + 8, a->frames_held);
    p += 12;
    for (uint32_t b = 0; b < a->bands; ++b)
        for (uint32_t f = 0; f < a->frames_held; ++f) {
            PutF32(p, a->energy[static_cast<size_t>(f) * a->bands + b]);
            PutF32(p + 4, a->rms[static_cast<size_t>(f) * a->bands + b]);
            p += 8;
        }
    return static_cast<size_t>(need);
}

bool FrameAnalyzerLoad(FrameAnalyzer* a, const void* data, size_t size) {
    if (!a || !data || size < 12) return false;
    auto* p = static_cast<const uint8_t*>(data);
    if (GetU32(p) != 1 || GetU32(p + 4) != a->bands) return false;
    const uint32_t frames = GetU32(p + 8);
    if (12 + 8ull * a->bands * frames != size) return false;
    const uint32_t B = a->bands;
    uint32_t first = 0;
    while (a->frames_to_skip > 0 && first < frames) {
        --a->frames_to_skip;
        ++first;
    }
    uint32_t take = frames - first;
    if (a->frame_count) {
        uint32_t room = a->frames_held >= a->frame_count ? 0 : a->frame_count - a->frames_held;
        take = std::min(take, room);
    }
    if (B == 0) {  // records without bands carry only their count
        a->frames_held += std::min(take, UINT32_MAX - a->frames_held);
        a->vector_ready = false;
        return true;
    }
    std::vector<float> e(B), r(B);
    for (uint32_t f = first; f < first + take; ++f) {
        for (uint32_t b = 0; b < B; ++b) {
            const uint8_t* q = p + 12 + 8 * (static_cast<size_t>(b) * frames + f);
            e[b] = GetF32(q);
            r[b] = GetF32(q + 4);
        }
        if (!AppendRecord(a, e.data(), r.data())) break;
    }
    return true;
}
