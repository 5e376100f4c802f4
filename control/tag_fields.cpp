/*
 * Translates property names and tag-library keys into TagField values by searching one table, and
 * tells whether a set of texts is blank.
 */
#include "control/tag_fields.h"

#include "control/catalogue.h"

namespace standin {

namespace {

struct FieldNames {
    const char16_t* property;  // our property name
    const char16_t* key;       // the tag library's property key
};

// Row i describes the field whose enumerator has value i, because both lookups cast the row index
// to TagField. A new field needs its row at the same position; a null key marks a field that no
// library key fills.
constexpr FieldNames kNames[kTagFieldCount] = {
    {u"Album", u"ALBUM"},
    {u"AlbumArtist", u"ALBUMARTIST"},
    {u"Title", u"TITLE"},
    {u"Composer", u"COMPOSER"},
    {u"Genre", u"GENRE"},
    {u"Year", u"DATE"},
    {u"Comment", u"COMMENT"},
    {u"DiscNumberText", u"DISCNUMBER"},
    {u"Artist", u"ARTIST"},
    {u"Conductor", u"CONDUCTOR"},
    {u"TrackNumberText", u"TRACKNUMBER"},
    {u"TrackCountText", u"TRACKTOTAL"},
    {u"HintText", nullptr},
    {u"IdText", nullptr},
    {u"Copyright", u"COPYRIGHT"},
    {u"TitleSort", u"TITLESORT"},
    {u"ArtistSort", u"ARTISTSORT"},
    {u"AlbumSort", u"ALBUMSORT"},
    {u"AlbumArtistSort", u"ALBUMARTISTSORT"},
    {u"ComposerSort", u"COMPOSERSORT"},
    {u"Isrc", u"ISRC"},
    {u"EncodedBy", u"ENCODEDBY"},
    {u"Bpm", u"BPM"},
    {u"Mood", u"MOOD"},
    {u"Lyricist", u"LYRICIST"},
};

}  // namespace

// A named entry counts even when its value is empty.
bool TagTexts::Empty() const {
    for (const std::u16string& f : fields) {
        if (!f.empty()) return false;
    }
    return named.empty();
}

std::optional<TagField> FieldByName(const std::u16string& name) {
    std::u16string folded = FoldText(name);
    for (int i = 0; i < kTagFieldCount; ++i) {
        if (FoldText(kNames[i].property) == folded) return static_cast<TagField>(i);
    }
    return std::nullopt;
}

// Compares exactly, unlike FieldByName: "ARTIST" is found, "artist" is not.
std::optional<TagField> FieldByPropertyKey(const std::u16string& key) {
    for (int i = 0; i < kTagFieldCount; ++i) {
        if (kNames[i].key != nullptr && key == kNames[i].key) return static_cast<TagField>(i);
    }
    return std::nullopt;
}

}  // namespace standin
