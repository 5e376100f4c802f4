/*
 * Evaluates FIR filters and windowed dot products so that the scalar, SSE2 and AVX2 paths agree
 * bit for bit. FirTermsBuild reduces a window of taps to a list of folded terms; FirBlock then
 * runs that list over many outputs, and FirOne over one. The vector paths first split the input
 * into one stream per stride position inside the caller's scratch, so that neighbouring outputs
 * sit in neighbouring lanes, and then add the terms in list order just as FirOne does. DotFour and
 * DotOne handle windows with separate taps, using eight partial sums on every path. The only state
 * kept between calls is the cached result of the CPU check.
 */
#include "fingerprint/fir_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The library is built with -ffp-contract=off: a multiply and add fused on one path only would
// round differently from the others.

namespace {

#if defined(__x86_64__) || defined(__i386__)
#define POLT_X86 1
typedef float Float8 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));
#define POLT_AVX2 __attribute__((target("avx2")))
#endif

// Unaligned loads and stores; macros rather than functions, which would pass the wide vectors by value.
#define POLT_LOAD(V, p) ({ V v_; std::memcpy(&v_, (p), sizeof v_); v_; })
// Takes the address of v, so the value must be a named variable and not an expression.
#define POLT_STORE(p, v) std::memcpy((p), &(v), sizeof(v))

// Streams of a block: stream q holds x[i x stride + q]; a window sample w[u] of output k is then
// stream (u mod stride) at k + u / stride, so W consecutive outputs' samples are one load.
constexpr uint32_t kSlack = 8;  // floats a last, partial vector may read past the streams
// Also the distance between two streams in the scratch, so FirTermsBuild's offsets and
// Deinterleave must both use it. Output 511 is the last of a block and reads at most entry 511 +
// (span - 1) / stride: with span 10 and stride 4 that is 513, inside the 515 entries given here.
uint32_t StreamLength(const FirTerms& f) { return kFirBlock + (f.span - 1) / f.stride + 1; }

// The common strides split eight groups at a time with shuffles.
inline __attribute__((always_inline)) uint32_t SplitWide(const float* x, uint32_t M, uint32_t count, float* d,
                                                         uint32_t len) {
#ifdef POLT_X86
    // Counts the groups already split. It stays 0 for strides other than 2 and 4, which leaves the
    // whole copy to the scalar loop in Deinterleave.
    uint32_t i = 0;
    if (M == 2) {
        for (; i + 8 <= count; i += 8) {
            Float8 a = POLT_LOAD(Float8, x + 2 * i), b = POLT_LOAD(Float8, x + 2 * i + 8);
            // Shuffle indices 0 to 7 pick from a and 8 to 15 from b, so the even input positions
            // go to stream 0 and the odd ones to stream 1.
            Float8 s0 = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
            Float8 s1 = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
            POLT_STORE(d + i, s0);
            POLT_STORE(d + len + i, s1);
        }
    } else if (M == 4) {
        for (; i + 8 <= count; i += 8) {
            const float* p = x + 4 * static_cast<size_t>(i);
            Float8 a0 = POLT_LOAD(Float8, p), a1 = POLT_LOAD(Float8, p + 8);
            Float8 a2 = POLT_LOAD(Float8, p + 16), a3 = POLT_LOAD(Float8, p + 24);
            // Two rounds of shuffles transpose 32 inputs. Here lo01 becomes x0 x4 x8 x12 x1 x5 x9
            // x13; joining its halves with those of lo23 then gives stream 0 (x0 to x28 in steps
            // of 4) and stream 1.
            Float8 lo01 = __builtin_shufflevector(a0, a1, 0, 4, 8, 12, 1, 5, 9, 13);
            Float8 lo23 = __builtin_shufflevector(a2, a3, 0, 4, 8, 12, 1, 5, 9, 13);
            Float8 hi01 = __builtin_shufflevector(a0, a1, 2, 6, 10, 14, 3, 7, 11, 15);
            Float8 hi23 = __builtin_shufflevector(a2, a3, 2, 6, 10, 14, 3, 7, 11, 15);
            Float8 s0 = __builtin_shufflevector(lo01, lo23, 0, 1, 2, 3, 8, 9, 10, 11);
            Float8 s1 = __builtin_shufflevector(lo01, lo23, 4, 5, 6, 7, 12, 13, 14, 15);
            Float8 s2 = __builtin_shufflevector(hi01, hi23, 0, 1, 2, 3, 8, 9, 10, 11);
            Float8 s3 = __builtin_shufflevector(hi01, hi23, 4, 5, 6, 7, 12, 13, 14, 15);
            POLT_STORE(d + i, s0);
            POLT_STORE(d + len + i, s1);
            POLT_STORE(d + 2 * len + i, s2);
            POLT_STORE(d + 3 * len + i, s3);
        }
    }
    return i;
#else
    (void)x, (void)M, (void)count, (void)d, (void)len;
    return 0;
#endif
}

