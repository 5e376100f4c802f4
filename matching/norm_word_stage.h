// The normaliser's common way through its word passes: the join/strip pass, the words pass and the
// repeat collapse word by word over the fused fold's text, with the same result as the passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "matching/be_string.h"
#include "matching/norm_fused_fold.h"
#include "matching/norm_rules.h"

namespace norm {

// The flags with which the word stage stands for the passes after the folds.
bool WordStageTakes(const Tables& t, uint32_t flags);
// The word passes over text, which the fused fold wrote (with *folded); scratch has room for the
// text's length. The result is in the text or in out (*result, *resultLength).
int WordStage(const Tables& t, const BeString* text, const FoldedWords& folded, uint32_t flags, char16_t* scratch,
              BeString* out, const char16_t** result, size_t* resultLength);

}  // namespace norm
