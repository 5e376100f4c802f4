// Conversions between UTF-8, UTF-16, UTF-32 and Latin-1, with byte-order marks and an explicit output
// byte order. Results are PlatformError codes of module PLAT_MOD_UNICODE.
//
// Sizes are in bytes, source lengths included (also for the UTF-16 and UTF-32 sources). Every converter
// takes an output that may be null and a size in-out argument: with a null output it only counts the
// bytes the output would need; with an output, *size gives the capacity and returns the bytes written.
// A source length of 0 means the text's own length plus its terminator, which is then converted too.
//
// The UTF-8 decoder takes overlong forms and surrogate values as the code points they spell; unpaired
// UTF-16 surrogates and UTF-32 surrogate values are malformed input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/platform_error.h"

// Byte order of an output.
#define UNI_ORDER_BIG_ENDIAN 1
#define UNI_ORDER_LITTLE_ENDIAN 2
#define UNI_ORDER_HOST 3

extern "C" {

// Byte order of the host. HostNeedsByteSwap: 1 when big-endian (network order) data must be swapped.
int HostIsBigEndian(void);
int HostNeedsByteSwap(void);

// ---- Character codecs ------------------------------------------------------------------------------

// One sequence of 1 to 4 bytes; *length receives the bytes it took. Overlong forms and surrogate
// values are accepted.
PlatformError DecodeUtf8Char(const uint8_t* bytes, size_t count, uint32_t* codePoint, size_t* length);
// 1 to 4 bytes into bytes (room for 4), or with bytes null only *length. swap reverses the code point's
// four bytes before encoding.
PlatformError EncodeUtf8Char(uint32_t codePoint, uint8_t* bytes, size_t* length, int swap);
// One unit or a surrogate pair into units (room for 2), or with units null only *count; swapInput
// reverses the code point's bytes first, swapOutput byte-swaps each unit written.
PlatformError EncodeUtf16Char(uint32_t codePoint, int swapInput, char16_t* units, size_t* count, int swapOutput);
// One unit or a surrogate pair from available units stored big-endian (bigEndian != 0) or
// little-endian; swapResult reverses the code point's bytes; *consumed receives 1 or 2.
PlatformError DecodeUtf16Char(const char16_t* units, size_t available, int bigEndian, uint32_t* codePoint,
                              int swapResult, size_t* consumed);
PlatformError DecodeLatin1Char(uint8_t byte, uint32_t* codePoint);
PlatformError EncodeLatin1Char(uint32_t codePoint, uint8_t* byte);
// The original 1-to-6-byte scheme (up to 0x7FFFFFFF): the length written, 0 from 0x80000000; with
// bytes null only the length. bytes needs room for 6.
size_t CodePointToUtf8(uint32_t codePoint, char* bytes);

// ---- Output helpers: add to *size and, with an output, store within capacity or fail with no room ----
// PutUtf16Unit refuses a value above 0xFFFF as out of range.
PlatformError PutUtf16Unit(uint32_t unit, void* output, size_t capacity, size_t* size, int swap);
PlatformError PutUtf32Unit(uint32_t unit, void* output, size_t capacity, size_t* size, int swap);
PlatformError PutBytes(const void* bytes, size_t count, void* output, size_t capacity, size_t* size);
// Units before the first zero unit.
size_t Utf16Len(const char16_t* text);
size_t Utf32Len(const char32_t* text);

// ---- Text converters ----------------------------------------------------------------------------------
// mode: UNI_ORDER_*, anything else is a bad argument. writeBom: put a byte-order mark first.

// Skips a leading UTF-8 mark when more than 3 bytes are given.
PlatformError Utf8ToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
// The source must begin with a UTF-16 mark, which gives its order and is not converted.
PlatformError Utf16ToUtf8(const void* source, size_t length, void* output, size_t* size, int writeBom);
PlatformError Utf16BEToUtf8Bom(const void* source, size_t length, void* output, size_t* size, int writeBom);
PlatformError Utf16LEToUtf8Bom(const void* source, size_t length, void* output, size_t* size, int writeBom);
// The source must begin with a UTF-32 mark.
PlatformError Utf32ToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
PlatformError Utf32BEToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
PlatformError Utf32LEToUtf16(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
// The source must begin with a UTF-16 mark.
PlatformError Utf16ToUtf32(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
PlatformError Utf16BEToUtf32(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
PlatformError Utf16LEToUtf32(const void* source, size_t length, void* output, size_t* size, int writeBom, int mode);
// Every byte is its own code point.
PlatformError Latin1ToUtf8(const void* source, size_t length, void* output, size_t* size, int writeBom);
// Skips a leading UTF-8 mark when more than 3 bytes are given; characters above 255 are out of range.
PlatformError Utf8ToLatin1(const void* source, size_t length, void* output, size_t* size);

}  // extern "C"
