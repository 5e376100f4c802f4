/*
 * Picks one disc out of a candidate list by comparing the discs' texts with the file's path and
 * tag. The Select functions check their arguments, get a 1-based index from one of the index
 * finders (0 means none) and let GetFullCandidate turn that index into the manager's full disc.
 * The finders measure each candidate by its track 1 through TrackDistance. No state is kept
 * between calls, and each step reads the list again through GetDisc, so an index is good only
 * while the list keeps its order.
 */
#include "engine/disc_choice.h"

#include <utility>
#include <vector>

#include "component/disc_ops.h"
#include "idl/manager.h"
#include "idl/polt_control_disc.h"
#include "matching/disc_text.h"
#include "matching/string_helpers.h"
#include "matching/text_distance.h"
#include "platform/comptr.h"
#include "platform/filefind.h"
#include "platform/text.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// Start value for the minimum searches. It lies above the 0 to 100 range of distances, so the
// first measured text beats it.
constexpr ULONG kNoDistance = 1000;
constexpr size_t kPathChars = 260;  // MAX_PATH: the folder count works on paths of this size

// Track `track` of the disc against the file: the tag's texts for a complete tag, else the file text.
ULONG TrackDistance(IPoltDisc* disc, LONG track, const OLECHAR* fileText, IPoltTag* tag, bool complete) {
    // Callers work out `complete` once before their loop and pass it in, so all candidates of one
    // search are measured on the same scale and their distances can be compared.
    return complete ? GetTagTextDistance(disc, track, fileText, tag) : GetFileTextDistance(disc, track, fileText, tag);
}

LONG MatchedTrack(IPoltDisc* disc) {
    LONG m = 0;
    // A failed read counts as 0, the same as no matched track, so it can never equal a wanted
    // track number other than 0.
    if (FAILED(disc->get_MatchedTrack(&m))) m = 0;
    return m;
}

// Whether the disc's "track_count" admits an album of n files with `missing` or `extra` files; an
// empty or unreadable value admits any.
bool TrackCountFits(IPoltDisc* disc, LONG n, LONG missing, LONG extra) {
    BStr name(u"track_count"), value;
    if (!name.Get() || FAILED(disc->GetNamedValue(0, name.Get(), value.Out())) || value.Empty()) return true;
    const LONG t = WcsToI(value.Get());
    if (t == n) return true;
    // 64-bit differences: both counts come from outside.
    const long long diff = static_cast<long long>(t) - n;
    // A positive difference means the album has more tracks than there are files. With n = 10,
    // missing = 2 and extra = 1, a count of 12 fits (2 <= 2) and 13 does not; 9 fits (1 <= 1) and
    // 8 does not.
    return diff > 0 ? diff <= missing : -diff <= extra;
}

LONG ListCount(IPoltDiscs* discs) {
    LONG count = 0;
    // A null list, a failed read and a negative count all become 0, so loops from 1 to the count
    // simply do not run.
    if (!discs || FAILED(discs->get_Count(&count)) || count < 0) return 0;
    return count;
}

// Artist and track 1 title of the list's disc i; an unreadable disc or text leaves them empty.
void ReadVoteTexts(IPoltDiscs* discs, LONG i, BStr* artist, BStr* title) {
    ComPtr<IPoltDisc> disc;
    if (FAILED(discs->GetDisc(i, &disc)) || !disc) return;
    // Reset drops whatever a failed getter left behind, so the vote sees an empty text and ignores
    // it.
    if (FAILED(disc->get_Artist(artist->Out()))) artist->Reset();
    if (FAILED(disc->GetTrackTitle(1, title->Out()))) title->Reset();
    ComPtr<IPoltTrack> track;
    BStr trackArtist;
    // A track artist takes the place of the disc artist here just as in the single-disc branch of
    // GetDiscArtistAndTitle, so both branches answer with the same kind of artist.
    if (SUCCEEDED(disc->GetTrack(1, &track)) && track && SUCCEEDED(track->get_Artist(trackArtist.Out())) &&
        !trackArtist.Empty())
        *artist = std::move(trackArtist);
}

}  // namespace

