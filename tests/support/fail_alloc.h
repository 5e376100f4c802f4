// Replaces global operator new for the test program that includes this header (include it in one
// source file only), so that a test can make the n-th allocation from now on fail. Shared libraries
// loaded by the program allocate through the replacement as well.
#pragma once

#include <cstdlib>
#include <new>

namespace fail_alloc {

inline long g_allocationsLeft = -1;  // -1: no failure injected

// Runs call with allocation n failing, for n = 0, 1, ... until call reports anything but out-of-memory
// (outOfMemory(result) false); check(result, n) sees every result. False when an exception escaped.
template <typename Call, typename IsOutOfMemory, typename Check>
bool ForEachFailure(Call call, IsOutOfMemory outOfMemory, Check check, long limit = 100000) {
    for (long n = 0; n < limit; ++n) {
        g_allocationsLeft = n;
        try {
            auto result = call();
            g_allocationsLeft = -1;
            check(result, n);
            if (!outOfMemory(result)) return true;
        } catch (...) {
            g_allocationsLeft = -1;
            return false;
        }
    }
    return true;
}

}  // namespace fail_alloc

namespace fail_alloc {
// The replaced allocation: null when the injected failure is due (or malloc fails).
inline void* Allocate(size_t n) {
    if (g_allocationsLeft == 0) return nullptr;
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    return std::malloc(n ? n : 1);
}
}  // namespace fail_alloc

// Every plain form of new and delete is replaced, so that no block crosses to another allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (void* p = fail_alloc::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = fail_alloc::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return fail_alloc::Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return fail_alloc::Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
