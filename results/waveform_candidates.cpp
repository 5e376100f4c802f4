/*
 * Counts how often each artist and title occurs among the waveform results and turns the counted
 * pairs into file infos. BuildWaveformResultInfos reads every disc through ReadRecording, feeds a
 * CPairTally, then walks the tally and lets AddCandidate append one tagged file info per pair. An
 * unreadable disc is skipped, while a failure in the tally, the options or a new file info ends
 * the build with that error.
 */
#include "results/waveform_candidates.h"

#include <utility>

#include "component/control_object.h"
#include "idl/polt_control.h"
#include "matching/pair_tally.h"
#include "matching/string_helpers.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "results/own_object.h"

using platform::ComPtr;

namespace {

// Artist and title of the recording a waveform result's disc names; false when the item is passed over.
bool ReadRecording(IPoltDisc* disc, platform::BStr& artist, platform::BStr& title) {
    if (FAILED(disc->get_Artist(artist.Out()))) return false;
    LONG tracks = 0;
    if (FAILED(disc->get_TrackCount(&tracks)) || tracks == 0) return false;
    LONG track = 1;
    // A disc with one track is read at track 1 without asking for the match. With several tracks,
    // a matched track of 0 points at no title, so the item is skipped.
    if (tracks != 1 && (FAILED(disc->get_MatchedTrack(&track)) || track == 0)) return false;
    if (FAILED(disc->GetTrackTitle(track, title.Out()))) return false;
    ComPtr<IPoltTrack> trackObject;
    if (FAILED(disc->GetTrack(track, &trackObject))) return false;
    if (trackObject) {
        // Compilation tracks count under their own performer.
        platform::BStr trackArtist;
        if (FAILED(trackObject->get_Artist(trackArtist.Out()))) return false;
        // An empty track performer leaves the disc's artist in place.
        if (!trackArtist.Empty()) std::swap(artist, trackArtist);
    }
    return true;
}

HRESULT AddCandidate(IPoltFileInfoList* candidates, const OLECHAR* artist, const OLECHAR* title, LONG options) {
    ComPtr<IPoltTag> tag;
    HRESULT hr = CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&tag));
    if (SUCCEEDED(hr) && !tag) hr = E_POINTER;
    if (FAILED(hr)) return hr;
    const platform::BStr a(artist), t(title);
    // A null string here means its allocation failed. From here on each step runs only while hr is
    // a success, so the first error is the one returned.
    hr = (a.Get() && t.Get()) ? tag->put_Artist(a.Get()) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) hr = tag->put_Title(t.Get());
    ComPtr<CPoltFileInfo> info;
    if (SUCCEEDED(hr)) hr = CPoltFileInfo::Create(&info);
    if (SUCCEEDED(hr)) hr = info->put_Tag(tag.Get());
    if (SUCCEEDED(hr)) hr = info->set_Options(options);
    if (SUCCEEDED(hr)) hr = candidates->AddFileInfo(info.Get());
    return hr;
}

}  // namespace

HRESULT BuildWaveformResultInfos(IPoltFileInfoList* wfList, IPoltFileInfoList** candidates) {
    if (!wfList) return E_FAIL;
    if (!candidates) return E_POINTER;
    ComPtr<CPoltFileInfoList> list;
    HRESULT hr = CPoltFileInfoList::Create(&list);
    if (FAILED(hr)) return hr;
    *candidates = list.Get();  // the caller owns it from here on, even when filling fails
    (*candidates)->AddRef();

    LONG count = 0;
    hr = wfList->get_Count(&count);
    if (FAILED(hr)) return hr;

    CPairTally tally;
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IPoltDisc> disc;
        if (FAILED(wfList->GetFileInfoFields(i, nullptr, nullptr, nullptr, nullptr, nullptr, &disc, nullptr)) || !disc)
            continue;
        platform::BStr artist, title;
        const bool readable = ReadRecording(disc.Get(), artist, title);
        // A recording without artist or title names no candidate; one bad disc must not end the vote.
        if (!readable || artist.Empty() || title.Empty()) continue;
        hr = tally.Add(artist.Get(), title.Get());
        if (SUCCEEDED(hr)) continue;
        // A full tally keeps the pairs counted so far instead of losing them all.
        LONG tallied = 0;
        if (SUCCEEDED(tally.GetCount(&tallied)) && tallied >= CPairTally::kMaxEntries) break;
        return hr;
    }
    LONG pairs = 0;
    // This overwrites the failed hr that a break on a full tally leaves behind, so those pairs are
    // still listed.
    hr = tally.GetCount(&pairs);
    if (FAILED(hr)) return hr;

    ComPtr<IPoltFileInfo> first;
    hr = wfList->GetFileInfo(1, &first);
    if (FAILED(hr)) return hr;
    if (!first) return E_FAIL;
    // The pointer is borrowed: it stays valid only while first holds the object. A foreign file
    // info gives null and ends in E_INVALIDARG.
    CPoltFileInfo* own = AsOwnFileInfo(first.Get());
    LONG options = 0;
    hr = own ? own->get_Options(&options) : E_INVALIDARG;
    if (FAILED(hr)) return hr;

    OLECHAR* artist = nullptr;
    OLECHAR* title = nullptr;
    // The second allocation can fail after the first succeeded, so both buffers are released here.
    if (!AllocTextBuffer(&artist) || !AllocTextBuffer(&title)) {
        FreeTextBuffer(&artist);
        FreeTextBuffer(&title);
        return E_OUTOFMEMORY;
    }
    // Tally entries count from 0, unlike the list items above, which count from 1.
    for (LONG j = 0; j < pairs && SUCCEEDED(hr); ++j) {
        LONG votes = 0;
        hr = tally.GetEntry(j, artist, kTextBufferChars, title, kTextBufferChars, &votes);
        if (SUCCEEDED(hr)) hr = AddCandidate(list.Get(), artist, title, options);
    }
    FreeTextBuffer(&artist);
    FreeTextBuffer(&title);
    return FAILED(hr) ? hr : S_OK;
}
