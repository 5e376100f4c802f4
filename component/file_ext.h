// File-name extension tests on wide file names.
#pragma once

#include "platform/types.h"

// True when the text from the name's last "." to its end, lower-cased, equals `extension`
// (given in lower case, dot included). Only the last dot counts, even when it lies in a folder name.
bool HasFileExtension(const OLECHAR* name, const OLECHAR* extension);
bool IsWmaFile(const OLECHAR* name);
bool IsAsfFile(const OLECHAR* name);
bool IsMp3File(const OLECHAR* name);
