/*
 * Turns the texts of a disc track, a tag and a file name into a distance from 0 to 100 and decides
 * from it whether a match is good enough. DiscTexts::Read gathers and normalises the texts,
 * Distance compares two of them, and the two track distances average an artist, an album and a
 * title part with equal weight before WithTrackBonus looks at the track number. A part with no
 * text to compare counts as 100, so missing data pushes a match away. IsMatchAcceptable picks the
 * tag or the file measure and applies its limit.
 */
#include "matching/text_distance.h"

#include <algorithm>

#include "idl/polt_control_tag.h"
#include "matching/disc_text.h"
#include "matching/similarity.h"
#include "matching/string_helpers.h"
#include "platform/oleauto.h"
#include "platform/text.h"

namespace {

constexpr ULONG kFar = 100;

// A BSTR read from the component; null reads as empty.
struct Text {
    BSTR s = nullptr;
    // Frees whatever a getter stored, so the early returns in DiscTexts::Read need no cleanup. A
    // filled Text must not be copied, since both copies would free the same string.
    ~Text() { SysFreeString(s); }
    bool Empty() const { return !s || !s[0]; }
    size_t Length() const { return SysStringLen(s); }
    const OLECHAR* Get() const { return s ? s : u""; }
};

// Edit-distance percentage of two normalised texts; an empty text has nothing in common with anything.
ULONG Distance(const Text& a, const OLECHAR* b) {
    // Two empty texts also give 100, not 0, so two missing titles never look like a perfect match.
    if (a.Empty() || !b || !b[0]) return kFar;
    return std::min<ULONG>(StrEditDistancePercentW(a.Get(), b), kFar);
}
ULONG Distance(const Text& a, const Text& b) { return Distance(a, b.Get()); }

bool Contains(const Text& haystack, const Text& needle) {
    return !needle.Empty() && !haystack.Empty() && WcsStr(haystack.Get(), needle.Get()) != nullptr;
}

// 10 when the file text holds the component's text (both at least 4 characters), else their distance.
ULONG FileTextPart(const Text& fileText, const Text& text) {
    // Containment is asked first because a short title inside a long path has a large edit
    // distance although it is good evidence. A text such as "abc" fails the length test and gets
    // the plain distance.
    if (Contains(fileText, text) && fileText.Length() >= 4 && text.Length() >= 4) return 10;
    return Distance(fileText, text);
}

// The texts both distances read, in their order; a failing read stops the rest.
struct DiscTexts {
    Text discArtist, tagArtist, discTitle, tagAlbum, trackTitle, tagTitle, trackArtist;
    LONG currentTrack = 0;

    bool Read(IPoltDisc* disc, LONG track, IPoltTag* tag) {
        if (FAILED(disc->get_Artist(&discArtist.s))) return false;
        if (tag && FAILED(tag->get_Artist(&tagArtist.s))) return false;
        if (FAILED(disc->get_Title(&discTitle.s))) return false;
        if (tag && FAILED(tag->get_Album(&tagAlbum.s))) return false;
        if (FAILED(disc->GetTrackTitle(track, &trackTitle.s))) return false;
        if (tag && FAILED(tag->get_Title(&tagTitle.s))) return false;
        IPoltTrack* trackObject = nullptr;
        if (SUCCEEDED(disc->GetTrack(track, &trackObject)) && trackObject) {
            // The track artist is optional: when it cannot be read it stays null and the read goes
            // on, while a failing title read ends it.
            if (FAILED(trackObject->get_Artist(&trackArtist.s))) {
                SysFreeString(trackArtist.s);
                trackArtist.s = nullptr;
            }
            trackObject->Release();
        }
        if (FAILED(disc->get_MatchedTrack(&currentTrack))) return false;
        for (Text* t : {&discArtist, &tagArtist, &discTitle, &tagAlbum, &trackTitle, &tagTitle, &trackArtist})
            NormalizeBstr(&t->s);
        return true;
    }
};

// Ten points closer when the file's own track number is the track being scored (both known).
ULONG WithTrackBonus(ULONG d, LONG track, const OLECHAR* fileText, IPoltTag* tag) {
    const LONG fileTrack = GetTrackNumber(fileText, tag);
    // The small case is split off because the unsigned subtraction would wrap: 17 becomes 7, but 6
    // becomes 0.
    if (track != 0 && fileTrack != 0 && fileTrack == track) return d < 10 ? 0 : d - 10;
    return d;
}

// The album after a leading artist and one more character, when the album starts with that artist.
const OLECHAR* AlbumAfterArtist(const Text& album, const Text& artist) {
    // The album must be longer than the artist, so skipping one more character lands at most on
    // the terminator. Artist "abc" and album "abc-" give an empty text, which Distance scores as
    // 100.
    if (artist.Empty() || album.Length() <= artist.Length()) return nullptr;
    if (WcsNCmp(album.Get(), artist.Get(), artist.Length()) != 0) return nullptr;
    return album.Get() + artist.Length() + 1;
}

}  // namespace

