// Thin wrappers over the runtime's memory and byte-string functions. Comparisons return -1, 0 or 1
// and compare bytes as unsigned.
#pragma once

#include <cstddef>

extern "C" {

int MemCompare(const void* a, const void* b, size_t n);
void* MemCopy(void* dst, const void* src, size_t n);
void* MemMove(void* dst, const void* src, size_t n);
void* MemSet(void* dst, int value, size_t n);

size_t StrLen(const char* s);
int StrCmp(const char* a, const char* b);
int StrNCmp(const char* a, const char* b, size_t n);
int StrICmp(const char* a, const char* b);  // ignores ASCII case only
int StrNICmp(const char* a, const char* b, size_t n);
char* StrChr(const char* s, int c);
char* StrRChr(const char* s, int c);
char* StrStr(const char* haystack, const char* needle);
char* StrNCat(char* dst, const char* src, size_t n);
char* StrNCpy(char* dst, const char* src, size_t n);
char* StrTok(char* s, const char* delimiters);  // one process-wide cursor
char* StrLwr(char* s);                          // ASCII letters, in place
char* StrDup(const char* s);                    // block from MemAlloc; NULL for NULL input
char* StrLCopy(char* dst, const char* src, size_t n);  // strncpy of n, then dst[n-1] = NUL; n = 0 writes nothing

}  // extern "C"
