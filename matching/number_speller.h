// Spells a decimal digit string in English words (short scale, up to 66 significant digits).
#pragma once

inline constexpr int kNumberWordsPlain = 1;
inline constexpr int kNumberWordsProse = 0;

// Characters written, or -1 for a size below 1, a non-digit or more than 22 groups of three digits.
// Plain mode: lower-case words separated by single spaces; prose mode adds "and", commas and hyphens.
int NumberToWords(const char* digits, char* output, int size, int mode);
int NumberToWordsProse(const char* digits, char* output, int size);
