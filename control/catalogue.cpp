/*
 * Holds albums and file fields in memory and answers lookups by waveform signature, by text and by
 * ids. Adding a track moves its signature into flat rows: `front_` and `back_` hold the halves as
 * 16-bit numbers and `owners_` names the album and position of the row, so the three must grow
 * together. The lookups return album ids with positions, which MakeDisc turns into copies of the
 * album. Rows refer to albums by index, so Clear empties everything at once. No lock is taken
 * here; callers must keep changes and lookups apart.
 */
#include "control/catalogue.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "idl/polt_control.h"

namespace standin {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trim(const std::u16string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool IsAllDigits(const std::u16string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// "03 Title" or "03. Title" -> "Title"; a text that is only a number stays.
std::u16string StripLeadingNumber(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    if (i == 0 || i == text.size()) return text;
    size_t j = i;
    while (j < text.size() && (IsBlank(text[j]) || text[j] == u'.' || text[j] == u'_')) ++j;
    if (j == i) return text;  // "2Pac": the digits belong to the word
    return Trim(text.substr(j));
}

bool Fits16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Sum of absolute differences of 16 values, eight lanes at a time (GCC/Clang vector extensions, so
// the plain -O2 build streams through the table without relying on the auto-vectoriser).
using I16 = int16_t __attribute__((vector_size(16)));
using U16 = uint16_t __attribute__((vector_size(16)));
using U32 = uint32_t __attribute__((vector_size(32)));

// Gives the distance over one half row. Sixteen differences of at most 65535 add up to at most
// 1048560, which fits the 32-bit sums easily.
int64_t SumOfDifferences16(const int16_t* a, const int16_t* b) {
    U32 sum = {};
    for (size_t i = 0; i < 16; i += 8) {
        I16 x, y;
        // memcpy loads the lanes without requiring 16-byte alignment, which an int16_t pointer
        // does not promise.
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        // max - min of two 16-bit values always fits 16 bits unsigned.
        U16 d = reinterpret_cast<U16>((x > y ? x : y) - (x > y ? y : x));
        // Widened before adding, because two large differences would already overflow a 16-bit
        // lane.
        sum += __builtin_convertvector(d, U32);
    }
    uint32_t total = 0;
    for (size_t i = 0; i < 8; ++i) total += sum[i];
    return total;
}

int64_t ExactDistance(const std::vector<int>& query, const int32_t* values) {
    int64_t sum = 0;
    for (size_t i = 0; i < kSignatureLength; ++i) sum += std::llabs(static_cast<int64_t>(query[i]) - values[i]);
    return sum;
}

}  // namespace

const TrackData* DiscData::FindTrack(LONG track) const {
    // The position comes first, because a disc cut down by MakeDisc may hold only track 7:
    // FindTrack(7) finds it here, and FindTrack(1) reaches the same track through the index below.
    for (const TrackData& t : album.tracks) {
        if (t.position == track) return &t;
    }
    if (track >= 1 && static_cast<size_t>(track) <= album.tracks.size()) return &album.tracks[track - 1];
    return nullptr;
}

// Makes the key for comparing names without regard to case or outer blanks; accents and inner
// spacing still count.
std::u16string FoldText(const std::u16string& text) {
    std::u16string trimmed = Trim(text);
    if (trimmed.empty()) return trimmed;
    // Case folding can lengthen a text, as when "ß" becomes "ss", so there is room for three units
    // per input unit.
    std::u16string out(trimmed.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), trimmed.data(),
                              static_cast<int32_t>(trimmed.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return trimmed;
    out.resize(static_cast<size_t>(n));
    return out;
}

// Reads exactly kSignatureLength signed numbers parted by blanks or commas; a run of separators
// counts as one, so "5,,-3" reads as 5 and -3. A wrong count, another character or a magnitude
// above 1000000 gives nullopt.
std::optional<std::vector<int>> ParseSignature(const std::u16string& text) {
    std::vector<int> values;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == u',')) ++i;
        if (i == text.size()) break;
        bool negative = false;
        if (text[i] == u'-' || text[i] == u'+') {
            negative = text[i] == u'-';
            ++i;
        }
        if (i == text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
        long value = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + (text[i] - u'0');
            // Checked after each digit, so a long run of digits stops before `value` can overflow.
            if (value > 1000000) return std::nullopt;
            ++i;
        }
        if (i < text.size() && !IsBlank(text[i]) && text[i] != u',') return std::nullopt;
        values.push_back(static_cast<int>(negative ? -value : value));
        if (values.size() > kSignatureLength) return std::nullopt;
    }
    if (values.size() != kSignatureLength) return std::nullopt;
    return values;
}

// For example, "03 - Some_Artist - My Song.mp3" gives the artist "Some Artist" and the title "My
// Song". Parts between the first and the last are dropped, and a single part becomes the title.
void GuessTextsFromFilename(const std::u16string& filename, std::u16string* artist, std::u16string* title) {
    artist->clear();
    title->clear();
    size_t slash = filename.find_last_of(u"/\\");
    std::u16string name = slash == std::u16string::npos ? filename : filename.substr(slash + 1);
    size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    for (char16_t& c : name) {
        if (c == u'_') c = u' ';
    }
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        size_t dash = name.find(u'-', start);
        std::u16string part = Trim(name.substr(start, dash == std::u16string::npos ? std::u16string::npos : dash - start));
        // Parts that are only digits are skipped, so a name like "03.mp3" leaves both texts empty.
        if (!part.empty() && !IsAllDigits(part)) parts.push_back(StripLeadingNumber(part));
        if (dash == std::u16string::npos) break;
        start = dash + 1;
    }
    if (parts.empty()) return;
    *title = parts.back();
    if (parts.size() >= 2) *artist = parts.front();
}

