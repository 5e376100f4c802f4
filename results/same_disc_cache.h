// Same-album answers of the music-data component, remembered for the length of one call: album building
// asks about the same discs again and again, and each answer is a component call. Discs are told apart by
// their album identifier and disc number (the service's discs); a disc without an identifier only by object.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "idl/polt_control_disc.h"
#include "platform/comptr.h"

class SameDiscCache {
public:
    // IsSameDisc(a, b, 0), asked once per pair of service discs. The cache keeps every disc it saw alive,
    // so an address stays the same disc for the cache's life.
    bool Same(IPoltDisc* a, IPoltDisc* b);

private:
    // The disc's identifier and disc number; empty when it has no identifier.
    const std::u16string& KeyOf(IPoltDisc* disc);

    std::map<IPoltDisc*, std::pair<platform::ComPtr<IPoltDisc>, std::u16string>> discs_;
    std::map<std::pair<std::u16string, std::u16string>, bool> byKey_;
    std::map<std::pair<IPoltDisc*, IPoltDisc*>, bool> byObject_;
};
