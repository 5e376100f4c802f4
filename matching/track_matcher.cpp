/*
 * Rates how well one file fits the current track of a disc, from 0 to 100. Init collects the texts
 * of tag, disc, folders and path as raw and normalised pairs, and LoadTrack refills the pairs that
 * belong to the track. GetScore runs ComputeScore, which returns 100 at once when identifiers
 * agree and otherwise averages the best artist, album and title likeness. ComputeSimilarities
 * keeps those likenesses in similarity_, where -1 means not computed yet, and the stripped
 * leftovers in work_. Slots 0 to 7 do not depend on the track, so they survive SelectTrack and
 * scoring track after track repeats only slots 8 to 13.
 */
#include "matching/track_matcher.h"

#include <algorithm>
#include <cstring>

#include "component/itunes_ids.h"
#include "component/tag_for_track.h"
#include "idl/polt_control_tag.h"
#include "matching/path_walker.h"
#include "matching/similarity.h"
#include "matching/string_helpers.h"
#include "platform/oleauto.h"
#include "platform/text.h"

namespace {

bool IsEmpty(const OLECHAR* text) { return !text || !text[0]; }

// A fresh text buffer holding `text` (null for an empty text).
OLECHAR* CopyText(const OLECHAR* text) {
    if (IsEmpty(text)) return nullptr;
    OLECHAR* buffer = nullptr;
    if (AllocTextBuffer(&buffer)) FormatW(buffer, kTextBufferChars, u"%ws", text);
    return buffer;
}

// The buffer already held, or a new one; false when out of memory.
bool ReuseTextBuffer(OLECHAR** buffer) { return *buffer || AllocTextBuffer(buffer); }

// Raw copy and normalised form (both null for an empty text); the normalised buffer stays empty when
// normalisation fails. Buffers already held are written again, so track after track allocates nothing.
void StoreText(const OLECHAR* text, OLECHAR** raw, OLECHAR** normalized) {
    // When the raw buffer cannot be had, the normalised one goes too, so a normalised form never
    // outlives the raw text it came from.
    if (IsEmpty(text) || !ReuseTextBuffer(raw)) {
        FreeTextBuffer(raw);
        FreeTextBuffer(normalized);
        return;
    }
    FormatW(*raw, kTextBufferChars, u"%ws", text);
    // The buffer is emptied before normalising because a failing normaliser leaves its destination
    // alone; without that, the text of the previous track would remain.
    if (!ReuseTextBuffer(normalized)) return;
    (*normalized)[0] = 0;
    NormalizeTextToBuffer(*raw, *normalized, kTextBufferChars);
}

// Reads one BSTR property into a raw and normalised pair; the call's result is returned.
template <class Getter>
HRESULT ReadText(Getter get, OLECHAR** raw, OLECHAR** normalized) {
    BSTR value = nullptr;
    const HRESULT hr = get(&value);
    // A failing getter leaves both buffers as they were, so a caller that refills them must drop
    // the old texts itself, as LoadTrack does for the artist.
    if (SUCCEEDED(hr)) StoreText(value, raw, normalized);
    SysFreeString(value);
    return hr;
}

bool Contains(const OLECHAR* haystack, const OLECHAR* needle) { return WcsStr(haystack, needle) != nullptr; }

LONG EditLikeness(const OLECHAR* a, const OLECHAR* b) {
    const uint32_t percent = StrEditDistancePercentW(a, b);
    // A percentage above 100 counts as no likeness; subtracting it from 100 unsigned would wrap to
    // a huge number.
    return percent <= 100 ? static_cast<LONG>(100 - percent) : 0;
}

LONG SubstringLikeness(const OLECHAR* a, const OLECHAR* b) {
    const int score = CommonSubstringScoreW(a, b, 3);
    // Two equal texts of two characters, such as "ab" and "ab", get 100 here even when the
    // substring score finds nothing in them.
    if (score == 0 && WcsLen(a) == 2 && WcsLen(b) == 2 && WcsCmp(a, b) == 0) return 100;
    return score >= 0 && score <= 100 ? score : 0;
}

}  // namespace

CTrackMatcher::CTrackMatcher() { std::fill(std::begin(similarity_), std::end(similarity_), -1); }

CTrackMatcher::~CTrackMatcher() { FreeAll(); }

void CTrackMatcher::FreeTrackTexts() {
    FreeTextBuffer(&trackArtist_);
    FreeTextBuffer(&trackTitle_);
    FreeTextBuffer(&trackArtistNorm_);
    FreeTextBuffer(&trackTitleNorm_);
}

