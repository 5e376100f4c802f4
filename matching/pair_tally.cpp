/*
 * Keeps a small fixed table in which each entry owns heap copies of its two strings, in the
 * spelling first added. Add looks the pair up by normalised text, raises its count or appends it,
 * then sorts again, so the index given to GetEntry is a rank that the next Add can change. Append
 * called on its own neither looks for a duplicate nor restores the order.
 */
#include "matching/pair_tally.h"

#include <cstdlib>
#include <cstring>

#include "matching/string_helpers.h"
#include "platform/text.h"

namespace {

OLECHAR* Duplicate(const OLECHAR* text) {
    const size_t n = WcsLen(text);
    auto* copy = static_cast<OLECHAR*>(std::malloc((n + 1) * sizeof(OLECHAR)));
    if (copy) std::memcpy(copy, text, (n + 1) * sizeof(OLECHAR));
    return copy;
}

bool IsEmpty(const OLECHAR* text) { return !text || !text[0]; }

}  // namespace

CPairTally::CPairTally() { std::memset(entries_, 0, sizeof(entries_)); }

CPairTally::~CPairTally() {
    for (LONG i = 0; i < count_; ++i) {
        std::free(entries_[i].a);
        std::free(entries_[i].b);
    }
}

HRESULT CPairTally::Add(const OLECHAR* a, const OLECHAR* b) {
    if (IsEmpty(a) || IsEmpty(b)) return E_INVALIDARG;
    Entry* entry = nullptr;
    HRESULT hr = Find(a, b, &entry);
    if (FAILED(hr)) return hr;
    if (entry) {
        ++entry->count;
    } else if (FAILED(hr = Append(a, b))) {
        return hr;
    }
    return Sort();
}

HRESULT CPairTally::GetCount(LONG* count) const {
    if (!count) return E_POINTER;
    *count = count_;
    return S_OK;
}

HRESULT CPairTally::GetEntry(LONG index, OLECHAR* bufferA, size_t sizeA, OLECHAR* bufferB, size_t sizeB,
                             LONG* count) const {
    if (index < 0 || index >= count_ || !bufferA || !bufferB || !count || sizeA == 0 || sizeB == 0)
        return E_INVALIDARG;
    const Entry& e = entries_[index];
    // Both sizes are checked before anything is written, so a failed call leaves the buffers and
    // *count as they were. A size must exceed the text length to leave room for the terminator.
    if (sizeA <= WcsLen(e.a) || sizeB <= WcsLen(e.b)) return E_OUTOFMEMORY;
    FormatW(bufferA, sizeA, u"%ws", e.a);
    FormatW(bufferB, sizeB, u"%ws", e.b);
    *count = e.count;
    return S_OK;
}

// Success with *entry null means not found. The pointer leads into entries_, so it stands for its
// pair just until the next sort moves the entries; Add therefore raises the count before sorting.
HRESULT CPairTally::Find(const OLECHAR* a, const OLECHAR* b, Entry** entry) {
    if (IsEmpty(a) || IsEmpty(b) || !entry) return E_INVALIDARG;
    *entry = nullptr;
    OLECHAR* buffers[4] = {};
    for (OLECHAR*& buffer : buffers) {
        if (!AllocTextBuffer(&buffer)) {
            for (OLECHAR*& allocated : buffers) FreeTextBuffer(&allocated);
            return E_OUTOFMEMORY;
        }
    }
    OLECHAR* normA = buffers[0];
    OLECHAR* normB = buffers[1];
    OLECHAR* entryA = buffers[2];
    OLECHAR* entryB = buffers[3];
    NormalizeTextToBuffer(a, normA, kTextBufferChars);
    NormalizeTextToBuffer(b, normB, kTextBufferChars);
    for (LONG i = 0; i < count_; ++i) {
        // These buffers are reused for each entry, so they are emptied first: if a normalisation
        // writes nothing, the previous entry's text must not be compared in its place.
        entryA[0] = 0;
        entryB[0] = 0;
        NormalizeTextToBuffer(entries_[i].a, entryA, kTextBufferChars);
        NormalizeTextToBuffer(entries_[i].b, entryB, kTextBufferChars);
        if (WcsCmp(entryA, normA) == 0 && WcsCmp(entryB, normB) == 0) {
            *entry = &entries_[i];
            break;
        }
    }
    for (OLECHAR*& buffer : buffers) FreeTextBuffer(&buffer);
    return S_OK;
}

HRESULT CPairTally::Append(const OLECHAR* a, const OLECHAR* b) {
    if (IsEmpty(a) || IsEmpty(b)) return E_INVALIDARG;
    // A full table refuses new pairs, while Add can still count those it holds.
    if (count_ >= kMaxEntries) return E_OUTOFMEMORY;
    OLECHAR* copyA = Duplicate(a);
    OLECHAR* copyB = copyA ? Duplicate(b) : nullptr;
    if (!copyB) {
        std::free(copyA);
        return E_OUTOFMEMORY;
    }
    entries_[count_++] = Entry{copyA, copyB, 1};
    return S_OK;
}

HRESULT CPairTally::Sort() {
    QuickSort(0, count_ - 1);
    return S_OK;
}

// Descending by count around a random pivot; entries of equal count end in no particular order.
void CPairTally::QuickSort(int low, int high) {
    if (low >= high) return;
    const int p = low + std::rand() % (high - low + 1);
    const Entry pivot = entries_[p];
    // Leaves a hole at low. The scans from both ends fill the hole in turn until they meet, and
    // the pivot goes in there. For counts 1, 3, 2 and pivot 2, the hole opens at index 0, the 3
    // moves into it, and the scans meet at 1, giving 3, 2, 1.
    entries_[p] = entries_[low];
    int i = low;
    int j = high;
    for (;;) {
        while (entries_[j].count < pivot.count && j > i) --j;
        if (j <= i) {
            entries_[i] = pivot;
            break;
        }
        entries_[i++] = entries_[j];
        while (entries_[i].count >= pivot.count && i < j) ++i;
        if (i >= j) {
            entries_[j] = pivot;
            i = j;
            break;
        }
        entries_[j] = entries_[i];
    }
    QuickSort(low, i - 1);
    QuickSort(i + 1, high);
}
