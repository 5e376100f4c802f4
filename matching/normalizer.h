// Turns a title, name or file name into a canonical key so that two spellings of one thing compare
// equal or close. Outputs are heap buffers the caller releases with free(), or the caller's own buffer
// (NormalizeTextWInto); the passes work in per-thread buffers, so steady use allocates only results.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    NORM_STOP_WORDS = 0x01,
    NORM_ELISIONS = 0x02,
    NORM_SPECIAL_SEQUENCES = 0x04,
    NORM_STRIP_PLURAL_S = 0x08,
    NORM_JOIN_INITIALS = 0x10,
    NORM_NUMBERS_TO_WORDS = 0x20,
    NORM_ROMAN_NUMERALS = 0x40,
    NORM_COLLAPSE_REPEATS = 0x80,
    NORM_FOLD_SYMBOLS = 0x100,
};
// The flags of every comparison in the matching code: all but NORM_NUMBERS_TO_WORDS.
inline constexpr uint32_t NORM_MATCHING_FLAGS = 0x1DF;

// Result codes (errno-style).
inline constexpr int NORM_OK = 0;
inline constexpr int NORM_E_APPEND = 5;
inline constexpr int NORM_E_NOMEM = 12;
inline constexpr int NORM_E_INVALID = 22;
inline constexpr int NORM_E_EMPTY = 28;
inline constexpr int NORM_E_RANGE = 34;  // the result was cut to the destination

// Native UTF-16 in and out; keep may be null.
int NormalizeTextW(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags);
// Into destination[destinationChars], terminated and cut to fit (NORM_E_RANGE); *length (may be null)
// receives the whole result's length. Allocates nothing for sources below 256 units.
int NormalizeTextWInto(const char16_t* source, char16_t* destination, size_t destinationChars, const char16_t* keep,
                       uint32_t flags, size_t* length);
int NormalizeTextUtf8ToBE(const char* source, char16_t** out, const char* keep, uint32_t flags);
int NormalizeTextUtf8(const char* source, char** out, const char* keep, uint32_t flags);
// Big-endian UTF-16 in and out.
int NormalizeText(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags);