void Catalogue::Clear() {
    front_.clear();
    back_.clear();
    owners_.clear();
    wideSignatures_.clear();
    albums_.clear();
    files_.clear();
}

// Appends one row and then empties the signature in the track, so copies of the album do not carry
// it. A signature of another length gets no row and cannot be found by waveform.
void Catalogue::AddSignature(size_t album, TrackData* track) {
    const std::vector<int>& values = track->signature;
    if (values.size() == kSignatureLength) {
        SignatureOwner owner{album, track->position};
        // A value outside 16 bits sends the full signature to `wideSignatures_`; the track still
        // gets a row in both halves, so row numbers stay in step with `owners_`.
        if (!std::all_of(values.begin(), values.end(), Fits16)) {
            owner.wide = wideSignatures_.size();
            wideSignatures_.emplace_back(values.begin(), values.end());
        }
        // Slots past kSignatureLength are zero here and in the query, so they add nothing to a
        // distance.
        for (size_t i = 0; i < 2 * kHalf; ++i) {
            int v = i < kSignatureLength && Fits16(values[i]) ? values[i] : 0;
            (i < kHalf ? front_ : back_).push_back(static_cast<int16_t>(v));
        }
        owners_.push_back(owner);
    }
    track->signature.clear();
    track->signature.shrink_to_fit();
}

bool Catalogue::AddAlbum(AlbumData album) {
    if (album.id.empty() || FindAlbum(album.id) != nullptr) return false;
    LONG position = 0;
    for (TrackData& t : album.tracks) {
        t.position = ++position;
        // The size before push_back is the index this album is about to get.
        AddSignature(albums_.size(), &t);
    }
    albums_.push_back(std::move(album));
    return true;
}

bool Catalogue::AddTrack(const std::u16string& albumId, TrackData track) {
    for (size_t i = 0; i < albums_.size(); ++i) {
        AlbumData& a = albums_[i];
        if (a.id == albumId) {
            track.position = static_cast<LONG>(a.tracks.size()) + 1;
            // Needs the position set above, since the row stores it. The row may land behind those
            // of later albums, so row order is not album order.
            AddSignature(i, &track);
            a.tracks.push_back(std::move(track));
            return true;
        }
    }
    return false;
}

bool Catalogue::SetAlbumValue(const std::u16string& albumId, const std::u16string& name, const std::u16string& value) {
    for (AlbumData& a : albums_) {
        if (a.id == albumId) {
            std::u16string key = FoldText(name);
            if (key == u"track_count") {
                a.trackCountText = value;
            } else {
                a.values[key] = value;
            }
            return true;
        }
    }
    return false;
}