HRESULT GetFullCandidate(IPOLTFonolixManager3* manager, IPoltDiscs* discs, LONG index, IPoltDisc** disc,
                         LONG* trackNum) {
    if (!discs) return E_INVALIDARG;
    if (!disc || !trackNum) return E_POINTER;
    *disc = nullptr;
    ComPtr<IPoltDisc> candidate;
    HRESULT hr = discs->GetDisc(index, &candidate);
    if (FAILED(hr)) return hr;
    // Success without a disc: *trackNum is not written on this path, which is why the callers set
    // it to 0 beforehand.
    if (!candidate) return S_OK;
    ComPtr<IPoltDisc> full;
    // Only a call that succeeds without delivering a disc is repeated; a failure returns at once.
    // After four empty answers `full` is still null and the function can return S_OK with a null
    // disc.
    for (int attempt = 0; attempt < 4 && !full; ++attempt) {
        hr = manager ? manager->GetFullDisc(candidate.Get(), &full) : E_POINTER;
        if (FAILED(hr)) return hr;
    }
    // The matched track comes from the list's own candidate, not from the full disc. If this read
    // fails, `full` is released by its ComPtr and *disc stays null.
    hr = candidate->get_MatchedTrack(trackNum);
    if (SUCCEEDED(hr)) *disc = full.Detach();
    return hr;
}

HRESULT SelectDiscByTrackCount(IPOLTFonolixManager3* manager, IPoltDiscs* discs, LONG trackCount, LONG missing,
                               LONG extra, const OLECHAR* shortPath, IPoltTag* tag, IPoltDisc** disc,
                               LONG* trackNum, LONG* score) {
    if (!discs) return E_INVALIDARG;
    if (!disc || !trackNum) return E_POINTER;
    *disc = nullptr;
    *trackNum = 0;
    const LONG i = FindBestDiscIndex(discs, trackCount, missing, extra, shortPath, tag, score);
    // List indexes start at 1, so 0 is free to mean that no candidate qualified.
    if (i == 0) return E_FAIL;
    return GetFullCandidate(manager, discs, i, disc, trackNum);
}

HRESULT SelectDiscByFilename(IPOLTFonolixManager3* manager, IPoltDiscs* discs, const OLECHAR* shortPath,
                             IPoltTag* tag, IPoltDisc** disc, LONG* trackNum) {
    if (!discs) return E_INVALIDARG;
    if (!disc || !trackNum) return E_POINTER;
    *disc = nullptr;
    *trackNum = 0;
    const LONG i = FindDiscIndexByFilename(discs, shortPath, tag);
    if (i == 0) return E_FAIL;
    return GetFullCandidate(manager, discs, i, disc, trackNum);
}

HRESULT SelectDiscInBothLists(IPOLTFonolixManager3* manager, const OLECHAR* shortPath, IPoltTag* tag, IPoltDiscs* a,
                              IPoltDiscs* b, IPoltDisc** disc) {
    if (!a || !b) return E_INVALIDARG;
    if (!disc) return E_POINTER;
    *disc = nullptr;
    const LONG countA = ListCount(a);
    // `a` is tested before `b`, so two empty lists give E_FAIL and not the S_OK of an empty `b`.
    if (countA == 0) return E_FAIL;
    const LONG countB = ListCount(b);
    if (countB == 0) return S_OK;
    std::vector<LONG> candidates;
    // Collects the indexes in `a` whose album also occurs in `b`. The break enters an index once
    // even if `b` holds the album several times: if `b` has the albums of discs 1 and 3,
    // candidates is {1, 3}. Discs that cannot be read are skipped.
    for (LONG i = 1; i <= countA; ++i) {
        ComPtr<IPoltDisc> discA;
        if (FAILED(a->GetDisc(i, &discA)) || !discA) continue;
        for (LONG j = 1; j <= countB; ++j) {
            ComPtr<IPoltDisc> discB;
            if (SUCCEEDED(b->GetDisc(j, &discB)) && discB && IsSameDisc(discA.Get(), discB.Get(), 0)) {
                candidates.push_back(i);
                break;
            }
        }
    }
    if (candidates.empty()) return E_FAIL;
    // A single shared album is taken without looking at its texts. Among several the distance only
    // ranks them, since noLimit lifts the 25 or 50 cut-off.
    const LONG index = candidates.size() == 1
                           ? candidates[0]
                           : FindClosestDiscIndex(a, shortPath, tag, static_cast<LONG>(candidates.size()),
                                                  candidates.data(), true);
    if (index == 0) return E_FAIL;
    // GetFullCandidate insists on a track pointer; the value is dropped because this function
    // reports only the disc.
    LONG track = 0;
    return GetFullCandidate(manager, a, index, disc, &track);
}

