// The fingerprint code's own Base64 coder (RFC 4648 alphabet with "=" padding), used for the Raw
// DATA of FINGERPRINT documents. Results: 0, or -1 (and nothing allocated) on failure.
#pragma once

#include <cstddef>
#include <cstdint>

// Non-empty input; *text from malloc, NUL-terminated when `terminate` (not counted in *length).
int32_t FpBase64EncodeAlloc(const void* data, size_t n, char** text, size_t* length, bool terminate);
// Input length a non-zero multiple of 4; *data from malloc.
int32_t FpBase64DecodeAlloc(const char* text, size_t n, uint8_t** data, size_t* length);
