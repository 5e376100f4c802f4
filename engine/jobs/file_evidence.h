// What the older one-file methods compare candidate discs with: the caller's tag, or the one the
// manager reads from the file when the caller gave none, and the file's short path.
#pragma once

#include "idl/polt_control_tag.h"
#include "matching/string_helpers.h"
#include "platform/comptr.h"

struct IPOLTFonolixManager2;

struct FileEvidence {
    platform::ComPtr<IPoltTag> tag;
    OLECHAR shortPath[kTextBufferChars] = {};
};

// True when the file can be described by text: a tag, or a non-empty file name.
bool HasFileText(const OLECHAR* filename, IPoltTag* tag);
// `tag` when given; else, when `readTag` holds, the tag the manager's GetTagInternal reads from the file
// (a failing read leaves no tag). The short path is built from `filename` in either case.
void GatherFileEvidence(IPOLTFonolixManager2* manager, BSTR filename, IPoltTag* tag, bool readTag,
                        FileEvidence* evidence);
