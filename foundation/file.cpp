#include "foundation/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/misc.h"
#include "platform/open_file.h"
#include "platform/text.h"

namespace {

constexpr uint32_t Err(uint32_t e) { return PLAT_ERROR(PLAT_MOD_FILE, e); }
constexpr uint32_t kBadArgument = Err(PLAT_ERR_BAD_ARGUMENT);
constexpr uint32_t kAlreadyInit = Err(PLAT_ERR_ALREADY_INITIALISED);
constexpr uint32_t kNotInit = Err(PLAT_ERR_NOT_INITIALISED);
constexpr uint32_t kFailed = Err(PLAT_ERR_FAILED);

// Process-wide layer state, unguarded.
uint8_t g_initialised = 0;
uint8_t g_mode = 0;
uint32_t g_lastError = 0;

uint32_t Store(uint32_t code) {
    g_lastError = code;
    return code;
}

// Stores the runtime's current error and yields -1, for the descriptor operations.
int64_t FailErrno() {
    FsMapErrno(errno);
    return -1;
}

bool CheckInit() {
    if (g_initialised) return true;
    Store(kNotInit);
    return false;
}

int OpenFlags(uint32_t flags) {
    int f;
    if (flags & FS_READ_WRITE) f = O_RDWR;
    else if (flags & FS_READ) f = O_RDONLY;
    else if (flags & FS_WRITE) f = O_WRONLY;
    else f = O_RDONLY;
    if (flags & FS_APPEND) f |= O_APPEND;
    if (flags & FS_TRUNCATE) f |= O_TRUNC;
    if (flags & FS_CREATE) {
        f |= O_CREAT;
        if (flags & FS_EXCLUSIVE) f |= O_EXCL;
    }
    return f | O_CLOEXEC;  // binary mode is the only mode here
}

mode_t ModeBits(int permissions) {
    mode_t m = 0;
    if (permissions & FS_PERM_READ) m |= S_IRUSR;
    if (permissions & FS_PERM_WRITE) m |= S_IWUSR;
    return m;
}

// Room for 260 characters of three UTF-8 bytes each.
constexpr size_t kNativePathBytes = 3 * (FS_MAX_PATH_BYTES / 2) + 1;

// The path as the OS takes it: in wide mode the validated UTF-8 itself (strict decoding makes it the
// exact encoding of its wide form), in ANSI mode the code-page bytes. A failure is stored.
uint32_t NativePath(const char* path, char* out) {
    if (!path) return Store(kBadArgument);
    uint32_t e;
    if (g_mode == FS_MODE_ANSI) {
        e = FsPathToAnsi(path, out, kNativePathBytes);
    } else {
        char16_t wide[FS_MAX_PATH_BYTES / 2];
        size_t size = sizeof wide;
        e = FsPathToWide(path, wide, &size);
        if (!e) std::memcpy(out, path, std::strlen(path) + 1);
    }
    return e ? Store(e) : 0;
}

// The platform probe of FsInit: true when it answered, *nt set for the NT family.
bool PlatformIsNt(int* nt) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return false;
    *nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    return true;
}

// Wide text into the ANSI code page; *lossy when a character needed the default character.
bool PlatformWideToAnsi(const char16_t* wide, char* buffer, size_t size, size_t* written, bool* lossy) {
    if (size > INT32_MAX) size = INT32_MAX;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, static_cast<int>(size), nullptr, &usedDefault);
    if (n <= 0) return false;
    *written = static_cast<size_t>(n);
    *lossy = usedDefault != FALSE;
    return true;
}

bool Accessible(const char* native) { return ::access(native, F_OK) == 0; }

