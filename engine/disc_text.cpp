/*
 * Tests whether a tag has all its main texts and whether a path contains a disc's artist, album
 * and first track title. Texts are fetched into owning Text holders, normalized alike and then
 * searched for as substrings; a failed read of a required text or an empty one makes the answer
 * false.
 */
#include "engine/disc_text.h"

#include <string_view>

#include "idl/polt_control_tag.h"
#include "matching/string_helpers.h"

namespace {

// Owns a BSTR for the length of a test.
struct Text {
    // Getters write straight into this pointer, so it must be null when passed or the old string
    // leaks.
    BSTR s = nullptr;
    ~Text() { SysFreeString(s); }
    bool empty() const { return SysStringLen(s) == 0; }
    std::u16string_view view() const { return {s ? s : u"", SysStringLen(s)}; }
};

bool Contains(const Text& haystack, const Text& needle) {
    // An empty needle is found in any text, so callers rule out empty ones first.
    return haystack.view().find(needle.view()) != std::u16string_view::npos;
}

}  // namespace

bool IsTagTextComplete(IPoltTag* tag) {
    if (!tag) return false;
    Text artist, album, title;
    if (FAILED(tag->get_Artist(&artist.s)) || FAILED(tag->get_Album(&album.s)) || FAILED(tag->get_Title(&title.s)))
        return false;
    return !artist.empty() && !album.empty() && !title.empty();
}

bool IsDiscTextInFilename(const OLECHAR* shortPath, IPoltDisc* disc) {
    if (!disc) return false;
    Text album, artist, title, trackArtist;
    if (FAILED(disc->get_Title(&album.s)) || FAILED(disc->get_Artist(&artist.s)) ||
        FAILED(disc->GetTrackTitle(1, &title.s)))
        return false;
    IPoltTrack* track = nullptr;
    if (SUCCEEDED(disc->GetTrack(1, &track)) && track) {
        if (FAILED(track->get_Artist(&trackArtist.s))) {
            SysFreeString(trackArtist.s);
            trackArtist.s = nullptr;
        }
        track->Release();
    }
    if (artist.empty() || album.empty() || title.empty()) return false;

    Text path;
    path.s = SysAllocString(shortPath ? shortPath : u"");
    if (!path.s) return false;
    NormalizeBstr(&path.s);
    NormalizeBstr(&artist.s);
    NormalizeBstr(&album.s);
    NormalizeBstr(&title.s);
    if (!trackArtist.empty()) NormalizeBstr(&trackArtist.s);
    // Checked again because normalizing can leave nothing of a text.
    if (path.empty() || artist.empty() || album.empty() || title.empty()) return false;

    const bool artistFound = Contains(path, artist) || (!trackArtist.empty() && Contains(path, trackArtist));
    return artistFound && Contains(path, album) && Contains(path, title);
}
