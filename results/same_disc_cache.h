// Same-album answers of the music-data component, remembered per ordered pair of discs for the length of
// one call: album building asks the same pairs again and again, and each answer is a component call.
#pragma once

#include <map>
#include <utility>

#include "idl/polt_control_disc.h"
#include "platform/comptr.h"

class SameDiscCache {
public:
    // IsSameDisc(a, b, 0), asked once per pair. The cache keeps both discs alive, so an address stays
    // the same disc for the cache's life.
    bool Same(IPoltDisc* a, IPoltDisc* b);

private:
    std::map<std::pair<IPoltDisc*, IPoltDisc*>, bool> answers_;
    std::map<IPoltDisc*, platform::ComPtr<IPoltDisc>> kept_;
};