ULONG GetTagTextDistance(IPoltDisc* disc, LONG track, const OLECHAR* fileText, IPoltTag* tag) {
    if (!disc || !tag) return kFar;
    DiscTexts t;
    if (!t.Read(disc, track, tag)) return kFar;

    ULONG artist = Distance(t.tagArtist, t.discArtist);
    if (!t.trackArtist.Empty()) artist = std::min(artist, Distance(t.tagArtist, t.trackArtist));

    const OLECHAR* stripped = AlbumAfterArtist(t.tagAlbum, t.discArtist);
    if (!stripped) stripped = AlbumAfterArtist(t.tagAlbum, t.trackArtist);
    // With disc artist "abc", a tag album "abc xyz" is also compared as "xyz". The smaller of the
    // two distances counts, so the stripping can only help.
    const ULONG d1 = stripped ? Distance(t.discTitle, stripped) : kFar;
    const ULONG album = std::min(d1, Distance(t.discTitle, t.tagAlbum));

    const ULONG title = Distance(t.trackTitle, t.tagTitle);
    return WithTrackBonus((artist + album + title) / 3, track, fileText, tag);
}

ULONG GetDiscTagDistance(IPoltDisc* disc, IPoltTag* tag) {
    if (!disc || !tag) return kFar;
    Text title, album;
    if (FAILED(disc->get_Title(&title.s)) || title.Empty()) return kFar;
    if (FAILED(tag->get_Album(&album.s)) || album.Empty()) return kFar;
    NormalizeBstr(&title.s);
    NormalizeBstr(&album.s);
    return Distance(title, album);
}

ULONG GetFileTextDistance(IPoltDisc* disc, LONG track, const OLECHAR* fileText, IPoltTag* tag) {
    if (!disc || !fileText) return kFar;
    DiscTexts t;
    if (!t.Read(disc, track, tag)) return kFar;
    Text f;
    f.s = SysAllocString(fileText);
    NormalizeBstr(&f.s);
    const bool haveFile = !f.Empty();

    ULONG artist1 = kFar, artist2 = kFar;
    // The file text stands in only for a text the tag lacks. A tag artist that disagrees is not
    // rescued by a fitting file name; album and title below follow the same rule.
    if (t.tagArtist.Empty()) {
        if (haveFile) {
            artist1 = FileTextPart(f, t.discArtist);
            if (!t.trackArtist.Empty()) artist2 = FileTextPart(f, t.trackArtist);
        }
    } else {
        artist1 = Distance(t.tagArtist, t.discArtist);
        if (!t.trackArtist.Empty()) artist2 = Distance(t.tagArtist, t.trackArtist);
    }
    ULONG album = kFar;
    if (!t.discTitle.Empty()) {
        if (!t.tagAlbum.Empty())
            album = Distance(t.tagAlbum, t.discTitle);
        else if (haveFile)
            album = FileTextPart(f, t.discTitle);
    }
    ULONG title = kFar;
    if (!t.trackTitle.Empty()) {
        if (!t.tagTitle.Empty())
            title = Distance(t.tagTitle, t.trackTitle);
        else if (haveFile)
            title = FileTextPart(f, t.trackTitle);
    }
    // With no tag texts, a disc without a title and a file text holding both artist and track
    // title, this is (10 + 100 + 10) / 3 = 40, still under the file limit in IsMatchAcceptable.
    return WithTrackBonus((std::min(artist1, artist2) + album + title) / 3, track, fileText, tag);
}

bool IsMatchAcceptable(IPoltDisc* disc, IPoltTag* tag, const OLECHAR* fileText) {
    if (!disc) return false;
    LONG current = 0;
    if (FAILED(disc->get_MatchedTrack(&current))) return false;
    bool accepted;
    // A complete tag is held to the stricter limit. Track bonus aside, parts of 0, 0 and 74
    // average 24 and pass, while 0, 0 and 75 give 25 and leave the decision to the file name
    // check.
    if (IsTagTextComplete(tag))
        accepted = GetTagTextDistance(disc, current, fileText, tag) < 25;
    else
        accepted = GetFileTextDistance(disc, current, fileText, tag) < 50;
    return accepted || IsDiscTextInFilename(fileText, disc);
}

bool IsSimilarText(BSTR a, BSTR b) {
    OLECHAR* normA = nullptr;
    OLECHAR* normB = nullptr;
    bool similar = false;
    if (AllocTextBuffer(&normA) && AllocTextBuffer(&normB)) {
        // The buffers start zero-filled, so a null or empty text, or one that fails to normalise,
        // is compared as an empty one.
        NormalizeTextToBuffer(a, normA, kTextBufferChars);
        NormalizeTextToBuffer(b, normB, kTextBufferChars);
        similar = StrEditDistancePercentW(normA, normB) < 30;
    }
    FreeTextBuffer(&normA);
    FreeTextBuffer(&normB);
    SysFreeString(a);
    SysFreeString(b);
    return similar;
}
