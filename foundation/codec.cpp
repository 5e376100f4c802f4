#include "foundation/codec.h"

#include <zlib.h>

#include <cstring>

#include "foundation/memory.h"
#include "foundation/runtime.h"
#include "foundation/str.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_CODEC, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_CODEC, PLAT_ERR_NO_MEMORY);
constexpr PlatformError kNoRoom = PLAT_ERROR(PLAT_MOD_CODEC, PLAT_ERR_NO_ROOM);
constexpr PlatformError kFailed = PLAT_ERROR(PLAT_MOD_CODEC, PLAT_ERR_FAILED);
constexpr uint32_t kHeaderSize = 8;

PlatformError MapZlib(int result) {
    switch (result) {
        case Z_OK: return PLAT_OK;
        case Z_MEM_ERROR: return kNoMemory;
        case Z_BUF_ERROR: return kNoRoom;
        case Z_DATA_ERROR:
        case Z_STREAM_ERROR: return PLAT_ERR_CODEC_DATA;
        case Z_VERSION_ERROR: return PLAT_ERR_CODEC_VERSION;
        default: return kFailed;
    }
}

voidpf ZAlloc(voidpf, uInt items, uInt size) {
    if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
    return MemAlloc(size_t{items} * size);
}

void ZFree(voidpf, voidpf block) { MemFree(block); }

z_stream NewStream() {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.zalloc = ZAlloc;
    stream.zfree = ZFree;
    return stream;
}

// compress2 at level 1, through our allocator: one deflate call with all input and output given.
int Deflate(const uint8_t* data, uint32_t n, uint8_t* out, uint32_t* outLength) {
    z_stream stream = NewStream();
    int result = deflateInit(&stream, 1);
    if (result != Z_OK) return result;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = n;
    stream.next_out = out;
    stream.avail_out = *outLength;
    result = deflate(&stream, Z_FINISH);
    *outLength = static_cast<uint32_t>(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? Z_OK : (result == Z_OK ? Z_BUF_ERROR : result);
}

// uncompress, through our allocator.
int Inflate(const uint8_t* data, uint32_t n, uint8_t* out, uint32_t* outLength) {
    z_stream stream = NewStream();
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = n;
    int result = inflateInit(&stream);
    if (result != Z_OK) return result;
    stream.next_out = out;
    stream.avail_out = *outLength;
    result = inflate(&stream, Z_FINISH);
    *outLength = static_cast<uint32_t>(stream.total_out);
    bool inputUsedUp = stream.avail_in == 0;
    inflateEnd(&stream);
    if (result == Z_STREAM_END) return Z_OK;
    if (result == Z_NEED_DICT) return Z_DATA_ERROR;
    // Stopped early: a stream cut short is bad data; one with input left did not fit its length.
    if (result == Z_BUF_ERROR || result == Z_OK) return inputUsedUp ? Z_DATA_ERROR : Z_BUF_ERROR;
    return result;
}

bool KnownCodec(const char* codec) { return StrICmp(codec, ZIP_CODEC_NAME) == 0; }

// Exactly 8 hex digits; the header is not terminated, so no strtol over it.
bool ReadLength(const uint8_t* header, uint32_t* value) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < kHeaderSize; ++i) {
        int digit = CharHexValue(header[i]);
        if (digit < 0) return false;
        v = (v << 4) | static_cast<uint32_t>(digit);
    }
    *value = v;
    return true;
}

void WriteLength(uint32_t value, uint8_t* header) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (uint32_t i = 0; i < kHeaderSize; ++i) header[i] = kDigits[(value >> (28 - 4 * i)) & 0xf];
}

}  // namespace

extern "C" {

PlatformError ZipCodecCompress(const char* codec, const void* data, uint32_t n, uint8_t** out, uint32_t* length) {
    if (out != nullptr) *out = nullptr;
    if (length != nullptr) *length = 0;
    if (codec == nullptr || data == nullptr || out == nullptr || length == nullptr) return kBadArgument;
    if (!KnownCodec(codec)) return PLAT_ERR_CODEC_UNKNOWN;
    if (n > ZIP_CODEC_MAX_DATA) return kBadArgument;
    uint32_t room = n + n / 1000 + 21;  // covers deflate's worst case plus the header
    auto* block = static_cast<uint8_t*>(MemAlloc(room));
    if (block == nullptr) return kNoMemory;
    WriteLength(n, block);
    uint32_t streamLength = room - kHeaderSize;
    PlatformError error = MapZlib(Deflate(static_cast<const uint8_t*>(data), n, block + kHeaderSize, &streamLength));
    if (error != PLAT_OK) {
        MemFree(block);
        return error;
    }
    *out = block;
    *length = kHeaderSize + streamLength;
    return PLAT_OK;
}

PlatformError ZipCodecDecompress(const char* codec, const void* stream, uint32_t n, uint8_t** out, uint32_t* length) {
    if (out != nullptr) *out = nullptr;
    if (length != nullptr) *length = 0;
    if (codec == nullptr || stream == nullptr || out == nullptr || length == nullptr) return kBadArgument;
    if (!KnownCodec(codec)) return PLAT_ERR_CODEC_UNKNOWN;
    if (n < kHeaderSize) return kBadArgument;
    const auto* bytes = static_cast<const uint8_t*>(stream);
    uint32_t size = 0;
    if (!ReadLength(bytes, &size)) return kBadArgument;
    // Refuse only lengths no deflate stream of this size can produce, so that data packed at
    // level 1 (which exceeds 100:1 on repetitive input) stays readable.
    uint32_t streamLength = n - kHeaderSize;
    if (size > ZIP_CODEC_MAX_DATA || uint64_t{size} > uint64_t{streamLength} * ZIP_CODEC_MAX_RATIO) {
        return kBadArgument;
    }
    auto* block = static_cast<uint8_t*>(MemAlloc(size));
    if (block == nullptr) return kNoMemory;
    uint32_t produced = size;
    PlatformError error = MapZlib(Inflate(bytes + kHeaderSize, streamLength, block, &produced));
    if (error != PLAT_OK) {
        MemFree(block);
        return error;
    }
    *out = block;
    *length = produced;
    return PLAT_OK;
}

}  // extern "C"
