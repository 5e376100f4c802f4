// What the normaliser's passes share: the code of a failed allocation and a writer into a work string.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "matching/be_string.h"
#include "matching/normalizer.h"

namespace norm {

constexpr char16_t kSpace = HostToBe(u' ');  // stored form, as in the passes' texts

// The code of a failed allocation: the system's error number, or 5 when none is set.
inline int FailCode() { return errno ? errno : NORM_E_APPEND; }

inline void Truncate(BeString* s, size_t length) {
    s->length = static_cast<int32_t>(length);
    s->units[length] = 0;
}

// Writes into a BeString without a capacity test per unit: Room(k) makes sure k more units fit, and
// Finish sets the length and the terminator.
class Writer {
public:
    explicit Writer(BeString* s) : s_(s), units_(s->units), limit_(s->capacity / 2 - 1) {}
    bool Room(size_t k) {
        if (n_ + k <= limit_) return true;
        s_->length = static_cast<int32_t>(n_);
        if (!BeStringReserve(s_, k)) return false;
        units_ = s_->units;
        limit_ = s_->capacity / 2 - 1;
        return true;
    }
    void Put(char16_t u) { units_[n_++] = u; }
    // Put, leaving out a unit equal to the one before it: the repeat collapse done while writing.
    void PutCollapsed(char16_t u) {
        if (n_ == 0 || units_[n_ - 1] != u) units_[n_++] = u;
    }
    // PutCollapsed for a run, with the unit before it held by the caller: no load of the last unit
    // written waits on its store.
    void PutCollapsedAfter(char16_t u, char16_t before) {
        units_[n_] = u;
        n_ += u != before;
    }
    char16_t Last() const { return n_ ? units_[n_ - 1] : 0; }
    void PutCollapsed(const char16_t* text, size_t k) {
        for (size_t j = 0; j < k; ++j) PutCollapsed(text[j]);
    }
    void Put(const char16_t* text, size_t k) {
        if (k > 64) {
            std::memcpy(units_ + n_, text, k * sizeof(char16_t));
            n_ += k;
            return;
        }
        // Runs of a few words: a call would cost more than the copy.
        for (size_t j = 0; j < k; ++j) units_[n_ + j] = text[j];
        n_ += k;
    }
    // The one or two units a folding step consumed; the room of a step covers both writes.
    void PutConsumed(const char16_t* units, int consumed) {
        units_[n_] = units[0];
        units_[n_ + 1] = units[1];
        n_ += static_cast<size_t>(consumed);
    }
    size_t Size() const { return n_; }
    const char16_t* At(size_t k) const { return units_ + k; }
    void Truncate(size_t k) { n_ = k; }
    void DropLast() { --n_; }
    void Finish() {
        s_->length = static_cast<int32_t>(n_);
        units_[n_] = 0;
    }

private:
    BeString* s_;
    char16_t* units_;
    size_t limit_;  // units that fit before the terminator
    size_t n_ = 0;
};

}  // namespace norm
