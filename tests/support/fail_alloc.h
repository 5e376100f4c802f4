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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (fail_alloc::g_allocationsLeft == 0) throw std::bad_alloc();
    if (fail_alloc::g_allocationsLeft > 0) --fail_alloc::g_allocationsLeft;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Every other form goes through the one above, so that the forms pair up (the sanitizers check that) and
// nothrow allocations fail on cue too.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
