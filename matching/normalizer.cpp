#include "matching/normalizer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "matching/be_string.h"
#include "matching/norm_tables.h"
#include "matching/number_speller.h"
#include "platform/text.h"

namespace {

constexpr int kNoEntry = 6;  // a word function found no entry; never leaves this file
// Room a call starts with when the source's length is not known: typical texts fit.
constexpr size_t kTypicalRoom = 256;
constexpr char16_t kSpace = HostToBe(u' ');

// The code of a failed allocation: the system's error number, or 5 when none is set.
int FailCode() { return errno ? errno : NORM_E_APPEND; }

void Truncate(BeString* s, size_t length) {
    s->length = static_cast<int32_t>(length);
    s->units[length] = 0;
}

bool Contains(const char16_t* keep, char16_t u) { return keep && BeStrChr(keep, u) != nullptr; }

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

// Bit of a word length in a mask of lengths (the lengths from 30 on share one).
inline uint32_t LengthBit(size_t length) { return 1u << (length < 31 ? length : 31); }

// The units of an entry before its first separator: an entry matches whole words, so only a word of
// that length can start a match.
template <class Entry>
size_t FirstWordLength(const Entry& e) {
    size_t k = 0;
    while (k < e.length && LookupCharRecord(BeToHost(e.text[k]))->charClass != CHAR_SEPARATOR) ++k;
    return k;
}

// Units that start an entry of a word table, and the entries grouped by that unit in table order: the
// words pass tries only the entries that can match. Looked up by the native unit, so the units of
// typical texts share a few cache lines.
class WordIndex {
public:
    template <class Entry>
    explicit WordIndex(const Entry* table) {
        size_t count = 0;
        while (table[count].text && count < kMaxEntries) ++count;
        size_t groups = 0;
        for (size_t e = 0; e < count; ++e) {
            uint8_t& group = groupOfNative_[BeToHost(table[e].text[0])];
            if (group == 0) group = static_cast<uint8_t>(++groups);
            ++groupSize_[group - 1];
        }
        for (size_t g = 0, next = 0; g < groups; next += groupSize_[g++]) groupBegin_[g] = static_cast<uint8_t>(next);
        uint8_t filled[kMaxEntries] = {};
        for (size_t e = 0; e < count; ++e) {
            const size_t g = groupOfNative_[BeToHost(table[e].text[0])] - 1u;
            order_[groupBegin_[g] + filled[g]++] = static_cast<uint8_t>(e);
            groupLengths_[g] |= LengthBit(FirstWordLength(table[e]));
        }
    }
    // Entries(u, count), or none when no entry starting with u can match a whole word of `length`
    // units: one without a separator in it matches only a word of its own length.
    const uint8_t* Entries(char16_t u, size_t length, size_t* count) const {
        const uint8_t group = groupOfNative_[BeToHost(u)];
        if (group == 0 || !(groupLengths_[group - 1] & LengthBit(length))) {
            *count = 0;
            return nullptr;
        }
        *count = groupSize_[group - 1];
        return order_ + groupBegin_[group - 1];
    }
    // u in its stored (big-endian) form, as in the passes' texts.
    bool Has(char16_t u) const { return groupOfNative_[BeToHost(u)] != 0; }
    // Entry numbers (table order) of the entries starting with u; *count receives how many.
    const uint8_t* Entries(char16_t u, size_t* count) const {
        const uint8_t group = groupOfNative_[BeToHost(u)];
        if (group == 0) {
            *count = 0;
            return nullptr;
        }
        *count = groupSize_[group - 1];
        return order_ + groupBegin_[group - 1];
    }

private:
    static constexpr size_t kMaxEntries = 128;
    uint8_t groupOfNative_[65536] = {};  // 1 + the group of the entries starting with the unit; 0 for none
    uint32_t groupLengths_[kMaxEntries] = {};  // LengthBit of each entry's first word
    uint8_t groupBegin_[kMaxEntries] = {};
    uint8_t groupSize_[kMaxEntries] = {};
    uint8_t order_[kMaxEntries] = {};
};

// Which of the words pass's tables can hold an entry matching from a word: an entry matches whole
// words, so only a word as long as the entry's first word can start a match. Told by the word's first
// unit and its length, with one small table lookup for the words no entry starts with.
class WordFilter {
public:
    enum : unsigned { kRoman = 1, kSpecial = 2, kStop = 4 };
    // Only entries starting with a letter: the words pass looks nowhere else.
    template <class Entry>
    void Add(const Entry* table, unsigned which) {
        const int slot = which == kRoman ? 0 : which == kSpecial ? 1 : 2;
        for (const Entry* e = table; e->text; ++e) {
            const char16_t first = BeToHost(e->text[0]);
            if (LookupCharRecord(first)->charClass != CHAR_LETTER) continue;
            uint8_t& group = groupOfNative_[first];
            if (group == 0) {
                if (groups_ == kMaxGroups) {  // more first units than groups: the rest share group 0,
                    for (uint32_t& mask : lengths_[0]) mask = ~0u;  // which then takes every word
                    continue;
                }
                group = static_cast<uint8_t>(++groups_);
            }
            lengths_[group][slot] |= LengthBit(FirstWordLength(*e));
            lengths_[group][3] |= LengthBit(FirstWordLength(*e));
        }
    }
    // The tables (kRoman, kSpecial, kStop) that may match from a word of `length` units starting with
    // the stored unit u.
    unsigned TablesFor(char16_t u, size_t length) const {
        const uint32_t* l = lengths_[groupOfNative_[BeToHost(u)]];  // group 0: no entry, or all when overflowed
        const uint32_t bit = LengthBit(length);
        if (!(l[3] & bit)) return 0;  // most words: one test
        return ((l[0] & bit) ? kRoman : 0u) | ((l[1] & bit) ? kSpecial : 0u) | ((l[2] & bit) ? kStop : 0u);
    }

private:
    static constexpr size_t kMaxGroups = 255;
    uint8_t groupOfNative_[65536] = {};  // the group of a unit some entry starts with, from 1
    uint32_t lengths_[kMaxGroups + 1][4] = {};  // per table, and all three together
    size_t groups_ = 0;
};

template <class Entry>
uint32_t LongestReplacement(const Entry* table) {
    uint32_t longest = 0;
    for (const Entry* e = table; e->text; ++e) longest = e->replacementLength > longest ? e->replacementLength : longest;
    return longest;
}

// What the passes derive once from the constant tables: every call fetches them once and hands them on.
struct Tables {
    size_t foldStepRoom;   // units one folding step may write: the longest record text and two spaces
    size_t wordStepRoom;   // units one step of the words pass may write
    WordIndex elisions{kElisions}, roman{kRomanNumerals}, special{kSpecialSequences}, stop{kStopWords};
    WordFilter words;  // over the roman numerals, the special sequences and the stop words
    CharRecord defaultPage[256];
    const CharRecord* pages[256];  // by the unit's high byte; absent pages point to defaultPage
    // Class of each unit, indexed by the stored (big-endian) form.
    uint8_t classOfStored[65536];
    static constexpr uint8_t kClassBits = 0x07;
    // What a folding pass without a keep-set does with a unit, when that needs neither its neighbours
    // nor a text longer than one unit; indexed by the native unit, one table per pass. Most units of
    // typical texts take one of these steps, the rest the general step.
    enum Step : uint8_t {
        kGeneralStep = 0,
        kPutSame,        // the unit itself; no separator follows
        kPutSameAsSep,   // the unit itself, a separator
        kPutSingle,      // its one-unit replacement (singleOfNative)
        kPutSpace,       // a space unless one is already due; a separator follows
        kDropUnit,       // nothing, the separator state stays
    };
    static constexpr uint8_t kStepBits = 0x07;
    static constexpr uint8_t kSymbolCopied = 0x80;  // the first pass copied a symbol: the symbol pass has work
    uint8_t firstPassStep[65536];
    uint8_t symbolPassStep[65536];
    char16_t singleOfNative[65536];  // stored form of a one-unit replacement
    // What the fused fold (both folding passes and the elisions in one) does with a native unit. It
    // takes the units whose first-pass result is a fixed text of letters, digits and the like, a space
    // or nothing, and every symbol, and refuses the rest (kFusedRefuse): a call with such a unit goes
    // the way of the separate passes.
    enum FusedStep : uint8_t {
        kFusedRefuse = 0,
        kFusedPlain,    // one plain unit, itself or its replacement (plainOfNative)
        kFusedEnd,      // the terminator
        kFusedText,     // its record's text
        kFusedSpace,    // a separator: a space unless one is already due
        kFusedDrop,     // nothing
        kSymbolCopy,    // a symbol the symbol pass keeps
        kSymbolSingle,  // a symbol with a one-unit replacement
        kSymbolSpace,   // a symbol that separates
        kSymbolDrop,    // a symbol that goes
        kSymbolGeneral, // a symbol whose step needs its neighbours or writes a longer text
    };
    uint8_t fusedStep[65536];
    char16_t plainOfNative[65536];  // stored form of the unit a kFusedPlain step writes
    // Classes of the first and the last unit the first pass writes for a unit the fused fold takes
    // (low and high nibble).
    uint8_t fusedClasses[65536];
    bool fusedElisions;  // every elision is letters and the like ending in one symbol
    char16_t elisionEnds[4];  // the stored symbols the elisions end with
    size_t elisionEndCount = 0;

