// Counts (artist, title) pairs, two pairs being the same when their normalised forms are equal, kept in
// order of count, most frequent first.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CPairTally {
public:
    enum { kMaxEntries = 20 };
    struct Entry {
        OLECHAR* a;
        OLECHAR* b;
        LONG count;
    };

    CPairTally();
    ~CPairTally();
    CPairTally(const CPairTally&) = delete;
    CPairTally& operator=(const CPairTally&) = delete;

    HRESULT Add(const OLECHAR* a, const OLECHAR* b);
    HRESULT GetCount(LONG* count) const;
    HRESULT GetEntry(LONG index, OLECHAR* bufferA, size_t sizeA, OLECHAR* bufferB, size_t sizeB, LONG* count) const;
    HRESULT Find(const OLECHAR* a, const OLECHAR* b, Entry** entry);
    HRESULT Append(const OLECHAR* a, const OLECHAR* b);
    HRESULT Sort();

private:
    void QuickSort(int low, int high);

    Entry entries_[kMaxEntries];
    LONG count_ = 0;
};
