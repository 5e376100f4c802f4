#include "foundation/memory.h"

#include <cstdlib>

namespace {
// Process-wide and unguarded: started and stopped in the module's load and unload.
bool g_started = false;
constexpr PlatformError kAlreadyStarted = PLAT_ERROR(PLAT_MOD_MEMORY, PLAT_ERR_ALREADY_INITIALISED);
constexpr PlatformError kNotStarted = PLAT_ERROR(PLAT_MOD_MEMORY, PLAT_ERR_NOT_INITIALISED);
}  // namespace

extern "C" {

PlatformError MemInit(void*, void*) {
    if (g_started) return kAlreadyStarted;
    g_started = true;
    return PLAT_OK;
}

PlatformError MemShutdown(void) {
    if (!g_started) return kNotStarted;
    g_started = false;
    return PLAT_OK;
}

PlatformError MemState(void) { return g_started ? kAlreadyStarted : kNotStarted; }

void* MemAlloc(size_t size) {
    if (!g_started) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* MemRealloc(void* block, size_t size) {
    if (!g_started) return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

PlatformError MemFree(void* block) {
    if (!g_started) return kNotStarted;
    std::free(block);
    return PLAT_OK;
}

}  // extern "C"