    Tables() {
        for (CharRecord& r : defaultPage) r = kDefaultCharRecord;
        for (int p = 0; p < 256; ++p) pages[p] = kCharPages[p] ? kCharPages[p] : defaultPage;
        for (uint32_t u = 0; u < 65536; ++u) {
            const CharRecord& r = pages[u >> 8][u & 0xFF];
            const char16_t stored = HostToBe(static_cast<char16_t>(u));
            classOfStored[stored] = r.charClass & kClassBits;
            singleOfNative[u] = r.length == 1 ? r.text[0] : 0;
            // A unit that may start a pair is looked up with its neighbour (MayStartCharPair's range).
            const bool pairStart = u >= 0xFF76 && u <= 0xFF8E;
            const bool general = u == 0 || pairStart;
            firstPassStep[u] = general ? uint8_t{kGeneralStep} : FirstPassStep(r);
            symbolPassStep[u] = general ? uint8_t{kGeneralStep} : SymbolPassStep(r, stored == kSpace);
        }
        for (uint32_t u = 0; u < 65536; ++u) SetFusedStep(static_cast<char16_t>(u));
        words.Add(kRomanNumerals, WordFilter::kRoman);
        words.Add(kSpecialSequences, WordFilter::kSpecial);
        words.Add(kStopWords, WordFilter::kStop);
        fusedElisions = true;
        for (const WordEntry* e = kElisions; e->text; ++e) {
            fusedElisions = fusedElisions && e->length >= 2 && ClassOfBe(e->text[e->length - 1]) == CHAR_SYMBOL;
            for (uint32_t k = 0; k + 1 < e->length; ++k) fusedElisions = fusedElisions && IsPlainBe(e->text[k]);
            if (!fusedElisions) break;
            const char16_t end = e->text[e->length - 1];
            if (!EndsAnElision(end)) {
                if (elisionEndCount == 4) fusedElisions = false;
                else elisionEnds[elisionEndCount++] = end;
            }
        }
        uint32_t longest = 0;
        for (const CharRecord* page : kCharPages)
            for (int k = 0; page && k < 256; ++k) longest = page[k].length > longest ? page[k].length : longest;
        for (size_t k = 0; k < kCharPairCount; ++k)
            longest = kCharPairs[k].record.length > longest ? kCharPairs[k].record.length : longest;
        foldStepRoom = longest + 2;
        const uint32_t words = LongestReplacement(kRomanNumerals);
        const uint32_t specials = LongestReplacement(kSpecialSequences);
        wordStepRoom = (words > specials ? words : specials) + 1;
    }
    uint8_t ClassOfBe(char16_t u) const { return classOfStored[u] & kClassBits; }
    bool EndsAnElision(char16_t stored) const {
        for (size_t k = 0; k < elisionEndCount; ++k)
            if (elisionEnds[k] == stored) return true;
        return false;
    }
    // A stored unit the symbol pass copies and that ends no word: neither a separator nor a symbol.
    bool IsPlainBe(char16_t u) const { return ClassOfBe(u) != CHAR_SEPARATOR && ClassOfBe(u) != CHAR_SYMBOL; }
    void SetFusedStep(char16_t u) {
        const CharRecord& r = pages[u >> 8][u & 0xFF];
        const char16_t stored = HostToBe(u);
        uint8_t step = kFusedRefuse;
        uint8_t first = r.charClass, last = r.charClass;
        if (u == 0) {
            step = kFusedEnd;
        } else if (firstPassStep[u] == kGeneralStep && r.charClass != CHAR_SYMBOL) {
            // A longer replacement of plain units; pairs, neighbours and words are left to the passes.
            bool plain = r.action == ACT_REPLACE && r.length > 1 && !(u >= 0xFF76 && u <= 0xFF8E);
            for (uint32_t k = 0; plain && k < r.length; ++k) plain = IsPlainBe(r.text[k]);
            if (plain) {
                step = kFusedText;
                first = ClassOfBe(r.text[0]);
                last = ClassOfBe(r.text[r.length - 1]);
            }
        } else if (r.charClass == CHAR_SYMBOL) {
            switch (symbolPassStep[u] & kStepBits) {
                case kPutSame: step = kSymbolCopy; break;
                case kPutSingle: step = ClassOfBe(singleOfNative[u]) != CHAR_SEPARATOR ? kSymbolSingle : kFusedRefuse; break;
                case kPutSpace: step = kSymbolSpace; break;
                case kDropUnit: step = kSymbolDrop; break;
                default: step = symbolPassStep[u] == kGeneralStep ? uint8_t{kSymbolGeneral} : uint8_t{kFusedRefuse}; break;
            }
            // The fused fold's words are parted by single spaces only: a text it writes for a symbol
            // holds no separator, and one that sets the separator state writes something.
            if (step == kSymbolGeneral && r.action != ACT_DROP_BETWEEN_DIGITS) {
                bool words = r.text && r.length > 0;
                for (uint32_t k = 0; words && k < r.length; ++k) words = ClassOfBe(r.text[k]) != CHAR_SEPARATOR;
                if (!words) step = kFusedRefuse;
            }
        } else {
            switch (firstPassStep[u] & kStepBits) {
                case kPutSame:
                    step = IsPlainBe(stored) ? uint8_t{kFusedPlain} : uint8_t{kFusedRefuse};
                    plainOfNative[u] = stored;
                    break;
                case kPutSingle:
                    step = IsPlainBe(singleOfNative[u]) ? uint8_t{kFusedPlain} : uint8_t{kFusedRefuse};
                    plainOfNative[u] = singleOfNative[u];
                    first = last = ClassOfBe(singleOfNative[u]);
                    break;
                case kPutSpace: step = kFusedSpace; first = last = CHAR_SEPARATOR; break;
                case kDropUnit: step = kFusedDrop; break;
                default: break;  // a copied separator: the passes' end rules treat it apart
            }
        }
        fusedStep[u] = step;
        fusedClasses[u] = static_cast<uint8_t>(first | (last << 4));
    }
    // The steps of FoldPassImpl's branches without a keep-set, for the cases they cover.
    static uint8_t ActionStep(const CharRecord& r) {
        switch (r.action) {
            case ACT_COPY:
                return r.charClass == CHAR_SEPARATOR ? kPutSameAsSep : kPutSame;
            case ACT_DROP:
                return kDropUnit;
            case ACT_SEPARATE:
                return kPutSpace;
            case ACT_REPLACE:
                return r.length == 1 ? kPutSingle : kGeneralStep;
            default:
                return kGeneralStep;
        }
    }
    // The first pass copies symbols (the symbol pass deals with them) and acts on the rest.
    static uint8_t FirstPassStep(const CharRecord& r) {
        return r.charClass == CHAR_SYMBOL ? kPutSame | kSymbolCopied : ActionStep(r);
    }
    // The symbol pass acts on symbols, copies the rest and lets no two spaces follow each other.
    static uint8_t SymbolPassStep(const CharRecord& r, bool space) {
        if (r.charClass == CHAR_SYMBOL) return ActionStep(r);
        return space ? kPutSpace : kPutSame;
    }
    static const Tables& Get() {
        static const Tables tables;
        return tables;
    }
};

// Record of a stored big-endian unit: the page is its low byte, the index its high byte.
inline const CharRecord* RecordOfBe(const Tables& t, char16_t u) { return &t.pages[u & 0xFF][u >> 8]; }
inline uint8_t ClassOfBe(const Tables& t, char16_t u) { return t.classOfStored[u] & Tables::kClassBits; }

// *symbolsLeft (when given) tells whether a unit of class CHAR_SYMBOL went through unchanged. Built
// once for a keep-set and once without, so the common call tests no keep-set per unit.
template <bool kHasKeep>
int FoldPassImpl(const Tables& t, BeString* dst, const char16_t* src, size_t srcLength, const char16_t* keep,
                 bool symbolPass, bool* symbolsLeft) {
    const size_t stepRoom = t.foldStepRoom;
    Writer w(dst);
    bool symbols = false;
    bool sep = true;
    size_t i = 0;
    const uint8_t* steps = symbolPass ? t.symbolPassStep : t.firstPassStep;
    while (src[i]) {
        // The simple steps, one unit each, until a unit needs the general step (a keep-set unit needs
        // its own test, so a keep-set takes the general step throughout).
        if (!kHasKeep) {
            // A simple step writes at most one unit per source unit: one room test covers the run.
            if (!w.Room(srcLength - i)) return FailCode();
            uint8_t step;
            uint8_t seen = 0;  // the steps' flags together
            while ((step = steps[BeToHost(src[i])]) != Tables::kGeneralStep) {
                seen |= step;
                switch (step & Tables::kStepBits) {
                    case Tables::kPutSame:
                        w.Put(src[i]);
                        sep = false;
                        break;
                    case Tables::kPutSameAsSep:
                        w.Put(src[i]);
                        sep = true;
                        break;
                    case Tables::kPutSingle:
                        w.Put(t.singleOfNative[BeToHost(src[i])]);
                        sep = false;
                        break;
                    case Tables::kPutSpace:
                        if (!sep) w.Put(kSpace);
                        sep = true;
                        break;
                    default:  // kDropUnit
                        break;
                }
                ++i;
            }
            symbols = symbols || (seen & Tables::kSymbolCopied);
            if (!src[i]) break;
        }
        if (!w.Room(stepRoom)) return FailCode();
        int consumed = 1;
        const char16_t u = src[i];
        const CharRecord* rec = MayStartCharPair(src + i) ? LookupCharRecordPair(src + i, &consumed) : RecordOfBe(t, u);
        if (kHasKeep && Contains(keep, u)) {
            w.PutConsumed(src + i, consumed);
            sep = rec->charClass == CHAR_SEPARATOR;
        } else if ((rec->charClass == CHAR_SYMBOL) != symbolPass) {
            symbols = symbols || rec->charClass == CHAR_SYMBOL;
            if (!(u == kSpace && sep)) {
                w.PutConsumed(src + i, consumed);
                sep = u == kSpace;
            }
        } else {
            // Classes of the neighbouring source units (the terminator is a separator); only the
            // replacements that depend on their neighbours look at them.
            auto before = [&] { return i > 0 ? ClassOfBe(t, src[i - 1]) : uint8_t{CHAR_SEPARATOR}; };
            auto after = [&] { return ClassOfBe(t, src[i + consumed]); };
            switch (rec->action) {
                case ACT_COPY:
                    w.PutConsumed(src + i, consumed);
                    sep = rec->charClass == CHAR_SEPARATOR;
                    break;
                case ACT_DROP:
                    break;
                case ACT_SEPARATE:
                    if (!sep) w.Put(kSpace);
                    sep = true;
                    break;
                case ACT_WORD:
                    if (!sep) w.Put(kSpace);
                    w.Put(rec->text, rec->length);
                    w.Put(kSpace);
                    sep = true;
                    break;
                case ACT_REPLACE_NEXT_TO_LETTER:
                    if (!sep && (before() == CHAR_LETTER || after() == CHAR_LETTER)) {
                        const CharRecord* own = RecordOfBe(t, u);
                        w.Put(own->text, own->length);
                        sep = false;
                    }
                    break;
                case ACT_REPLACE_BETWEEN_LETTERS:
                    if (sep) break;
                    if (before() == CHAR_LETTER && after() == CHAR_LETTER) {
                        w.Put(rec->text, rec->length);
                        sep = false;
                    } else {
                        w.Put(kSpace);
                        sep = true;
                    }
                    break;
                case ACT_DROP_BETWEEN_DIGITS:
                    if (sep) break;
                    if (!(before() == CHAR_DIGIT && after() == CHAR_DIGIT)) {
                        w.Put(kSpace);
                        sep = true;
                    }
                    break;
                default:  // ACT_REPLACE and any unknown action
                    w.Put(rec->text, rec->length);
                    sep = false;
                    break;
            }
        }
        i += consumed;
    }
    if (sep && w.Size() > 0) w.DropLast();
    w.Finish();
    if (symbolsLeft) *symbolsLeft = symbols;
    return 0;
}

// src holds srcLength units before its terminator.
int FoldPass(const Tables& t, BeString* dst, const char16_t* src, size_t srcLength, const char16_t* keep,
             bool symbolPass, bool* symbolsLeft = nullptr) {
    return keep ? FoldPassImpl<true>(t, dst, src, srcLength, keep, symbolPass, symbolsLeft)
                : FoldPassImpl<false>(t, dst, src, srcLength, nullptr, symbolPass, symbolsLeft);
}

constexpr int kNotTaken = -1;  // the fused fold met a unit it does not take; never leaves this file

// Class of the first unit the first pass writes from src on, right after a symbol (so a separator
// writes its space); kNotTaken when a unit there is not one the fused fold takes.
int NextFirstPassClass(const Tables& t, const char16_t* src) {
    for (;; ++src) {
        const uint8_t step = t.fusedStep[*src];
        if (step == Tables::kFusedRefuse) return kNotTaken;
        if (step == Tables::kFusedEnd) return CHAR_SEPARATOR;
        if (step != Tables::kFusedDrop) return t.fusedClasses[*src] & 0x0F;
    }
}

// What the fused fold tells the word stage of its text: where it put its spaces (the words' ends) and
// where a unit equals the one before it (the repeat collapse keeps a word without one as it is).
struct FoldedWords {
    std::vector<uint32_t> spaces;
    std::vector<uint32_t> repeats;
};

// The fused fold's writer: a Writer that logs each space it writes and notes repeated units.
class FoldWriter : public Writer {
public:
    FoldWriter(BeString* s, FoldedWords* words) : Writer(s), words_(words) {}
    bool PutSpace() {
        if (!Log(&words_->spaces, Size())) return false;
        Put(kSpace);
        return true;
    }
    // The units written since `from` (and the one before them) looked at for repeats.
    bool NoteRepeats(size_t from) {
        for (size_t k = from ? from : 1; k < Size(); ++k)
            if (*At(k) == *At(k - 1) && !Log(&words_->repeats, k)) return false;
        return true;
    }
    void DropLastSpace() {
        DropLast();
        words_->spaces.pop_back();
    }
    // Truncate back over plain units: repeats among them go from the log.
    void TruncatePlain(size_t k) {
        Truncate(k);
        while (!words_->repeats.empty() && words_->repeats.back() >= k) words_->repeats.pop_back();
    }

private:
    static bool Log(std::vector<uint32_t>* log, size_t position) {
        try {
            log->push_back(static_cast<uint32_t>(position));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    FoldedWords* words_;
};

// The writes of SymbolStep.
int SymbolStepWrites(const Tables& t, FoldWriter* w, const char16_t* src, char16_t u, uint8_t before, bool* sep) {
    switch (t.fusedStep[u]) {
        case Tables::kSymbolCopy:
            w->Put(HostToBe(u));
            *sep = false;
            return 0;
        case Tables::kSymbolSingle:
            w->Put(t.singleOfNative[u]);
            *sep = false;
            return 0;
        case Tables::kSymbolSpace:
            if (!*sep && !w->PutSpace()) return FailCode();
            *sep = true;
            return 0;
        case Tables::kSymbolDrop:
            return 0;
        default:
            break;
    }
    const CharRecord* rec = LookupCharRecord(u);
    auto after = [&] { return NextFirstPassClass(t, src + 1); };
    switch (rec->action) {
        case ACT_WORD:
            if (!*sep && !w->PutSpace()) return FailCode();
            w->Put(rec->text, rec->length);
            if (!w->PutSpace()) return FailCode();
            *sep = true;
            return 0;
        case ACT_REPLACE_NEXT_TO_LETTER: {
            if (*sep) return 0;
            const int next = before == CHAR_LETTER ? int{CHAR_LETTER} : after();
            if (next == kNotTaken) return kNotTaken;
            if (next == CHAR_LETTER) {
                w->Put(rec->text, rec->length);
                *sep = false;
            }
            return 0;
        }
        case ACT_REPLACE_BETWEEN_LETTERS: {
            if (*sep) return 0;
            const int next = before == CHAR_LETTER ? after() : int{CHAR_OTHER};
            if (next == kNotTaken) return kNotTaken;
            if (next == CHAR_LETTER) {
                w->Put(rec->text, rec->length);
                *sep = false;
            } else {
                if (!w->PutSpace()) return FailCode();
                *sep = true;
            }
            return 0;
        }
        case ACT_DROP_BETWEEN_DIGITS: {
            if (*sep) return 0;
            const int next = before == CHAR_DIGIT ? after() : int{CHAR_OTHER};
            if (next == kNotTaken) return kNotTaken;
            if (next != CHAR_DIGIT) {
                if (!w->PutSpace()) return FailCode();
                *sep = true;
            }
            return 0;
        }
        default:  // ACT_REPLACE and any unknown action
            w->Put(rec->text, rec->length);
            *sep = false;
            return 0;
    }
}

// The symbol pass's step for the symbol src[0] (native u); before is the class of the unit the first
// pass kept ahead of it.
int SymbolStep(const Tables& t, FoldWriter* w, const char16_t* src, char16_t u, uint8_t before, bool* sep) {
    const size_t from = w->Size();
    const int rc = SymbolStepWrites(t, w, src, u, before, sep);
    if (rc == 0 && !w->NoteRepeats(from)) return FailCode();
    return rc;
}

// True when out[begin..] with the stored symbol after it is an elision; the units since begin are
// plain (IsPlainBe), so they are what the first pass wrote there.
bool EndsElision(const Writer& w, size_t begin, char16_t symbol) {
    const size_t units = w.Size() - begin;
    for (const WordEntry* e = kElisions; e->text; ++e)
        if (e->length == units + 1 && e->text[units] == symbol && std::memcmp(w.At(begin), e->text, units * 2) == 0)
            return true;
    return false;
}

// The first fold, the elisions (when asked for) and the symbol fold in one pass, for a native source
// and no keep-set: the result of the three passes one after the other, or kNotTaken for a source with
// a unit that needs more than a fixed step (Tables::FusedStep). Two separator states are kept, the
// first pass's and the symbol pass's, and the word the first pass is in, for the elisions.
int FusedFold(const Tables& t, BeString* dst, const char16_t* src, bool elisions, FoldedWords* words) {
    words->spaces.clear();
    words->repeats.clear();
    FoldWriter w(dst, words);
    bool firstSep = true, symbolSep = true;
    // Class of the last unit the first pass kept, for the symbol pass's neighbour rules: kept here
    // unless that unit was plain, when it is the last unit written.
    enum : uint8_t { kLastPlain = 0xFF };
    uint8_t last = CHAR_SEPARATOR;
    // The word the first pass is in: where its units begin in the output, while they are all plain.
    bool plainWord = elisions;
    size_t wordBegin = 0;
    bool symbolSepAtWord = true;
    for (size_t i = 0;; ++i) {
        // Plain units, most of any text, in a tight loop.
        if (t.fusedStep[src[i]] == Tables::kFusedPlain) {
            const size_t from = w.Size();
            char16_t before = w.Last();
            bool repeat = false;  // logged after the run: the loop stays free of calls
            do {
                if (!w.Room(1)) return FailCode();
                const char16_t c = t.plainOfNative[src[i]];
                repeat |= c == before;
                before = c;
                w.Put(c);
            } while (t.fusedStep[src[++i]] == Tables::kFusedPlain);
            if (repeat && !w.NoteRepeats(from)) return FailCode();
            firstSep = symbolSep = false;
            last = kLastPlain;
        }
        if (!w.Room(t.foldStepRoom)) return FailCode();
        const char16_t u = src[i];
        const uint8_t step = t.fusedStep[u];
        switch (step) {
            case Tables::kFusedEnd:
                if (symbolSep && w.Size() > 0) w.DropLastSpace();
                w.Finish();
                return 0;
            case Tables::kFusedText: {
                const CharRecord* rec = LookupCharRecord(u);
                const size_t from = w.Size();
                w.Put(rec->text, rec->length);
                if (!w.NoteRepeats(from)) return FailCode();
                firstSep = symbolSep = false;
                last = t.fusedClasses[u] >> 4;
                break;
            }
            case Tables::kFusedSpace:
                if (firstSep) break;
                firstSep = true;
                last = CHAR_SEPARATOR;
                if (!symbolSep && !w.PutSpace()) return FailCode();
                symbolSep = true;
                plainWord = elisions;
                wordBegin = w.Size();
                symbolSepAtWord = true;
                break;
            case Tables::kFusedDrop:
                break;
            case Tables::kFusedRefuse:
                return kNotTaken;
            default: {  // a symbol: the first pass copies it, then the elisions, then the symbol pass
                firstSep = false;
                const char16_t stored = HostToBe(u);
                if (plainWord && t.EndsAnElision(stored) && EndsElision(w, wordBegin, stored)) {
                    w.TruncatePlain(wordBegin);  // no space goes
                    symbolSep = symbolSepAtWord;
                    last = CHAR_SEPARATOR;
                    break;
                }
                plainWord = false;
                const uint8_t before = last == kLastPlain ? t.ClassOfBe(*w.At(w.Size() - 1)) : last;
                last = CHAR_SYMBOL;
                // The symbols of paths and titles mostly separate or go: their steps here, without the
                // call (a space after a unit that is none repeats nothing).
                if (step == Tables::kSymbolSpace) {
                    if (!symbolSep && !w.PutSpace()) return FailCode();
                    symbolSep = true;
                    break;
                }
                if (step == Tables::kSymbolDrop) break;
                const int rc = SymbolStep(t, &w, src + i, u, before, &symbolSep);
                if (rc) return rc;
                break;
            }
        }
    }
}

void ElisionPass(const Tables& t, BeString* s, bool* ws) {
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(s->length)) {
        if (*ws && t.elisions.Has(s->units[i])) {
            bool again = true;
            while (again) {
                again = false;
                for (const WordEntry* e = kElisions; e->text; ++e) {
                    if (static_cast<size_t>(s->length) - i >= e->length && s->units[i] == e->text[0] &&
                        std::memcmp(s->units + i, e->text, e->length * 2) == 0) {
                        BeStringReplace(s, i, e->length, nullptr);  // shrinks in place
                        again = true;
                        break;
                    }
                }
            }
            if (i >= static_cast<size_t>(s->length)) break;
        }
        *ws = s->units[i] == kSpace;
        ++i;
    }
}

// Spells count digit units (big-endian) as big-endian English words into words[1024].
int SpellDigitRun(const char16_t* units, char16_t* words, size_t count) {
    char digits[80];
    // Leading zeros do not count towards the 66 significant digits: only they may be left out here.
    while (count >= sizeof(digits) && (BeToHost(units[0]) & 0xFF) == '0') {
        ++units;
        --count;
    }
    if (count >= sizeof(digits)) return NORM_E_INVALID;  // more than 66 significant digits (or a non-digit)
    for (size_t k = 0; k < count; ++k) digits[k] = static_cast<char>(BeToHost(units[k]) & 0xFF);
    digits[count] = 0;
    char spelled[1024];
    const int n = NumberToWords(digits, spelled, sizeof(spelled), kNumberWordsPlain);
    if (n <= 0) return NORM_E_INVALID;
    for (int k = 0; k < n; ++k) words[k] = HostToBe(static_cast<unsigned char>(spelled[k]));
    words[n] = 0;
    return 0;
}

int NumberPass(const Tables& t, BeString* s, bool* ws) {
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(s->length)) {
        const char16_t u = s->units[i];
        if (*ws && ClassOfBe(t, u) == CHAR_DIGIT) {
            size_t j = i;
            while (j < static_cast<size_t>(s->length) && ClassOfBe(t, s->units[j]) == CHAR_DIGIT) ++j;
            if (ClassOfBe(t, s->units[j]) == CHAR_SEPARATOR) {
                char16_t words[1024];
                if (SpellDigitRun(s->units + i, words, j - i) == 0) {
                    const size_t n = BeStrLen(words);
                    if (!BeStringReplace(s, i, j - i, words)) return FailCode();
                    i += n;
                    *ws = false;
                    continue;
                }
            }
            i = j;  // the run stays as it is
            *ws = false;
            continue;
        }
        *ws = u == kSpace;
        ++i;
    }
    return 0;
}

// "r e m" becomes "rem": while a letter, a separator, a letter and a separator (or the end) follow.
void JoinInitials(const Tables& t, BeString* s, size_t pos) {
    while (pos + 2 < static_cast<size_t>(s->length)) {
        const char16_t* u = s->units;
        if (ClassOfBe(t, u[pos]) != CHAR_LETTER || ClassOfBe(t, u[pos + 1]) != CHAR_SEPARATOR ||
            ClassOfBe(t, u[pos + 2]) != CHAR_LETTER)
            break;
        if (u[pos + 3] != 0 && ClassOfBe(t, u[pos + 3]) != CHAR_SEPARATOR) break;
        BeStringReplace(s, pos + 1, 1, nullptr);
        ++pos;
    }
}

// Takes the plural s off the word at *cursor and moves the cursor past the word (onto its separator or
// the end): the word holds no space, so the pass has nothing to look at before its end.
void StripTrailingS(const Tables& t, BeString* s, size_t* cursor, bool* ws) {
    const char16_t kS = HostToBe(u's');
    size_t end = *cursor;
    while (end < static_cast<size_t>(s->length) && ClassOfBe(t, s->units[end]) != CHAR_SEPARATOR) ++end;
    const size_t n = end - *cursor;
    const bool plural = n >= 4 && s->units[end - 1] == kS && s->units[end - 2] != kS;
    const bool loneS = n == 1 && s->units[*cursor] == kS;
    if (plural || loneS) BeStringReplace(s, --end, 1, nullptr);
    *cursor = end;
    *ws = false;
}

void JoinStripPass(const Tables& t, BeString* s, uint32_t flags, bool* ws) {
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(s->length)) {
        if (*ws && ClassOfBe(t, s->units[i]) == CHAR_LETTER) {
            if (flags & NORM_JOIN_INITIALS) JoinInitials(t, s, i);
            if (flags & NORM_STRIP_PLURAL_S) {
                StripTrailingS(t, s, &i, ws);
                continue;
            }
        }
        *ws = s->units[i] == kSpace;
        ++i;
    }
}