// Fills the first `need` entries of each stream from the input of K outputs. With K = 3, span 5
// and stride 2 the input is 9 floats and need is 5: stream 0 gets 5 samples, stream 1 gets 4 and
// one zero.
inline __attribute__((always_inline)) void Deinterleave(const FirTerms& f, const float* x, uint32_t K, float* d) {
    const uint32_t M = f.stride, len = StreamLength(f), need = K + (f.span - 1) / M;
    // The last window starts at (K - 1) x M, so this is exactly how many floats of x may be read.
    const uint64_t available = static_cast<uint64_t>(K - 1) * M + f.span;
    // Groups whose every stream sample is in the input.
    const uint32_t whole = static_cast<uint32_t>(std::min<uint64_t>(need, available / M));
    // The wide split loads complete groups, so it is limited to `whole`; a further group could
    // reach past the end of x.
    const uint32_t done = SplitWide(x, M, whole, d, len);
    for (uint32_t q = 0; q < M; ++q) {
        float* s = d + static_cast<size_t>(q) * len;
        // Entries past the input are never read; zeros keep them defined.
        const uint64_t have = q < available ? (available - q + M - 1) / M : 0;
        // `have` is the number of input samples at positions q, q + M, q + 2M and so on, which
        // differs by at most one between streams.
        const uint32_t copy = static_cast<uint32_t>(std::min<uint64_t>(need, have));
        const float* from = x + q;
        for (uint32_t i = done; i < copy; ++i) s[i] = from[static_cast<size_t>(i) * M];
        std::fill(s + std::max(copy, done), s + need, 0.0f);
    }
}

// G vectors of W outputs from k on; each lane is one output with its own accumulator.
template <typename V, uint32_t W, uint32_t G>
inline __attribute__((always_inline)) void FirGroup(const FirTerms& f, const float* d, uint32_t k, V* acc) {
    const uint32_t n = static_cast<uint32_t>(f.c.size());
    const uint32_t* pa = f.da.data();
    const uint32_t* pb = f.db.data();
    for (uint32_t g = 0; g < G; ++g) acc[g] = V{};
    // Folded pairs come first and single taps after them, the order FirOne uses. Changing the
    // order, or multiplying the two samples separately, would round differently from the scalar
    // path.
    for (uint32_t i = 0; i < f.pairs; ++i) {
        const float c = f.c[i];
        // The stored offset points at the sample for output 0; adding k moves to output k, since
        // each output advances by one entry in every stream.
        const float* sa = d + pa[i] + k;
        const float* sb = d + pb[i] + k;
        for (uint32_t g = 0; g < G; ++g) acc[g] += c * (POLT_LOAD(V, sa + g * W) + POLT_LOAD(V, sb + g * W));
    }
    for (uint32_t i = f.pairs; i < n; ++i) {
        const float c = f.c[i];
        const float* sa = d + pa[i] + k;
        for (uint32_t g = 0; g < G; ++g) acc[g] += c * POLT_LOAD(V, sa + g * W);
    }
}

// G vectors in flight hide the add latency of each output's single accumulator. The last, partial
// vector reads past the streams' end into the scratch's slack; only its real outputs are stored.
template <typename V, uint32_t W, uint32_t G>
inline __attribute__((always_inline)) void FirVectors(const FirTerms& f, const float* x, uint32_t K, float* out,
                                                      float* scratch) {
    Deinterleave(f, x, K, scratch);
    const float* d = scratch;
    uint32_t k = 0;
    V acc[G];
    // Full groups of G vectors first, then single vectors. With W = 8, G = 4 and K = 44, one group
    // makes outputs 0 to 31, one vector 32 to 39, and a last one stores only 4 of its 8 lanes.
    for (; k + G * W <= K; k += G * W) {
        FirGroup<V, W, G>(f, d, k, acc);
        for (uint32_t g = 0; g < G; ++g) POLT_STORE(out + k + g * W, acc[g]);
    }
    for (; k < K; k += W) {
        FirGroup<V, W, 1>(f, d, k, acc);
        if (k + W <= K) {
            POLT_STORE(out + k, acc[0]);
        } else {
            // Goes through a local array because a full store would write past out[K - 1].
            float lanes[W];
            POLT_STORE(lanes, acc[0]);
            std::memcpy(out + k, lanes, (K - k) * sizeof(float));
        }
    }
}

