// The normaliser's passes one by one over big-endian work strings: the way every call can go (a keep-set,
// any flags, any unit), and the measure of the fused fold and the word stage, which stand for them on
// the common calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/be_string.h"
#include "matching/norm_rules.h"

namespace norm {

// A folding pass from src (srcLength big-endian units before its terminator) into dst: the first pass
// acts on all but symbols, the symbol pass (symbolPass) on symbols. *symbolsLeft (when given) tells
// whether the first pass left a symbol for the symbol pass. keep may be null.
int FoldPass(const Tables& t, BeString* dst, const char16_t* src, size_t srcLength, const char16_t* keep,
             bool symbolPass, bool* symbolsLeft = nullptr);
// Takes the elisions off the words of s in place; *ws: s ends at a word start.
void ElisionPass(const Tables& t, BeString* s, bool* ws);
// The passes after the folds, on strings[cur] (strings[1 - cur] is their other work string); ws is the
// separator state the folds left. The result stays in strings (*out, *outLength).
int WordPasses(const Tables& t, BeString* strings, int cur, uint32_t flags, bool ws, const char16_t** out,
               size_t* outLength);

}  // namespace norm