// True when the entry matches the whole word at text[0]: its units, then a separator (or the end). The
// first unit is known to match.
inline bool MatchesWord(const Tables& t, const char16_t* text, size_t remaining, const char16_t* entry, uint32_t length) {
    if (length > remaining || ClassOfBe(t, text[length]) != CHAR_SEPARATOR) return false;
    for (uint32_t k = 1; k < length; ++k)
        if (text[k] != entry[k]) return false;
    return true;
}

// The first entry of the table, in table order, that matches the whole word at the cursor; null if none.
template <class Entry>
const Entry* FindWholeWord(const Tables& t, const Entry* table, const WordIndex& index, const BeString* in,
                           size_t cursor) {
    const char16_t* text = in->units + cursor;
    if (!index.Has(text[0])) return nullptr;
    size_t count = 0;
    const uint8_t* entries = index.Entries(text[0], &count);
    const size_t remaining = static_cast<size_t>(in->length) - cursor;
    for (size_t k = 0; k < count; ++k) {
        const Entry& e = table[entries[k]];
        if (MatchesWord(t, text, remaining, e.text, e.length)) return &e;
    }
    return nullptr;
}

// The writer has room for the longest replacement.
template <bool kCollapse>
int ReplaceWholeWord(const Tables& t, const WordReplacement* table, const WordIndex& index, Writer* out,
                     const BeString* in, size_t* cursor, bool* ws) {
    const WordReplacement* e = FindWholeWord(t, table, index, in, *cursor);
    if (!e) return kNoEntry;
    if (kCollapse)
        out->PutCollapsed(e->replacement, e->replacementLength);
    else
        out->Put(e->replacement, e->replacementLength);
    *cursor += e->length;
    *ws = false;
    return 0;
}