bool Catalogue::SetTrackDataList(const std::u16string& trackId, LONG listId, LONG level, LONG value) {
    for (AlbumData& a : albums_) {
        for (TrackData& t : a.tracks) {
            if (t.id == trackId) {
                t.dataLists[{listId, level}] = value;
                return true;
            }
        }
    }
    return false;
}

void Catalogue::AddFileField(const std::u16string& filename, const std::u16string& field, const std::u16string& value) {
    files_[filename][field] = value;
}

const AlbumData* Catalogue::FindAlbum(const std::u16string& albumId) const {
    for (const AlbumData& a : albums_) {
        if (a.id == albumId) return &a;
    }
    return nullptr;
}

std::optional<DiscRef> Catalogue::FindTrackById(const std::u16string& trackId) const {
    if (trackId.empty()) return std::nullopt;
    for (const AlbumData& a : albums_) {
        for (const TrackData& t : a.tracks) {
            if (t.id == trackId) return DiscRef{a.id, t.position};
        }
    }
    return std::nullopt;
}

const FieldMap* Catalogue::FileFields(const std::u16string& filename) const {
    auto it = files_.find(filename);
    return it == files_.end() ? nullptr : &it->second;
}

// Returns a copy, so the disc does not change with the catalogue. Unless `full` is set, only the
// matched track is kept, still with its original position.
std::optional<DiscData> Catalogue::MakeDisc(const DiscRef& ref, bool full) const {
    const AlbumData* album = FindAlbum(ref.albumId);
    if (album == nullptr) return std::nullopt;
    DiscData disc;
    disc.album = *album;
    disc.matchedTrack = ref.matchedTrack;
    if (!full && ref.matchedTrack > 0) {
        std::vector<TrackData> held;
        for (const TrackData& t : album->tracks) {
            if (t.position == ref.matchedTrack) held.push_back(t);
        }
        // If no track has the matched position, the disc keeps the album's whole track list.
        if (!held.empty()) disc.album.tracks = std::move(held);
    }
    return disc;
}

// nullopt means the signature could not be read; a readable one without a match gives an answer
// with no discs.
std::optional<LookupAnswer> Catalogue::LookupWaveform(const std::u16string& signature, const WaveformRules& rules) const {
    std::optional<std::vector<int>> parsed = ParseSignature(signature);
    if (!parsed) return std::nullopt;
    const bool narrowQuery = std::all_of(parsed->begin(), parsed->end(), Fits16);
    int16_t query[2 * kHalf] = {};
    for (size_t i = 0; i < kSignatureLength; ++i) query[i] = static_cast<int16_t>(narrowQuery ? (*parsed)[i] : 0);

    // One pass keeps every row that may still count: near-exact, or within the bound and about as
    // near as the nearest so far. The final nearest distance settles which of them stay.
    struct Hit {
        int64_t distance;
        size_t row;
    };
    std::vector<Hit> hits;
    int64_t nearest = INT64_MAX;
    auto keepLimit = [&] {
        // With exactLimit 10, bound 500 and separation 150, the limit starts at 500, a nearest of
        // 100 lowers it to 150, and a nearest of 4 gives 6, raised to 10 so that other near-exact
        // rows are still kept. The INT64_MAX test keeps the product from overflowing before the
        // first hit.
        int64_t asNear = nearest == INT64_MAX ? INT64_MAX : nearest * std::max(100L, rules.separation) / 100;
        return std::max<int64_t>(rules.exactLimit, std::min<int64_t>(rules.bound, asNear));
    };
    int64_t limit = keepLimit();
    const size_t rows = owners_.size();
    for (size_t r = 0; r < rows; ++r) {
        const int16_t* front = front_.data() + r * kHalf;
        const int16_t* back = back_.data() + r * kHalf;
        int64_t d = 0;
        if (narrowQuery && owners_[r].wide == SIZE_MAX) {
            d = SumOfDifferences16(query, front);
            // The second half can only add to the distance, so a row already over the limit needs
            // no more work.
            if (d > limit) continue;
            d += SumOfDifferences16(query + kHalf, back);
        } else if (owners_[r].wide != SIZE_MAX) {
            d = ExactDistance(*parsed, wideSignatures_[owners_[r].wide].data());
        } else {
            int32_t values[kSignatureLength];
            for (size_t i = 0; i < kSignatureLength; ++i) values[i] = i < kHalf ? front[i] : back[i - kHalf];
            d = ExactDistance(*parsed, values);
        }
        if (d > limit) continue;
        hits.push_back({d, r});
        if (d < nearest) {
            nearest = d;
            // A nearer row tightens the limit for the rows that follow; hits kept under the older
            // limit are left out by `take`.
            limit = keepLimit();
        }
    }
    // Album order, then track position, breaks ties, as the catalogue lists them.
    auto closerFirst = [this](const Hit& x, const Hit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        const SignatureOwner& a = owners_[x.row];
        const SignatureOwner& b = owners_[y.row];
        return a.album != b.album ? a.album < b.album : a.position < b.position;
    };
    std::sort(hits.begin(), hits.end(), closerFirst);

    LookupAnswer answer;
    auto take = [&](int64_t upTo) {
        for (const Hit& h : hits) {
            if (h.distance > upTo) break;
            const SignatureOwner& o = owners_[h.row];
            answer.discs.push_back({albums_[o.album].id, o.position});
        }
    };
    if (!hits.empty() && hits.front().distance <= rules.exactLimit) {
        take(rules.exactLimit);
        answer.code = answer.discs.size() == 1 ? POLT_LOOKUP_SINGLE : POLT_LOOKUP_EXACT_MULTI;
    } else if (!hits.empty() && nearest <= rules.bound) {
        // "About as near": closer than `separation` percent of the nearest distance.
        int64_t asNear = nearest * rules.separation / 100;
        // With a nearest of 100 and a separation of 150, distances up to 149 count, capped by the
        // bound. A separation of 100 or less leaves only ties with the nearest.
        take(asNear > nearest ? std::min<int64_t>(asNear - 1, rules.bound) : nearest);
        answer.code = answer.discs.size() == 1 ? POLT_LOOKUP_SINGLE : POLT_LOOKUP_FUZZY_MULTI;
    }
    return answer;
}

