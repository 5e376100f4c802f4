#include "matching/normalizer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "matching/be_string.h"
#include "matching/norm_tables.h"
#include "matching/number_speller.h"

namespace {

constexpr int kNoEntry = 6;  // a word function found no entry; never leaves this file
const char16_t kSpace = HostToBe(u' ');

// Record of a stored big-endian unit: the page is its low byte, the index its high byte.
inline const CharRecord* RecordOfBe(char16_t u) {
    const CharRecord* page = kCharPages[u & 0xFF];
    return page ? &page[u >> 8] : &kDefaultCharRecord;
}
inline uint8_t ClassOfBe(char16_t u) { return RecordOfBe(u)->charClass; }

// The code of a failed allocation: the system's error number, or 5 when none is set.
int FailCode() { return errno ? errno : NORM_E_APPEND; }

void Truncate(BeString* s, size_t length) {
    s->length = static_cast<int32_t>(length);
    s->units[length] = 0;
}

bool Contains(const char16_t* keep, char16_t u) { return keep && BeStrChr(keep, u) != nullptr; }

// Appends n units; single units and short table texts go in without a library call.
inline bool AppendUnits(BeString* s, const char16_t* text, size_t n) {
    if (n <= 4) {
        for (size_t k = 0; k < n; ++k)
            if (!BeStringAppendChar(s, text[k])) return false;
        return true;
    }
    return BeStringAppendUnits(s, text, n) != nullptr;
}

// *symbolsLeft (when given) tells whether a unit of class CHAR_SYMBOL went through unchanged.
int FoldPass(BeString* dst, const char16_t* src, const char16_t* keep, bool symbolPass, bool* symbolsLeft = nullptr) {
    Truncate(dst, 0);
    bool symbols = false;
    bool sep = true;
    size_t i = 0;
    while (src[i]) {
        int consumed = 1;
        const char16_t u = src[i];
        const CharRecord* rec = MayStartCharPair(src + i) ? LookupCharRecordPair(src + i, &consumed) : RecordOfBe(u);
        bool ok = true;
        if (Contains(keep, u)) {
            ok = AppendUnits(dst, src + i, consumed);
            sep = rec->charClass == CHAR_SEPARATOR;
        } else if ((rec->charClass == CHAR_SYMBOL) != symbolPass) {
            symbols = symbols || rec->charClass == CHAR_SYMBOL;
            if (!(u == kSpace && sep)) {
                ok = AppendUnits(dst, src + i, consumed);
                sep = u == kSpace;
            }
        } else {
            // Classes of the neighbouring source units (the terminator is a separator); only the
            // replacements that depend on their neighbours look at them.
            auto before = [&] { return i > 0 ? ClassOfBe(src[i - 1]) : uint8_t{CHAR_SEPARATOR}; };
            auto after = [&] { return ClassOfBe(src[i + consumed]); };
            switch (rec->action) {
                case ACT_COPY:
                    ok = AppendUnits(dst, src + i, consumed);
                    sep = rec->charClass == CHAR_SEPARATOR;
                    break;
                case ACT_DROP:
                    break;
                case ACT_SEPARATE:
                    if (!sep) ok = BeStringAppendChar(dst, kSpace) != nullptr;
                    sep = true;
                    break;
                case ACT_WORD:
                    if (!sep) ok = BeStringAppendChar(dst, kSpace) != nullptr;
                    ok = ok && AppendUnits(dst, rec->text, rec->length) && BeStringAppendChar(dst, kSpace);
                    sep = true;
                    break;
                case ACT_REPLACE_NEXT_TO_LETTER:
                    if (!sep && (before() == CHAR_LETTER || after() == CHAR_LETTER)) {
                        const CharRecord* own = RecordOfBe(u);
                        ok = AppendUnits(dst, own->text, own->length);
                        sep = false;
                    }
                    break;
                case ACT_REPLACE_BETWEEN_LETTERS:
                    if (sep) break;
                    if (before() == CHAR_LETTER && after() == CHAR_LETTER) {
                        ok = AppendUnits(dst, rec->text, rec->length);
                        sep = false;
                    } else {
                        ok = BeStringAppendChar(dst, kSpace) != nullptr;
                        sep = true;
                    }
                    break;
                case ACT_DROP_BETWEEN_DIGITS:
                    if (sep) break;
                    if (!(before() == CHAR_DIGIT && after() == CHAR_DIGIT)) {
                        ok = BeStringAppendChar(dst, kSpace) != nullptr;
                        sep = true;
                    }
                    break;
                default:  // ACT_REPLACE and any unknown action
                    ok = AppendUnits(dst, rec->text, rec->length);
                    sep = false;
                    break;
            }
        }
        if (!ok) return FailCode();
        i += consumed;
    }
    if (sep && dst->length > 0) Truncate(dst, dst->length - 1);
    if (symbolsLeft) *symbolsLeft = symbols;
    return 0;
}

void ElisionPass(BeString* s, bool* ws) {
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(s->length)) {
        if (*ws) {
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

int NumberPass(BeString* s, bool* ws) {
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(s->length)) {
        const char16_t u = s->units[i];
        if (*ws && ClassOfBe(u) == CHAR_DIGIT) {
            size_t j = i;
            while (j < static_cast<size_t>(s->length) && ClassOfBe(s->units[j]) == CHAR_DIGIT) ++j;
            if (ClassOfBe(s->units[j]) == CHAR_SEPARATOR) {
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
void JoinInitials(BeString* s, size_t pos) {
    while (pos + 2 < static_cast<size_t>(s->length)) {
        const char16_t* u = s->units;
        if (ClassOfBe(u[pos]) != CHAR_LETTER || ClassOfBe(u[pos + 1]) != CHAR_SEPARATOR ||
            ClassOfBe(u[pos + 2]) != CHAR_LETTER)
            break;
        if (u[pos + 3] != 0 && ClassOfBe(u[pos + 3]) != CHAR_SEPARATOR) break;
        BeStringReplace(s, pos + 1, 1, nullptr);
        ++pos;
    }
}

int StripTrailingS(BeString* s, size_t* cursor, bool* ws) {
    const char16_t kS = HostToBe(u's');
    size_t end = *cursor;
    while (end < static_cast<size_t>(s->length) && ClassOfBe(s->units[end]) != CHAR_SEPARATOR) ++end;
    const size_t n = end - *cursor;
    const bool plural = n >= 4 && s->units[end - 1] == kS && s->units[end - 2] != kS;
    const bool loneS = n == 1 && s->units[*cursor] == kS;
    if (!plural && !loneS) return kNoEntry;
    BeStringReplace(s, end - 1, 1, nullptr);
    *cursor = end - 1;
    *ws = false;
    return 0;
}

void JoinStripPass(BeString* s, uint32_t flags, bool* ws) {
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(s->length)) {
        if (*ws && ClassOfBe(s->units[i]) == CHAR_LETTER) {
            if (flags & NORM_JOIN_INITIALS) JoinInitials(s, i);
            if ((flags & NORM_STRIP_PLURAL_S) && StripTrailingS(s, &i, ws) == 0) continue;
        }
        *ws = s->units[i] == kSpace;
        ++i;
    }
}

// Length of the entry when it matches the whole word at text[cursor], else 0.
inline bool MatchesWord(const char16_t* text, size_t remaining, const char16_t* entry, uint32_t length) {
    return length <= remaining && text[0] == entry[0] && std::memcmp(text, entry, length * 2) == 0 &&
           ClassOfBe(text[length]) == CHAR_SEPARATOR;
}

// Units that start an entry of a table: the words pass tries a table only at such a unit.
class FirstUnits {
public:
    template <class Entry>
    explicit FirstUnits(const Entry* table) {
        for (const Entry* e = table; e->text; ++e) bits_[e->text[0] >> 6] |= uint64_t{1} << (e->text[0] & 63);
    }
    bool Has(char16_t u) const { return (bits_[u >> 6] >> (u & 63)) & 1; }

private:
    uint64_t bits_[65536 / 64] = {};
};

const FirstUnits& FirstUnitsOf(const void* table) {
    static const FirstUnits roman(kRomanNumerals), special(kSpecialSequences), stop(kStopWords);
    return table == kRomanNumerals ? roman : table == kSpecialSequences ? special : stop;
}

int ReplaceWholeWord(const WordReplacement* table, BeString* out, const BeString* in, size_t* cursor, bool* ws) {
    if (!FirstUnitsOf(table).Has(in->units[*cursor])) return kNoEntry;
    const size_t remaining = static_cast<size_t>(in->length) - *cursor;
    for (const WordReplacement* e = table; e->text; ++e) {
        if (MatchesWord(in->units + *cursor, remaining, e->text, e->length)) {
            if (!BeStringAppendUnits(out, e->replacement, e->replacementLength)) return FailCode();
            *cursor += e->length;
            *ws = false;
            return 0;
        }
    }
    return kNoEntry;
}

int SkipWholeWord(const WordEntry* table, const BeString* in, size_t* cursor, bool* ws) {
    if (!FirstUnitsOf(table).Has(in->units[*cursor])) return kNoEntry;
    const size_t remaining = static_cast<size_t>(in->length) - *cursor;
    for (const WordEntry* e = table; e->text; ++e) {
        if (MatchesWord(in->units + *cursor, remaining, e->text, e->length)) {
            *cursor += e->length;
            *ws = true;
            return 0;
        }
    }
    return kNoEntry;
}

int WordsPass(BeString* out, const BeString* in, uint32_t flags, bool* ws) {
    Truncate(out, 0);
    *ws = true;
    size_t i = 0;
    while (i < static_cast<size_t>(in->length)) {
        const char16_t u = in->units[i];
        if (*ws && ClassOfBe(u) == CHAR_LETTER) {
            int rc = kNoEntry;
            if (flags & NORM_ROMAN_NUMERALS) rc = ReplaceWholeWord(kRomanNumerals, out, in, &i, ws);
            if (rc == kNoEntry && (flags & NORM_SPECIAL_SEQUENCES))
                rc = ReplaceWholeWord(kSpecialSequences, out, in, &i, ws);
            if (rc == kNoEntry && (flags & NORM_STOP_WORDS)) rc = SkipWholeWord(kStopWords, in, &i, ws);
            if (rc == 0) continue;
            if (rc != kNoEntry) return rc;
        }
        ++i;
        if (u == kSpace && *ws) continue;
        if (!BeStringAppendChar(out, u)) return FailCode();
        *ws = u == kSpace;
    }
    return 0;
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

int NormalizeOnce(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags) {
    BeString strings[2];
    if (!BeStringInit(&strings[0], nullptr)) return FailCode();
    if (!BeStringInit(&strings[1], nullptr)) {
        BeStringFree(&strings[0]);
        return FailCode();
    }
    int cur = 0;
    bool ws = false;
    auto fail = [&](int rc) {
        BeStringFree(&strings[0]);
        BeStringFree(&strings[1]);
        return rc;
    };
    bool symbolsLeft = true;
    int rc = FoldPass(&strings[cur], source, keep, false, &symbolsLeft);
    if (rc) return fail(rc);
    if (flags & NORM_ELISIONS) ElisionPass(&strings[cur], &ws);
    // Without a symbol (or a keep-set) the symbol pass would copy the text unchanged, but for a space
    // left at the end (a space before a trailing copied separator such as U+202A), which it removes.
    const BeString& folded = strings[cur];
    const bool trailingSpace = folded.length > 0 && folded.units[folded.length - 1] == kSpace;
    if ((flags & NORM_FOLD_SYMBOLS) && (symbolsLeft || keep || trailingSpace)) {
        if ((rc = FoldPass(&strings[1 - cur], strings[cur].units, keep, true))) return fail(rc);
        cur = 1 - cur;
    }
    if ((flags & NORM_NUMBERS_TO_WORDS) && (rc = NumberPass(&strings[cur], &ws))) return fail(rc);
    if (flags & (NORM_JOIN_INITIALS | NORM_STRIP_PLURAL_S)) JoinStripPass(&strings[cur], flags, &ws);
    if (flags & (NORM_ROMAN_NUMERALS | NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS)) {
        if ((rc = WordsPass(&strings[1 - cur], &strings[cur], flags, &ws))) return fail(rc);
        cur = 1 - cur;
    }
    // The range pass copies the text unit by unit; with no ranges in the table that copy changes nothing.
    if (kRangeCount > 0) {
        if ((rc = RangePass(&strings[1 - cur], &strings[cur]))) return fail(rc);
        cur = 1 - cur;
    }
    if (flags & NORM_COLLAPSE_REPEATS) {
        if ((rc = CollapsePass(&strings[1 - cur], &strings[cur]))) return fail(rc);
        cur = 1 - cur;
    }
    // The words pass may end on a kept space or a skipped stop word; only a real trailing space goes.
    BeString& result = strings[cur];
    if (ws && result.length > 0 && result.units[result.length - 1] == kSpace) Truncate(&result, result.length - 1);
    if (result.length == 0) return fail(NORM_E_EMPTY);
    BeStringFree(&strings[1 - cur]);
    *out = result.units;
    return 0;
}

// A big-endian copy of a native text: in `local` when it fits, else on the heap.
char16_t* CopyToBigEndian(const char16_t* text, char16_t* local, size_t localUnits) {
    size_t n = 0;
    while (text[n]) ++n;
    auto* copy = n < localUnits ? local : static_cast<char16_t*>(std::malloc((n + 1) * 2));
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
    const int rc = NormalizeOnce(source, out, keep, flags);
    if (rc != NORM_E_EMPTY) return rc;
    if ((flags & ~static_cast<uint32_t>(NORM_JOIN_INITIALS)) == 0) return NORM_E_EMPTY;
    return NormalizeOnce(source, out, keep, NORM_JOIN_INITIALS);
}

int NormalizeTextW(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags) {
    if (!source || !out) return NORM_E_INVALID;
    char16_t localSource[256];
    char16_t localKeep[64];
    char16_t* src = CopyToBigEndian(source, localSource, 256);
    if (!src) return NORM_E_NOMEM;
    char16_t* keepBe = nullptr;
    if (keep && !(keepBe = CopyToBigEndian(keep, localKeep, 64))) {
        if (src != localSource) std::free(src);
        return NORM_E_NOMEM;
    }
    char16_t* result = nullptr;
    const int rc = NormalizeText(src, &result, keepBe, flags);
    if (src != localSource) std::free(src);
    if (keepBe != localKeep) std::free(keepBe);
    if (rc == 0) {
        SwapBytes16(result);
        *out = result;
    }
    return rc;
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
