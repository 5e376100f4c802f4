// The file layer: files named by UTF-8 paths, opened with the layer's own flags and used through
// runtime file descriptors. Every failure becomes a PlatformError of module PLAT_MOD_FILE and is kept
// as the layer's single process-wide last error (no lock: another thread's failure may overwrite it).
// The character, number and print wrappers live in foundation/runtime.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/platform_error.h"
#include "foundation/runtime.h"

// Open flags. Of the access flags read-write wins, then read, then write; none means read only.
#define FS_READ 0x001u
#define FS_WRITE 0x002u
#define FS_READ_WRITE 0x004u
#define FS_APPEND 0x008u
#define FS_CREATE 0x100u
#define FS_TRUNCATE 0x200u
#define FS_EXCLUSIVE 0x400u  // with FS_CREATE: fail when the file exists

// Permission bits (the owner's read and write permission).
#define FS_PERM_READ 1
#define FS_PERM_WRITE 2

// Seek origins.
#define FS_SEEK_SET 0
#define FS_SEEK_CUR 1
#define FS_SEEK_END 2

// Platform modes chosen by FsInit.
#define FS_MODE_WIDE 1
#define FS_MODE_ANSI 2

// A converted path must fit in this many bytes including its terminator: 260 UTF-16 characters.
#define FS_MAX_PATH_BYTES 522u

extern "C" {

// ---- State and errors ---------------------------------------------------------------------------------
// A non-zero code is stored and returned; 0 returns the stored code and clears it.
uint32_t FsSetLastError(uint32_t code);
uint32_t FsGetLastError(void);
// Maps a runtime errno value to the module's code and stores it.
uint32_t FsMapErrno(int error);
// 0x90110005 when initialised, else 0x90110006.
uint32_t FsState(void);
uint32_t FsInit(void);
uint32_t FsShutdown(void);

// ---- Descriptors: -1 on failure (the cause is the last error) ------------------------------------------
// Positions and sizes are 64-bit so that large files work.
int64_t FsRead(int fd, void* buffer, size_t count);
int64_t FsWrite(int fd, const void* buffer, size_t count);
int64_t FsTell(int fd);
int64_t FsSeek(int fd, int64_t offset, int origin);
int64_t FsLength(int fd);
// Changes the file's size, then moves to its end and returns that position.
int64_t FsSetSize(int fd, int64_t size);
uint32_t FsCommit(int fd);  // 0 or the code, also stored (flushes to disk)
uint32_t FsClose(int fd);   // 0 or the code, also stored
// Seek to offset from the start (which must land exactly there), then read or write.
int64_t FsReadAt(int fd, int64_t offset, void* buffer, size_t count);
int64_t FsWriteAt(int fd, int64_t offset, const void* buffer, size_t count);

// ---- Paths (UTF-8) ------------------------------------------------------------------------------------
// A file created through FS_CREATE gets read and write permission for its owner (0600). What is not a
// regular file (a FIFO, a device, a folder) is refused without blocking, with 0x90110009 as a
// folder always was.
int FsOpen(const char* path, uint32_t flags);
// Opens with FS_CREATE added and the given FS_PERM_* bits.
int FsCreate(const char* path, uint32_t flags, int permissions);
uint32_t FsDelete(const char* path);
int FsExists(const char* path);  // 1 when the path can be accessed
// Never replaces an existing target: that fails with 0x90110049.
uint32_t FsRename(const char* oldPath, const char* newPath);
int FsGetPermissions(const char* path);  // FS_PERM_* bits, or -1
// Sets or clears the owner's read and write permission; other mode bits stay.
uint32_t FsSetPermissions(const char* path, int permissions);
// Copies to a target that must not exist; on any failure no target is left behind.
uint32_t FsCopyFile(const char* source, const char* target);

// ---- Path conversion ----------------------------------------------------------------------------------
// Decodes count UTF-8 bytes (sequences of one to three bytes; overlong forms and surrogates are refused)
// into UTF-16 units and a terminating zero. *size: capacity in bytes in, bytes used (terminator
// included) out; with a null output only the size is computed.
uint32_t FsUtf8ToUtf16(const char* utf8, size_t count, char16_t* output, size_t* size);
// The path as UTF-16 in output (capacity *size bytes); at most FS_MAX_PATH_BYTES.
uint32_t FsPathToWide(const char* path, char16_t* output, size_t* size);
// The path in the ANSI code page; fails with 0x9011004d for a character the code page lacks.
uint32_t FsPathToAnsi(const char* path, char* buffer, size_t size);

// ---- Lines ----------------------------------------------------------------------------------------------
// Reads up to size - 1 bytes and cuts them after the first line feed, moving the descriptor back so
// that the next call starts at the next line. NULL for fd -1, a null buffer, size 0 or nothing read.
char* FsReadLine(char* buffer, size_t size, int fd);
// FsReadLine, then a final CR LF or LF is removed.
char* FsReadLineTrimmed(int fd, char* buffer, size_t size);

}  // extern "C"
