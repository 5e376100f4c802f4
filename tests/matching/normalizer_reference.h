// The frozen reference normaliser (see normalizer_reference.cpp): same entry points, flags and codes.
#pragma once

#include "matching/normalizer.h"

namespace norm_reference {
int NormalizeTextW(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags);
int NormalizeTextWInto(const char16_t* source, char16_t* destination, size_t destinationChars, const char16_t* keep,
                       uint32_t flags, size_t* length);
int NormalizeTextUtf8ToBE(const char* source, char16_t** out, const char* keep, uint32_t flags);
int NormalizeTextUtf8(const char* source, char** out, const char* keep, uint32_t flags);
int NormalizeText(const char16_t* source, char16_t** out, const char16_t* keep, uint32_t flags);
}  // namespace norm_reference