// Serves both the destructor and a repeated Init, so every pointer and cached value must be back
// in its starting state afterwards.
void CTrackMatcher::FreeAll() {
    if (disc_) disc_->Release();
    disc_ = nullptr;
    if (tag_) tag_->Release();
    tag_ = nullptr;
    for (OLECHAR** text : {&baseName_, &fileName_, &outerFolder_, &innerFolder_, &pathText_, &outerFolderNorm_,
                           &innerFolderNorm_, &pathTextNorm_, &tagArtist_, &tagAlbum_, &tagTitle_, &discArtist_,
                           &discTitle_, &tagArtistNorm_, &tagAlbumNorm_, &tagTitleNorm_, &discArtistNorm_,
                           &discTitleNorm_})
        FreeTextBuffer(text);
    FreeTrackTexts();
    // The leftovers must go with the texts they came from: CopyAndStrip skips an empty text
    // without touching its output, so a leftover of the previous file would otherwise be scored
    // against the new one.
    for (OLECHAR*& work : work_) FreeTextBuffer(&work);
    std::fill(std::begin(similarity_), std::end(similarity_), -1);
    score_ = -1;
    fileTrackNumber_ = 0;
}

// Order matters here: the old state goes first, the tag and disc texts are read next, and the
// folder and path texts are stored before the tag's words are cut out of them. FreeAll drops the
// matcher's old tag reference before the new one is taken, so the caller must hold its own
// reference to `tag` during the call.
HRESULT CTrackMatcher::Init(IPoltDisc* disc, BSTR fileName, IPoltTag* tag) {
    FreeAll();
    HRESULT hr = S_OK;
    if (!disc) {
        hr = E_POINTER;
    } else if (FAILED(hr = disc->Clone(&disc_)) || !disc_) {
        disc_ = nullptr;
        // A clone call that succeeds but delivers no disc is turned into a failure, because the
        // reads below use disc_ whenever hr is a success.
        if (SUCCEEDED(hr)) hr = E_POINTER;
    }

    tag_ = tag;
    if (tag_) {
        tag_->AddRef();
        ReadText([&](BSTR* v) { return tag_->get_Artist(v); }, &tagArtist_, &tagArtistNorm_);
        ReadText([&](BSTR* v) { return tag_->get_Album(v); }, &tagAlbum_, &tagAlbumNorm_);
        ReadText([&](BSTR* v) { return tag_->get_Title(v); }, &tagTitle_, &tagTitleNorm_);
    }
    if (SUCCEEDED(hr)) hr = ReadText([&](BSTR* v) { return disc_->get_Artist(v); }, &discArtist_, &discArtistNorm_);
    if (SUCCEEDED(hr)) hr = ReadText([&](BSTR* v) { return disc_->get_Title(v); }, &discTitle_, &discTitleNorm_);
    // A disc without a current track yet is fine: SelectTrack loads one later.
    if (SUCCEEDED(hr)) LoadTrack();

    // The file's own side, whatever the disc gave.
    const OLECHAR* path = fileName ? fileName : u"";
    OLECHAR* outer = nullptr;
    OLECHAR* inner = nullptr;
    OLECHAR* shortPath = nullptr;
    {
        CFolderPathWalker walker(path);
        // Keeps the last two folders the walker returns. For Music, Artist, Album the loop ends
        // with outer "Artist" and inner "Album"; with a single folder outer stays null. Ownership
        // moves from inner to outer, so only the old outer is freed.
        while (OLECHAR* folder = walker.NextFolder()) {
            FreeTextBuffer(&outer);
            outer = inner;
            inner = CopyText(folder);
        }
        if (AllocTextBuffer(&shortPath)) walker.BuildShortPath(shortPath, kTextBufferChars);
    }
    if (shortPath) {
        // Cuts from the last dot on, so "03 Song.mp3" takes part as "03 Song".
        if (OLECHAR* dot = const_cast<OLECHAR*>(WcsRChr(shortPath, u'.'))) *dot = 0;
    }
    fileName_ = CopyText(path);
    StoreText(outer, &outerFolder_, &outerFolderNorm_);
    StoreText(inner, &innerFolder_, &innerFolderNorm_);
    StoreText(shortPath, &pathText_, &pathTextNorm_);
    baseName_ = CopyText(shortPath);
    FreeTextBuffer(&outer);
    FreeTextBuffer(&inner);
    FreeTextBuffer(&shortPath);

    // What the tag already says is not evidence the folders or the name add.
    for (const bool norm : {false, true}) {
        // Runs once for the raw and once for the normalised texts, since each form can only be
        // found in its own kind. An inner folder "Album" under a tag album "Album" ends up empty
        // and scores 0 later, leaving the tag comparison to carry that evidence. Empty texts make
        // RemoveSubstring return an error, which is of no interest here.
        const OLECHAR* artist = norm ? tagArtistNorm_ : tagArtist_;
        const OLECHAR* album = norm ? tagAlbumNorm_ : tagAlbum_;
        for (OLECHAR* folder : {norm ? outerFolderNorm_ : outerFolder_, norm ? innerFolderNorm_ : innerFolder_}) {
            RemoveSubstring(folder, artist);
            RemoveSubstring(folder, album);
        }
        OLECHAR* pathText = norm ? pathTextNorm_ : pathText_;
        RemoveSubstring(pathText, artist);
        RemoveSubstring(pathText, album);
        RemoveSubstring(pathText, norm ? tagTitleNorm_ : tagTitle_);
    }
    fileTrackNumber_ = GetTrackNumber(path, tag_);
    // `path` points into this string, so it can be freed only after the track number has been
    // read.
    SysFreeString(fileName);
    initResult_ = hr;
    return hr;
}

