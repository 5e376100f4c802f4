/*
 * Decides whether two discs are the same album and remembers each answer. Same turns both discs
 * into text keys through KeyOf, then looks in byKey_ when both keys are filled and in byObject_
 * otherwise. IsSameDisc runs only on a miss.
 */
#include "results/same_disc_cache.h"

#include "component/disc_ops.h"
#include "platform/bstr.h"

const std::u16string& SameDiscCache::KeyOf(IPoltDisc* disc) {
    auto found = discs_.find(disc);
    if (found != discs_.end()) return found->second.second;
    std::u16string key;
    platform::BStr id, rank;
    if (SUCCEEDED(disc->get_IdText(id.Out())) && !id.Empty() && SUCCEEDED(disc->get_RankText(rank.Out()))) {
        key.assign(id.View());
        // The separator keeps identifier "1" with number "23" apart from "12" with "3".
        key += u'\x1F';
        key.append(rank.View());
    }
    return discs_.emplace(disc, std::make_pair(platform::ComPtr<IPoltDisc>(disc), std::move(key))).first->second.second;
}

bool SameDiscCache::Same(IPoltDisc* a, IPoltDisc* b) {
    // The component cannot compare a missing disc: that reads as not the same, without asking it.
    if (!a || !b) return false;
    // Both references stay valid because inserting into a std::map moves no existing entry.
    const std::u16string& keyA = KeyOf(a);
    const std::u16string& keyB = KeyOf(b);
    if (!keyA.empty() && !keyB.empty()) {
        auto key = std::make_pair(keyA, keyB);
        auto found = byKey_.find(key);
        if (found != byKey_.end()) return found->second;
        bool same = IsSameDisc(a, b, 0);
        byKey_.emplace(std::move(key), same);
        return same;
    }
    auto key = std::make_pair(a, b);
    auto found = byObject_.find(key);
    if (found != byObject_.end()) return found->second;
    bool same = IsSameDisc(a, b, 0);
    byObject_.emplace(key, same);
    return same;
}
