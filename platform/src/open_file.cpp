/*
 * Opens a path only if it names a regular file, checking the descriptor after a non-blocking open
 * so that a FIFO cannot stall the caller.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

PLATFORM_API int OpenRegularFile(const char* path, int flags, unsigned mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    int fd = open(path, flags | O_NONBLOCK | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0) return -1;  // a FIFO without a reader refuses a non-blocking write open with ENXIO
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Held in a local because close may overwrite errno before the caller reads it.
        int error = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        close(fd);
        errno = error;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        int fl = fcntl(fd, F_GETFL);
        if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }
    return fd;
}
