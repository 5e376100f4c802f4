// The side file: a file next to a given one, named after it with ".bin" appended, holding a sequence
// of text records. Each record is a u32 little-endian byte count followed by a KV1 block (compressed
// and enciphered with the side-file key) whose data is the text in UTF-8, without mark or terminator.
#pragma once

#include <cstddef>
#include <cstdio>

extern "C" {

// Opens path + ".bin" for appending and reading ("a+b"). 0 with *stream set; 4 for a null or empty
// path or a null out pointer (or a path that is not valid UTF-16); 1 when the name cannot be
// allocated; 9 when the file cannot be opened or is not a regular file (*stream is then NULL; a FIFO
// is refused without blocking). The caller closes the stream.
int OpenBinSideFile(const char16_t* path, FILE** stream);

// Appends one record holding the zero-terminated text and flushes. 0; 4 for a null stream or an empty
// text; 1 when the UTF-8 buffer cannot be allocated; the conversion's or the packing's error (nothing
// is written then); 9 when writing or flushing fails.
int WriteBinRecord(FILE* stream, const char16_t* text);

// Reads the record at the stream's position. 0 with *text a new block from MemAlloc holding *size bytes
// of little-endian UTF-16 (a zero unit follows them, not counted); an empty record gives *size 0.
// -1 for a null argument, a truncated record, a block that fails its checks, or a failed allocation;
// the stream is then left after what was read.
int ReadBinRecord(FILE* stream, char16_t** text, size_t* size);

}  // extern "C"
