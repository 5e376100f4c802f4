#include "matching/norm_word_stage.h"

#include <cstdint>
#include <vector>

#include "matching/norm_tables.h"
#include "matching/norm_writer.h"

namespace norm {
namespace {

// A word of a folded text as the join and strip rules leave it: in the text, or in the scratch room
// of a JoinedWords for initials joined into one word.
struct WordView {
    const char16_t* units;  // stored (big-endian) units
    size_t length;
};

// The words of a text the fused fold wrote (words of plain units and symbols parted by single spaces,
// no space at either end) one by one, as JoinStripPass would leave them: a run of single-letter words
// joined, a plural s or a lone s taken off. A copy looks ahead without moving this one.
class JoinedWords {
public:
    // scratch has room for text->length units: the joined initials take no more than the text.
    JoinedWords(const Tables& t, const BeString* text, const FoldedWords& folded, uint32_t flags, char16_t* scratch)
        : t_(&t), units_(text->units), length_(static_cast<size_t>(text->length)), spaces_(folded.spaces.data()),
          words_(text->length ? folded.spaces.size() + 1 : 0), flags_(flags), scratch_(scratch) {}
    // False after the last word.
    bool Next(WordView* word) {
        if (next_ == words_) return false;
        WordView v = Raw();
        if (ClassOfBe(*t_, v.units[0]) == CHAR_LETTER) {
            if ((flags_ & NORM_JOIN_INITIALS) && v.length == 1 && SingleLetterFollows()) {
                char16_t* joined = scratch_ + used_;
                size_t n = 0;
                for (char16_t letter = v.units[0];; letter = Raw().units[0]) {
                    joined[n++] = letter;
                    if (!SingleLetterFollows()) break;
                }
                v = {joined, n};
                used_ += n;
            }
            if (flags_ & NORM_STRIP_PLURAL_S) {
                // Reckoned, not branched on: whether a word ends in s is anybody's guess.
                const char16_t kS = HostToBe(u's');
                const char16_t* end = v.units + v.length;
                const bool plural = v.length >= 4 && (end[-1] == kS) & (end[-2] != kS);
                const bool loneS = v.length == 1 && v.units[0] == kS;
                v.length -= static_cast<size_t>(plural | loneS);
            }
        }
        *word = v;
        return true;
    }
    // The first unit of the next word as the fold wrote it; 0 after the last.
    char16_t NextFirstUnit() const { return next_ < words_ ? units_[Begin(next_)] : 0; }
    // True when the view lies in the text (else in the scratch room).
    bool InText(const WordView& v) const { return v.units >= units_ && v.units < units_ + length_; }
    size_t PositionOf(const WordView& v) const { return static_cast<size_t>(v.units - units_); }

private:
    size_t Begin(size_t word) const { return word ? spaces_[word - 1] + 1 : 0; }
    size_t End(size_t word) const { return word + 1 < words_ ? spaces_[word] : length_; }
    // The next word as the fold wrote it.
    WordView Raw() {
        const WordView v = {units_ + Begin(next_), End(next_) - Begin(next_)};
        ++next_;
        return v;
    }
    // True when the next word is one letter.
    bool SingleLetterFollows() const {
        return next_ < words_ && End(next_) - Begin(next_) == 1 && ClassOfBe(*t_, units_[Begin(next_)]) == CHAR_LETTER;
    }

