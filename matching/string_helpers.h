// Text buffers, bounded formatting, null-safe comparisons, normalising wrappers and small text
// guesses shared by the scorers, the result records and the engine.
#pragma once

#include <cstddef>

#include "platform/types.h"

struct IPoltDisc;
struct IPoltTag;
struct IPoltFileInfo;

// Wide buffers of 1024 characters, zero-filled; a text in one holds at most 1023 characters.
inline constexpr size_t kTextBufferChars = 1024;
// *buffer receives a new zero-filled buffer (null when out of memory); returns *buffer.
OLECHAR* AllocTextBuffer(OLECHAR** buffer);
void FreeTextBuffer(OLECHAR** buffer);

// -1 for a null buffer or size 0; zero-fills the buffer, formats within the bound, terminates, 0.
// FormatW understands %ws/%s (wide text), %S (8-bit text), %d, %u, %ld, %lu, %c and %%.
int FormatA(char* buffer, size_t size, const char* format, ...);
int FormatW(OLECHAR* buffer, size_t count, const OLECHAR* format, ...);

// Null sorts first: both null 0, a null -1, b null 1; otherwise an ordinal comparison.
int CompareStrings(const OLECHAR* a, const OLECHAR* b);
int CompareStringsNoCase(const OLECHAR* a, const OLECHAR* b);
// Null and empty sort last.
int CompareStringsEmptyLast(const OLECHAR* a, const OLECHAR* b);

// Normalises `source` with the matching flags into `destination` (size in characters, at most size - 1
// arrive). 0 without doing anything for a null or empty source, null destination or size 0; otherwise
// the normaliser's code, the destination left as it was on failure.
int NormalizeTextToBuffer(const OLECHAR* source, OLECHAR* destination, size_t destinationChars);
// Replaces *string by its normalised form (first 1023 characters); unchanged on failure.
int NormalizeBstr(BSTR* string);

// Paths take both separators, '/' and '\'.
inline bool IsPathSeparator(OLECHAR c) { return c == u'\\' || c == u'/'; }
// The last separator of a zero-terminated path, or null when it has none.
const OLECHAR* LastPathSeparator(const OLECHAR* path);

// *name: after the last separator ('/' or '\'); *folder: before it.
HRESULT SplitFolderAndName(const OLECHAR* path, BSTR* folder, BSTR* name);
// The tag's track-number text, else a guess from the digits of the file name; 0 when unknown.
LONG GetTrackNumber(const OLECHAR* fileName, IPoltTag* tag);

bool IsVariousArtists(IPoltDisc* disc);
bool IsVariousArtistsOf(IPoltFileInfo* fileInfo);
