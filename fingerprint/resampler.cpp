#include "fingerprint/resampler.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0, q = x * x / 4.0;
    for (int k = 1; k < 200; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// Kaiser-windowed (beta 5) half-band style filter: centre tap 1/factor, half_width taps each side.
std::vector<float> KaiserFilter(int factor, int half_width, int leading, int length) {
    std::vector<float> h(length, 0.0f);
    const double pi = M_PI, i0beta = BesselI0(5.0);
    for (int k = -half_width; k <= half_width; ++k) {
        double v;
        if (k == 0) {
            v = 1.0 / factor;
        } else {
            double r = static_cast<double>(k) / half_width;
            v = std::sin(pi * k / factor) / (pi * k) * BesselI0(5.0 * std::sqrt(1.0 - r * r)) / i0beta;
        }
        h[leading + half_width + k] = static_cast<float>(v);
    }
    return h;
}

// Eight fixed lanes combined in a fixed order: the sum does not depend on the buffers' alignment (as
// a compiler-chosen vector loop with its peeled head would) nor on the instruction set the clone
// runs with, since each lane is the same sequence of single-precision products and sums.
typedef float Float8 __attribute__((vector_size(32)));

// The clone resolver runs during relocation, before ThreadSanitizer's runtime is up, and crashes
// there; thread-checked builds take the portable clone only.
#if defined(__SANITIZE_THREAD__)
#define POLT_DOT_CLONES
#else
#define POLT_DOT_CLONES __attribute__((target_clones("avx", "default")))
#endif

POLT_DOT_CLONES float Dot(const float* a, const float* b, uint32_t n) {
    Float8 acc = {0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Float8 x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        acc += x * y;
    }
    float tail = 0.0f;
    for (; i < n; ++i) tail += a[i] * b[i];
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7])) + tail;
}

// A window that straddles the history and the new input is gathered first, so that every output is
// summed in the same order wherever the call boundaries fell.
float DotSplit(const float* taps, const float* hist, uint32_t hist_n, const float* in, uint32_t P, float* window) {
    std::memcpy(window, hist, hist_n * sizeof(float));
    std::memcpy(window + hist_n, in, (P - hist_n) * sizeof(float));
    return Dot(taps, window, P);
}

}  // namespace

Ratio ApproximateRatio(double x, double tolerance) {
    double sign = x < 0 ? -1.0 : 1.0;
    double a = std::fabs(x), t = std::fabs(tolerance);
    if (std::fabs(a - 1.0) < t) return {static_cast<int64_t>(sign), 1};
    if (a < t) return {0, 0};
    double q0 = std::floor(x + 0.5);
    double f = x - q0;
    double p = q0, q = 1.0, pp = 1.0, pq = 0.0;
    for (int guard = 0; f != 0.0 && std::fabs(p / q - a) >= t && guard < 64; ++guard) {
        double r = 1.0 / f;
        double qi = std::floor(r + 0.5);
        f = r - qi;
        double np = qi * p + pp, nq = qi * q + pq;
        pp = p;
        pq = q;
        p = np;
        q = nq;
    }
    if (q >= 0) return {static_cast<int64_t>(p * sign), static_cast<int64_t>(q)};
    return {static_cast<int64_t>(-p * sign), static_cast<int64_t>(-q)};
}

std::vector<float> FixedFilter1To4() { return KaiserFilter(4, 40, 3, 84); }
std::vector<float> FixedFilter1To2() { return KaiserFilter(2, 20, 1, 42); }

std::vector<float> DesignSincFilter(uint32_t L, uint32_t M) {
    const uint32_t K = L > M ? L : M;
    const uint32_t N = 20 * K + 1, c = 10 * K;
    const uint32_t z0 = M > L ? M - L : (3 * M - (10 * K % M) - L) % M;
    const uint64_t zn = static_cast<uint64_t>(z0) + N;
    const uint64_t T = zn - zn % L + L;
    std::vector<float> filter(T, 0.0f);
    const float pi = 3.1415927f;
    const float gain = static_cast<float>(static_cast<double>(L) / M);
    const float warg = static_cast<float>(2.0 * pi / (N - 1));
    float* taps = filter.data() + z0;
    for (uint32_t i = 0; i < c; ++i) {
        float u = static_cast<float>((static_cast<double>(i) - c) * pi / K);
        double w = 0.54 - 0.46 * std::cos(static_cast<double>(warg) * i);
        float v = static_cast<float>(std::sin(static_cast<double>(u)) / u * gain * w);
        taps[i] = v;
        taps[N - 1 - i] = v;
    }
    taps[c] = gain;
    return filter;
}