    const Tables* t_;
    const char16_t* units_;
    size_t length_;
    const uint32_t* spaces_;
    size_t words_;
    uint32_t flags_;
    char16_t* scratch_;
    size_t used_ = 0;
    size_t next_ = 0;
};

// True when the n units are the same; n is a word's length, a few units.
inline bool SameUnits(const char16_t* a, const char16_t* b, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// The number of words from v on (v, then those `words` gives) that the entry matches as whole words of
// the joined text, or 0.
template <class Entry>
inline size_t MatchWords(const Entry& e, const WordView& v, const JoinedWords& words) {
    if (e.length < v.length || !SameUnits(v.units, e.text, v.length)) return 0;
    if (e.length == v.length) return 1;
    if (e.text[v.length] != kSpace) return 0;  // the text has a space after the word
    // The next word starts with the next raw word's first unit, joined or stripped (a word stripped
    // to nothing does not match an entry's word either).
    if (words.NextFirstUnit() != e.text[v.length + 1]) return 0;
    JoinedWords ahead = words;
    WordView next;
    size_t p = v.length + 1, count = 2;
    while (ahead.Next(&next)) {
        if (e.length - p < next.length || !SameUnits(next.units, e.text + p, next.length)) return 0;
        p += next.length;
        if (p == e.length) return count;
        if (e.text[p] != kSpace) return 0;
        ++p;
        ++count;
    }
    return 0;
}

// The first entry of the table, in table order, that matches from v on; *count receives its words.
template <class Entry>
inline const Entry* FindWords(const Entry* table, const WordIndex& index, const WordView& v, const JoinedWords& words,
                              size_t* count) {
    size_t entries = 0;
    const uint8_t* order = index.Entries(v.units[0], v.length, &entries);
    for (size_t k = 0; k < entries; ++k) {
        const Entry& e = table[order[k]];
        if ((*count = MatchWords(e, v, words)) != 0) return &e;
    }
    return nullptr;
}

// The word stage's result: the words it keeps, parted by single spaces. Words kept where they stand in
// the folded text make runs of it that are copied at once, or not at all when one run is the result.
class WordResult {
public:
    explicit WordResult(BeString* out) : w_(out) {}
    // A word of the text, kept as it is.
    bool Keep(const char16_t* units, size_t length) {
        if (run_ && units == run_ + runLength_ + 1) {  // the next word: the run takes it and the space
            runLength_ = static_cast<size_t>(units + length - run_);
            return true;
        }
        if (!Flush()) return false;
        run_ = units;
        runLength_ = length;
        return true;
    }
    // A word written anew, with the repeat collapse when asked for.
    bool Write(const char16_t* units, size_t length, bool collapse) {
        if (!Flush() || !w_.Room(length + 1)) return false;
        if (w_.Size()) w_.Put(kSpace);
        if (!collapse) {
            w_.Put(units, length);
            return true;
        }
        char16_t before = 0;  // a word starts after a space or nothing, which no word unit equals
        for (size_t k = 0; k < length; ++k) {
            w_.PutCollapsedAfter(units[k], before);
            before = units[k];
        }
        return true;
    }
    // The result, in the text or in the output; false when out of memory.
    bool Finish(const char16_t** units, size_t* length) {
        if (w_.Size() == 0 && run_) {
            *units = run_;
            *length = runLength_;
            return true;
        }
        if (!Flush()) return false;
        w_.Finish();
        *units = w_.At(0);
        *length = w_.Size();
        return true;
    }

private:
    bool Flush() {
        if (!run_) return true;
        if (!w_.Room(runLength_ + 1)) return false;
        if (w_.Size()) w_.Put(kSpace);
        w_.Put(run_, runLength_);
        run_ = nullptr;
        return true;
    }
    Writer w_;
    const char16_t* run_ = nullptr;  // the run of kept words not yet copied
    size_t runLength_ = 0;
};

// The join/strip pass, the words pass and the repeat collapse (with kCollapse) over the fused fold's
// text, word by word: the words pass keeps the words it does not replace or skip, parted by single
// spaces (a word starts where a space or a skipped word was, so the space after a skipped word
// goes). scratch has room for the text.
template <bool kCollapse>
int WordStageImpl(const Tables& t, const BeString* text, const FoldedWords& folded, uint32_t flags, char16_t* scratch,
                  BeString* out, const char16_t** result, size_t* resultLength) {
    JoinedWords words(t, text, folded, flags, scratch);
    WordResult r(out);
    // The repeat collapse changes only the words with a repeat in them: the log says which.
    // Words come in text order, so one position at a time is looked at: most words end before it.
    const std::vector<uint32_t>& repeats = folded.repeats;
    size_t nextRepeat = 0;
    size_t repeatAt = repeats.empty() ? SIZE_MAX : repeats[0];
    auto hasRepeat = [&](const WordView& v) {
        const size_t begin = words.PositionOf(v);
        while (repeatAt <= begin) repeatAt = ++nextRepeat < repeats.size() ? repeats[nextRepeat] : SIZE_MAX;
        return repeatAt < begin + v.length;
    };
    WordView v;
    while (words.Next(&v)) {
        if (v.length == 0) continue;
        size_t count = 0;
        const char16_t first = v.units[0];
        if (t.words.MayMatch(first, v.length)) {  // most words: one test
            const WordReplacement* e = nullptr;
            if (flags & NORM_ROMAN_NUMERALS) e = FindWords(kRomanNumerals, t.roman, v, words, &count);
            if (!e && (flags & NORM_SPECIAL_SEQUENCES)) e = FindWords(kSpecialSequences, t.special, v, words, &count);
            if (e) {
                if (!r.Write(e->replacement, e->replacementLength, kCollapse)) return FailCode();
            } else if (flags & NORM_STOP_WORDS) {
                FindWords(kStopWords, t.stop, v, words, &count);
            }
        }
        if (count == 0) {
            const bool kept = words.InText(v) && !(kCollapse && hasRepeat(v)) ? r.Keep(v.units, v.length)
                                                                              : r.Write(v.units, v.length, kCollapse);
            if (!kept) return FailCode();
            count = 1;
        }
        while (count-- > 1) words.Next(&v);  // the further words an entry took
    }
    if (!r.Finish(result, resultLength)) return FailCode();
    return *resultLength > 0 ? 0 : NORM_E_EMPTY;
}

}  // namespace

// Any but the number pass and the range pass, with a words pass to set the separator state.
bool WordStageTakes(const Tables& t, uint32_t flags) {
    return t.replacementsAreWords && !(flags & NORM_NUMBERS_TO_WORDS) && kRangeCount == 0 &&
           (flags & (NORM_ROMAN_NUMERALS | NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS));
}

int WordStage(const Tables& t, const BeString* text, const FoldedWords& folded, uint32_t flags, char16_t* scratch,
              BeString* out, const char16_t** result, size_t* resultLength) {
    return (flags & NORM_COLLAPSE_REPEATS) ? WordStageImpl<true>(t, text, folded, flags, scratch, out, result, resultLength)
                                           : WordStageImpl<false>(t, text, folded, flags, scratch, out, result, resultLength);
}

}  // namespace norm