void DotFourPortable(const float* const taps[4], const float* const windows[4], uint32_t n, float out[4]) {
    for (int w = 0; w < 4; ++w) out[w] = DotOne(taps[w], windows[w], n);
}

#ifdef POLT_X86
// Must stay the same expression as the return of DotOne: the grouping of the additions decides the
// rounding.
inline __attribute__((always_inline)) float Combine(const float* l, float tail) {
    return ((l[0] + l[4]) + (l[1] + l[5])) + ((l[2] + l[6]) + (l[3] + l[7])) + tail;
}

inline __attribute__((always_inline)) float Tail(const float* t, const float* x, uint32_t from, uint32_t n) {
    float tail = 0.0f;
    for (uint32_t i = from; i < n; ++i) tail += t[i] * x[i];
    return tail;
}

// The eight lanes of DotOne are held as two vectors of four, lo for lanes 0 to 3 and hi for lanes
// 4 to 7, so each lane sees the same additions.
void DotFourSse2(const float* const taps[4], const float* const windows[4], uint32_t n, float out[4]) {
    Float4 lo[4] = {}, hi[4] = {};
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int w = 0; w < 4; ++w) {
            lo[w] += POLT_LOAD(Float4, taps[w] + i) * POLT_LOAD(Float4, windows[w] + i);
            hi[w] += POLT_LOAD(Float4, taps[w] + i + 4) * POLT_LOAD(Float4, windows[w] + i + 4);
        }
    for (int w = 0; w < 4; ++w) {
        float l[8];
        POLT_STORE(l, lo[w]);
        POLT_STORE(l + 4, hi[w]);
        out[w] = Combine(l, Tail(taps[w], windows[w], i, n));
    }
}

POLT_AVX2 void DotFourAvx2(const float* const taps[4], const float* const windows[4], uint32_t n, float out[4]) {
    Float8 acc[4] = {};
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int w = 0; w < 4; ++w) acc[w] += POLT_LOAD(Float8, taps[w] + i) * POLT_LOAD(Float8, windows[w] + i);
    for (int w = 0; w < 4; ++w) {
        float l[8];
        POLT_STORE(l, acc[w]);
        out[w] = Combine(l, Tail(taps[w], windows[w], i, n));
    }
}

void FirSse2(const FirTerms& f, const float* x, uint32_t K, float* out, float* scratch) {
    FirVectors<Float4, 4, 4>(f, x, K, out, scratch);
}

// The always_inline templates are compiled into this function and so take on its AVX2 target,
// while the rest of the file stays at the baseline.
POLT_AVX2 void FirAvx2(const FirTerms& f, const float* x, uint32_t K, float* out, float* scratch) {
    FirVectors<Float8, 8, 4>(f, x, K, out, scratch);
}
#endif

SimdPath FindBest() {
#ifdef POLT_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SimdPath::kAvx2;
    return SimdPath::kSse2;
#else
    return SimdPath::kPortable;
#endif
}

}  // namespace

bool SimdSupported(SimdPath path) {
    switch (path) {
        case SimdPath::kPortable:
            return true;
        case SimdPath::kSse2:
#ifdef POLT_X86
            return true;
#else
            return false;
#endif
        case SimdPath::kAvx2:
            return SimdBest() == SimdPath::kAvx2;
    }
    return false;
}

SimdPath SimdBest() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const SimdPath best = FindBest();
    return best;
}