int SkipWholeWord(const Tables& t, const WordEntry* table, const WordIndex& index, const BeString* in, size_t* cursor,
                  bool* ws) {
    const WordEntry* e = FindWholeWord(t, table, index, in, *cursor);
    if (!e) return kNoEntry;
    *cursor += e->length;
    *ws = true;
    return 0;
}

// Units from in[i] to the next separator or the end.
size_t WordLength(const Tables& t, const BeString* in, size_t i) {
    size_t end = i;
    while (ClassOfBe(t, in->units[end]) != CHAR_SEPARATOR) ++end;  // the terminator is a separator
    return end - i;
}

// With kCollapse, also the repeat collapse: it only looks at the written sequence, so collapsing as
// each unit is written gives what a separate pass over the result would.
template <bool kCollapse>
int WordsPassImpl(const Tables& t, BeString* out, const BeString* in, uint32_t flags, bool* ws) {
    Writer w(out);
    *ws = true;
    const char16_t* units = in->units;
    const size_t length = static_cast<size_t>(in->length);
    size_t i = 0;
    while (i < length) {
        // Room for the rest of the text copied and one replacement: enough until the next word.
        if (!w.Room(length - i + t.wordStepRoom)) return FailCode();
        const char16_t u = units[i];
        if (*ws) {
            if (u == kSpace) {
                ++i;
                continue;
            }
            if (ClassOfBe(t, u) == CHAR_LETTER && t.words.TablesFor(u, WordLength(t, in, i))) {
                int rc = kNoEntry;
                if (flags & NORM_ROMAN_NUMERALS)
                    rc = ReplaceWholeWord<kCollapse>(t, kRomanNumerals, t.roman, &w, in, &i, ws);
                if (rc == kNoEntry && (flags & NORM_SPECIAL_SEQUENCES))
                    rc = ReplaceWholeWord<kCollapse>(t, kSpecialSequences, t.special, &w, in, &i, ws);
                if (rc == kNoEntry && (flags & NORM_STOP_WORDS)) rc = SkipWholeWord(t, kStopWords, t.stop, in, &i, ws);
                if (rc == 0) continue;
            }
        }
        // The rest of the word as it is, up to and with the space after it.
        char16_t c;
        if (kCollapse) {
            char16_t before = w.Last();  // no text holds a zero unit
            do {
                c = units[i++];
                w.PutCollapsedAfter(c, before);
                before = c;
            } while (c != kSpace && i < length);
        } else {
            do w.Put(c = units[i++]);
            while (c != kSpace && i < length);
        }
        *ws = c == kSpace;
    }
    w.Finish();
    return 0;
}