HRESULT CTrackMatcher::GetScore(LONG* score) {
    if (!score || !disc_) return E_POINTER;
    if (FAILED(initResult_)) return initResult_;
    // Each call checks the identifiers again, but likenesses already in similarity_ are reused.
    const HRESULT hr = ComputeScore();
    if (SUCCEEDED(hr)) *score = score_;
    return hr;
}

// Selecting the track that is already current returns early and keeps its loaded texts and
// likenesses. Otherwise the result is that of LoadTrack, so a title that cannot be read makes the
// call fail.
HRESULT CTrackMatcher::SelectTrack(LONG n) {
    if (!disc_) return E_POINTER;
    LONG count = 0;
    HRESULT hr = disc_->get_TrackCount(&count);
    if (FAILED(hr)) return hr;
    if (n < 1 || n > count) return E_INVALIDARG;
    LONG current = 0;
    if (SUCCEEDED(disc_->get_MatchedTrack(&current)) && current == n) return S_OK;
    if (FAILED(hr = disc_->put_MatchedTrack(n))) return hr;
    return LoadTrack();
}

HRESULT CTrackMatcher::LoadTrack() {
    if (!disc_) return E_FAIL;
    LONG current = 0;
    if (FAILED(disc_->get_MatchedTrack(&current)) || current == 0) return E_FAIL;
    // These slots compare with the track artist or title and are stale once the track changes. A
    // new slot that uses a track text must be added to this range.
    for (int k = 8; k <= 13; ++k) similarity_[k] = -1;
    // Emptied rather than freed: the work texts are only ever tested for emptiness.
    for (int k : {10, 13})
        if (work_[k]) work_[k][0] = 0;

    bool artistRead = false;
    IPoltTrack* track = nullptr;
    if (SUCCEEDED(disc_->GetTrack(current, &track)) && track) {
        artistRead =
            SUCCEEDED(ReadText([&](BSTR* v) { return track->get_Artist(v); }, &trackArtist_, &trackArtistNorm_));
        track->Release();
    }
    // Without this, a track whose artist cannot be read would be scored with the artist of the
    // track before it.
    if (!artistRead) {
        FreeTextBuffer(&trackArtist_);
        FreeTextBuffer(&trackArtistNorm_);
    }
    BSTR title = nullptr;
    const HRESULT hr = disc_->GetTrackTitle(current, &title);
    if (SUCCEEDED(hr)) {
        StoreText(title, &trackTitle_, &trackTitleNorm_);
        // A title that does not normalise is compared as it is.
        if (trackTitleNorm_ && !trackTitleNorm_[0]) FormatW(trackTitleNorm_, kTextBufferChars, u"%ws", trackTitle_);
    } else {
        FreeTextBuffer(&trackTitle_);
        FreeTextBuffer(&trackTitleNorm_);
    }
    SysFreeString(title);
    return hr;
}

