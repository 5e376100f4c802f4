#include "foundation/buffer.h"

#include <cstring>

#include "foundation/memory.h"

namespace {
constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_BUFFER, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_BUFFER, PLAT_ERR_NO_MEMORY);
}  // namespace

extern "C" {

ByteBuffer* BufCreate(uint32_t capacity, uint32_t step) {
    auto* buffer = static_cast<ByteBuffer*>(MemAlloc(sizeof(ByteBuffer)));
    if (buffer == nullptr) return nullptr;
    buffer->data = static_cast<uint8_t*>(MemAlloc(capacity));
    if (buffer->data == nullptr) {
        MemFree(buffer);
        return nullptr;
    }
    buffer->used = 0;
    buffer->capacity = capacity;
    buffer->step = step;
    return buffer;
}

PlatformError BufAppend(ByteBuffer* buffer, const void* bytes, uint32_t n) {
    if (buffer == nullptr || bytes == nullptr) return kBadArgument;
    if (n == 0) return PLAT_OK;
    uint32_t room = buffer->capacity - buffer->used;
    if (room < n) {
        uint32_t shortfall = n - room;
        uint64_t grown = uint64_t{buffer->capacity} + (shortfall > buffer->step ? shortfall : buffer->step);
        if (grown > UINT32_MAX) return kNoMemory;  // the sizes are 32-bit
        auto* data = static_cast<uint8_t*>(MemRealloc(buffer->data, grown));
        if (data == nullptr) return kNoMemory;
        buffer->data = data;
        buffer->capacity = static_cast<uint32_t>(grown);
    }
    std::memcpy(buffer->data + buffer->used, bytes, n);
    buffer->used += n;
    return PLAT_OK;
}

PlatformError BufAppendStr(ByteBuffer* buffer, const char* text) {
    if (text == nullptr) return kBadArgument;
    size_t length = std::strlen(text);
    if (length > UINT32_MAX) return kBadArgument;
    return BufAppend(buffer, text, static_cast<uint32_t>(length));
}

PlatformError BufShrink(ByteBuffer* buffer) {
    if (buffer == nullptr) return kBadArgument;
    auto* data = static_cast<uint8_t*>(MemRealloc(buffer->data, buffer->used));
    if (data == nullptr) return kNoMemory;
    buffer->data = data;
    buffer->capacity = buffer->used;
    return PLAT_OK;
}

uint8_t* BufDetach(ByteBuffer* buffer) {
    if (buffer == nullptr) return nullptr;
    uint8_t* data = buffer->data;
    MemFree(buffer);
    return data;
}

ByteBuffer* BufClone(const ByteBuffer* buffer) {
    if (buffer == nullptr) return nullptr;
    ByteBuffer* copy = BufCreate(buffer->capacity, buffer->step);
    if (copy == nullptr) return nullptr;
    if (buffer->used != 0) std::memcpy(copy->data, buffer->data, buffer->used);
    copy->used = buffer->used;
    return copy;
}

void BufFree(ByteBuffer* buffer) {
    if (buffer == nullptr) return;
    MemFree(buffer->data);
    MemFree(buffer);
}

uint8_t* BufData(const ByteBuffer* buffer) { return buffer != nullptr ? buffer->data : nullptr; }

uint32_t BufLength(const ByteBuffer* buffer) { return buffer != nullptr ? buffer->used : 0; }

}  // extern "C"
