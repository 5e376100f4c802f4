#include "foundation/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/md5.h"
#include "foundation/memory.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_RANDOM, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kFailed = PLAT_ERROR(PLAT_MOD_RANDOM, PLAT_ERR_FAILED);
constexpr uint32_t kPoolSize = 16;

// The one process-wide lock of the library: concurrent callers never hand out bytes of one pool state twice.
std::mutex g_lock;
uint8_t g_pool[kPoolSize];  // empty while its first byte is 0
bool g_fixed = false;

// Caller holds g_lock.
void AddSeedLocked(const void* data, uint32_t n) {
    if (g_fixed) return;
    Md5Context md5;
    Md5Init(&md5);
    Md5Update(&md5, data, n);
    Md5Final(&md5);
    std::memcpy(g_pool, md5.digest, kPoolSize);
    MemWipe(&md5, sizeof md5);
}

// Caller holds g_lock. The OS's generator, never the C runtime's unseeded rand().
PlatformError SeedFromOsLocked() {
    uint8_t seed[kPoolSize];
    size_t got = 0;
    while (got < sizeof seed) {
        ssize_t r = getrandom(seed + got, sizeof seed - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return kFailed;
        }
        got += static_cast<size_t>(r);
    }
    AddSeedLocked(seed, sizeof seed);
    MemWipe(seed, sizeof seed);
    return PLAT_OK;
}

}  // namespace

extern "C" {

PlatformError PackUInt32BE(uint32_t value, uint8_t* out) {
    if (out == nullptr) return kBadArgument;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return PLAT_OK;
}

PlatformError UnpackUInt32BE(const uint8_t* in, uint32_t* value) {
    if (in == nullptr || value == nullptr) return kBadArgument;
    *value = (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
    return PLAT_OK;
}

PlatformError RandomAddSeed(const void* data, uint32_t n) {
    if (data == nullptr || n == 0) return kBadArgument;
    std::lock_guard<std::mutex> hold(g_lock);
    AddSeedLocked(data, n);
    return PLAT_OK;
}

PlatformError RandomSeedUInt32(uint32_t value) {
    uint8_t bytes[4];
    PackUInt32BE(value, bytes);
    return RandomAddSeed(bytes, sizeof bytes);
}

PlatformError RandomSetFixedSeed(const void* seed, uint32_t n) {
    if (seed == nullptr || n == 0) return kBadArgument;
    std::lock_guard<std::mutex> hold(g_lock);
    uint32_t taken = n < kPoolSize ? n : kPoolSize;
    std::memset(g_pool, 0, kPoolSize);
    std::memcpy(g_pool, seed, taken);
    g_fixed = true;
    return PLAT_OK;
}

PlatformError RandomClearFixedSeed(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_fixed = false;
    return PLAT_OK;
}

PlatformError RandomBytes(uint8_t* out, uint32_t n) {
    if (out == nullptr || n == 0) return kBadArgument;
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_pool[0] == 0 && !g_fixed) {
        PlatformError error = SeedFromOsLocked();
        if (error != PLAT_OK) {
            std::memset(out, 0, n);
            return error;
        }
    }
    Md5Context md5;
    for (uint32_t done = 0; done < n;) {
        uint32_t chunk = n - done < kPoolSize ? n - done : kPoolSize;
        Md5Init(&md5);
        Md5Update(&md5, g_pool, kPoolSize);
        Md5Final(&md5);
        std::memcpy(out + done, md5.digest, chunk);
        // The next pool state is the digest of the bytes just handed out.
        AddSeedLocked(out + done, chunk);
        done += chunk;
    }
    MemWipe(&md5, sizeof md5);
    return PLAT_OK;
}

PlatformError RandomUInt32(uint32_t* value) {
    if (value == nullptr) return kBadArgument;
    uint8_t bytes[4];
    PlatformError error = RandomBytes(bytes, sizeof bytes);
    if (error != PLAT_OK) return error;
    return UnpackUInt32BE(bytes, value);
}

}  // extern "C"