Resampler* ResamplerCreate(double input_rate, double output_rate) {
    if (!(input_rate > 0) || !(output_rate > 0)) return nullptr;
    double ratio = output_rate / input_rate;
    Ratio lm = ApproximateRatio(ratio, 1e-6 * ratio);
    // A ratio the expansion cannot express in 32 bits has no resampler.
    if (lm.numerator <= 0 || lm.denominator <= 0 || lm.numerator > 0xFFFFFFF || lm.denominator > 0xFFFFFFF)
        return nullptr;
    try {
        // Owned until complete, so a failing allocation further on does not leak it.
        auto r = std::make_unique<Resampler>();
        r->L = static_cast<uint32_t>(lm.numerator);
        r->M = static_cast<uint32_t>(lm.denominator);
        if (r->L == 1 && r->M == 4) {
            r->filter = FixedFilter1To4();
        } else if (r->L == 1 && r->M == 2) {
            r->filter = FixedFilter1To2();
        } else if (!(r->L == 1 && r->M == 1)) {
            r->filter = DesignSincFilter(r->L, r->M);
        }
        r->T = static_cast<uint32_t>(r->filter.size());
        r->P = (r->T + r->L - 1) / r->L;
        r->filter.resize(static_cast<size_t>(r->P) * r->L, 0.0f);
        r->phase_taps.resize(r->filter.size());
        for (uint32_t ph = 0; ph < r->L; ++ph)
            for (uint32_t u = 0; u < r->P; ++u)
                r->phase_taps[static_cast<size_t>(ph) * r->P + u] = r->filter[ph + static_cast<size_t>(r->P - 1 - u) * r->L];
        r->history.assign(r->P, 0.0f);
        r->window.assign(r->P, 0.0f);
        ResamplerReset(r.get());
        return r.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

void ResamplerDestroy(Resampler* r) { delete r; }

uint32_t ResamplerLeadingZeros(const Resampler* r) {
    if (r->T == 0) return 0;
    uint64_t q = static_cast<uint64_t>(r->M) * ((r->T / 2) / r->M);
    return static_cast<uint32_t>((q + r->L - 1) / r->L);
}

void ResamplerReset(Resampler* r) {
    r->phase = 0;
    r->skip = 0;
    r->history_count = r->T ? ResamplerLeadingZeros(r) : 0;
    if (r->history_count > r->P) r->history_count = r->P;
    std::fill(r->history.begin(), r->history.end(), 0.0f);
}

uint64_t ResamplerInputCount(const Resampler* r, uint64_t n) {
    return (static_cast<uint64_t>(r->M) * n + r->L - 1) / r->L;
}

uint64_t ResamplerOutputCount(const Resampler* r, uint64_t n) { return static_cast<uint64_t>(r->L) * n / r->M; }

void ResamplerProcess(Resampler* r, const float* in, uint32_t n, float* out, uint32_t room, uint32_t* used,
                      uint32_t* made) {
    *used = 0;
    *made = 0;
    if (r->T == 0) {  // plain copy
        uint32_t k = n < room ? n : room;
        if (k) std::memcpy(out, in, k * sizeof(float));
        *used = *made = k;
        return;
    }
    if (room == 0) return;
    // Input samples dropped because the next window starts past them.
    uint32_t start = 0;
    if (r->skip) {
        uint64_t s = r->skip < n ? r->skip : n;
        start = static_cast<uint32_t>(s);
        r->skip -= s;
        if (r->skip) {
            *used = n;
            return;
        }
    }
    const uint32_t P = r->P, L = r->L, M = r->M;
    const uint32_t h = r->history_count;
    const float* hist = r->history.data();
    const float* src = in + start;
    const uint64_t total = static_cast<uint64_t>(h) + (n - start);  // the virtual sequence: history ++ input
    uint64_t o = 0;                                                  // next window start in that sequence
    uint64_t last_end = 0;                                           // end of the last window made
    uint32_t k = 0, phase = r->phase;
    while (k < room && o + P <= total) {
        uint32_t step_acc = phase + M;
        uint32_t fphase = step_acc % L;
        const float* taps = r->phase_taps.data() + static_cast<size_t>(fphase) * P;
        float y;
        if (o >= h)
            y = Dot(taps, src + (o - h), P);
        else
            y = DotSplit(taps, hist + o, static_cast<uint32_t>(h - o), src, P, r->window.data());
        out[k++] = y;
        last_end = o + P;
        o += step_acc / L;
        phase = fphase;
    }
    r->phase = phase;
    *made = k;
    uint64_t keep_end;
    if (o + P <= total) {  // stopped by the room: take through the end of the last window
        keep_end = last_end > h ? last_end : h;
    } else {
        keep_end = total;
    }
    *used = static_cast<uint32_t>(start + (keep_end - h));
    // New history: the sequence from the next window start up to keep_end.
    if (o >= keep_end) {
        r->skip = o - keep_end;
        r->history_count = 0;
        return;
    }
    uint32_t count = static_cast<uint32_t>(keep_end - o);
    float* dst = r->history.data();
    if (o < h) {
        uint32_t from_hist = static_cast<uint32_t>(h - o);
        if (from_hist > count) from_hist = count;
        std::memmove(dst, hist + o, from_hist * sizeof(float));
        std::memcpy(dst + from_hist, src, (count - from_hist) * sizeof(float));
    } else {
        std::memcpy(dst, src + (o - h), count * sizeof(float));
    }
    r->history_count = count;
}