bool IsDiscInDiscList(IPoltDisc* disc, IPoltDiscs* discs) {
    if (!disc || !discs) return false;
    BStr id;
    if (FAILED(disc->get_IdText(id.Out()))) return false;
    const LONG count = ListCount(discs);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltDisc> other;
        // An entry that cannot be read is passed over, so it does not hide a match further down
        // the list.
        if (SUCCEEDED(discs->GetDisc(i, &other)) && other && IsSameDisc(disc, other.Get(), 0)) return true;
    }
    return false;
}

LONG FindBestDiscIndex(IPoltDiscs* discs, LONG trackCount, LONG missing, LONG extra, const OLECHAR* shortPath,
                       IPoltTag* tag, LONG* score) {
    if (!discs) return 0;
    const bool complete = IsTagTextComplete(tag);
    // 0 stands for a file that names no track; the track tests below then let every disc pass.
    const LONG wanted = GetTrackNumber(shortPath, tag);

    // A file named after the first candidate's artist, album and title needs no scan.
    if (!complete) {
        ComPtr<IPoltDisc> first;
        // A failed read of disc 1 ends the whole search with 0, while a null disc 1 only skips the
        // shortcut.
        if (FAILED(discs->GetDisc(1, &first))) return 0;
        if (first && IsDiscTextInFilename(shortPath, first.Get()) &&
            (wanted == 0 || MatchedTrack(first.Get()) == wanted)) {
            // A fixed score, not a measured distance. The shortcut also skips the track count
            // filter, so a disc can be returned here whatever its "track_count" says.
            if (score) *score = 10;
            return 1;
        }
    }

    // Starting cut-off, raised by 5 when a track count filters the list; the same 5 comes off the
    // score at the end. A complete tag with a track count thus starts at 30, and a disc at
    // distance 28 is accepted with score 23.
    ULONG limit = complete ? 25 : 50;
    if (trackCount != 0) limit += 5;
    LONG count = 0;
    if (FAILED(discs->get_Count(&count))) return 0;

    LONG best = 0, bestTrack = 0;
    ULONG bestDistance = 0;
    // From the back, replacing on equal distances, so the front one of equals wins.
    for (LONG i = count; i >= 1; --i) {
        ComPtr<IPoltDisc> disc;
        // A failed read stops the scan but keeps the best found so far; since the scan runs
        // backwards, the discs nearer the front then go unmeasured.
        if (FAILED(discs->GetDisc(i, &disc))) break;
        if (!disc) continue;
        const LONG m = MatchedTrack(disc.Get());
        if (trackCount != 0 && !TrackCountFits(disc.Get(), trackCount, missing, extra)) continue;
        const ULONG d = TrackDistance(disc.Get(), 1, shortPath, tag, complete);
        // Equal distances must pass this test for the front disc to win. With distances 20, 12, 12
        // for discs 1 to 3, disc 3 is taken first, disc 2 replaces it, and disc 1 fails at 20 >
        // 12, so the result is 2.
        if (d > limit) continue;
        // A best that has the wanted track gives way only to another with that track.
        if (best == 0 || wanted == 0 || m == wanted || bestTrack != wanted) {
            best = i;
            bestTrack = m;
            bestDistance = d;
            // The limit shrinks only when a disc is taken. If track 4 is wanted and the best has
            // it at distance 20, a disc matched on track 2 at distance 10 is passed over and the
            // limit stays 20.
            limit = d;
        }
    }
    if (best == 0) return 0;
    // The distance is unsigned, so values below 5 are set to 0 instead of wrapping round to a huge
    // score.
    if (trackCount != 0) bestDistance = bestDistance < 5 ? 0 : bestDistance - 5;
    if (score) *score = static_cast<LONG>(bestDistance);
    return best;
}

