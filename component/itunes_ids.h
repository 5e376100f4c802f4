// The "iTunes_POLT_IDs" tag field: "N+A+B", a track count and two identifier texts.
#pragma once

#include "platform/types.h"

struct IPoltTag;

inline constexpr const OLECHAR* kITunesIdsField = u"iTunes_POLT_IDs";

// Reads and splits the field of `tag`. B goes to
// `bufferB`, A to `bufferA` (sizes in characters, cut to fit, always terminated). `trackNumber` gets
// the tag's track number when 0 < t <= N, else 0. E_INVALIDARG for a null tag or count pointer or an
// empty file name; E_FAIL for an empty or malformed field; POLTFonolix_POLTControlVersion for an MP3
// file whose tag lacks IPoltTag2.
HRESULT GetITunesIDs(const OLECHAR* filename, IPoltTag* tag, OLECHAR* bufferB, LONG sizeB, OLECHAR* bufferA, LONG sizeA,
                     LONG* trackNumber);
