// Thin wrappers over the runtime's character tests, number parsing, bounded printing and pseudo-random
// numbers, for the modules of the library that must not call the runtime directly.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Character tests in the "C" locale. Any int is accepted: values other than EOF are taken as an
// unsigned char, so a negative plain char never reaches the runtime (where it would be undefined).
int CharIsAlnum(int c);
int CharIsAlpha(int c);
int CharIsDigit(int c);
int CharIsXDigit(int c);
int CharIsLower(int c);
int CharIsSpace(int c);
int CharIsUpper(int c);
int CharToLower(int c);
int CharToUpper(int c);
// The value of one hex digit ('0'-'9', 'a'-'f', 'A'-'F'), else -1.
int CharHexValue(int c);

// Bounded formatted print (vsnprintf): the result is always terminated when size > 0; returns the
// length the full text would have, or a negative value on an encoding error.
int StrPrintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// strtol / strtoul with 32-bit results: out-of-range values saturate (INT32_MIN/INT32_MAX, UINT32_MAX)
// and set errno to ERANGE; a negative text given to StrToULong is negated modulo 2^32 as strtoul does.
// end (optional) receives the first unread character, or text when nothing was converted.
int32_t StrToLong(const char* text, char** end, int base);
uint32_t StrToULong(const char* text, char** end, int base);
int32_t StrToInt(const char* text);
uint32_t StrToUInt(const char* text);

// rand()
int RandomInt(void);

}  // extern "C"
