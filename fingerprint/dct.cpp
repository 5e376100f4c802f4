#include "fingerprint/dct.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "fingerprint/fir_kernels.h"

namespace {

typedef float Float8 __attribute__((vector_size(32)));

#define POLT_DCT_LOAD(p) ({ Float8 v_; std::memcpy(&v_, (p), sizeof v_); v_; })
#define POLT_DCT_STORE(p, v) std::memcpy((p), &(v), sizeof(v))

// The recursion's first step of every block of one size: sums into the first half, scaled
// differences into the second.
inline __attribute__((always_inline)) void Butterflies(const float* src, float* dst, uint32_t N, uint32_t len,
                                                       const float* f) {
    const uint32_t half = len / 2;
    if (len == 8) {  // one block per vector: its mirror image, then sums and differences side by side
        const Float8 fv = {f[0], f[1], f[2], f[3], f[0], f[1], f[2], f[3]};
        for (uint32_t off = 0; off < N; off += 8) {
            Float8 v = POLT_DCT_LOAD(src + off);
            Float8 r = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
            Float8 sum = v + r, dif = (v - r) * fv;
            Float8 t = __builtin_shufflevector(sum, dif, 0, 1, 2, 3, 8, 9, 10, 11);
            POLT_DCT_STORE(dst + off, t);
        }
        return;
    }
    if (len == 4 && N >= 8) {  // two blocks per vector
        const Float8 fv = {f[0], f[1], f[0], f[1], f[0], f[1], f[0], f[1]};
        for (uint32_t off = 0; off < N; off += 8) {
            Float8 v = POLT_DCT_LOAD(src + off);
            Float8 r = __builtin_shufflevector(v, v, 3, 2, 1, 0, 7, 6, 5, 4);
            Float8 sum = v + r, dif = (v - r) * fv;
            Float8 t = __builtin_shufflevector(sum, dif, 0, 1, 8, 9, 4, 5, 12, 13);
            POLT_DCT_STORE(dst + off, t);
        }
        return;
    }
    for (uint32_t off = 0; off < N; off += len) {
        const float* x = src + off;
        float* t = dst + off;
        uint32_t i = 0;
        for (; i + 8 <= half; i += 8) {
            Float8 a = POLT_DCT_LOAD(x + i);
            Float8 v = POLT_DCT_LOAD(x + len - 8 - i);
            Float8 b = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
            Float8 sum = a + b, dif = (a - b) * POLT_DCT_LOAD(f + i);
            POLT_DCT_STORE(t + i, sum);
            POLT_DCT_STORE(t + half + i, dif);
        }
        for (; i < half; ++i) {
            float p = x[i], q = x[len - 1 - i];
            t[i] = p + q;
            t[i + half] = (p - q) * f[i];
        }
    }
}

// Blocks of two: the step with its one-point transforms left out, four blocks per vector.
inline __attribute__((always_inline)) void Pairs(float* x, uint32_t N, float f2) {
    uint32_t i = 0;
    if (N >= 8) {
        for (; i < N; i += 8) {
            Float8 v = POLT_DCT_LOAD(x + i);
            Float8 w = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
            Float8 sum = v + w, dif = (v - w) * f2;
            Float8 t = __builtin_shufflevector(sum, dif, 0, 8, 2, 10, 4, 12, 6, 14);
            POLT_DCT_STORE(x + i, t);
        }
    }
    for (; i < N; i += 2) {
        float p = x[i], q = x[i + 1];
        x[i] = p + q;
        x[i + 1] = (p - q) * f2;
    }
}

// The recursion's last step: the two half transforms interleaved back, odd outputs summed.
inline __attribute__((always_inline)) void Combine(const float* src, float* dst, uint32_t N, uint32_t len) {
    const uint32_t half = len / 2;
    if (len == 4 && N >= 8) {  // two blocks per vector: [t0, t2 + t3, t1, t3] each
        for (uint32_t off = 0; off < N; off += 8) {
            Float8 t = POLT_DCT_LOAD(src + off);
            Float8 a = __builtin_shufflevector(t, t, 0, 2, 1, 3, 4, 6, 5, 7);
            Float8 p = a + __builtin_shufflevector(t, t, 0, 3, 0, 0, 4, 7, 4, 4);
            Float8 v = __builtin_shufflevector(a, p, 0, 9, 2, 3, 4, 13, 6, 7);
            POLT_DCT_STORE(dst + off, v);
        }
        return;
    }
    if (len == 8) {  // [t0, t4 + t5, t1, t5 + t6, t2, t6 + t7, t3, t7]
        for (uint32_t off = 0; off < N; off += 8) {
            Float8 t = POLT_DCT_LOAD(src + off);
            Float8 a = __builtin_shufflevector(t, t, 0, 4, 1, 5, 2, 6, 3, 7);
            Float8 p = a + __builtin_shufflevector(t, t, 0, 5, 0, 6, 0, 7, 0, 0);
            Float8 v = __builtin_shufflevector(a, p, 0, 9, 2, 11, 4, 13, 6, 7);
            POLT_DCT_STORE(dst + off, v);
        }
        return;
    }
    for (uint32_t off = 0; off < N; off += len) {
        const float* t = src + off;
        float* v = dst + off;
        if (half >= 8) {
            for (uint32_t i = 0; i < half; i += 8) {
                Float8 a = POLT_DCT_LOAD(t + i);
                Float8 l1 = POLT_DCT_LOAD(t + half + i);
                Float8 b;
                if (i + 8 < half) {
                    b = l1 + POLT_DCT_LOAD(t + half + i + 1);
                } else {  // the block's last odd output is t[len - 1] alone
                    Float8 l2 = __builtin_shufflevector(l1, l1, 1, 2, 3, 4, 5, 6, 7, 7);
                    b = __builtin_shufflevector(l1 + l2, l1, 0, 1, 2, 3, 4, 5, 6, 15);
                }
                Float8 lo = __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
                Float8 hi = __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
                POLT_DCT_STORE(v + 2 * i, lo);
                POLT_DCT_STORE(v + 2 * i + 8, hi);
            }
            continue;
        }
        for (uint32_t i = 0; i + 1 < half; ++i) {
            v[2 * i] = t[i];
            v[2 * i + 1] = t[i + half] + t[i + half + 1];
        }
        v[len - 2] = t[half - 1];
        v[len - 1] = t[len - 1];
    }
}

inline __attribute__((always_inline)) void Lee(float* data, float* scratch, uint32_t n, const float* factors) {
    const uint32_t N = 1u << n;
    if (N == 1) return;
    float* buf[2] = {data, scratch};  // level l (block size N >> l) reads buf[l % 2]
    for (uint32_t l = 0; l + 1 < n; ++l) {
        const uint32_t len = N >> l;
        Butterflies(buf[l % 2], buf[(l + 1) % 2], N, len, factors + len / 2);
    }
    Pairs(buf[(n - 1) % 2], N, factors[1]);
    for (uint32_t l = n - 1; l-- > 0;) Combine(buf[(l + 1) % 2], buf[l % 2], N, N >> l);
}

void LeeDefault(float* data, float* scratch, uint32_t n, const float* factors) { Lee(data, scratch, n, factors); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void LeeAvx2(float* data, float* scratch, uint32_t n, const float* factors) {
    Lee(data, scratch, n, factors);
}
#endif

// Block size B's factors sit at [B/2, B), so the table of a size serves every smaller one too.
std::once_flag g_once[25];
std::unique_ptr<float[]> g_factors[25];

void MakeFactors(uint32_t n) {
    const uint32_t N = 1u << n;
    auto table = std::make_unique<float[]>(N > 1 ? N : 2);
    table[0] = 0.0f;
    for (uint32_t len = 2; len <= N; len *= 2)
        for (uint32_t i = 0; i < len / 2; ++i)
            table[len / 2 + i] = static_cast<float>(1.0 / (2.0 * std::cos((i + 0.5) * M_PI / len)));
    g_factors[n] = std::move(table);
}

}  // namespace

DctPlan* DctPlanCreate(uint32_t n) {
    if (n > 24) return nullptr;
    try {
        std::call_once(g_once[n], MakeFactors, n);  // a failure leaves it to the next caller
        // Owned until complete, so a failing allocation further on does not leak it.
        auto plan = std::make_unique<DctPlan>();
        plan->n = n;
        plan->size = 1u << n;
        plan->factors = g_factors[n].get();
        plan->scratch.assign(plan->size, 0.0f);
        return plan.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DctPlanDestroy(DctPlan* plan) { delete plan; }

void DctTransform(DctPlan* plan, float* data, int scale) {
    const uint32_t N = plan->size;
    if (scale) {
        float s = 2.0f / static_cast<float>(N);
        for (uint32_t i = 0; i < N; ++i) data[i] *= s;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (SimdBest() == SimdPath::kAvx2)
        LeeAvx2(data, plan->scratch.data(), plan->n, plan->factors);
    else
#endif
        LeeDefault(data, plan->scratch.data(), plan->n, plan->factors);
    data[0] *= static_cast<float>(1.0 / std::sqrt(2.0));
}
