#include "matching/norm_fused_fold.h"

#include <cstring>
#include <new>

#include "matching/norm_tables.h"
#include "matching/norm_writer.h"

namespace norm {
namespace {

// Class of the first unit the first pass writes from src on, right after a symbol (so a separator
// writes its space); kNotTaken when a unit there is not one the fused fold takes.
int NextFirstPassClass(const Tables& t, const char16_t* src) {
    for (;; ++src) {
        const uint8_t step = t.fusedStep[*src];
        if (step == Tables::kFusedRefuse) return kNotTaken;
        if (step == Tables::kFusedEnd) return CHAR_SEPARATOR;
        if (step != Tables::kFusedDrop) return t.fusedClasses[*src] & Tables::kFirstClassBits;
    }
}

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
        default:  // a symbol that separates or goes: FusedFold takes those steps itself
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

}  // namespace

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
    size_t wordBegin = 0;  // the symbol pass has a space due there (a word starts after one)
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
                break;
            case Tables::kFusedDrop:
                break;
            case Tables::kFusedRefuse:
                return kNotTaken;
            default: {  // a symbol: the first pass copies it, then the elisions, then the symbol pass
                firstSep = false;
                if ((t.fusedClasses[u] & Tables::kEndsElision) && plainWord && EndsElision(w, wordBegin, HostToBe(u))) {
                    w.TruncatePlain(wordBegin);  // no space goes
                    symbolSep = true;
                    last = CHAR_SEPARATOR;
                    break;
                }
                plainWord = false;
                // The symbols of paths and titles mostly separate or go: their steps here, without the
                // call (a space after a unit that is none repeats nothing).
                if (step == Tables::kSymbolSpace) {
                    if (!symbolSep && !w.PutSpace()) return FailCode();
                    symbolSep = true;
                    last = CHAR_SYMBOL;
                    break;
                }
                if (step == Tables::kSymbolDrop) {
                    last = CHAR_SYMBOL;
                    break;
                }
                const uint8_t before = last == kLastPlain ? t.ClassOfBe(*w.At(w.Size() - 1)) : last;
                last = CHAR_SYMBOL;
                const int rc = SymbolStep(t, &w, src + i, u, before, &symbolSep);
                if (rc) return rc;
                break;
            }
        }
    }
}

// The symbol fold asked for, and a later pass that sets the separator state afresh (the elision pass's
// state is not kept).
bool FusedFoldTakes(const Tables& t, uint32_t flags) {
    constexpr uint32_t kLater = NORM_NUMBERS_TO_WORDS | NORM_JOIN_INITIALS | NORM_STRIP_PLURAL_S |
                                NORM_ROMAN_NUMERALS | NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS;
    return (flags & NORM_FOLD_SYMBOLS) && (flags & kLater) && (t.fusedElisions || !(flags & NORM_ELISIONS));
}

}  // namespace norm
