// Small text utilities: byte comparison, path base and directory names, hex encoding and decoding,
// UTF-16BE/ASCII byte conversions, a dotted-quad finder and bounded copies.
//
// Paths: both "/" and "\" separate folders, and a letter followed by ":" at the very start is a drive
// prefix that stays with the directory part ("C:\x\song.mp3" has the directory "C:\x").
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// -1 or 1 at the first differing byte (unsigned); equal over the shorter length: lengthB - lengthA.
int CompareBytes(const void* a, size_t lengthA, const void* b, size_t lengthB);
int IsDotOrDotDot(const char* name);

// The last name of the path, trailing separators ignored: "a/b/" gives "b", "/" gives "". "" for NULL.
// The text lives in a buffer of this module that the next call reuses; NULL when it cannot grow.
const char* PathBaseName(const char* path);
// The part before the last name, trailing separators dropped: "a/b/" gives "a", "/a" and "/" give "/",
// a path without a separator (also "a/") gives ".". "." for NULL. A second reused buffer of this module.
const char* PathDirName(const char* path);

// When text ends with suffix, cuts it off in place and returns text; NULL otherwise.
char* StrCutSuffix(char* text, const char* suffix);
// 1 when the line is empty or holds only white space (CR and LF included).
int StrIsBlank(const char* line);

// Two lower-case hex digits per byte, terminated; count < 1 gives "".
void HexEncodeLower(const void* bytes, char* output, int count);
// Two upper-case hex digits per byte, terminated; returns the terminator's address.
char* HexEncodeUpper(const void* bytes, char* output, size_t count);
// Decodes up to count bytes, stopping at the first pair that is not two hex digits; returns the bytes
// decoded.
size_t HexDecode(const char* hex, void* output, size_t count);
// count 0 takes the text length of bytes. Output (2 x count + 1 bytes from MemAlloc) is lower-case hex,
// terminated; *outputLength = 2 x count. 0, or 1 on a null argument or a failed allocation.
int HexEncodeAlloc(const void* bytes, size_t count, char** output, size_t* outputLength);
// length 0 takes the text length. Output (length / 2 + 1 bytes from MemAlloc, zero after the data)
// holds length / 2 bytes. 0, or 1 on a null argument, a failed allocation or a pair that is not hex.
int HexDecodeAlloc(const char* hex, size_t length, uint8_t** output, size_t* outputLength);

// Keeps the low byte of each big-endian unit; with terminate a zero byte is added when the source does
// not end with a zero unit. 1 for an odd count, fewer than 2 bytes or a failed allocation; else 0.
int Utf16BEBytesToAscii(const void* bytes, size_t count, char** output, size_t* outputLength, int terminate);
// Each byte becomes the big-endian unit 00 b; with terminate a zero unit is added when the source does
// not end with a zero byte. *outputLength in bytes. 0, or 1 on a null argument or a failed allocation.
int AsciiBytesToUtf16BE(const void* bytes, size_t count, uint8_t** output, size_t* outputLength, int terminate);

// The first position, tried one character at a time, where "%d.%d.%d.%d" reads four numbers in 0..255,
// reprinted into a 16-byte buffer of this module; NULL when none.
const char* FindDottedQuad(const char* text);

// Copies at most size - 1 characters and terminates; size 0 writes nothing.
char* StrBoundedCopy(char* destination, const char* source, size_t size);
// "%02X" per byte when outputSize >= 2 x count (terminated only when it is larger); otherwise nothing.
int BytesToHexUpper(const void* bytes, size_t count, char* output, size_t outputSize);
// Reads count pairs as base-16 numbers when hexLength >= 2 x count; otherwise nothing.
int HexToBytes(const char* hex, size_t hexLength, void* output, size_t count);

}  // extern "C"
