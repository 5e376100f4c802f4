// What the normaliser derives once from its constant tables: steps by unit for the folding passes, the
// word tables indexed by first unit, and the filter that tells which words are worth a lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/be_string.h"
#include "matching/norm_tables.h"
#include "matching/norm_writer.h"

namespace norm {

// Bit of a word length in a mask of lengths (the lengths from 31 on share one).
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

// Whether any of the words pass's tables can hold an entry matching from a word: an entry matches whole
// words, so only a word as long as the entry's first word can start a match. Told by the word's first
// unit and its length with one small table lookup, before the tables' own indexes are asked.
class WordFilter {
public:
    // Only entries starting with a letter: the words pass looks nowhere else.
    template <class Entry>
    void Add(const Entry* table) {
        for (const Entry* e = table; e->text; ++e) {
            const char16_t first = BeToHost(e->text[0]);
            if (LookupCharRecord(first)->charClass != CHAR_LETTER) continue;
            uint8_t& group = groupOfNative_[first];
            if (group == 0) {
                if (groups_ == kMaxGroups) {  // more first units than groups: the rest share group 0,
                    lengths_[0] = ~0u;        // which then takes every word
                    continue;
                }
                group = static_cast<uint8_t>(++groups_);
            }
            lengths_[group] |= LengthBit(FirstWordLength(*e));
        }
    }
    // False when no entry of the tables can match from a word of `length` units starting with the
    // stored unit u; the tables' own indexes tell which entries may.
    bool MayMatch(char16_t u, size_t length) const {
        return (lengths_[groupOfNative_[BeToHost(u)]] & LengthBit(length)) != 0;
    }

private:
    static constexpr size_t kMaxGroups = 255;
    uint8_t groupOfNative_[65536] = {};  // the group of a unit some entry starts with, from 1
    uint32_t lengths_[kMaxGroups + 1] = {};  // LengthBit of the first words of the group's entries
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
    static constexpr uint8_t kFirstClassBits = 0x07;
    static constexpr uint8_t kEndsElision = 0x08;  // with the first class: a symbol an elision ends with
    bool fusedElisions;  // every elision is letters and the like ending in one symbol
    bool replacementsAreWords;  // no replacement is empty or has a space at either end (the word stage)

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
        words.Add(kRomanNumerals);
        words.Add(kSpecialSequences);
        words.Add(kStopWords);
        fusedElisions = true;
        for (const WordEntry* e = kElisions; e->text; ++e) {
            fusedElisions = fusedElisions && e->length >= 2 && ClassOfBe(e->text[e->length - 1]) == CHAR_SYMBOL;
            for (uint32_t k = 0; k + 1 < e->length; ++k) fusedElisions = fusedElisions && IsPlainBe(e->text[k]);
            if (!fusedElisions) break;
            fusedClasses[BeToHost(e->text[e->length - 1])] |= kEndsElision;
        }
        replacementsAreWords = ReplacementsAreWords(kRomanNumerals) && ReplacementsAreWords(kSpecialSequences);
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
    static bool ReplacementsAreWords(const WordReplacement* table) {
        for (const WordReplacement* e = table; e->text; ++e)
            if (e->replacementLength == 0 || e->replacement[0] == kSpace ||
                e->replacement[e->replacementLength - 1] == kSpace)
                return false;
        return true;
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
    // The one set of tables, made at the first call.
    static const Tables& Get();
};

// Record of a stored big-endian unit: the page is its low byte, the index its high byte.
inline const CharRecord* RecordOfBe(const Tables& t, char16_t u) { return &t.pages[u & 0xFF][u >> 8]; }
inline uint8_t ClassOfBe(const Tables& t, char16_t u) { return t.classOfStored[u] & Tables::kClassBits; }

}  // namespace norm
