#include "foundation/md5.h"

#include <cstring>

namespace {

uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

uint32_t LoadLe(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void StoreLe(uint32_t v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

extern "C" {

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLe(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
            case 0: f = (b & c) | (~b & d); k = i; break;
            case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        uint32_t rotated = Rotl(a + f + kSine[i] + x[k], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

void Md5Init(Md5Context* context) {
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void Md5Update(Md5Context* context, const void* data, uint32_t n) {
    if (n == 0) return;
    const auto* input = static_cast<const uint8_t*>(data);
    uint32_t index = (context->bitCountLow >> 3) & 0x3f;
    uint32_t low = context->bitCountLow + (n << 3);
    if (low < context->bitCountLow) ++context->bitCountHigh;
    context->bitCountLow = low;
    context->bitCountHigh += n >> 29;

    uint32_t room = 64 - index;
    uint32_t i = 0;
    if (n >= room) {
        std::memcpy(context->block + index, input, room);
        Md5Transform(context->state, context->block);
        for (i = room; n - i >= 64; i += 64) Md5Transform(context->state, input + i);
        index = 0;
    }
    std::memcpy(context->block + index, input + i, n - i);
}

void Md5Final(Md5Context* context) {
    uint8_t length[8];
    StoreLe(context->bitCountLow, length);
    StoreLe(context->bitCountHigh, length + 4);
    static constexpr uint8_t kPadding[64] = {0x80};
    uint32_t index = (context->bitCountLow >> 3) & 0x3f;
    uint32_t padding = index < 56 ? 56 - index : 120 - index;
    Md5Update(context, kPadding, padding);
    Md5Update(context, length, 8);
    for (int i = 0; i < 4; ++i) StoreLe(context->state[i], context->digest + 4 * i);
    std::memset(context->block, 0, sizeof context->block);
}

void Md5CopyDigest(const Md5Context* context, uint8_t* out, uint32_t size) {
    const uint32_t taken = size < 16 ? size : 16;
    std::memcpy(out, context->digest, taken);
    if (size > taken) std::memset(out + taken, 0, size - taken);
}

int Md5Op(int operation, Md5Context* context, const void* data, uint32_t n) {
    if (context == nullptr) return -1;
    switch (operation) {
        case MD5_OP_INIT: Md5Init(context); return 0;
        case MD5_OP_UPDATE:
            if (data == nullptr && n != 0) return -1;
            Md5Update(context, data, n);
            return 0;
        case MD5_OP_FINAL: Md5Final(context); return 0;
        default: return -1;
    }
}

}  // extern "C"
