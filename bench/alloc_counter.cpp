/*
 * Replaces the process's malloc family with wrappers that pass each call on to glibc and keep
 * three shared atomic counters, which benchmarks read before and after a piece of work. Took runs
 * once a block has been obtained and Gave before it is released, because a block's usable size can
 * be read only while the block is live.
 */
#include "bench/alloc_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<long> g_heap{0}, g_peak{0};
}  // namespace

long AllocationCount() { return g_allocations.load(); }
long HeapInUse() { return g_heap.load(); }
long HeapPeak() { return g_peak.load(); }
void ResetHeapPeak() { g_peak.store(g_heap.load()); }

// Counting in malloc also sees the C allocations (texts, XML nodes) that a count of operator new would miss.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

static void Took(void* p) {
    if (!p) return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    long now = g_heap.fetch_add(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed) +
               static_cast<long>(malloc_usable_size(p));
    long peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends when this total is stored or a higher one
    // is found.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
static void Gave(void* p) {
    if (p) g_heap.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    Took(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    Took(p);
    return p;
}
void* realloc(void* old, size_t n) {
    Gave(old);
    void* p = __libc_realloc(old, n);
    if (p) {
        Took(p);
    } else if (old && n) {
        // glibc frees old when n is zero.
        g_heap.fetch_add(static_cast<long>(malloc_usable_size(old)), std::memory_order_relaxed);  // still held
    }
    return p;
}
void free(void* p) {
    Gave(p);
    __libc_free(p);
}
}
