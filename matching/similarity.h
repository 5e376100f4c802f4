// Edit distance and common-substring likeness of two texts.
#pragma once

#include <cstddef>
#include <cstdint>

// Returned by the edit distances when their matrix cannot be allocated: reads as complete difference.
inline constexpr uint32_t kEditDistanceNoMemory = 10000000;

// Levenshtein distance over bytes compared as unsigned.
uint32_t EditDistance(const uint8_t* a, size_t m, const uint8_t* b, size_t n);
// distance x 100 / max(m, n), 0 when both are empty.
uint32_t EditDistancePercent(const uint8_t* a, size_t m, const uint8_t* b, size_t n);
uint32_t EditSimilarityPercent(const uint8_t* a, size_t m, const uint8_t* b, size_t n);
uint32_t StrEditDistance(const char* a, const char* b);
uint32_t StrEditDistancePercent(const char* a, const char* b);
uint32_t StrEditSimilarityPercent(const char* a, const char* b);

// The same over UTF-16 units: the scorers measure normalised wide texts with these, so texts outside
// the ANSI code page keep their letters.
uint32_t EditDistanceW(const char16_t* a, size_t m, const char16_t* b, size_t n);
uint32_t EditDistancePercentW(const char16_t* a, size_t m, const char16_t* b, size_t n);
uint32_t StrEditDistancePercentW(const char16_t* a, const char16_t* b);

// 0..100: share of both texts covered by greedily matched shared runs of at least minRun units;
// -1 for a null or empty text; 0 when either is shorter than minRun.
int CommonSubstringScoreW(const char16_t* a, const char16_t* b, int minRun);
int CommonSubstringScoreUtf8(const char* a, size_t aLength, const char* b, size_t bLength, int minRun);
int StrCommonSubstringScore(const char* a, const char* b, int minRun);
size_t Utf16Length(const char16_t* text);