LONG FindDiscIndexByFilename(IPoltDiscs* discs, const OLECHAR* shortPath, IPoltTag* tag) {
    LONG count = 0;
    if (!discs || FAILED(discs->get_Count(&count)) || count <= 0) return 0;
    std::vector<LONG> candidates;
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltDisc> disc;
        if (SUCCEEDED(discs->GetDisc(i, &disc)) && disc && IsDiscTextInFilename(shortPath, disc.Get()))
            candidates.push_back(i);
    }
    // Second pass, run only when the path names no disc at all. It goes by the tag alone: distance
    // 4 qualifies, 5 does not.
    if (candidates.empty() && IsTagTextComplete(tag)) {
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IPoltDisc> disc;
            if (SUCCEEDED(discs->GetDisc(i, &disc)) && disc && GetDiscTagDistance(disc.Get(), tag) < 5)
                candidates.push_back(i);
        }
    }
    if (candidates.empty()) return 0;
    if (candidates.size() == 1) return candidates[0];
    // The candidates have already qualified, so the distance only has to rank them and no limit
    // applies.
    return FindClosestDiscIndex(discs, shortPath, tag, static_cast<LONG>(candidates.size()), candidates.data(), true);
}

LONG FindClosestDiscIndex(IPoltDiscs* discs, const OLECHAR* shortPath, IPoltTag* tag, LONG count,
                          const LONG* indexes, bool noLimit) {
    if (!discs) return 0;
    std::vector<LONG> all;
    // Without a usable index array the whole list is searched. `indexes` then points into `all`,
    // which therefore has to live until the loop is done.
    if (count <= 0 || !indexes) {
        LONG n = 0;
        if (FAILED(discs->get_Count(&n))) return 0;
        for (LONG i = 1; i <= n; ++i) all.push_back(i);
        indexes = all.data();
        count = n;
    }
    const bool complete = IsTagTextComplete(tag);
    ULONG best = noLimit ? kNoDistance : (complete ? 25 : 50);
    LONG bestIndex = 0;
    for (LONG k = 0; k < count; ++k) {
        ComPtr<IPoltDisc> disc;
        if (FAILED(discs->GetDisc(indexes[k], &disc)) || !disc) continue;
        const ULONG d = TrackDistance(disc.Get(), 1, shortPath, tag, complete);
        // Strictly less, so the first of equals stays and the starting limit itself is refused:
        // with a complete tag 24 is accepted and 25 is not. FindBestDiscIndex differs here, as it
        // accepts a distance equal to its limit.
        if (d < best) {
            best = d;
            bestIndex = indexes[k];
        }
    }
    return bestIndex;
}

HRESULT InferTrackNumFromText(const OLECHAR* fileText, IPoltTag* tag, IPoltDisc* disc, LONG* track) {
    if (!disc) return E_INVALIDARG;
    if (!track) return E_POINTER;
    LONG m = 0;
    HRESULT hr = disc->get_MatchedTrack(&m);
    if (FAILED(hr)) return hr;
    // A track already matched settles the question, and no text is compared.
    if (m != 0) {
        *track = m;
        return S_OK;
    }
    const bool complete = IsTagTextComplete(tag);
    LONG t = 0;
    hr = disc->get_TrackCount(&t);
    if (FAILED(hr)) return hr;
    ULONG best = kNoDistance;
    LONG chosen = 0;
    for (LONG k = 1; k <= t; ++k) {
        const ULONG d = TrackDistance(disc, k, fileText, tag, complete);
        // Ties go to the lower track number: distances 40, 15, 15 choose track 2.
        if (d < best) {
            best = d;
            chosen = k;
        }
    }
    // Reached with 0 when the disc has no tracks or none measured below 1000. *track is left
    // unwritten then, as on the other failures.
    if (chosen == 0) return E_FAIL;
    *track = chosen;
    return S_OK;
}

