#include "control/catalogue.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>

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

long SumOfDifferences(const std::vector<int>& a, const std::vector<int>& b) {
    long sum = 0;
    for (size_t i = 0; i < kSignatureLength; ++i) sum += std::labs(static_cast<long>(a[i]) - b[i]);
    return sum;
}

}  // namespace

const TrackData* DiscData::FindTrack(LONG track) const {
    for (const TrackData& t : album.tracks) {
        if (t.position == track) return &t;
    }
    if (track >= 1 && static_cast<size_t>(track) <= album.tracks.size()) return &album.tracks[track - 1];
    return nullptr;
}

std::u16string FoldText(const std::u16string& text) {
    std::u16string trimmed = Trim(text);
    if (trimmed.empty()) return trimmed;
    std::u16string out(trimmed.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), trimmed.data(),
                              static_cast<int32_t>(trimmed.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return trimmed;
    out.resize(static_cast<size_t>(n));
    return out;
}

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
        if (!part.empty() && !IsAllDigits(part)) parts.push_back(StripLeadingNumber(part));
        if (dash == std::u16string::npos) break;
        start = dash + 1;
    }
    if (parts.empty()) return;
    *title = parts.back();
    if (parts.size() >= 2) *artist = parts.front();
}

void Catalogue::Clear() {
    albums_.clear();
    files_.clear();
}

bool Catalogue::AddAlbum(AlbumData album) {
    if (album.id.empty() || FindAlbum(album.id) != nullptr) return false;
    LONG position = 0;
    for (TrackData& t : album.tracks) t.position = ++position;
    albums_.push_back(std::move(album));
    return true;
}

bool Catalogue::AddTrack(const std::u16string& albumId, TrackData track) {
    for (AlbumData& a : albums_) {
        if (a.id == albumId) {
            track.position = static_cast<LONG>(a.tracks.size()) + 1;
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
        if (!held.empty()) disc.album.tracks = std::move(held);
    }
    return disc;
}

std::optional<LookupAnswer> Catalogue::LookupWaveform(const std::u16string& signature, long exactLimit,
                                                       long fuzzyLimit) const {
    std::optional<std::vector<int>> query = ParseSignature(signature);
    if (!query) return std::nullopt;
    struct Hit {
        long distance;
        size_t order;
        DiscRef ref;
    };
    std::vector<Hit> near;
    std::vector<Hit> fuzzy;
    size_t order = 0;
    for (const AlbumData& a : albums_) {
        for (const TrackData& t : a.tracks) {
            ++order;
            if (t.signature.size() != kSignatureLength) continue;
            long d = SumOfDifferences(*query, t.signature);
            if (d <= exactLimit) near.push_back({d, order, {a.id, t.position}});
            if (d <= fuzzyLimit) fuzzy.push_back({d, order, {a.id, t.position}});
        }
    }
    auto closerFirst = [](const Hit& x, const Hit& y) {
        return x.distance != y.distance ? x.distance < y.distance : x.order < y.order;
    };
    std::sort(near.begin(), near.end(), closerFirst);
    std::sort(fuzzy.begin(), fuzzy.end(), closerFirst);
    LookupAnswer answer;
    const std::vector<Hit>* hits = nullptr;
    if (near.size() == 1) {
        answer.code = POLT_LOOKUP_SINGLE;
        hits = &near;
    } else if (near.size() > 1) {
        answer.code = POLT_LOOKUP_EXACT_MULTI;
        hits = &near;
    } else if (fuzzy.size() == 1) {
        answer.code = POLT_LOOKUP_SINGLE;
        hits = &fuzzy;
    } else if (fuzzy.size() > 1) {
        answer.code = POLT_LOOKUP_FUZZY_MULTI;
        hits = &fuzzy;
    }
    if (hits != nullptr) {
        for (const Hit& h : *hits) answer.discs.push_back(h.ref);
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
            if (!wantArtist.empty() && wantArtist != albumArtist && wantArtist != FoldText(t.artist)) continue;
            hits.push_back({a.id, t.position});
            if (albumMatches) albumHits.push_back({a.id, t.position});
        }
    }
    if (!albumHits.empty()) hits = std::move(albumHits);
    if (hits.size() == 1) {
        answer.code = POLT_LOOKUP_SINGLE;
    } else if (hits.size() > 1) {
        answer.code = POLT_LOOKUP_FUZZY_MULTI;
    }
    answer.discs = std::move(hits);
    return answer;
}

std::optional<DiscRef> Catalogue::LookupByIds(const std::u16string& idA, const std::u16string& idB) const {
    auto tryPair = [this](const std::u16string& albumId, const std::u16string& trackId) -> std::optional<DiscRef> {
        const AlbumData* album = albumId.empty() ? nullptr : FindAlbum(albumId);
        if (album == nullptr) return std::nullopt;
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
