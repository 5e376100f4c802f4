// CPoltFileInfo: score against the matched disc, confidence, best track of a disc and the cached sort keys.
#include <algorithm>
#include <cstring>

#include "component/control_object.h"
#include "component/tag_copy.h"
#include "idl/polt_control.h"
#include "matching/string_helpers.h"
#include "matching/track_matcher.h"
#include "results/com_util.h"
#include "results/fileinfo.h"

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// Work buffer of the folder key: at most 259 characters are kept.
constexpr UINT kFolderKeyLimit = 259;

// Index of the last path separator, or `len` when there is none.
UINT LastSeparator(const WCHAR* text, UINT len) {
    // Walks down from the end with i - 1 as the index, so the unsigned counter stops at 0 instead
    // of wrapping. With separators at indexes 2 and 4 the result is 4. An empty text returns 0,
    // which equals `len` and so also means none.
    for (UINT i = len; i > 0; --i)
        if (IsPathSeparator(text[i - 1])) return i - 1;
    return len;
}

// The file name the track matcher parses (it takes the copy): empty when filename parsing is off.
BSTR NameForMatcher(LONG options, BSTR filename) {
    // Both branches allocate a new string, because the matcher takes ownership and must not be
    // handed the buffer that filename_ owns.
    return (options & kOptionDisableFilenameParsing) ? SysAllocString(u"")
                                                      : SysAllocStringLen(filename, SysStringLen(filename));
}

