// Text tests between a file's evidence and a candidate disc.
#pragma once

#include "platform/types.h"

struct IPoltDisc;
struct IPoltTag;

// True when there is a tag whose artist, album and title can all be read and are non-empty.
bool IsTagTextComplete(IPoltTag* tag);

// True when the normalised short path contains the disc's artist (or its track 1 artist), its album
// title and its track 1 title. Any failed read of the disc texts gives false.
bool IsDiscTextInFilename(const OLECHAR* shortPath, IPoltDisc* disc);

// True when the disc's album title is non-empty and the normalised short path contains it.
bool IsDiscNameInFilename(const OLECHAR* shortPath, IPoltDisc* disc);
// Replaces every "_" and "-" of the text by a blank, up to its length or its first zero.
void ReplaceSeparatorsWithSpaces(BSTR text);
