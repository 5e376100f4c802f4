// Read-only tables that drive the text normaliser. Every text in them is big-endian UTF-16 (high byte
// first whatever the host's order) with its length in units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/be_string.h"

enum CharClass : uint8_t {
    CHAR_SEPARATOR = 0,
    CHAR_LETTER = 1,
    CHAR_DIGIT = 2,
    CHAR_SYMBOL = 3,
    CHAR_CONTROL = 4,
    CHAR_OTHER = 5,
};

enum CharAction : uint8_t {
    ACT_COPY = 0,
    ACT_DROP = 1,
    ACT_SEPARATE = 2,
    ACT_REPLACE = 3,
    ACT_WORD = 4,
    ACT_REPLACE_NEXT_TO_LETTER = 5,
    ACT_REPLACE_BETWEEN_LETTERS = 6,
    ACT_DROP_BETWEEN_DIGITS = 7,
};

struct CharRecord {
    uint8_t charClass;
    uint8_t action;
    uint8_t reserved[2];
    const char16_t* text;  // big-endian, null when the action needs none
    uint32_t length;
};

struct CharPairRecord {
    char16_t first;   // big-endian
    char16_t second;  // big-endian
    CharRecord record;
};

struct WordEntry {
    const char16_t* text;  // big-endian; null ends a table
    uint32_t length;
};

struct WordReplacement {
    const char16_t* text;  // big-endian; null ends a table
    uint32_t length;
    const char16_t* replacement;
    uint32_t replacementLength;
};

struct RangeEntry {
    char16_t first;
    char16_t last;
    uint8_t action;
};

// Page index by the unit's high byte; null for absent pages.
extern const CharRecord* const kCharPages[256];
extern const CharPairRecord kCharPairs[];
extern const size_t kCharPairCount;
extern const WordEntry kElisions[];
extern const WordReplacement kRomanNumerals[];
extern const WordReplacement kSpecialSequences[];
extern const WordEntry kStopWords[];
extern const RangeEntry kRanges[];
extern const size_t kRangeCount;

inline constexpr CharRecord kDefaultCharRecord = {CHAR_OTHER, ACT_COPY, {0, 0}, nullptr, 0};

// Record of a native-order unit; the default record for a unit of an absent page.
inline const CharRecord* LookupCharRecord(char16_t unit) {
    const CharRecord* page = kCharPages[unit >> 8];
    return page ? &page[unit & 0xFF] : &kDefaultCharRecord;
}
// Record of the big-endian unit at units[0], or of the pair units[0..1] when the pair table holds it;
// *consumed receives 1 or 2. units must be zero-terminated.
const CharRecord* LookupCharRecordPair(const char16_t* units, int* consumed);
// True when units[0..1] (big-endian) could be a pair of the pair table: half-width kana from U+FF76 to
// U+FF8E followed by a half-width sound mark. Lets callers skip the pair search for every other unit.
inline bool MayStartCharPair(const char16_t* units) {
    if ((units[0] & 0xFF) != 0xFF) return false;  // the stored low byte is the high byte: not page 0xFF
    const char16_t first = BeToHost(units[0]);
    if (first < 0xFF76 || first > 0xFF8E) return false;
    const char16_t second = BeToHost(units[1]);
    return second == 0xFF9E || second == 0xFF9F;
}