LookupAnswer Catalogue::LookupText(const std::u16string& artist, const std::u16string& title,
                                   const std::u16string& album) const {
    LookupAnswer answer;
    std::u16string wantTitle = FoldText(title);
    if (wantTitle.empty()) return answer;
    std::u16string wantArtist = FoldText(artist);
    std::u16string wantAlbum = FoldText(album);
    std::vector<DiscRef> hits;
    std::vector<DiscRef> albumHits;
    for (const AlbumData& a : albums_) {
        std::u16string albumArtist = FoldText(a.artist);
        bool albumMatches = !wantAlbum.empty() && FoldText(a.title) == wantAlbum;
        for (const TrackData& t : a.tracks) {
            if (FoldText(t.title) != wantTitle) continue;
            // The wanted artist may be the album's or the track's, so a guest's track is found
            // under either name.
            if (!wantArtist.empty() && wantArtist != albumArtist && wantArtist != FoldText(t.artist)) continue;
            hits.push_back({a.id, t.position});
            if (albumMatches) albumHits.push_back({a.id, t.position});
        }
    }
    // The album only narrows the result: if no hit lies on a matching album, the hits from other
    // albums stand.
    if (!albumHits.empty()) hits = std::move(albumHits);
    if (hits.size() == 1) {
        answer.code = POLT_LOOKUP_SINGLE;
    } else if (hits.size() > 1) {
        answer.code = POLT_LOOKUP_FUZZY_MULTI;
    }
    answer.discs = std::move(hits);
    return answer;
}

// Takes the album id and track id in either order; the swapped pair is tried only when `idA` names
// no album.
std::optional<DiscRef> Catalogue::LookupByIds(const std::u16string& idA, const std::u16string& idB) const {
    auto tryPair = [this](const std::u16string& albumId, const std::u16string& trackId) -> std::optional<DiscRef> {
        const AlbumData* album = albumId.empty() ? nullptr : FindAlbum(albumId);
        if (album == nullptr) return std::nullopt;
        // A known album with an unknown track id still counts, with matchedTrack 0, for which
        // MakeDisc keeps the full track list.
        DiscRef ref{album->id, 0};
        for (const TrackData& t : album->tracks) {
            if (!trackId.empty() && t.id == trackId) ref.matchedTrack = t.position;
        }
        return ref;
    };
    if (auto ref = tryPair(idA, idB)) return ref;
    return tryPair(idB, idA);
}

}  // namespace standin