LONG CTrackMatcher::FieldSimilarity(const OLECHAR* a, const OLECHAR* aNorm, const OLECHAR* b, const OLECHAR* bNorm) {
    if (IsEmpty(a) || IsEmpty(b)) return 0;
    // A normalised form that is empty failed to normalise: it is no evidence of likeness.
    const bool normalized = !IsEmpty(aNorm) && !IsEmpty(bNorm);
    // Each measure takes the better of the raw and normalised pair before the two are averaged: an
    // edit likeness of 80 and a substring likeness of 60 give 70.
    const LONG e = std::max(EditLikeness(a, b), normalized ? EditLikeness(aNorm, bNorm) : 0);
    const LONG c = std::max(SubstringLikeness(a, b), normalized ? SubstringLikeness(aNorm, bNorm) : 0);
    LONG r = (e + c) / 2;
    // A text found whole inside the other lifts the result to at least 90: "Moon" against "Moon
    // Songs" qualifies. The length limits keep very short texts, which turn up inside many others
    // by chance, from doing so; normalised texts need at least six characters, raw ones four.
    const bool rawContained = WcsLen(a) > 3 && WcsLen(b) > 3 && (Contains(a, b) || Contains(b, a));
    const bool normContained = normalized && WcsLen(aNorm) > 5 && WcsLen(bNorm) > 5 &&
                               (Contains(aNorm, bNorm) || Contains(bNorm, aNorm));
    if ((rawContained || normContained) && r < 90) r = 90;
    return r;
}

HRESULT CTrackMatcher::CopyAndStrip(const OLECHAR* text, const OLECHAR* strip, OLECHAR** out) {
    if (IsEmpty(text)) return E_INVALIDARG;
    if (!out) return E_POINTER;
    if (!ReuseTextBuffer(out)) return E_OUTOFMEMORY;
    // `text` must not be the buffer in *out, because FormatW zero-fills its destination before it
    // formats.
    FormatW(*out, kTextBufferChars, u"%ws", text);
    if (!IsEmpty(strip)) RemoveSubstring(*out, strip);
    return S_OK;
}

HRESULT CTrackMatcher::RemoveSubstring(OLECHAR* buffer, const OLECHAR* sub) {
    if (IsEmpty(buffer) || IsEmpty(sub)) return E_INVALIDARG;
    // The tail is moved down over the match together with its terminator, and memmove is needed
    // because the ranges can overlap: "Artist - Album" without "Artist" becomes " - Album". A
    // buffer that is itself part of `sub`, such as "Best" against "Best Of", is emptied. When
    // neither holds the other the buffer stays unchanged and the result is still S_OK.
    if (OLECHAR* at = const_cast<OLECHAR*>(WcsStr(buffer, sub))) {
        const size_t n = WcsLen(sub);
        std::memmove(at, at + n, (WcsLen(at + n) + 1) * sizeof(OLECHAR));
    } else if (Contains(sub, buffer)) {
        buffer[0] = 0;
    }
    return S_OK;
}

// The order of the blocks is fixed, because each strips what it compared and hands the rest to the
// next. The inner folder loses the disc artist into w[0] and w[2], then the disc title into w[1]
// and w[3], and what is left is compared with the track artist. The outer folder does the same
// through w[4] to w[7]. The path text goes one step further and ends at the track title, raw
// through w[8] to w[10] and normalised through w[11] to w[13].
void CTrackMatcher::ComputeSimilarities() {
    LONG* s = similarity_;
    OLECHAR** w = work_;
    if (s[0] < 0) s[0] = FieldSimilarity(tagArtist_, tagArtistNorm_, discArtist_, discArtistNorm_);
    if (s[8] < 0) s[8] = FieldSimilarity(tagArtist_, tagArtistNorm_, trackArtist_, trackArtistNorm_);
    if (s[1] < 0) s[1] = FieldSimilarity(tagAlbum_, tagAlbumNorm_, discTitle_, discTitleNorm_);
    if (s[9] < 0) s[9] = FieldSimilarity(tagTitle_, tagTitleNorm_, trackTitle_, trackTitleNorm_);
    if (s[2] < 0) {
        s[2] = FieldSimilarity(innerFolder_, innerFolderNorm_, discArtist_, discArtistNorm_);
        // The results of CopyAndStrip are not checked: an empty source leaves the work text null,
        // and FieldSimilarity rates a null text 0.
        CopyAndStrip(innerFolder_, discArtist_, &w[0]);
        CopyAndStrip(innerFolderNorm_, discArtistNorm_, &w[2]);
    }
    if (s[3] < 0) {
        s[3] = FieldSimilarity(w[0], w[2], discTitle_, discTitleNorm_);
        CopyAndStrip(w[0], discTitle_, &w[1]);
        CopyAndStrip(w[2], discTitleNorm_, &w[3]);
    }
    if (s[10] < 0) s[10] = FieldSimilarity(w[1], w[3], trackArtist_, trackArtistNorm_);
    if (s[4] < 0) {
        s[4] = FieldSimilarity(outerFolder_, outerFolderNorm_, discArtist_, discArtistNorm_);
        CopyAndStrip(outerFolder_, discArtist_, &w[4]);
        CopyAndStrip(outerFolderNorm_, discArtistNorm_, &w[6]);
    }
    if (s[5] < 0) {
        s[5] = FieldSimilarity(w[4], w[6], discTitle_, discTitleNorm_);
        CopyAndStrip(w[4], discTitle_, &w[5]);
        CopyAndStrip(w[6], discTitleNorm_, &w[7]);
    }
    if (s[11] < 0) s[11] = FieldSimilarity(w[5], w[7], trackArtist_, trackArtistNorm_);
    if (s[6] < 0) {
        s[6] = FieldSimilarity(pathText_, pathTextNorm_, discArtist_, discArtistNorm_);
        CopyAndStrip(pathText_, discArtist_, &w[8]);
        CopyAndStrip(pathTextNorm_, discArtistNorm_, &w[11]);
    }
    if (s[7] < 0) {
        s[7] = FieldSimilarity(w[8], w[11], discTitle_, discTitleNorm_);
        CopyAndStrip(w[8], discTitle_, &w[9]);
        CopyAndStrip(w[11], discTitleNorm_, &w[12]);
    }
    if (s[12] < 0) {
        s[12] = FieldSimilarity(w[9], w[12], trackArtist_, trackArtistNorm_);
        CopyAndStrip(w[9], trackArtist_, &w[10]);
        CopyAndStrip(w[12], trackArtistNorm_, &w[13]);
    }
    if (s[13] < 0) s[13] = FieldSimilarity(w[10], w[13], trackTitle_, trackTitleNorm_);
}

