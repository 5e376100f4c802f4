/*
 * Reads an audio file's properties through TagLib and sorts them into the fixed fields and the
 * named map of a TagTexts. The path is checked on disk first, then the file must prove to be
 * audio, and only then is the caller's TagTexts cleared and filled; on any other result it stays
 * untouched.
 */
#include "control/tag_file.h"

#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tfile.h>
#include <taglib/tpropertymap.h>

#include "control/catalogue.h"
#include "platform/text.h"

namespace standin {

namespace {

std::u16string FromTagString(const TagLib::String& text) { return platform::ToUtf16(text.to8Bit(true)); }

// "3/12" -> "3" and "12".
void SplitNumberPair(const std::u16string& text, std::u16string* number, std::u16string* total) {
    size_t slash = text.find(u'/');
    if (slash == std::u16string::npos) {
        *number = text;
        return;
    }
    *number = text.substr(0, slash);
    // A total that is already there wins. With TRACKNUMBER "3/12" and TRACKTOTAL "10" the count
    // ends as "10" in either order, as the plain branch in ReadTagFile overwrites what the pair
    // left.
    if (total->empty()) *total = text.substr(slash + 1);
}

}  // namespace

TagFileResult ReadTagFile(const std::u16string& filename, TagTexts* texts) {
    std::string path = platform::ToUtf8(filename);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return TagFileResult::kNotFound;
    if (!S_ISREG(info.st_mode)) return TagFileResult::kUnsupported;
    // The audio properties must be requested here, because the check below rejects a file without
    // them.
    TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Fast);
    // The library takes some non-audio files for audio; a file without sound is not one.
    if (ref.isNull() || ref.file() == nullptr || !ref.file()->isValid() || ref.audioProperties() == nullptr ||
        ref.audioProperties()->sampleRate() <= 0) {
        return TagFileResult::kUnsupported;
    }
    *texts = TagTexts();
    const TagLib::PropertyMap properties = ref.file()->properties();
    for (const auto& [key, values] : properties) {
        if (values.isEmpty()) continue;
        std::u16string name = FromTagString(key);
        std::optional<TagField> field = FieldByPropertyKey(name);
        // Numbers take the first value; texts keep every value.
        bool numeric = field && (*field == kTrackNumberText || *field == kDiscNumberText);
        // Two artists "A" and "B" become "A; B".
        std::u16string value = FromTagString(numeric ? values.front() : values.toString("; "));
        if (!field) {
            texts->named[FoldText(name)] = value;
        } else if (*field == kTrackNumberText) {
            SplitNumberPair(value, &texts->fields[kTrackNumberText], &texts->fields[kTrackCountText]);
        } else if (*field == kDiscNumberText) {
            // There is no field for the number of discs, so "1/2" keeps "1" and the total is
            // dropped.
            std::u16string discTotal;
            SplitNumberPair(value, &texts->fields[kDiscNumberText], &discTotal);
        } else {
            texts->fields[*field] = value;
        }
    }
    return TagFileResult::kRead;
}

}  // namespace standin