FirTerms FirTermsBuild(const float* window_taps, uint32_t span, uint32_t stride) {
    FirTerms f;
    // Later code divides by the stride and takes remainders, so 0 is turned into 1.
    f.stride = stride ? stride : 1;
    f.span = span;
    // The windowed sincs' zero crossings come out of sin() as a few 1e-19 instead of 0: taps that
    // small against the largest are the design's zeros and add nothing but work.
    float peak = 0.0f;
    for (uint32_t u = 0; u < span; ++u) peak = std::max(peak, std::fabs(window_taps[u]));
    std::vector<float> taps(window_taps, window_taps + span);
    for (float& t : taps)
        if (std::fabs(t) < peak * 1e-12f) t = 0.0f;
    // Trims zero taps at both ends before the symmetry test. The indices stored below still count
    // from the start of the full window, so callers need not shift their input.
    uint32_t lo = 0, hi = span;
    while (lo < hi && taps[lo] == 0.0f) ++lo;
    while (hi > lo && taps[hi - 1] == 0.0f) --hi;
    bool symmetric = true;
    // Compares bit patterns, since folding a pair uses one coefficient for both taps. For five
    // taps it checks (0, 4) and (1, 3) and leaves the middle one alone.
    for (uint32_t i = lo, j = hi; i + 1 < j; ++i, --j)
        if (std::memcmp(&taps[i], &taps[j - 1], sizeof(float)) != 0) symmetric = false;
    if (symmetric) {
        // Taps 1 2 3 2 1 become the pairs (0, 4) with c = 1 and (1, 3) with c = 2, then the single
        // middle term 2 with c = 3, so pairs is 2 and three products replace five.
        for (uint32_t i = lo, j = hi - 1; i < j; ++i, --j) {
            if (taps[i] == 0.0f) continue;
            f.c.push_back(taps[i]);
            f.a.push_back(i);
            f.b.push_back(j);
        }
        f.pairs = static_cast<uint32_t>(f.c.size());
        if (lo < hi && (hi - lo) % 2 == 1) {
            f.c.push_back(taps[lo + (hi - lo) / 2]);
            f.a.push_back(lo + (hi - lo) / 2);
        }
    } else {
        for (uint32_t u = lo; u < hi; ++u)
            if (taps[u] != 0.0f) {
                f.c.push_back(taps[u]);
                f.a.push_back(u);
            }
    }
    const uint32_t len = StreamLength(f);
    for (size_t i = 0; i < f.c.size(); ++i) {
        // Stream number times stream length plus the position within the stream. With stride 4 and
        // length 515, tap 6 is in stream 2 at entry 1, which gives 2 x 515 + 1 = 1031.
        f.da.push_back((f.a[i] % f.stride) * len + f.a[i] / f.stride);
        // Single terms get a filler 0 so that db keeps the same length as da; it is not read for
        // them.
        f.db.push_back(i < f.pairs ? (f.b[i] % f.stride) * len + f.b[i] / f.stride : 0);
    }
    return f;
}

// Defines the order of operations that FirGroup repeats in every lane, so the two have to be
// changed together.
float FirOne(const FirTerms& f, const float* w) {
    const uint32_t n = static_cast<uint32_t>(f.c.size());
    float acc = 0.0f;
    for (uint32_t i = 0; i < f.pairs; ++i) acc += f.c[i] * (w[f.a[i]] + w[f.b[i]]);
    for (uint32_t i = f.pairs; i < n; ++i) acc += f.c[i] * w[f.a[i]];
    return acc;
}

uint32_t FirScratchSize(const FirTerms& f) { return f.stride * StreamLength(f) + kSlack; }

void FirBlock(SimdPath path, const FirTerms& f, const float* x, uint32_t K, float* out, float* scratch) {
    // Deinterleave computes K - 1 in unsigned arithmetic, which would wrap for 0.
    if (K == 0) return;
#ifdef POLT_X86
    if (path == SimdPath::kAvx2) return FirAvx2(f, x, K, out, scratch);
    if (path == SimdPath::kSse2) return FirSse2(f, x, K, out, scratch);
#endif
    (void)scratch;
    (void)path;
    for (uint32_t k = 0; k < K; ++k) out[k] = FirOne(f, x + static_cast<size_t>(k) * f.stride);
}

float DotOne(const float* taps, const float* window, uint32_t n) {
    // Keeps eight separate sums even in scalar code to match the vector lanes. For n = 11 the
    // products 0 to 7 go to one lane each and 8 to 10 to the tail.
    float l[8] = {};
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j) l[j] += taps[i + j] * window[i + j];
    float tail = 0.0f;
    for (; i < n; ++i) tail += taps[i] * window[i];
    return ((l[0] + l[4]) + (l[1] + l[5])) + ((l[2] + l[6]) + (l[3] + l[7])) + tail;
}

void DotFour(SimdPath path, const float* const taps[4], const float* const windows[4], uint32_t n, float out[4]) {
#ifdef POLT_X86
    if (path == SimdPath::kAvx2) return DotFourAvx2(taps, windows, n, out);
    if (path == SimdPath::kSse2) return DotFourSse2(taps, windows, n, out);
#endif
    (void)path;
    DotFourPortable(taps, windows, n, out);
}
