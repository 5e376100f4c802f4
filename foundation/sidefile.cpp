#include "foundation/sidefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "foundation/memory.h"
#include "foundation/unicode.h"
#include "platform/open_file.h"

namespace {

constexpr int kOk = 0;
constexpr int kNoMemory = 1;
constexpr int kBadArgument = 4;
constexpr int kFailed = 9;
// The converters' out-of-memory code, which the side-file calls report as kNoMemory.
constexpr PlatformError kConvertNoMemory = PLAT_ERROR(PLAT_MOD_UNICODE, PLAT_ERR_NO_MEMORY);

// Wide text in host order to UTF-8 in a new block (count units, no terminator unless counted).
PlatformError WideToUtf8(const char16_t* text, size_t units, char** out, size_t* length, size_t extra) {
    auto convert = HostIsBigEndian() ? Utf16BEToUtf8Bom : Utf16LEToUtf8Bom;
    size_t needed = 0;
    if (PlatformError e = convert(text, units * 2, nullptr, &needed, 0)) return e;
    char* buffer = static_cast<char*>(MemAlloc(needed + extra));
    if (!buffer) return kConvertNoMemory;
    size_t size = needed;
    if (PlatformError e = convert(text, units * 2, buffer, &size, 0)) {
        MemFree(buffer);
        return e;
    }
    *out = buffer;
    *length = size;
    return 0;
}

// Reads exactly n bytes into a new block. The block grows with the data actually read, so a length
// field claiming more than the file holds costs no more memory than the file itself.
uint8_t* ReadExactly(FILE* stream, size_t n) {
    constexpr size_t kFirstChunk = 64 * 1024;
    size_t capacity = n < kFirstChunk ? n : kFirstChunk;
    auto* buffer = static_cast<uint8_t*>(MemAlloc(capacity ? capacity : 1));
    if (!buffer) return nullptr;
    size_t got = 0;
    while (got < n) {
        if (got == capacity) {
            size_t grown = capacity > n / 2 ? n : capacity * 2;
            auto* bigger = static_cast<uint8_t*>(MemRealloc(buffer, grown));
            if (!bigger) break;
            buffer = bigger;
            capacity = grown;
        }
        size_t r = std::fread(buffer + got, 1, capacity - got, stream);
        if (r == 0) break;
        got += r;
    }
    if (got < n) {
        MemFree(buffer);
        return nullptr;
    }
    return buffer;
}

// UTF-8 to little-endian UTF-16 with a zero unit after the counted size. Unlike Utf8ToUtf16 this keeps
// a leading U+FEFF: it is part of the stored text, not a mark.
bool Utf8ToLittleUtf16(const uint8_t* data, size_t n, char16_t** text, size_t* size) {
    size_t capacity = 2 * n + 2;  // never more UTF-16 bytes than twice the UTF-8 bytes
    auto* out = static_cast<char16_t*>(MemAlloc(capacity));
    if (!out) return false;
    int swap = HostIsBigEndian();
    size_t written = 0;
    size_t i = 0;
    while (i < n) {
        uint32_t cp = 0;
        size_t used = 0;
        char16_t units[2];
        size_t count = 0;
        if (DecodeUtf8Char(data + i, n - i, &cp, &used) || EncodeUtf16Char(cp, 0, units, &count, 0)) {
            MemFree(out);
            return false;
        }
        for (size_t k = 0; k < count; ++k) PutUtf16Unit(units[k], out, capacity, &written, swap);
        i += used;
    }
    PutUtf16Unit(0, out, capacity, &written, 0);
    *text = out;
    *size = written - 2;
    return true;
}

}  // namespace

extern "C" {

int OpenBinSideFile(const char16_t* path, FILE** stream) {
    if (!stream) return kBadArgument;
    *stream = nullptr;
    if (!path || !path[0]) return kBadArgument;
    // The platform family is always NT here: the wide name is opened, through its UTF-8 form.
    char* name = nullptr;
    size_t length = 0;
    PlatformError e = WideToUtf8(path, Utf16Len(path), &name, &length, sizeof ".bin");
    if (e == kConvertNoMemory) return kNoMemory;
    if (e) return kBadArgument;
    std::memcpy(name + length, ".bin", sizeof ".bin");
    // Opened without blocking and only when it is a regular file: a FIFO under the name would hang.
    int fd = OpenRegularFile(name, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    MemFree(name);
    if (fd < 0) return kFailed;
    *stream = fdopen(fd, "a+b");
    if (!*stream) {
        close(fd);
        return kFailed;
    }
    return kOk;
}

int WriteBinRecord(FILE* stream, const char16_t* text) {
    if (!stream || !text || !text[0]) return kBadArgument;
    char* utf8 = nullptr;
    size_t length = 0;
    PlatformError e = WideToUtf8(text, Utf16Len(text), &utf8, &length, 0);
    if (e == kConvertNoMemory) return kNoMemory;
    if (e) return static_cast<int>(e);
    if (length > UINT32_MAX) {
        MemFree(utf8);
        return kBadArgument;
    }
    uint8_t* block = nullptr;
    uint32_t blockLength = 0;
    e = Kv1Encode(utf8, static_cast<uint32_t>(length), &block, &blockLength, KV1_ENCIPHERED | KV1_COMPRESSED,
                  FoundationSideFileKey());
    MemFree(utf8);
    if (e) return static_cast<int>(e);
    const uint8_t header[4] = {static_cast<uint8_t>(blockLength), static_cast<uint8_t>(blockLength >> 8),
                               static_cast<uint8_t>(blockLength >> 16), static_cast<uint8_t>(blockLength >> 24)};
    bool written = std::fwrite(header, 1, 4, stream) == 4 &&
                   std::fwrite(block, 1, blockLength, stream) == blockLength && std::fflush(stream) == 0;
    MemFree(block);
    return written ? kOk : kFailed;
}

int ReadBinRecord(FILE* stream, char16_t** text, size_t* size) {
    if (!stream || !text || !size) return -1;
    *text = nullptr;
    *size = 0;
    uint8_t header[4];
    if (std::fread(header, 1, 4, stream) != 4) return -1;
    uint32_t n = uint32_t{header[0]} | (uint32_t{header[1]} << 8) | (uint32_t{header[2]} << 16) |
                 (uint32_t{header[3]} << 24);
    uint8_t* block = ReadExactly(stream, n);
    if (!block) return -1;
    uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    PlatformError e = Kv1Decode(block, n, &data, &dataLength, FoundationSideFileKey());
    MemFree(block);
    if (e) return -1;
    bool ok = Utf8ToLittleUtf16(data, dataLength, text, size);
    MemFree(data);
    return ok ? 0 : -1;
}

}  // extern "C"
