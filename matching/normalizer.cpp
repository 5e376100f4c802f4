#include "matching/normalizer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "matching/be_string.h"
#include "matching/norm_fused_fold.h"
#include "matching/norm_passes.h"
#include "matching/norm_rules.h"
#include "matching/norm_word_stage.h"
#include "matching/norm_writer.h"
#include "platform/text.h"

namespace {

using namespace norm;

// Room a call starts with when the source's length is not known: typical texts fit.
constexpr size_t kTypicalRoom = 256;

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
            if ((room + 1) * 2 > s.capacity && !BeStringReserve(&s, room)) return false;
        }
        return true;
    }
    static constexpr uint32_t kKeepBytes = 64 * 1024;
};

Workspace& ThreadWorkspace() {
    thread_local Workspace work;
    return work;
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
    if (!WordStageTakes(t, flags)) return WordPasses(t, strings, 0, flags, false, out, outLength);
    char16_t* scratch = work.Scratch(static_cast<size_t>(strings[0].length));
    if (!scratch) return FailCode();
    return WordStage(t, &strings[0], work.folded, flags, scratch, &strings[1], out, outLength);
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
