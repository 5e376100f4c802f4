// The normaliser's common way through its folds: the first fold, the elisions and the symbol fold in one
// pass over a native text without a keep-set, with the same result as the three passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "matching/be_string.h"
#include "matching/norm_rules.h"

namespace norm {

constexpr int kNotTaken = -1;  // the fused way does not take the call: the passes one by one take it

// What the fused fold tells the word stage of its text: where it put its spaces (the words' ends) and
// where a unit equals the one before it (the repeat collapse keeps a word without one as it is).
struct FoldedWords {
    std::vector<uint32_t> spaces;
    std::vector<uint32_t> repeats;
};

// The flags with which the fused fold stands for the folding passes.
bool FusedFoldTakes(const Tables& t, uint32_t flags);
// The folds of the native text src into dst, with what the word stage needs in *words; kNotTaken for a
// text with a unit that needs more than a fixed step.
int FusedFold(const Tables& t, BeString* dst, const char16_t* src, bool elisions, FoldedWords* words);

}  // namespace norm
