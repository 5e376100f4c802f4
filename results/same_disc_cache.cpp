#include "results/same_disc_cache.h"

#include "component/disc_ops.h"

bool SameDiscCache::Same(IPoltDisc* a, IPoltDisc* b) {
    if (!a || !b) return IsSameDisc(a, b, 0);
    auto key = std::make_pair(a, b);
    auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
    bool same = IsSameDisc(a, b, 0);
    kept_.try_emplace(a, a);
    kept_.try_emplace(b, b);
    answers_.emplace(key, same);
    return same;
}
