// Reading a file's own tag through the tag library (MP3, FLAC, Ogg, WAV, MP4 and the other formats it
// knows).
#pragma once

#include <string>

#include "control/tag_fields.h"

namespace standin {

enum class TagFileResult {
    kRead,         // the file's tag was read (it may hold no text at all)
    kNotFound,     // no such file
    kUnsupported,  // the file exists but is no audio file the library reads
};

TagFileResult ReadTagFile(const std::u16string& filename, TagTexts* texts);

}  // namespace standin
