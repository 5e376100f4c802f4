#include "fingerprint/fp_xml_pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define POLT_XML_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define POLT_XML_POOL 0
#endif
#endif
#ifndef POLT_XML_POOL
#define POLT_XML_POOL 1
#endif

namespace {

// Every block starts with its size class (a free block keeps it and links through its payload), 16 bytes so that what follows keeps malloc's alignment.
constexpr size_t kHeader = 16;
constexpr uint32_t kClasses = 5;  // 48, 112, 240, 496 and 1008 bytes of payload
constexpr uint32_t kKeepPerClass = 256;
constexpr uint32_t kUnpooled = 0xFF;

size_t ClassBytes(uint32_t c) { return (size_t{64} << c) - kHeader; }

uint32_t ClassOf(size_t size) {
    for (uint32_t c = 0; c < kClasses; ++c)
        if (size <= ClassBytes(c)) return c;
    return kUnpooled;
}

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* head[kClasses] = {};
    uint32_t count[kClasses] = {};
    ~Pool() {
        for (uint32_t c = 0; c < kClasses; ++c) {
            while (head[c]) {
                FreeBlock* next = head[c]->next;
                std::free(reinterpret_cast<uint8_t*>(head[c]) - kHeader);
                head[c] = next;
            }
            count[c] = kKeepPerClass;  // blocks freed later in the thread's exit go straight back
        }
    }
};

#if POLT_XML_POOL
thread_local Pool t_pool;
#endif

}  // namespace

void* FpXmlPoolAlloc(size_t size) {
    const uint32_t c = ClassOf(size);
#if POLT_XML_POOL
    if (c != kUnpooled && t_pool.head[c]) {
        FreeBlock* b = t_pool.head[c];
        t_pool.head[c] = b->next;
        --t_pool.count[c];
        return b;
    }
#endif
    const size_t bytes = c == kUnpooled ? size : ClassBytes(c);
    if (bytes > SIZE_MAX - kHeader) return nullptr;
    auto* raw = static_cast<uint8_t*>(std::malloc(kHeader + bytes));
    if (!raw) return nullptr;
    std::memcpy(raw, &c, sizeof c);
    return raw + kHeader;
}

void FpXmlPoolFree(void* block) {
    if (!block) return;
    uint8_t* raw = static_cast<uint8_t*>(block) - kHeader;
#if POLT_XML_POOL
    uint32_t c;
    std::memcpy(&c, raw, sizeof c);
    if (c < kClasses && t_pool.count[c] < kKeepPerClass) {
        auto* b = static_cast<FreeBlock*>(block);  // the link lives in the payload; the header stays
        b->next = t_pool.head[c];
        t_pool.head[c] = b;
        ++t_pool.count[c];
        return;
    }
#endif
    std::free(raw);
}

void* FpXmlPoolGrow(void* block, size_t keep, size_t size) {
    void* grown = FpXmlPoolAlloc(size);
    if (!grown) return nullptr;
    if (block && keep) std::memcpy(grown, block, keep);
    FpXmlPoolFree(block);
    return grown;
}

char* FpXmlPoolDup(const char* text, size_t n) {
    if (n == SIZE_MAX) return nullptr;
    auto* d = static_cast<char*>(FpXmlPoolAlloc(n + 1));
    if (!d) return nullptr;
    if (n) std::memcpy(d, text, n);
    d[n] = '\0';
    return d;
}
