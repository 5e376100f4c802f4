/*
 * Converts between bytes and Base64 text, each call returning one malloc buffer that the caller
 * releases with free. The alphabet drives both directions, because the decode table is derived
 * from it at compile time. Output pointers are written only on success, and a failed decode
 * releases its buffer first.
 */
#include "fingerprint/fp_base64.h"

#include <cstdlib>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
    uint8_t v[128];
    // Marks every character invalid with 255, which no 6-bit value can equal, and then enters the
    // 64 valid ones.
    constexpr DecodeTable() : v() {
        for (int i = 0; i < 128; ++i) v[i] = 255;
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    }
};
constexpr DecodeTable kDecode;

}  // namespace

int32_t FpBase64EncodeAlloc(const void* data, size_t n, char** text, size_t* length, bool terminate) {
    if (!data || n == 0 || !text || !length) return -1;
    // Each started group of 3 bytes takes 4 characters: 3 bytes give 4, while 4 or 5 bytes give 8.
    const size_t out_len = 4 * ((n + 2) / 3);
    char* out = static_cast<char*>(std::malloc(out_len + (terminate ? 1 : 0)));
    if (!out) return -1;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t o = 0, i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // One byte left: its 8 bits are padded with four zero bits to fill two characters, so 0x4D
    // becomes "TQ==".
    if (n - i == 1) {
        uint32_t v = p[i] << 16;
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (n - i == 2) {
        uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = '=';
    }
    if (terminate) out[o] = '\0';
    *text = out;
    *length = o;
    return 0;
}

int32_t FpBase64DecodeAlloc(const char* text, size_t n, uint8_t** data, size_t* length) {
    if (!text || n == 0 || n % 4 != 0 || !data || !length) return -1;
    // An upper bound: padding makes the real length, counted in o, one or two bytes shorter.
    auto* out = static_cast<uint8_t*>(std::malloc(n / 4 * 3));
    if (!out) return -1;
    size_t o = 0;
    uint32_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '=') {
            // The padding ends the text: "x=" style with 12 bits held, or "xx=" with 18.
            size_t remaining = n - i;
            uint32_t held = static_cast<uint32_t>(i % 4);
            if (remaining == 2 && held == 2) {
                out[o++] = static_cast<uint8_t>(bits >> 4);
            } else if (remaining == 1 && held == 3) {
                out[o++] = static_cast<uint8_t>(bits >> 10);
                out[o++] = static_cast<uint8_t>(bits >> 2);
            } else {
                std::free(out);
                return -1;
            }
            *data = out;
            *length = o;
            return 0;
        }
        uint8_t v = kDecode.v[static_cast<unsigned char>(c) & 0x7F];
        if (v == 255) {
            std::free(out);
            return -1;
        }
        bits = (bits << 6) | v;
        // Clearing the accumulator after every fourth character means the padding branch above
        // finds only the bits of the current group.
        if (i % 4 == 3) {
            out[o++] = static_cast<uint8_t>(bits >> 16);
            out[o++] = static_cast<uint8_t>(bits >> 8);
            out[o++] = static_cast<uint8_t>(bits);
            bits = 0;
        }
    }
    *data = out;
    *length = o;
    return 0;
}