// Puts `fallback` into a text of `tag` that reads empty (an empty fallback leaves it alone).
HRESULT FillEmptyText(IPoltTag* tag, HRESULT (STDMETHODCALLTYPE IPoltTag::*get)(BSTR*),
                      HRESULT (STDMETHODCALLTYPE IPoltTag::*put)(BSTR), BSTR fallback) {
    platform::BStr text;
    HRESULT hr = (tag->*get)(text.Out());
    if (FAILED(hr)) return hr;
    // A text that is already there wins; the setter runs only when the tag has nothing and the
    // fallback has something.
    if (text.Empty() && SysStringLen(fallback) > 0) {
        hr = (tag->*put)(fallback);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace

HRESULT CPoltFileInfo::GetTagForScore(IPoltTag** tag) {
    if (!tag) return E_POINTER;
    *tag = nullptr;
    // The caller gets a new tag object of its own, so filling gaps below changes this copy and not
    // origTag_.
    HRESULT hr = CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(tag));
    if (FAILED(hr)) return hr;
    if (!*tag) return E_FAIL;
    Guard guard(lock_);
    CopyTag(*tag, origTag_.Get());
    // For this match type the copied tag goes out as it is, without the wfArtist_ and wfTitle_
    // fallbacks. For the other types they fill only an artist or title that reads empty.
    if (matchType_ == MATCH_TYPE_WF) return S_OK;
    hr = FillEmptyText(*tag, &IPoltTag::get_Artist, &IPoltTag::put_Artist, wfArtist_.Get());
    if (FAILED(hr)) return hr;
    return FillEmptyText(*tag, &IPoltTag::get_Title, &IPoltTag::put_Title, wfTitle_.Get());
}

// Computes the score on the first call that has a disc and serves it from scoreCache_ afterwards.
// Without a disc nothing is computed and the caller receives S_OK with the cached value, which may
// still be -1.
HRESULT CPoltFileInfo::GetScore(LONG* score) {
    if (!score) return E_POINTER;
    *score = 0;
    Guard guard(lock_);
    HRESULT hr = S_OK;
    if (scoreCache_ == -1 && disc_) {
        platform::ComPtr<IPoltTag> tag;
        hr = GetTagForScore(&tag);
        if (FAILED(hr)) return hr;
        CTrackMatcher matcher;
        hr = matcher.Init(disc_.Get(), NameForMatcher(options_, filename_.Get()), tag.Get());
        if (FAILED(hr)) return hr;
        // The result lands in a local first, so a failed GetScore leaves scoreCache_ at -1 and the
        // next call tries again.
        LONG fresh = -1;
        hr = matcher.GetScore(&fresh);
        if (FAILED(hr)) return hr;
        scoreCache_ = fresh;
    }
    *score = scoreCache_;
    return hr;
}

HRESULT CPoltFileInfo::IsHighConfidence(bool* flag) {
    if (!flag) return E_POINTER;
    LONG s = 0;
    // Runs before the match type is looked at, so a scoring failure is returned even for the types
    // whose answer does not depend on the score. In that case the flag is not written.
    HRESULT hr = GetScore(&s);
    if (FAILED(hr)) return hr;
    LONG type = 0;
    {
        Guard guard(lock_);
        type = matchType_;
    }
    // Identifier matches ignore the score, the next group needs 80 and the text group needs 90. A
    // score of 85 is therefore high confidence for MATCH_TYPE_WF but not for MATCH_TYPE_TXT.
    switch (type) {
        case MATCH_TYPE_TAGID:
        case MATCH_TYPE_ITUNESID:
            *flag = true;
            break;
        case MATCH_TYPE_WF_HINT:
        case MATCH_TYPE_WF:
        case MATCH_TYPE_TXT_ON_WF:
            *flag = s >= 80;
            break;
        case MATCH_TYPE_TXT_HINT:
        case MATCH_TYPE_TXT:
        case MATCH_TYPE_WF_TXT_HINT:
        case MATCH_TYPE_WF_TXT:
        case MATCH_TYPE_ALBUM_AND_TITLE:
        case MATCH_TYPE_TXT_ALBUM_LEVEL:
        case MATCH_TYPE_UNKNOWN:
            *flag = s >= 90;
            break;
        case MATCH_TYPE_NONE:
            *flag = false;
            break;
        default:  // album-associated and unknown values keep the caller's value
            break;
    }
    return hr;
}

// Tries the track number guessed from the file name and tag first, and scores the other tracks
// only if that guess falls short of 100. The outputs are written at the very end, so any failure
// leaves them untouched.
HRESULT CPoltFileInfo::GetBestTrackNumForDisc(IPoltDisc* disc, LONG* track, LONG* score) {
    if (!disc) return E_INVALIDARG;
    if (!track || !score) return E_POINTER;
    LONG bestTrack = 0;
    LONG bestScore = 0;
    // Held for the whole scan so that options, file name and tag come from one state of the
    // record; GetTagForScore locks again, which the recursive mutex allows.
    Guard guard(lock_);
    LONG count = 0;
    HRESULT hr = disc->get_TrackCount(&count);
    if (FAILED(hr)) return hr;
    if (count <= 0) return E_INVALIDARG;
    platform::ComPtr<IPoltTag> tag;
    hr = GetTagForScore(&tag);
    if (FAILED(hr)) return hr;
    CTrackMatcher matcher;
    hr = matcher.Init(disc, NameForMatcher(options_, filename_.Get()), tag.Get());
    if (FAILED(hr)) return hr;
    LONG guess = GetTrackNumber(filename_.Get(), origTag_.Get());
    // Track numbers are 1-based. A guess outside 1 to count is dropped, and the loop below then
    // scores every track.
    bool guessed = guess >= 1 && guess <= count;
    if (guessed) {
        hr = matcher.SelectTrack(guess);
        if (FAILED(hr)) return hr;
        LONG s = 0;
        hr = matcher.GetScore(&s);
        if (FAILED(hr)) return hr;
        bestTrack = guess;
        bestScore = s;
    }
    if (!guessed || bestScore < 100) {
        for (LONG n = 1; n <= count; ++n) {
            // The guess was already scored above.
            if (guessed && n == guess) continue;
            hr = matcher.SelectTrack(n);
            if (FAILED(hr)) return hr;
            LONG s = 0;
            hr = matcher.GetScore(&s);
            if (FAILED(hr)) return hr;
            // Strictly greater, so a tie keeps the guess, or else the lowest track number. With
            // guess 5 at 70, track 2 at 70 changes nothing, while track 3 at 85 takes over. If no
            // track was guessed and none scores above 0, the result is track 0 with score 0.
            if (s > bestScore) {
                bestScore = s;
                bestTrack = n;
            }
        }
    }
    *track = bestTrack;
    *score = bestScore;
    return S_OK;
}

// ---- sort keys ------------------------------------------------------------------------------------

void CPoltFileInfo::ComputeSortKey(SortKey which, platform::BStr& key) {
    key.Reset();
    const OLECHAR* name = filename_.Get();
    const UINT len = filename_.Length();
    switch (which) {
        case SortKey::Folder: {
            if (len == 0) return;
            // The separator is looked for in the whole name, so a long name still loses its file part.
            UINT cut = LastSeparator(name, len);
            // Without a separator `cut` equals the length, so the whole name, up to the limit,
            // becomes the key. A separator at index 300 gives the first 259 characters.
            key.Attach(SysAllocStringLen(name, std::min(cut, kFolderKeyLimit)));
            return;
        }
        case SortKey::Album:
            if (tag_ && FAILED(tag_->get_Album(key.Out()))) key.Reset();
            return;
        case SortKey::Artist:
            if (tag_ && FAILED(tag_->get_Artist(key.Out()))) key.Reset();
            // Covers a missing tag, a failed read and an empty artist alike, since all three leave
            // the key empty here.
            if (key.Empty() && !wfArtist_.Empty()) key = wfArtist_;
            return;
        case SortKey::Filename: {
            if (len == 0) return;
            UINT cut = LastSeparator(name, len);
            // A separator at index 4 of a 10-character name gives start 5 and a 5-character key. A
            // name that ends in a separator gives an empty key.
            UINT start = cut == len ? 0 : cut + 1;
            key.Attach(SysAllocStringLen(name + start, len - start));
            return;
        }
    }
}

HRESULT CPoltFileInfo::GetSortKey(SortKey which, WCHAR* buffer, LONG size) {
    if (!buffer) return E_POINTER;
    if (size < 1) return E_INVALIDARG;
    Guard guard(lock_);
    platform::BStr* key = nullptr;
    switch (which) {
        case SortKey::Folder: key = &sortFolder_; break;
        case SortKey::Album: key = &sortAlbum_; break;
        case SortKey::Artist: key = &sortArtist_; break;
        case SortKey::Filename: key = &sortFilename_; break;
    }
    // An empty key doubles as "not computed yet", so a key that comes out empty is computed again
    // on each call. A filled key is reused without looking at the file name or tag again.
    if (key->Empty()) ComputeSortKey(which, *key);
    const UINT len = key->Length();
    // The buffer is not touched in this case although the call succeeds, so callers must
    // initialise it themselves.
    if (len == 0) return S_OK;
    const OLECHAR* text = key->Get();
    // Clears the full `size` characters, not just the part used, so `size` must be the real
    // capacity of the buffer in characters.
    std::memset(buffer, 0, sizeof(WCHAR) * static_cast<size_t>(size));
    // The key stops at an embedded NUL, as a formatted copy would.
    UINT n = 0;
    while (n < len && text[n] != 0 && n + 1 < static_cast<UINT>(size)) ++n;
    // At most size - 1 characters are copied: a 10-character key in a buffer of 5 gives 4
    // characters and the terminator.
    std::copy(text, text + n, buffer);
    buffer[size - 1] = 0;
    return S_OK;
}

HRESULT CPoltFileInfo::get_SortFolder(WCHAR* buffer, LONG size) { return GetSortKey(SortKey::Folder, buffer, size); }
HRESULT CPoltFileInfo::get_SortAlbum(WCHAR* buffer, LONG size) { return GetSortKey(SortKey::Album, buffer, size); }
HRESULT CPoltFileInfo::get_SortArtist(WCHAR* buffer, LONG size) { return GetSortKey(SortKey::Artist, buffer, size); }
HRESULT CPoltFileInfo::get_SortFilename(WCHAR* buffer, LONG size) { return GetSortKey(SortKey::Filename, buffer, size); }
