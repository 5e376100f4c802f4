// What a LibraryID run shares with the host-side methods: the queue, the folder and the batch being
// worked on, the running and stop flags, and the six counters of the events.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/comptr.h"
#include "results/fileinfolist.h"

struct LibraryIDCounters {
    LONG complete, total, exact, fuzzy, noMatch, error;
};

class LibraryIDState {
public:
    using ListPtr = platform::ComPtr<CPoltFileInfoList>;

    // Counted copies taken under the state lock, so a list replaced meanwhile stays alive for the caller.
    ListPtr Queue() const;
    ListPtr Folder() const;
    ListPtr Batch() const;
    // Replace a list under the lock; the old one is released after the lock is left.
    void SetQueue(ListPtr list) { Replace(queue_, std::move(list)); }
    void SetFolder(ListPtr list) { Replace(folder_, std::move(list)); }
    void SetBatch(ListPtr list) { Replace(batch_, std::move(list)); }
    // Drops all three lists (Shutdown).
    void ReleaseAll();

    void ResetCounters();
    LibraryIDCounters Counters() const;

    // Raised by the starter before a run begins, cleared by the run at its end.
    std::atomic<LONG> running{0};
    std::atomic<LONG> stopRequest{0};
    // The thread performing the run (0 between runs), and a stop asked for from that very thread, which
    // cannot wait and leaves clearing the request to the run's end.
    std::atomic<DWORD> runThread{0};
    std::atomic<LONG> selfStop{0};
    std::atomic<LONG> filesComplete{0}, filesTotal{0}, filesExact{0}, filesFuzzy{0}, filesNoMatch{0}, filesError{0};

private:
    void Replace(ListPtr& field, ListPtr list);

    mutable std::mutex lock_;
    ListPtr queue_;
    ListPtr folder_;
    ListPtr batch_;
};