HRESULT GetDiscArtistAndTitle(IPoltDisc* disc, IPoltDiscs* discs, BStr* artist, BStr* title) {
    if (!disc && !discs) return E_INVALIDARG;
    if (!artist || !title) return E_POINTER;
    // Emptied first, so an early return never leaves a caller's old texts in place.
    artist->Reset();
    title->Reset();
    if (disc) {
        HRESULT hr = disc->get_Artist(artist->Out());
        if (FAILED(hr)) return hr;
        LONG t = 0;
        hr = disc->get_TrackCount(&t);
        if (FAILED(hr)) return hr;
        LONG k = 1;
        // A one-track disc leaves no choice, so track 1 is used without asking for the matched
        // track. With any other count the matched track is passed on as it is, 0 included.
        if (t != 1) {
            hr = disc->get_MatchedTrack(&k);
            if (FAILED(hr)) return hr;
        }
        ComPtr<IPoltTrack> track;
        hr = disc->GetTrack(k, &track);
        if (FAILED(hr)) return hr;
        // Still a success: the disc artist is set and the title stays empty.
        if (!track) return S_OK;
        hr = track->get_Title(title->Out());
        if (FAILED(hr)) return hr;
        BStr trackArtist;
        hr = track->get_Artist(trackArtist.Out());
        if (FAILED(hr)) return hr;
        if (!trackArtist.Empty()) *artist = std::move(trackArtist);
        return S_OK;
    }
    LONG c = 0;
    HRESULT hr = discs->get_Count(&c);
    if (FAILED(hr)) return hr;
    if (c <= 0) return S_OK;
    std::vector<BStr> artists(static_cast<size_t>(c)), titles(static_cast<size_t>(c));
    // Disc i goes to element i - 1, which keeps both arrays aligned with the list. Artist and
    // title are voted on separately below, so the two may come from different discs.
    for (LONG i = 1; i <= c; ++i) ReadVoteTexts(discs, i, &artists[i - 1], &titles[i - 1]);
    *artist = artists[static_cast<size_t>(FindMostCommonString(artists.data(), c))];
    *title = titles[static_cast<size_t>(FindMostCommonString(titles.data(), c))];
    return S_OK;
}

LONG FindMostCommonString(const BStr* texts, LONG count) {
    if (!texts || count <= 0) return 0;
    std::vector<LONG> votes(static_cast<size_t>(count), 0);
    std::vector<bool> used(static_cast<size_t>(count), false);
    // Each text collects one vote from every similar text not yet counted, and a counted text
    // cannot vote again. If only equal texts are similar, {A, B, B, A, B} gives votes 1, 2, 0, 0,
    // 0 and index 1 wins.
    for (LONG i = 0; i < count; ++i) {
        used[i] = true;
        // Unread texts are empty, and two empty texts are similar: they must not outvote real ones.
        if (texts[i].Empty()) {
            votes[i] = -1;
            continue;
        }
        for (LONG j = 0; j < count; ++j) {
            if (used[j] || texts[j].Empty()) continue;
            if (IsSimilarText(texts[i].Copy(), texts[j].Copy())) {
                ++votes[i];
                used[j] = true;
            }
        }
    }
    // Only a higher count replaces the best, so the first of equals wins. An empty text followed
    // by a real one has votes -1 and 0, which selects index 1; if all are empty the result is 0.
    LONG best = 0;
    for (LONG i = 1; i < count; ++i)
        if (votes[i] > votes[best]) best = i;
    return best;
}

HRESULT CountFilesInFolder(const OLECHAR* path, LONG* count) {
    if (!path) return E_INVALIDARG;
    if (!count) return E_POINTER;
    *count = 0;
    OLECHAR folder[kPathChars] = {};
    WcsCopy(folder, kPathChars, path);
    OLECHAR* separator = const_cast<OLECHAR*>(LastPathSeparator(folder));
    const OLECHAR* dot = WcsRChr(folder, u'.');
    // The extension is the name's own: a dot inside a folder name gives none.
    BStr extension(dot && (!separator || dot > separator) ? dot + 1 : nullptr);
    // The separator is saved before it is overwritten, so the pattern is joined with the character
    // the path used. D:\Music\01.mp3 splits into folder D:\Music and extension mp3, giving the
    // pattern D:\Music\*.mp3.
    const OLECHAR separatorChar = separator ? *separator : u'\\';
    if (separator) *separator = 0;
    // Without a separator nothing was cut off, so the whole text is tested as a directory.
    if (!IsDirectoryPath(folder)) return E_INVALIDARG;
    if (extension.Empty()) return S_OK;

    OLECHAR pattern[kPathChars] = {};
    const OLECHAR joint[2] = {separatorChar, 0};
    if (FormatW(pattern, kPathChars, u"%s%s*.%s", folder, joint, extension.Get()) < 0) return E_FAIL;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    // Nothing found is a success with count 0, and there is no handle to close.
    if (find == INVALID_HANDLE_VALUE) return S_OK;
    LONG n = 0;
    // FindFirstFileW has already delivered the first entry, so counting comes before the next
    // fetch. Subfolders whose names fit the pattern are counted too.
    do {
        ++n;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    *count = n;
    return S_OK;
}

bool IsDirectoryPath(const OLECHAR* path) {
    if (!path || !*path) return false;
    const DWORD attributes = GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
