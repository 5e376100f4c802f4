// The stand-in's music data: albums with their tracks and waveform signatures, the table of files
// whose tags it knows, and the lookups that answer from them. Plain values, no COM; the caller guards
// a shared catalogue with its own lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace standin {

inline constexpr size_t kSignatureLength = 30;

struct TrackData {
    LONG position = 0;  // album track number, 1-based
    std::u16string id;
    std::u16string title;
    std::u16string artist;             // empty: the album artist performs
    std::vector<int> signature;        // kSignatureLength values, or empty; moved to the signature table when added
    std::map<std::pair<LONG, LONG>, LONG> dataLists;  // (list id, level) -> element value
};

struct AlbumData {
    std::u16string id;
    std::u16string title;
    std::u16string artist;
    bool compilation = false;
    std::u16string rankText;
    std::u16string trackCountText;                   // the "track_count" named value, as given
    std::map<std::u16string, std::u16string> values;  // further named values, keys folded
    std::vector<TrackData> tracks;
};

// What a disc object holds: the album's data with the tracks it carries and its matched track.
struct DiscData {
    AlbumData album;  // album.tracks: the tracks this disc holds, in album order
    LONG matchedTrack = 0;

    // The held track for a track number: by album position, else by 1-based index (see the rule in
    // idl/polt_control_disc.h); null when neither fits.
    const TrackData* FindTrack(LONG track) const;
};

// A disc reference inside an answer: album and matched position.
struct DiscRef {
    std::u16string albumId;
    LONG matchedTrack = 0;
};

struct LookupAnswer {
    LONG code = 1;  // PoltLookupCode
    std::vector<DiscRef> discs;
};

// How a waveform lookup answers, by the distance (sum of absolute differences) of two signatures.
struct WaveformRules {
    long exactLimit = 60;     // near-exact up to here
    long bound = 12000;       // no answer beyond
    long separation = 200;    // percent of the nearest distance within which another track is as near
};

using FieldMap = std::map<std::u16string, std::u16string>;  // field name -> text

// Folds case for comparisons (full Unicode case folding) and trims blanks at both ends.
std::u16string FoldText(const std::u16string& text);

// Parses 30 integers separated by blanks or commas; nullopt for anything else.
std::optional<std::vector<int>> ParseSignature(const std::u16string& text);

// Splits a file name into artist and title guesses ("Artist - Title.mp3", "03 - Title.mp3").
void GuessTextsFromFilename(const std::u16string& filename, std::u16string* artist, std::u16string* title);

class Catalogue {
public:
    void Clear();
    bool AddAlbum(AlbumData album);  // false for an empty or repeated id
    bool AddTrack(const std::u16string& albumId, TrackData track);  // position assigned; false: no album
    bool SetAlbumValue(const std::u16string& albumId, const std::u16string& name, const std::u16string& value);
    bool SetTrackDataList(const std::u16string& trackId, LONG listId, LONG level, LONG value);
    void AddFileField(const std::u16string& filename, const std::u16string& field, const std::u16string& value);

    const AlbumData* FindAlbum(const std::u16string& albumId) const;
    // Album and position of a track identifier.
    std::optional<DiscRef> FindTrackById(const std::u16string& trackId) const;
    const FieldMap* FileFields(const std::u16string& filename) const;

    // A disc of the album: every track (`full`) or only the matched one (all tracks when none is matched).
    std::optional<DiscData> MakeDisc(const DiscRef& ref, bool full) const;

    // Nearest signatures: near-exact ones first (one disc 3, several 5); else the nearest within the
    // bound, alone (3) or with every other track about as near (2, nearest first); else none (1).
    // nullopt for a signature that is not 30 integers.
    std::optional<LookupAnswer> LookupWaveform(const std::u16string& signature, const WaveformRules& rules) const;
    // Case-folded title, with artist (album or track artist) and album narrowing the hits.
    LookupAnswer LookupText(const std::u16string& artist, const std::u16string& title, const std::u16string& album) const;
    // The identifier pair: one names the album, the other may name a track of it.
    std::optional<DiscRef> LookupByIds(const std::u16string& idA, const std::u16string& idB) const;

private:
    void AddSignature(size_t album, TrackData* track);

    // Every signature in one table of 16-bit values, so a lookup streams through little memory: the
    // first kHalf values of each row in `front_`, the rest (zero-padded) in `back_`; most rows are
    // dismissed by their front alone. A signature with a value beyond 16 bits keeps its exact values aside.
    static constexpr size_t kHalf = 16;
    struct SignatureOwner {
        size_t album;  // index in albums_
        LONG position;
        size_t wide = SIZE_MAX;  // row of wideSignatures_, or SIZE_MAX
    };
    std::vector<int16_t> front_;
    std::vector<int16_t> back_;
    std::vector<SignatureOwner> owners_;  // one per row
    std::vector<std::vector<int32_t>> wideSignatures_;
    std::vector<AlbumData> albums_;
    std::map<std::u16string, FieldMap> files_;
};

}  // namespace standin