int WordsPass(const Tables& t, BeString* out, const BeString* in, uint32_t flags, bool collapse, bool* ws) {
    return collapse ? WordsPassImpl<true>(t, out, in, flags, ws) : WordsPassImpl<false>(t, out, in, flags, ws);
}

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
                const char16_t kS = HostToBe(u's');
                if ((v.length >= 4 && v.units[v.length - 1] == kS && v.units[v.length - 2] != kS) ||
                    (v.length == 1 && v.units[0] == kS))
                    --v.length;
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
    WordResult(BeString* out) : w_(out) {}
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

// The tables the flags ask the words pass to look in.
inline unsigned TablesOf(uint32_t flags) {
    return ((flags & NORM_ROMAN_NUMERALS) ? WordFilter::kRoman : 0u) |
           ((flags & NORM_SPECIAL_SEQUENCES) ? WordFilter::kSpecial : 0u) | ((flags & NORM_STOP_WORDS) ? WordFilter::kStop : 0u);
}

// The join/strip pass, the words pass and the repeat collapse (with kCollapse) over the fused fold's
// text, word by word: the words pass keeps the words it does not replace or skip, parted by single
// spaces (a word starts where a space or a skipped word was, so the space after a skipped word
// goes). scratch has room for the text.
template <bool kCollapse>
int WordStage(const Tables& t, const BeString* text, const FoldedWords& folded, uint32_t flags, char16_t* scratch,
              BeString* out, const char16_t** result, size_t* resultLength) {
    JoinedWords words(t, text, folded, flags, scratch);
    WordResult r(out);
    // The repeat collapse changes only the words with a repeat in them: the log says which.
    const std::vector<uint32_t>& repeats = folded.repeats;
    size_t nextRepeat = 0;
    auto hasRepeat = [&](const WordView& v) {
        const size_t begin = words.PositionOf(v);
        while (nextRepeat < repeats.size() && repeats[nextRepeat] <= begin) ++nextRepeat;
        return nextRepeat < repeats.size() && repeats[nextRepeat] < begin + v.length;
    };
    WordView v;
    while (words.Next(&v)) {
        if (v.length == 0) continue;
        size_t count = 0;
        const char16_t first = v.units[0];
        if (const unsigned tables = t.words.TablesFor(first, v.length) & TablesOf(flags)) {
            const WordReplacement* e = nullptr;
            if (tables & WordFilter::kRoman) e = FindWords(kRomanNumerals, t.roman, v, words, &count);
            if (!e && (tables & WordFilter::kSpecial)) e = FindWords(kSpecialSequences, t.special, v, words, &count);
            if (e) {
                if (!r.Write(e->replacement, e->replacementLength, kCollapse)) return FailCode();
            } else if (tables & WordFilter::kStop) {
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

// The word stage takes the tables when their replacements are words: not empty, no space at either end.
bool ReplacementsAreWords(const WordReplacement* table) {
    for (const WordReplacement* e = table; e->text; ++e)
        if (e->replacementLength == 0 || e->replacement[0] == kSpace || e->replacement[e->replacementLength - 1] == kSpace)
            return false;
    return true;
}

int RangePass(BeString* out, const BeString* in) {
    Truncate(out, 0);
    for (int32_t i = 0; i < in->length; ++i) {
        const char16_t u = BeToHost(in->units[i]);
        bool inRange = false;
        for (size_t r = 0; r < kRangeCount; ++r) inRange = inRange || (u >= kRanges[r].first && u <= kRanges[r].last);
        if (!inRange && !BeStringAppendChar(out, in->units[i])) return FailCode();
    }
    return 0;
}

int CollapsePass(BeString* out, const BeString* in) {
    Truncate(out, 0);
    if (!BeStringReserve(out, in->length)) return FailCode();
    int32_t n = 0;
    for (int32_t i = 0; i < in->length; ++i)
        if (in->units[i] != in->units[i + 1]) out->units[n++] = in->units[i];
    Truncate(out, n);
    return 0;
}

// The passes' two work strings, kept by each thread from call to call so that a call allocates
// nothing once they have grown to the texts it sees; the room of a very long text is given back.
struct Workspace {
    BeString strings[2] = {};
    FoldedWords folded;
    std::vector<char16_t> scratch;
    // Room for `units` units of the word stage's joined initials; null when out of memory.
    char16_t* Scratch(size_t units) {
        if (scratch.size() < units + 1) {
            try {
                scratch.resize(units + 1);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return scratch.data();
    }
    ~Workspace() {
        BeStringFree(&strings[0]);
        BeStringFree(&strings[1]);
    }
    bool Prepare(size_t room) {
        for (BeString& s : strings) {
            if (s.units && s.capacity > kKeepBytes && room * 2 < kKeepBytes) BeStringFree(&s);
            if (!s.units && !BeStringInitWithRoom(&s, room)) return false;
            Truncate(&s, 0);
            if (!BeStringReserve(&s, room)) return false;
        }
        return true;
    }
    static constexpr uint32_t kKeepBytes = 64 * 1024;
};


Workspace& ThreadWorkspace() {
    thread_local Workspace work;
    return work;
}

// The passes after the folds, on strings[cur]; ws is the separator state the folds left. The result
// stays in the thread's workspace (*out, *outLength) until the thread's next normalisation.
int WordPasses(const Tables& t, BeString* strings, int cur, uint32_t flags, bool ws, const char16_t** out,
               size_t* outLength) {
    int rc = 0;
    if ((flags & NORM_NUMBERS_TO_WORDS) && (rc = NumberPass(t, &strings[cur], &ws))) return rc;
    if (flags & (NORM_JOIN_INITIALS | NORM_STRIP_PLURAL_S)) JoinStripPass(t, &strings[cur], flags, &ws);
    // The repeat collapse rides on the words pass when nothing runs between them.
    bool collapsePending = (flags & NORM_COLLAPSE_REPEATS) != 0;
    if (flags & (NORM_ROMAN_NUMERALS | NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS)) {
        const bool collapse = collapsePending && kRangeCount == 0;
        if ((rc = WordsPass(t, &strings[1 - cur], &strings[cur], flags, collapse, &ws))) return rc;
        cur = 1 - cur;
        collapsePending = collapsePending && !collapse;
    }
    // The range pass copies the text unit by unit; with no ranges in the table that copy changes nothing.
    if (kRangeCount > 0) {
        if ((rc = RangePass(&strings[1 - cur], &strings[cur]))) return rc;
        cur = 1 - cur;
    }
    if (collapsePending) {
        if ((rc = CollapsePass(&strings[1 - cur], &strings[cur]))) return rc;
        cur = 1 - cur;
    }
    // The words pass may end on a kept space or a skipped stop word; only a real trailing space goes.
    BeString& result = strings[cur];
    if (ws && result.length > 0 && result.units[result.length - 1] == kSpace) Truncate(&result, result.length - 1);
    if (result.length == 0) return NORM_E_EMPTY;
    *out = result.units;
    *outLength = static_cast<size_t>(result.length);
    return 0;
}

// source holds sourceLength big-endian units before its terminator.
int NormalizeOnce(const char16_t* source, size_t sourceLength, const char16_t** out, size_t* outLength,
                  const char16_t* keep, uint32_t flags) {
    const Tables& t = Tables::Get();
    // Room for the source and a few replacements at once, so typical texts never grow.
    Workspace& work = ThreadWorkspace();
    if (!work.Prepare(sourceLength + 32)) return FailCode();
    BeString* strings = work.strings;
    int cur = 0;
    bool ws = false;
    bool symbolsLeft = true;
    int rc = FoldPass(t, &strings[cur], source, sourceLength, keep, false, &symbolsLeft);
    if (rc) return rc;
    if (flags & NORM_ELISIONS) ElisionPass(t, &strings[cur], &ws);
    // Without a symbol (or a keep-set) the symbol pass would copy the text unchanged, but for a space
    // left at the end (a space before a trailing copied separator such as U+202A), which it removes.
    const BeString& folded = strings[cur];
    const bool trailingSpace = folded.length > 0 && folded.units[folded.length - 1] == kSpace;
    if ((flags & NORM_FOLD_SYMBOLS) && (symbolsLeft || keep || trailingSpace)) {
        rc = FoldPass(t, &strings[1 - cur], strings[cur].units, static_cast<size_t>(strings[cur].length), keep, true);
        if (rc) return rc;
        cur = 1 - cur;
    }
    return WordPasses(t, strings, cur, flags, ws, out, outLength);
}

// The flags with which the fused fold stands for the folding passes: the symbol fold asked for, and a
// later pass that sets the separator state afresh (the elision pass's state is not kept).
bool FusedFoldTakes(const Tables& t, uint32_t flags) {
    constexpr uint32_t kLater = NORM_NUMBERS_TO_WORDS | NORM_JOIN_INITIALS | NORM_STRIP_PLURAL_S |
                                NORM_ROMAN_NUMERALS | NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS;
    return (flags & NORM_FOLD_SYMBOLS) && (flags & kLater) && (t.fusedElisions || !(flags & NORM_ELISIONS));
}

// The word passes the word stage stands for: any but the number pass and the range pass, with a
// words pass to set the separator state.
bool WordStageTakes(uint32_t flags) {
    static const bool words = ReplacementsAreWords(kRomanNumerals) && ReplacementsAreWords(kSpecialSequences);
    return words && !(flags & NORM_NUMBERS_TO_WORDS) && kRangeCount == 0 &&
           (flags & (NORM_ROMAN_NUMERALS | NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS));
}

// NormalizeOnce for a native source without a keep-set, through the fused fold and, when it takes the
// flags, the word stage; kNotTaken when the fused fold does not take the source or the flags.
int NormalizeNativeOnce(const char16_t* source, const char16_t** out, size_t* outLength, uint32_t flags) {
    const Tables& t = Tables::Get();
    if (!FusedFoldTakes(t, flags)) return kNotTaken;
    Workspace& work = ThreadWorkspace();
    if (!work.Prepare(kTypicalRoom)) return FailCode();
    BeString* strings = work.strings;
    int rc = FusedFold(t, &strings[0], source, (flags & NORM_ELISIONS) != 0, &work.folded);
    if (rc) return rc;
    if (!WordStageTakes(flags)) return WordPasses(t, strings, 0, flags, false, out, outLength);
    char16_t* scratch = work.Scratch(static_cast<size_t>(strings[0].length));
    if (!scratch) return FailCode();
    return (flags & NORM_COLLAPSE_REPEATS)
               ? WordStage<true>(t, &strings[0], work.folded, flags, scratch, &strings[1], out, outLength)
               : WordStage<false>(t, &strings[0], work.folded, flags, scratch, &strings[1], out, outLength);
}

// The normalisation with its retry on an empty result.
int NormalizeBe(const char16_t* source, size_t sourceLength, const char16_t** out, size_t* outLength,
                const char16_t* keep, uint32_t flags) {
    const int rc = NormalizeOnce(source, sourceLength, out, outLength, keep, flags);
    if (rc != NORM_E_EMPTY) return rc;
    if ((flags & ~static_cast<uint32_t>(NORM_JOIN_INITIALS)) == 0) return NORM_E_EMPTY;
    return NormalizeOnce(source, sourceLength, out, outLength, keep, NORM_JOIN_INITIALS);
}

// A new heap copy of a workspace result, as it is or with its units' bytes swapped.
char16_t* NewResult(const char16_t* units, size_t length, bool swap) {
    auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * 2));
    if (!copy) return nullptr;
    for (size_t i = 0; i < length; ++i) copy[i] = swap ? SwapUnit(units[i]) : units[i];
    copy[length] = 0;
    return copy;
}

// A big-endian copy of a native text: in `local` when it fits, else on the heap; *length gets its units.
char16_t* CopyToBigEndian(const char16_t* text, char16_t* local, size_t localUnits, size_t* length) {
    // A text that fits is swapped as its end is looked for: one pass instead of two.
    size_t n = 0;
    for (; n < localUnits && text[n]; ++n) local[n] = HostToBe(text[n]);
    if (n < localUnits) {
        local[n] = 0;
        *length = n;
        return local;
    }
    n = WcsLen(text);
    *length = n;
    auto* copy = static_cast<char16_t*>(std::malloc((n + 1) * 2));
    if (!copy) return nullptr;
    for (size_t i = 0; i < n; ++i) copy[i] = HostToBe(text[i]);
    copy[n] = 0;
    return copy;
}

// Converts zero-terminated UTF-8 (terminator included) to a new big-endian text.
int Utf8ToNewBe(const char* text, char16_t** out) {
    const size_t bytes = std::strlen(text) + 1;
    size_t outBytes = bytes * 2;
    auto* buffer = static_cast<char16_t*>(std::malloc(outBytes));
    if (!buffer) return NORM_E_NOMEM;
    if (Utf8ToUtf16BE(reinterpret_cast<const uint8_t*>(text), bytes, reinterpret_cast<uint8_t*>(buffer), &outBytes,
                      1) != 0) {
        std::free(buffer);
        return NORM_E_INVALID;
    }
    *out = buffer;
    return 0;
}

}  // namespace

int NormalizeText(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags) {
    if (!source || !out) return NORM_E_INVALID;
    const char16_t* result = nullptr;
    size_t length = 0;
    const int rc = NormalizeBe(source, BeStrLen(source), &result, &length, keep, flags);
    if (rc) return rc;
    if (!(*out = NewResult(result, length, false))) return FailCode();
    return 0;
}

namespace {

// The native text normalised; the result stays in the thread's workspace as with NormalizeBe.
int NormalizeNative(const char16_t* source, const char16_t* keep, uint32_t flags, const char16_t** result,
                    size_t* resultLength) {
    // Most calls take the fused fold; an empty result and its retry go the general way.
    if (!keep) {
        const int rc = NormalizeNativeOnce(source, result, resultLength, flags);
        if (rc != kNotTaken && rc != NORM_E_EMPTY) return rc;
    }
    char16_t localSource[256];
    char16_t localKeep[64];
    size_t sourceLength = 0;
    size_t keepLength = 0;
    char16_t* src = CopyToBigEndian(source, localSource, 256, &sourceLength);
    if (!src) return NORM_E_NOMEM;
    char16_t* keepBe = nullptr;
    if (keep && !(keepBe = CopyToBigEndian(keep, localKeep, 64, &keepLength))) {
        if (src != localSource) std::free(src);
        return NORM_E_NOMEM;
    }
    const int rc = NormalizeBe(src, sourceLength, result, resultLength, keepBe, flags);
    if (src != localSource) std::free(src);
    if (keepBe != localKeep) std::free(keepBe);
    return rc;
}

}  // namespace

int NormalizeTextW(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags) {
    if (!source || !out) return NORM_E_INVALID;
    const char16_t* result = nullptr;
    size_t length = 0;
    const int rc = NormalizeNative(source, keep, flags, &result, &length);
    if (rc) return rc;
    if (!(*out = NewResult(result, length, true))) return NORM_E_NOMEM;
    return 0;
}

int NormalizeTextWInto(const char16_t* source, char16_t* destination, size_t destinationChars, const char16_t* keep,
                       uint32_t flags, size_t* length) {
    if (length) *length = 0;
    if (!source || !destination || destinationChars == 0) return NORM_E_INVALID;
    const char16_t* result = nullptr;
    size_t n = 0;
    const int rc = NormalizeNative(source, keep, flags, &result, &n);
    if (rc) return rc;
    if (length) *length = n;
    const size_t fit = n < destinationChars ? n : destinationChars - 1;
    for (size_t i = 0; i < fit; ++i) destination[i] = BeToHost(result[i]);
    destination[fit] = 0;
    return fit == n ? 0 : NORM_E_RANGE;
}

int NormalizeTextUtf8ToBE(const char* source, char16_t** out, const char* keep, uint32_t flags) {
    if (!source || !out) return NORM_E_INVALID;
    char16_t* src = nullptr;
    int rc = Utf8ToNewBe(source, &src);
    if (rc) return rc;
    char16_t* keepBe = nullptr;
    if (keep && (rc = Utf8ToNewBe(keep, &keepBe))) {
        std::free(src);
        return rc;
    }
    rc = NormalizeText(src, out, keepBe, flags);
    std::free(src);
    std::free(keepBe);
    return rc;
}

int NormalizeTextUtf8(const char* source, char** out, const char* keep, uint32_t flags) {
    if (!out) return NORM_E_INVALID;
    char16_t* be = nullptr;
    const int rc = NormalizeTextUtf8ToBE(source, &be, keep, flags);
    if (rc) return rc;
    const size_t units = BeStrLen(be) + 1;
    size_t outBytes = units * 4 + 4;
    auto* utf8 = static_cast<char*>(std::malloc(outBytes));
    if (!utf8) {
        std::free(be);
        return NORM_E_NOMEM;
    }
    const int conv = Utf16BEToUtf8(reinterpret_cast<const uint8_t*>(be), units * 2, reinterpret_cast<uint8_t*>(utf8),
                                   &outBytes, 1);
    std::free(be);
    if (conv != 0) {
        std::free(utf8);
        return NORM_E_INVALID;
    }
    *out = utf8;
    return 0;
}
