// Opening files named from outside. A FIFO blocks open(2) until a writer comes and a device can be
// endless, so what is not a regular file is refused before anything blocks on it or reads it.
#pragma once

#include "platform/types.h"

// open(2) of a UTF-8 path with the given flags and mode, made without blocking. What is not a
// regular file is closed again and refused: errno EISDIR for a folder, ENXIO for anything else (a
// FIFO, a device, a socket), which callers treat as an unreadable file. The descriptor returned
// blocks as usual; -1 with errno on failure.
PLATFORM_API int OpenRegularFile(const char* path, int flags, unsigned mode);
