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
