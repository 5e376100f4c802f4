#include "fingerprint/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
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

namespace {

std::shared_ptr<const ResamplerDesign> MakeDesign(uint32_t L, uint32_t M) {
    auto d = std::make_shared<ResamplerDesign>();
    if (L == 1 && M == 4) {
        d->filter = FixedFilter1To4();
    } else if (L == 1 && M == 2) {
        d->filter = FixedFilter1To2();
    } else if (!(L == 1 && M == 1)) {
        d->filter = DesignSincFilter(L, M);
    }
    d->T = static_cast<uint32_t>(d->filter.size());
    d->P = (d->T + L - 1) / L;
    d->filter.resize(static_cast<size_t>(d->P) * L, 0.0f);
    d->phase_taps.resize(d->filter.size());
    for (uint32_t ph = 0; ph < L; ++ph)
        for (uint32_t u = 0; u < d->P; ++u)
            d->phase_taps[static_cast<size_t>(ph) * d->P + u] = d->filter[ph + static_cast<size_t>(d->P - 1 - u) * L];
    if (L == 1 && d->T) {
        d->terms = FirTermsBuild(d->phase_taps.data(), d->P, M);
    } else {
        d->next_phase.resize(L);
        d->advance.resize(L);
        for (uint32_t ph = 0; ph < L; ++ph) {
            uint64_t step = static_cast<uint64_t>(ph) + M;
            d->next_phase[ph] = static_cast<uint32_t>(step % L);
            d->advance[ph] = static_cast<uint32_t>(step / L);
        }
    }
    return d;
}

// The designs of the last few ratios used; a stream keeps its own alive.
std::shared_ptr<const ResamplerDesign> DesignFor(uint32_t L, uint32_t M) {
    struct Entry {
        uint32_t L, M;
        std::shared_ptr<const ResamplerDesign> design;
    };
    static std::mutex lock;
    static Entry cache[8];
    static unsigned next = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const Entry& e : cache)
            if (e.design && e.L == L && e.M == M) return e.design;
    }
    std::shared_ptr<const ResamplerDesign> d = MakeDesign(L, M);  // outside the lock: long filters take a while
    std::lock_guard<std::mutex> hold(lock);
    cache[next++ % 8] = Entry{L, M, d};
    return d;
}

}  // namespace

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
        r->design = DesignFor(r->L, r->M);
        r->T = r->design->T;
        r->P = r->design->P;
        if (r->L == 1 && r->T) r->scratch.assign(FirScratchSize(r->design->terms), 0.0f);
        r->path = SimdBest();
        r->history.assign(r->P, 0.0f);
        r->window.assign(2 * static_cast<size_t>(r->P), 0.0f);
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
    const bool single = L == 1;
    const ResamplerDesign& d = *r->design;
    while (k < room && o + P <= total) {
        if (o < h) {  // windows that straddle the history and the new input, gathered first
            const uint32_t from_hist = static_cast<uint32_t>(h - o);
            const uint32_t from_src = static_cast<uint32_t>(std::min<uint64_t>(P, total - h));
            std::memcpy(r->window.data(), hist + o, from_hist * sizeof(float));
            std::memcpy(r->window.data() + from_hist, src, from_src * sizeof(float));
            if (single) {
                uint64_t count = std::min<uint64_t>({room - k, (from_hist + M - 1) / M, kFirBlock,
                                                     (from_hist + from_src - P) / M + 1});
                auto K = static_cast<uint32_t>(count);
                FirBlock(r->path, d.terms, r->window.data(), K, out + k, r->scratch.data());
                k += K;
                last_end = o + static_cast<uint64_t>(K - 1) * M + P;
                o += static_cast<uint64_t>(K) * M;
            } else {
                uint32_t next = d.next_phase[phase];
                out[k++] = DotOne(d.phase_taps.data() + static_cast<size_t>(next) * P, r->window.data(), P);
                last_end = o + P;
                o += d.advance[phase];
                phase = next;
            }
            continue;
        }
        const float* base = src + (o - h);
        if (single) {  // every window within the new input, in blocks
            uint64_t count = std::min<uint64_t>(room - k, (total - o - P) / M + 1);
            while (count) {
                auto K = static_cast<uint32_t>(std::min<uint64_t>(count, kFirBlock));
                FirBlock(r->path, d.terms, base, K, out + k, r->scratch.data());
                k += K;
                count -= K;
                last_end = o + static_cast<uint64_t>(K - 1) * M + P;
                o += static_cast<uint64_t>(K) * M;
                base += static_cast<size_t>(K) * M;
            }
            continue;
        }
        // Four outputs at once where the input and the room hold them.
        const float* taps[4];
        const float* windows[4];
        uint64_t starts[4];
        uint32_t got = 0;
        uint64_t next_o = o;
        uint32_t ph = phase;
        while (got < 4 && k + got < room && next_o + P <= total) {
            uint32_t np = d.next_phase[ph];
            taps[got] = d.phase_taps.data() + static_cast<size_t>(np) * P;
            windows[got] = src + (next_o - h);
            starts[got] = next_o;
            next_o += d.advance[ph];
            ph = np;
            ++got;
        }
        if (got == 4) {
            DotFour(r->path, taps, windows, P, out + k);
        } else {
            for (uint32_t g = 0; g < got; ++g) out[k + g] = DotOne(taps[g], windows[g], P);
        }
        k += got;
        last_end = starts[got - 1] + P;
        o = next_o;
        phase = ph;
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
