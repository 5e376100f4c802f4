// The receiver of the album progress events (AlbumIDStatusUpdate, statuses 8 and 9). The manager
// supplies it; the album code sits below the engine and reaches the manager only through this.
#pragma once

#include "idl/manager.h"
#include "platform/com.h"

struct IAlbumProgressSink : IUnknown {
    POLT_INTERFACE_ID(0x6F0C2B80, 0x93D4, 0x4A51, 0x8E, 0x2F, 0x3C, 0x71, 0x55, 0xA9, 0x0B, 0x16);
    // Fires AlbumIDStatusUpdate and answers true when the run must stop (the host's Abort, or a manager
    // that is shutting down).
    virtual bool AlbumStatusUpdate(LONG status, const OLECHAR* filename, LONG current, LONG total) = 0;
};