// Moves to offset from the start; a seek that lands elsewhere is a failure (stored).
bool SeekExactly(int fd, int64_t offset) {
    int64_t pos = FsSeek(fd, offset, FS_SEEK_SET);
    if (pos < 0) return false;
    if (pos != offset) {
        Store(kFailed);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

uint32_t FsSetLastError(uint32_t code) {
    if (code) return Store(code);
    uint32_t stored = g_lastError;
    g_lastError = 0;
    return stored;
}

uint32_t FsGetLastError(void) { return g_lastError; }

uint32_t FsMapErrno(int error) {
    uint32_t code;
    switch (error) {
        case EACCES: code = PLAT_ERR_FILE_ACCESS; break;
        case ENOENT: code = PLAT_ERR_FILE_NOT_FOUND; break;
        case EEXIST: code = PLAT_ERR_FILE_EXISTS; break;
        case ENOSPC: code = PLAT_ERR_FILE_NO_SPACE; break;
        case EMFILE: code = PLAT_ERR_FILE_TOO_MANY; break;
        case EBADF: code = PLAT_ERR_FILE_BAD_HANDLE; break;
        case EINVAL: code = kBadArgument; break;
        default: code = kFailed; break;
    }
    return Store(code);
}

uint32_t FsState(void) { return g_initialised ? kAlreadyInit : kNotInit; }

uint32_t FsInit(void) {
    if (g_initialised) return kAlreadyInit;
    g_lastError = 0;
    int nt = 0;
    if (!PlatformIsNt(&nt)) return kFailed;
    g_mode = nt ? FS_MODE_WIDE : FS_MODE_ANSI;
    // No invalid-parameter handler is needed: the POSIX calls report bad descriptors and arguments
    // through errno instead of ending the process.
    g_initialised = 1;
    return 0;
}

uint32_t FsShutdown(void) {
    if (!g_initialised) return kNotInit;
    g_initialised = 0;
    g_mode = 0;
    return 0;
}

int64_t FsRead(int fd, void* buffer, size_t count) {
    if (!CheckInit()) return -1;
    ssize_t n;
    do n = ::read(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n < 0 ? FailErrno() : n;
}

int64_t FsWrite(int fd, const void* buffer, size_t count) {
    if (!CheckInit()) return -1;
    ssize_t n;
    do n = ::write(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n < 0 ? FailErrno() : n;
}

int64_t FsTell(int fd) { return FsSeek(fd, 0, FS_SEEK_CUR); }

int64_t FsSeek(int fd, int64_t offset, int origin) {
    if (!CheckInit()) return -1;
    int whence;
    switch (origin) {
        case FS_SEEK_SET: whence = SEEK_SET; break;
        case FS_SEEK_CUR: whence = SEEK_CUR; break;
        case FS_SEEK_END: whence = SEEK_END; break;
        default: Store(PLAT_ERR_FILE_NOT_FOUND); return -1;
    }
    off_t pos = ::lseek(fd, static_cast<off_t>(offset), whence);
    return pos < 0 ? FailErrno() : pos;
}

int64_t FsLength(int fd) {
    if (!CheckInit()) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) return FailErrno();
    return st.st_size;
}

int64_t FsSetSize(int fd, int64_t size) {
    if (!CheckInit()) return -1;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return FailErrno();
    return FsSeek(fd, 0, FS_SEEK_END);
}

uint32_t FsCommit(int fd) {
    if (!CheckInit()) return kNotInit;
    return ::fsync(fd) == 0 ? 0 : FsMapErrno(errno);
}

uint32_t FsClose(int fd) {
    if (!CheckInit()) return kNotInit;
    return ::close(fd) == 0 ? 0 : FsMapErrno(errno);
}

int64_t FsReadAt(int fd, int64_t offset, void* buffer, size_t count) {
    return SeekExactly(fd, offset) ? FsRead(fd, buffer, count) : -1;
}

int64_t FsWriteAt(int fd, int64_t offset, const void* buffer, size_t count) {
    return SeekExactly(fd, offset) ? FsWrite(fd, buffer, count) : -1;
}

int FsOpen(const char* path, uint32_t flags) {
    if (!CheckInit()) return -1;
    char native[kNativePathBytes];
    if (NativePath(path, native)) return -1;
    int fd = OpenRegularFile(native, OpenFlags(flags), static_cast<unsigned>(S_IRUSR | S_IWUSR));
    return fd < 0 ? static_cast<int>(FailErrno()) : fd;
}

int FsCreate(const char* path, uint32_t flags, int permissions) {
    if (!CheckInit()) return -1;
    char native[kNativePathBytes];
    if (NativePath(path, native)) return -1;
    int fd = OpenRegularFile(native, OpenFlags(flags | FS_CREATE), ModeBits(permissions));
    return fd < 0 ? static_cast<int>(FailErrno()) : fd;
}

uint32_t FsDelete(const char* path) {
    if (!CheckInit()) return kNotInit;
    char native[kNativePathBytes];
    if (uint32_t e = NativePath(path, native)) return e;
    return ::unlink(native) == 0 ? 0 : FsMapErrno(errno);
}

int FsExists(const char* path) {
    if (!CheckInit()) return 0;
    char native[kNativePathBytes];
    if (NativePath(path, native)) return 0;
    if (Accessible(native)) return 1;
    FsMapErrno(errno);
    return 0;
}

uint32_t FsRename(const char* oldPath, const char* newPath) {
    if (!CheckInit()) return kNotInit;
    char from[kNativePathBytes];
    char to[kNativePathBytes];
    if (uint32_t e = NativePath(oldPath, from)) return e;
    if (uint32_t e = NativePath(newPath, to)) return e;
    // Renames never replace an existing target, as on the platform this layer was written for.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return FsMapErrno(errno);
    // A file system without the flag: link and unlink refuse an existing target just the same.
    if (::link(from, to) != 0) return FsMapErrno(errno);
    if (::unlink(from) != 0) {
        int saved = errno;
        ::unlink(to);
        return FsMapErrno(saved);
    }
    return 0;
}

int FsGetPermissions(const char* path) {
    if (!CheckInit()) return -1;
    char native[kNativePathBytes];
    if (NativePath(path, native)) return -1;
    struct stat st;
    if (::stat(native, &st) != 0) return static_cast<int>(FailErrno());
    int permissions = 0;
    if (st.st_mode & S_IRUSR) permissions |= FS_PERM_READ;
    if (st.st_mode & S_IWUSR) permissions |= FS_PERM_WRITE;
    return permissions;
}

uint32_t FsSetPermissions(const char* path, int permissions) {
    if (!CheckInit()) return kNotInit;
    char native[kNativePathBytes];
    if (uint32_t e = NativePath(path, native)) return e;
    struct stat st;
    if (::stat(native, &st) != 0) return FsMapErrno(errno);
    mode_t mode = (st.st_mode & 07777 & ~static_cast<mode_t>(S_IRUSR | S_IWUSR)) | ModeBits(permissions);
    return ::chmod(native, mode) == 0 ? 0 : FsMapErrno(errno);
}

uint32_t FsCopyFile(const char* source, const char* target) {
    if (!CheckInit()) return kNotInit;
    char src[kNativePathBytes];
    char dst[kNativePathBytes];
    if (uint32_t e = NativePath(source, src)) return e;
    if (uint32_t e = NativePath(target, dst)) return e;
    if (!Accessible(src)) return FsMapErrno(errno);
    if (Accessible(dst)) return Store(PLAT_ERR_FILE_EXISTS);

    // The source is opened first, so a source that cannot be read never leaves a target behind; the
    // target is created exclusively, so a file that appeared meanwhile is not overwritten.
    int in = FsOpen(source, FS_READ);
    if (in < 0) return FsGetLastError();
    int out = FsCreate(target, FS_WRITE | FS_EXCLUSIVE, FS_PERM_READ | FS_PERM_WRITE);
    if (out < 0) {
        uint32_t e = FsGetLastError();
        FsClose(in);
        return Store(e);
    }

    uint32_t error = 0;
    char block[8192];
    // Copies until a read reports the end: a short read is not taken for the end of the file.
    for (;;) {
        int64_t n = FsRead(in, block, sizeof block);
        if (n < 0) {
            error = FsGetLastError();
            break;
        }
        if (n == 0) break;
        int64_t written = FsWrite(out, block, static_cast<size_t>(n));
        if (written != n) {
            error = written < 0 ? FsGetLastError() : Store(PLAT_ERR_FILE_NO_SPACE);
            break;
        }
    }
    FsClose(in);
    if (!error) error = FsCommit(out);
    uint32_t closed = FsClose(out);
    if (!error) error = closed;
    if (!error) {
        int permissions = FsGetPermissions(source);
        if (permissions < 0) error = FsGetLastError();
        else error = FsSetPermissions(target, permissions);
    }
    if (error) {
        ::unlink(dst);
        return Store(error);
    }
    return 0;
}

uint32_t FsUtf8ToUtf16(const char* utf8, size_t count, char16_t* output, size_t* size) {
    if (!utf8 || !size) return Store(kBadArgument);
    const auto* p = reinterpret_cast<const uint8_t*>(utf8);
    size_t capacity = output ? *size : 0;
    size_t used = 0;
    size_t i = 0;
    while (true) {
        uint32_t unit = 0;
        bool end = i >= count;
        if (!end) {
            uint8_t lead = p[i];
            size_t n;
            uint32_t minimum;
            if (lead < 0x80) n = 1, unit = lead, minimum = 0;
            else if ((lead & 0xE0) == 0xC0) n = 2, unit = lead & 0x1Fu, minimum = 0x80;
            else if ((lead & 0xF0) == 0xE0) n = 3, unit = lead & 0x0Fu, minimum = 0x800;
            else return Store(kBadArgument);  // a continuation byte, or a lead of four bytes or more
            if (count - i < n) return Store(kBadArgument);
            for (size_t k = 1; k < n; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) return Store(kBadArgument);
                unit = (unit << 6) | (p[i + k] & 0x3Fu);
            }
            // One path must have one spelling: overlong forms and encoded surrogates are refused.
            if (unit < minimum || (unit >= 0xD800 && unit <= 0xDFFF)) return Store(kBadArgument);
            i += n;
        }
        if (output) {
            if (capacity < used + 2) return Store(PLAT_ERR_FILE_NO_SPACE);
            output[used / 2] = static_cast<char16_t>(unit);
        }
        used += 2;
        if (end) break;
    }
    *size = used;
    return 0;
}

uint32_t FsPathToWide(const char* path, char16_t* output, size_t* size) {
    if (!path || !size) return Store(kBadArgument);
    size_t count = std::strlen(path);
    size_t needed = 0;
    if (uint32_t e = FsUtf8ToUtf16(path, count, nullptr, &needed)) return e;
    if (needed > FS_MAX_PATH_BYTES) return Store(PLAT_ERR_FILE_BAD_PATH);
    return FsUtf8ToUtf16(path, count, output, size);
}

uint32_t FsPathToAnsi(const char* path, char* buffer, size_t size) {
    if (!buffer) return Store(kBadArgument);
    char16_t wide[FS_MAX_PATH_BYTES / 2];
    size_t wideSize = sizeof wide;
    if (uint32_t e = FsPathToWide(path, wide, &wideSize)) return e;
    size_t written = 0;
    bool lossy = false;
    if (!PlatformWideToAnsi(wide, buffer, size, &written, &lossy) || written <= 1 ||
        written > FS_MAX_PATH_BYTES || lossy) {
        return Store(PLAT_ERR_FILE_BAD_PATH);
    }
    return 0;
}

char* FsReadLine(char* buffer, size_t size, int fd) {
    if (fd == -1 || !buffer || size == 0) return nullptr;
    int64_t n = FsRead(fd, buffer, size - 1);
    if (n <= 0) return nullptr;
    buffer[n] = 0;
    auto* lf = static_cast<char*>(std::memchr(buffer, '\n', static_cast<size_t>(n)));
    if (lf) {
        int64_t after = n - (lf + 1 - buffer);
        lf[1] = 0;
        if (after > 0) FsSeek(fd, -after, FS_SEEK_CUR);
    }
    return buffer;
}

char* FsReadLineTrimmed(int fd, char* buffer, size_t size) {
    char* line = FsReadLine(buffer, size, fd);
    if (!line) return nullptr;
    size_t len = std::strlen(line);
    if (len >= 1 && line[len - 1] == '\n') {
        line[--len] = 0;
        if (len >= 1 && line[len - 1] == '\r') line[--len] = 0;
    }
    return line;
}

}  // extern "C"
