// The text fields a stand-in tag holds: the IPoltTag pairs, then the IPoltTagFields2 pairs.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

namespace standin {

enum TagField : int {
    kAlbum,
    kAlbumArtist,
    kTitle,
    kComposer,
    kGenre,
    kYear,
    kComment,
    kDiscNumberText,
    kArtist,
    kConductor,
    kTrackNumberText,
    kTrackCountText,
    kHintText,
    kIdText,
    kCopyright,
    kTitleSort,  // first field of IPoltTagFields2
    kArtistSort,
    kAlbumSort,
    kAlbumArtistSort,
    kComposerSort,
    kIsrc,
    kEncodedBy,
    kBpm,
    kMood,
    kLyricist,
    kTagFieldCount,
};

struct TagTexts {
    std::array<std::u16string, kTagFieldCount> fields;
    std::map<std::u16string, std::u16string> named;  // keys case-folded

    bool Empty() const;
};

// The field a property name stands for ("Artist", "TrackNumberText", ...; case ignored).
std::optional<TagField> FieldByName(const std::u16string& name);

// The field of a tag-library property key ("ARTIST", "TRACKNUMBER", ...).
std::optional<TagField> FieldByPropertyKey(const std::u16string& key);

}  // namespace standin
