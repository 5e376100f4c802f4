#include "engine/jobs/library_state.h"

#include <utility>

LibraryIDState::ListPtr LibraryIDState::Queue() const {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_;
}

LibraryIDState::ListPtr LibraryIDState::Folder() const {
    std::lock_guard<std::mutex> guard(lock_);
    return folder_;
}

LibraryIDState::ListPtr LibraryIDState::Batch() const {
    std::lock_guard<std::mutex> guard(lock_);
    return batch_;
}

void LibraryIDState::Replace(ListPtr& field, ListPtr list) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::swap(field, list);
    }
    // `list` now holds the old value; released here, outside the lock (a release may run arbitrary code).
}

void LibraryIDState::ReleaseAll() {
    ListPtr queue, folder, batch;
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue = std::move(queue_);
        folder = std::move(folder_);
        batch = std::move(batch_);
    }
}

void LibraryIDState::ResetCounters() {
    for (auto* c : {&filesComplete, &filesTotal, &filesExact, &filesFuzzy, &filesNoMatch, &filesError}) c->store(0);
}

LibraryIDCounters LibraryIDState::Counters() const {
    return {filesComplete.load(), filesTotal.load(), filesExact.load(), filesFuzzy.load(), filesNoMatch.load(),
            filesError.load()};
}
