// Distances (0 same .. 100 unrelated) between a disc track and a file's tag and file text, and the
// acceptance tests built on them. The file text is read only (a short path or any wide text).
#pragma once

#include "platform/types.h"

struct IPoltDisc;
struct IPoltTag;

ULONG GetTagTextDistance(IPoltDisc* disc, LONG track, const OLECHAR* fileText, IPoltTag* tag);
ULONG GetDiscTagDistance(IPoltDisc* disc, IPoltTag* tag);
ULONG GetFileTextDistance(IPoltDisc* disc, LONG track, const OLECHAR* fileText, IPoltTag* tag);
bool IsMatchAcceptable(IPoltDisc* disc, IPoltTag* tag, const OLECHAR* fileText);
// Takes ownership of both strings and frees them. True when the normalised texts differ by less than 30%.
bool IsSimilarText(BSTR a, BSTR b);
