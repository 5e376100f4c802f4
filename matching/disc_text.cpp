/*
 * Decides whether a tag is complete enough and whether a disc's texts occur in a file's path. Path
 * and disc texts go through the same normalisation before a plain substring search, so both sides
 * are compared in one form. Failed reads and empty texts count as no match.
 */
#include "matching/disc_text.h"

#include <string_view>

#include "idl/polt_control_tag.h"
#include "matching/string_helpers.h"
#include "platform/bstr.h"

namespace {

// An empty needle is found in any text, so callers must rule out empty texts first.
bool Contains(const platform::BStr& haystack, const platform::BStr& needle) {
    return haystack.View().find(needle.View()) != std::u16string_view::npos;
}

// NormalizeBstr works on a bare BSTR slot and may replace the string.
void Normalize(platform::BStr& text) {
    BSTR s = text.Detach();
    NormalizeBstr(&s);
    text.Attach(s);
}

}  // namespace

bool IsTagTextComplete(IPoltTag* tag) {
    if (!tag) return false;
    platform::BStr artist, album, title;
    if (FAILED(tag->get_Artist(artist.Out())) || FAILED(tag->get_Album(album.Out())) ||
        FAILED(tag->get_Title(title.Out())))
        return false;
    return !artist.Empty() && !album.Empty() && !title.Empty();
}

bool IsDiscTextInFilename(const OLECHAR* shortPath, IPoltDisc* disc) {
    if (!disc) return false;
    platform::BStr album, artist, title, trackArtist;
    if (FAILED(disc->get_Title(album.Out())) || FAILED(disc->get_Artist(artist.Out())) ||
        FAILED(disc->GetTrackTitle(1, title.Out())))
        return false;
    IPoltTrack* track = nullptr;
    // The track artist is optional: if it can't be read, it stays empty and only the disc artist
    // counts.
    if (SUCCEEDED(disc->GetTrack(1, &track)) && track) {
        if (FAILED(track->get_Artist(trackArtist.Out()))) trackArtist.Reset();
        track->Release();
    }
    if (artist.Empty() || album.Empty() || title.Empty()) return false;

    platform::BStr path(shortPath ? shortPath : u"");
    if (!path.Get()) return false;
    Normalize(path);
    Normalize(artist);
    Normalize(album);
    Normalize(title);
    if (!trackArtist.Empty()) Normalize(trackArtist);
    // Checked again because normalising can leave nothing of a text; a null shortPath also ends
    // here, as an empty path.
    if (path.Empty() || artist.Empty() || album.Empty() || title.Empty()) return false;

    // The track artist helps where the disc artist is not in the path, as on a compilation filed
    // under its performers.
    const bool artistFound = Contains(path, artist) || (!trackArtist.Empty() && Contains(path, trackArtist));
    return artistFound && Contains(path, album) && Contains(path, title);
}

bool IsDiscNameInFilename(const OLECHAR* shortPath, IPoltDisc* disc) {
    if (!shortPath || !disc) return false;
    platform::BStr album;
    if (FAILED(disc->get_Title(album.Out())) || album.Empty()) return false;
    platform::BStr path(shortPath);
    if (!path.Get()) return false;
    Normalize(path);
    Normalize(album);
    return !album.Empty() && Contains(path, album);
}

void ReplaceSeparatorsWithSpaces(BSTR text) {
    if (!text) return;
    // Changes units in place, so the BSTR's length stays the same: "a_b-c" becomes "a b c".
    for (UINT i = 0, n = SysStringLen(text); i < n && text[i]; ++i)
        if (text[i] == u'_' || text[i] == u'-') text[i] = u' ';
}
