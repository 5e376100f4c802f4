// MD5 (RFC 1321): the digest behind the container's keyed checks, the cipher's IV and the random pool.
#pragma once

#include <cstdint>

#include "foundation/platform_error.h"

extern "C" {

typedef struct Md5Context {
    uint32_t bitCountLow;
    uint32_t bitCountHigh;
    uint32_t state[4];
    uint8_t block[64];
    uint8_t digest[16];  // written by Md5Final
} Md5Context;

#define MD5_OP_INIT 0
#define MD5_OP_FINAL 1
#define MD5_OP_UPDATE 2

// 0 initialises, 2 adds n bytes, 1 finishes into context->digest; any other operation (or a NULL
// context) returns -1.
int Md5Op(int operation, Md5Context* context, const void* data, uint32_t n);

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, uint32_t n);
void Md5Final(Md5Context* context);  // digest = the state's 16 bytes, little-endian
// The finished digest into out[0..size): cut after 16 bytes, zero-filled beyond them.
void Md5CopyDigest(const Md5Context* context, uint8_t* out, uint32_t size);
void Md5Transform(uint32_t state[4], const uint8_t block[64]);

}  // extern "C"
