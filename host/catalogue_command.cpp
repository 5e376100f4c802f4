// poltfonolix catalogue -o FILE AUDIO...: the component's catalogue XML of tagged audio files, with
// album, artist, title and track number from the tags and the waveform signature of each file.
#include <algorithm>
#include <map>
#include <sstream>

#include "host/audio.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/output.h"
#include "host/progress.h"
#include "host/session.h"
#include "idl/polt_control_tag.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace host {

namespace {

struct Entry {
    std::string file, title, artist, signature;
    long number = 0;
};

struct Album {
    std::string title, artist;
    std::vector<Entry> tracks;
};

// A getter that fails gives an empty string, so the caller treats a field that cannot be read like
// one that is absent.
std::string Read(IPoltTag* tag, HRESULT (STDMETHODCALLTYPE IPoltTag::*get)(BSTR*)) {
    platform::BStr value;
    if (FAILED((tag->*get)(value.Out()))) return {};
    return platform::ToUtf8(value.View());
}

// stol stops at the first character that is no digit, so "3/12" gives 3. Text without a leading
// number, or one too large for long, throws and gives 0; negative numbers are raised to 0.
long Number(const std::string& text) {
    try {
        return std::max(0L, std::stol(text));
    } catch (const std::exception&) {
        return 0;
    }
}

std::string CatalogueXml(const std::vector<Album>& albums) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalogue>\n";
    int albumNumber = 0;
    for (const Album& album : albums) {
        ++albumNumber;
        // front() needs at least one track. RunCatalogue() keeps to that by adding an album only
        // together with its first track.
        bool compilation = std::any_of(album.tracks.begin(), album.tracks.end(),
                                       [&](const Entry& t) { return t.artist != album.tracks.front().artist; });
        // The album artist from the tag wins. Without one, tracks by A and B give "Various
        // Artists", and tracks all by A give A.
        std::string albumArtist = compilation && album.artist.empty() ? "Various Artists"
                                  : album.artist.empty()              ? album.tracks.front().artist
                                                                      : album.artist;
        // Tracks carry their own artist only in a compilation. If all tracks are by A but the
        // album artist is C, the flag has to be set here, or A would not appear in the XML.
        compilation = compilation || albumArtist != album.tracks.front().artist;
        const std::string id = "A" + std::to_string(albumNumber);
        xml << "  <album id=\"" << id << "\" title=\"" << XmlEscape(album.title) << "\" artist=\""
            << XmlEscape(albumArtist) << "\" compilation=\"" << (compilation ? 1 : 0) << "\" track_count=\""
            << album.tracks.size() << "\">\n";
        // Ids follow the position in the sorted list and not the tag's number: tracks 5 and 9 of
        // the first album become A1T1 and A1T2.
        int position = 0;
        for (const Entry& t : album.tracks) {
            xml << "    <track id=\"" << id << "T" << ++position << "\" title=\"" << XmlEscape(t.title) << "\"";
            if (compilation) xml << " artist=\"" << XmlEscape(t.artist) << "\"";
            xml << " signature=\"" << t.signature << "\"/>\n";
        }
        xml << "  </album>\n";
    }
    xml << "</catalogue>\n";
    return xml.str();
}

}  // namespace

int RunCatalogue(const CatalogueArgs& args) {
    ComRuntime com;
    platform::ComPtr<IPoltFonolixFingerprinter2> fingerprinter = NewFingerprinter();
    Progress progress(args.progress);
    std::vector<Album> albums;
    std::map<std::pair<std::string, std::string>, size_t> index;  // (album, album artist) -> albums
    long done = 0;
    for (const std::string& file : args.files) {
        progress.Update(done++, static_cast<long>(args.files.size()), file);
        CheckAudioFile(file);
        platform::ComPtr<IPoltTag> tag = NewTag();
        platform::BStr name(platform::ToUtf16(file));
        if (FAILED(tag->ReadFromFile(name.Get(), 0))) throw FileError(file, "its tag cannot be read");
        Entry entry{file, Read(tag.Get(), &IPoltTag::get_Title), Read(tag.Get(), &IPoltTag::get_Artist), {},
                    Number(Read(tag.Get(), &IPoltTag::get_TrackNumberText))};
        std::string albumTitle = Read(tag.Get(), &IPoltTag::get_Album);
        std::string albumArtist = Read(tag.Get(), &IPoltTag::get_AlbumArtist);
        // Either of the two artists is enough. The throw ends the whole run, and since the output
        // is written last, no catalogue comes from a partly usable set of files.
        if (albumTitle.empty() || entry.title.empty() || (entry.artist.empty() && albumArtist.empty())) {
            throw FileError(file, "its tag lacks the album, artist or title a catalogue needs");
        }
        platform::ComPtr<IPoltFonolixFingerprint> fp = FingerprintFile(fingerprinter.Get(), file);
        platform::BStr signature;
        fp->get_Signature(signature.Out());
        entry.signature = platform::ToUtf8(signature.View());
        // albums.size() is the index a new album is about to get, so it has to be taken before
        // push_back. For a known key try_emplace keeps the stored index. Indices stay valid when
        // the vector grows, which pointers to its elements would not.
        auto [it, added] = index.try_emplace({albumTitle, albumArtist}, albums.size());
        if (added) albums.push_back({albumTitle, albumArtist, {}});
        albums[it->second].tracks.push_back(std::move(entry));
    }
    progress.Update(done, static_cast<long>(args.files.size()), "done");
    for (Album& album : albums) {
        // Stable, so tracks with equal numbers, including those without one (0), keep the order of
        // the command line.
        std::stable_sort(album.tracks.begin(), album.tracks.end(),
                         [](const Entry& a, const Entry& b) { return a.number < b.number; });
    }
    progress.Finish();
    WriteFileAtomically(args.output, CatalogueXml(albums));
    return kExitOk;
}

}  // namespace host