HRESULT CTrackMatcher::ComputeScore() {
    LONG current = 0;
    // With current at 0 neither identifier check can settle the match and the track number bonus
    // is off, so only the texts count.
    if (FAILED(disc_->get_MatchedTrack(&current))) current = 0;

    bool settled = false;
    if (tag_) {
        // The tag's own identifier, or the store identifiers it carries, settle the match at once.
        BSTR tagId = nullptr;
        // The file name, the disc copy and the current track are made into a tag of their own;
        // when its identifier equals the one in the file's tag, the file is this very track.
        if (SUCCEEDED(tag_->get_IdText(&tagId)) && !IsEmpty(tagId) && current != 0) {
            BSTR name = SysAllocString(fileName_ ? fileName_ : u"");
            IPoltTag* built = nullptr;
            if (SUCCEEDED(MakeTagForDiscTrack(name, disc_, current, &built)) && built) {
                BSTR builtId = nullptr;
                const bool same = SUCCEEDED(built->get_IdText(&builtId)) && !IsEmpty(builtId) &&
                                  WcsCmp(builtId, tagId) == 0;
                SysFreeString(builtId);
                built->Release();
                settled = same;
            }
            SysFreeString(name);
        }
        SysFreeString(tagId);
        if (settled) {
            score_ = 100;
            return S_OK;
        }

        OLECHAR idB[kTextBufferChars] = {};  // on the stack: scoring track after track allocates no buffers
        OLECHAR idA[kTextBufferChars] = {};
        {
            LONG storeTrack = 0;
            const HRESULT hr = GetITunesIDs(fileName_ ? fileName_ : u"", tag_, idB,
                                            static_cast<LONG>(kTextBufferChars), idA,
                                            static_cast<LONG>(kTextBufferChars), &storeTrack);
            // The second check needs both halves: the store track must be the current track and
            // the disc's identifier must equal the text in idB.
            if (SUCCEEDED(hr) && !IsEmpty(idB) && storeTrack != 0 && current == storeTrack) {
                BSTR discId = nullptr;
                if (SUCCEEDED(disc_->get_IdText(&discId)) && discId && WcsCmp(discId, idB) == 0) settled = true;
                SysFreeString(discId);
            }
        }
        if (settled) {
            score_ = 100;
            return S_OK;
        }
    }

    ComputeSimilarities();
    const LONG* s = similarity_;
    // The best source wins for each part, so a file with no tag can still score through its
    // folders. The artist may fit either the disc artist or the track artist.
    const LONG artist = std::max({s[0], s[2], s[4], s[6], s[8], s[10], s[11], s[12]});
    const LONG album = std::max({s[1], s[3], s[5], s[7]});
    const LONG title = std::max(s[9], s[13]);
    LONG score = (artist + album + title) / 3;
    // Likenesses of 90, 90 and 60 give 80, and a fitting track number lifts that to 90. A file
    // number of 0 means unknown and earns nothing.
    if (current != 0 && fileTrackNumber_ != 0 && current == fileTrackNumber_) score = std::min<LONG>(score + 10, 100);
    score_ = score;
    return S_OK;
}
