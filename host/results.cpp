/*
 * Turns the module's COM result records into rows of plain strings and numbers that no longer
 * depend on those objects. A list is read record by record, and each record leads to its disc,
 * then to the matched track, and last to a score from the manager. A field that cannot be read
 * keeps its default, so one failed call costs a field and not the row.
 */
#include "host/results.h"

#include "idl/polt_control_disc.h"
#include "idl/polt_control_tag.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/text.h"

namespace host {

namespace {

template <class T>
std::string Read(T* object, HRESULT (STDMETHODCALLTYPE T::*get)(BSTR*)) {
    // Owns the string the getter hands out and frees it on return. A null object or a failed
    // getter gives an empty string.
    platform::BStr value;
    if (object == nullptr || FAILED((object->*get)(value.Out()))) return {};
    return platform::ToUtf8(value.View());
}

}  // namespace

const char* MatchTypeName(long type) {
    // Indexed by the FonolixMatchType value. Those begin at 1, so place 0 holds a filler; the
    // order must follow the enumeration, as 5 must find "waveform".
    static const char* const names[] = {"?",         "tag id",     "iTunes id",     "album",       "waveform hint",
                                        "waveform",  "text on wf", "text hint",     "text",        "wf+text hint",
                                        "wf+text",   "album+title", "album text",   "unknown",     "none"};
    return type >= 1 && type <= 14 ? names[type] : "?";
}

const char* MatchCodeName(long code) {
    static const char* const names[] = {"none", "exact", "fuzzy", "all", "user", "error", "album"};
    // Here 0 is a real code, unlike in the match types, so the range begins at 0.
    return code >= 0 && code <= 6 ? names[code] : "?";
}

ResultRow ReadResult(IPoltFileInfo* info, IPOLTFonolixManager* manager, long jobCode) {
    ResultRow row;
    row.jobCode = jobCode;
    platform::BStr file;
    info->get_Filename(file.Out());
    row.file = platform::ToUtf8(file.View());
    PoltFonolixMatchCode code = FONOLIX_MATCH_NONE;
    if (SUCCEEDED(info->get_FonolixMatchCode(&code))) row.matchCode = code;
    platform::ComPtr<IPoltFileInfo2_6> typed;
    FonolixMatchType type = MATCH_TYPE_NONE;
    // The match type is offered only from IPoltFileInfo2_6 on. A record without that interface
    // keeps MATCH_TYPE_NONE.
    if (SUCCEEDED(platform::ComPtr<IPoltFileInfo>(info).QueryInterface(&typed)) && SUCCEEDED(typed->get_MatchType(&type))) {
        row.matchType = type;
    }
    platform::ComPtr<IPoltDisc> disc;
    // Without a disc there is nothing more to look up; the row still carries the file name and the
    // codes.
    if (FAILED(info->get_Disc(&disc)) || !disc) return row;
    row.album = Read(disc.Get(), &IPoltDisc::get_Title);
    row.albumId = Read(disc.Get(), &IPoltDisc::get_IdText);
    row.artist = Read(disc.Get(), &IPoltDisc::get_Artist);
    LONG track = 0;
    // The record's own track number goes first; the disc's matched track stands in when that is
    // missing or not positive.
    if (FAILED(info->get_TrackNum(&track)) || track <= 0) disc->get_MatchedTrack(&track);
    row.track = track;
    if (track > 0) {
        platform::ComPtr<IPoltTrack> trackObject;
        if (SUCCEEDED(disc->GetTrack(track, &trackObject)) && trackObject) {
            row.title = Read(trackObject.Get(), &IPoltTrack::get_Title);
            std::string artist = Read(trackObject.Get(), &IPoltTrack::get_Artist);
            // The track's artist replaces the disc's, which matters on an album with several
            // artists. An empty one leaves the disc's in place.
            if (!artist.empty()) row.artist = artist;
        } else {
            // With no track object, the title can still be asked of the disc by number.
            platform::BStr title;
            if (SUCCEEDED(disc->GetTrackTitle(track, title.Out()))) row.title = platform::ToUtf8(title.View());
        }
        platform::ComPtr<IPoltDiscLegacy> legacy;
        // The record's own tag is built from the disc; the score compares the file's own tag and name.
        platform::ComPtr<IPoltTag> tag;
        platform::ComPtr<IPOLTFonolixManager2> second;
        if (SUCCEEDED(platform::ComPtr<IPOLTFonolixManager>(manager).QueryInterface(&second))) {
            // The result is not checked: if no tag comes back, the comparison below is still made,
            // with a null tag.
            second->GetTagInternal(file.Get(), &tag);
        }
        LONG score = -1;
        if (SUCCEEDED(disc.QueryInterface(&legacy)) &&
            SUCCEEDED(manager->CompareTrackToFile(file.Get(), tag.Get(), legacy.Get(), track, &score))) {
            // Set only on success, so that -1 keeps meaning "unknown" and is not mistaken for a
            // low score.
            row.score = score;
        }
    }
    return row;
}

std::vector<ResultRow> ReadResults(IPoltFileInfoList* list, IPOLTFonolixManager* manager, long jobCode) {
    std::vector<ResultRow> rows;
    LONG count = 0;
    if (list == nullptr || FAILED(list->get_Count(&count))) return rows;
    // The list counts from 1, so the last index is count itself. Records that cannot be fetched
    // are left out, and the rows may be fewer than count.
    for (LONG i = 1; i <= count; ++i) {
        platform::ComPtr<IPoltFileInfo> info;
        if (SUCCEEDED(list->GetFileInfo(i, &info)) && info) rows.push_back(ReadResult(info.Get(), manager, jobCode));
    }
    return rows;
}

}  // namespace host
