#include "matching/norm_passes.h"

#include <cstring>

#include "matching/norm_tables.h"
#include "matching/norm_writer.h"
#include "matching/number_speller.h"

namespace norm {
namespace {

constexpr int kNoEntry = 6;  // a word function found no entry; never leaves this file

bool Contains(const char16_t* keep, char16_t u) { return keep && BeStrChr(keep, u) != nullptr; }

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
            if (ClassOfBe(t, u) == CHAR_LETTER && t.words.MayMatch(u, WordLength(t, in, i))) {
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

}  // namespace

// src holds srcLength units before its terminator.
int FoldPass(const Tables& t, BeString* dst, const char16_t* src, size_t srcLength, const char16_t* keep,
             bool symbolPass, bool* symbolsLeft) {
    return keep ? FoldPassImpl<true>(t, dst, src, srcLength, keep, symbolPass, symbolsLeft)
                : FoldPassImpl<false>(t, dst, src, srcLength, nullptr, symbolPass, symbolsLeft);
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

}  // namespace norm
