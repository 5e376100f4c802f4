// A host identifies a list of real WAV files as albums through the module's exports: three albums (one a
// compilation), some files tagged in their own RIFF INFO chunk and found by their tags, the others
// untagged and found by their waveform, plus two stray recordings nobody knows. The run gives each album
// as one group in track order and each stray alone, on the host's thread and on a worker. (A compilation
// needs five files to stay an album.)
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/host/wav_host.h"

using platform::BStr;
using platform::ComPtr;
using namespace wav_host;

namespace {

// A little more than the fingerprint's twelve frames, at the analysis rate in mono to keep the run short.
constexpr uint32_t kSeconds = 16;
// Shared by the catalogue originals and the host's copies, so both are generated at the same rate.
constexpr uint32_t kFileRate = 11025;

struct Track {
    const char16_t* title;
    const char16_t* artist;  // the track's own artist on a compilation, else null
    bool tagged;             // tagged files are found by their tags, so the catalogue lacks their waveform
};
struct Album {
    const char16_t* id;
    const char16_t* title;
    const char16_t* artist;
    LONG compilation;
    std::vector<Track> tracks;
};

// The order carries meaning: kOrder refers to albums and tracks by position, and SetUp numbers the
// songs by walking this list. Songs 0 to 11 are the twelve tracks, so inserting one shifts the
// numbers of all later songs.
const std::vector<Album>& Albums() {
    static const std::vector<Album> albums = {
        {u"DRV", u"Night Drive", u"Motorik", 0,
         {{u"Streetlight", nullptr, true}, {u"Overpass", nullptr, true}, {u"Neon Rain", nullptr, true}}},
        {u"TDE", u"Tide Tables", u"Harbour", 0,
         {{u"Low Water", nullptr, true},
          {u"Slack", nullptr, true},
          {u"Spring Tide", nullptr, false},
          {u"Neap", nullptr, false}}},
        {u"MIX", u"Summer Mix", u"Various Artists", 1,
         {{u"Heatwave", u"Ana Lind", true},
          {u"Lido", u"Ben Okafor", false},
          {u"Sunset Strip", u"Cleo Marr", true},
          {u"Boardwalk", u"Dev Arora", false},
          {u"Last Ferry", u"Ana Lind", true}}},
    };
    return albums;
}

// The host's list, out of order: album index and track (1-based), or album -1 for a stray.
struct Entry {
    int album;
    int track;
};
// Each of the twelve tracks and both strays appears once. The first stray must stay ahead of the
// second, because the test expects the lone files in that order.
const Entry kOrder[] = {{2, 3}, {1, 2}, {-1, 1}, {0, 1}, {2, 5}, {1, 4}, {2, 1}, {0, 3},
                        {1, 1}, {-1, 2}, {2, 2}, {0, 2}, {2, 4}, {1, 3}};

// Cuts each UTF-16 unit to one byte, which is exact for the ASCII names used here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A RIFF "LIST"/"INFO" chunk appended to a WAV image, with the RIFF size mended.
void AppendInfo(std::vector<uint8_t>* wav, const std::vector<std::pair<const char*, std::string>>& fields) {
    // The buffer starts with the list type, so its size is already the chunk size that the LIST
    // header needs. The image passed in must begin with a RIFF header, since the size at offset 4
    // is rewritten at the end.
    std::vector<uint8_t> info = {'I', 'N', 'F', 'O'};
    auto put32 = [](std::vector<uint8_t>* o, uint32_t v) {
        for (int i = 0; i < 4; ++i) o->push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const auto& [id, text] : fields) {
        info.insert(info.end(), id, id + 4);
        // The size counts the terminating zero but not the padding byte. "Heatwave" is written
        // with size 9 and takes 10 bytes, which keeps the next field on an even offset.
        put32(&info, static_cast<uint32_t>(text.size() + 1));
        info.insert(info.end(), text.begin(), text.end());
        info.push_back(0);
        if ((text.size() + 1) & 1) info.push_back(0);
    }
    wav->insert(wav->end(), {'L', 'I', 'S', 'T'});
    put32(wav, static_cast<uint32_t>(info.size()));
    wav->insert(wav->end(), info.begin(), info.end());
    // A RIFF size leaves out the first eight bytes, the "RIFF" letters and the size field itself.
    // It is computed last because it has to cover the appended chunk.
    const uint32_t riff = static_cast<uint32_t>(wav->size() - 8);
    for (int i = 0; i < 4; ++i) (*wav)[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
}

// What the run said about one file of a group.
struct Record {
    std::u16string file;
    std::u16string album;  // empty: no disc
    LONG track = 0;
    LONG compilation = 0;
    std::u16string trackArtist;
    LONG fileCode = -1;
    LONG matchType = -1;
};
struct Group {
    LONG listCode = 0;
    std::vector<Record> records;
};

// Copies everything the test needs out of the COM objects, so that the checks work on plain
// values. A null list gives no groups, and a list or item that cannot be fetched is skipped; the
// test's checks on the number of groups and records then fail.
std::vector<Group> ReadGroups(IPoltFileInfoLists* lists) {
    std::vector<Group> out;
    LONG n = 0;
    if (!lists || FAILED(lists->get_Count(&n))) return out;
    // The collections count from 1, for the groups as well as for the files inside them.
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IPoltFileInfoList> list;
        if (FAILED(lists->GetFileInfoList(i, &list)) || !list) continue;
        Group g;
        LONG count = 0;
        list->GetListMatchCode(&g.listCode);
        list->get_Count(&count);
        for (LONG k = 1; k <= count; ++k) {
            Record r;
            ComPtr<IPoltFileInfo> item;
            if (FAILED(list->GetFileInfo(k, &item)) || !item) continue;
            BStr name;
            item->get_Filename(name.Out());
            r.file = std::u16string(name.View());
            PoltFonolixMatchCode code{};
            item->get_FonolixMatchCode(&code);
            r.fileCode = code;
            ComPtr<IPoltFileInfo2_6> item26;
            FonolixMatchType type{};
            // The match type is read through a further interface of the same item. If the query
            // fails, the zero-initialised type is what gets recorded.
            if (SUCCEEDED(item->QueryInterface(IPoltFileInfo2_6::iid, reinterpret_cast<void**>(&item26))))
                item26->get_MatchType(&type);
            r.matchType = type;
            ComPtr<IPoltDisc> disc;
            item->get_Disc(&disc);
            // Without a disc the album text stays empty, which the test takes to mean that the
            // file was not identified.
            if (disc) {
                BStr id;
                disc->get_IdText(id.Out());
                r.album = std::u16string(id.View());
                // Must come before GetTrack, which uses this number to fetch the track whose
                // artist is recorded.
                disc->get_MatchedTrack(&r.track);
                disc->get_Compilation(&r.compilation);
                ComPtr<IPoltTrack> track;
                if (SUCCEEDED(disc->GetTrack(r.track, &track)) && track) {
                    BStr artist;
                    track->get_Artist(artist.Out());
                    r.trackArtist = std::u16string(artist.View());
                }
            }
            g.records.push_back(r);
        }
        out.push_back(g);
    }
    return out;
}

// Fills the catalogue and writes the host's files in SetUp, then lets Run identify them. Song
// numbers tie the two sides together: a track's catalogue signature and its file on disk come from
// the same number with different gain and noise. An untagged file can thus be recognised by sound
// although its samples differ from the original.
class AlbumWav : public WavHost {
protected:
    void SetUp() override {
        WavHost::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it uses the probe.
        if (HasFatalFailure()) return;
        // Catalogue: the waveforms of the untagged tracks, fingerprinted from their originals.
        int song = 0;
        // The song counter runs on across the albums and is not reset, so no two tracks share a
        // waveform: the albums start at songs 0, 3 and 7.
        for (const Album& a : Albums()) {
            BStr id(a.id), title(a.title), artist(a.artist), rank(u""),
                count(Wide(std::to_string(a.tracks.size())));
            ASSERT_EQ(probe->AddAlbum(id.Get(), title.Get(), artist.Get(), a.compilation, rank.Get(), count.Get()),
                      S_OK);
            std::vector<std::u16string> files;
            for (size_t t = 0; t < a.tracks.size(); ++t, ++song) {
                const Track& track = a.tracks[t];
                BStr signature(u"");
                // A tagged track keeps the empty signature, so its waveform cannot give it away
                // and a match has to come from its tags or its album.
                if (!track.tagged)
                    signature = Signature(Wide(WriteTempFile("original.wav", Wav(song, 1.0, 0))));
                // Track ids join the album id and the position, as in DRV-1 for the first track of
                // Night Drive.
                BStr trackId(std::u16string(a.id) + u"-" + Wide(std::to_string(t + 1))), trackTitle(track.title),
                    trackArtist(track.artist ? track.artist : u"");
                ASSERT_EQ(probe->AddTrack(id.Get(), trackId.Get(), trackTitle.Get(), trackArtist.Get(),
                                          signature.Get()),
                          S_OK);
                // The host's copy: quieter and a little noisy, tagged as a ripper would tag it or not at all.
                std::vector<uint8_t> copy = Wav(song, 0.7, 200);
                // On the compilation the artist tag names the track's own artist; on the other
                // albums it falls back to the album's artist.
                if (track.tagged)
                    AppendInfo(&copy, {{"IART", Narrow(track.artist ? track.artist : a.artist)},
                                       {"INAM", Narrow(track.title)},
                                       {"IPRD", Narrow(a.title)},
                                       {"IPRT", std::to_string(t + 1)}});
                // The file name holds just the running song number, so it gives no hint of album
                // or title: Heatwave is take7.wav.
                files.push_back(Wide(WriteTempFile("take" + std::to_string(song) + ".wav", copy)));
            }
            albumFiles.push_back(files);
        }
        // The counter carries on, so the strays are songs 12 and 13. They are never added to the
        // catalogue, and no tags are written to them.
        for (int stray = 0; stray < 2; ++stray, ++song)
            strays.push_back(Wide(WriteTempFile("take" + std::to_string(song) + ".wav", Wav(song, 0.7, 200))));
    }

    static std::vector<uint8_t> Wav(int song, double gain, double noise) {
        return MakeWav(ToBytes(Song(song, gain, noise, kSeconds, kFileRate, 1)), 1, kFileRate, 1, 16);
    }

    // Turns the 1-based track into an index: the entry {2, 3} is albumFiles[2][2], the file
    // take9.wav. For a stray, the track number picks from the strays instead.
    std::u16string FileOf(const Entry& e) const {
        return e.album < 0 ? strays[e.track - 1] : albumFiles[e.album][e.track - 1];
    }

    // AlbumID of the host's list; asynchronous runs are awaited while the host pumps its messages.
    std::vector<Group> Run(LONG options, LONG* code) {
        ComPtr<IPoltFileInfoList> list;
        EXPECT_EQ(getObject(CLSID_PoltFileInfoList, IPoltFileInfoList::iid, reinterpret_cast<void**>(&list)), S_OK);
        if (!list) return {};
        // Adds the files in the shuffled order, so track order in the result has to come from the
        // identification and not from the input.
        for (const Entry& e : kOrder) {
            ComPtr<IPoltFileInfo> info;
            EXPECT_EQ(getObject(CLSID_PoltFileInfo, IPoltFileInfo::iid, reinterpret_cast<void**>(&info)), S_OK);
            if (!info) return {};
            BStr name(FileOf(e));
            info->put_Filename(name.Get());
            EXPECT_EQ(list->AddFileInfo(info.Get()), S_OK);
        }
        // Taken before the call, because a synchronous run reports its completion while AlbumID is
        // still executing.
        const int before = sink.albumCompletions.load();
        *code = 0;
        ComPtr<IPoltFileInfoLists> lists;
        EXPECT_EQ(manager->AlbumID(list.Get(), options, code, &lists), S_OK);
        // On the host's thread the completion has been counted by the time the call returns, and
        // the groups come back through the out parameter.
        if (!(options & FONOLIX_LOOKUP_ASYNC)) {
            EXPECT_EQ(sink.albumCompletions.load(), before + 1);
            return ReadGroups(lists.Get());
        }
        // An asynchronous call returns without groups; code and groups are picked up from the sink
        // once the completion has arrived.
        EXPECT_FALSE(lists);
        EXPECT_TRUE(AwaitCompletion(sink.albumCompletions, before));
        EXPECT_EQ(sink.albumCompletions.load(), before + 1);
        EXPECT_NE(sink.albumThread, GetCurrentThreadId());
        // Held until the groups are read, since the sink's code and lists were filled in on
        // another thread.
        std::lock_guard<std::mutex> guard(sink.lock);
        *code = sink.albumCode;
        return ReadGroups(sink.lists.Get());
    }

    // Indexed by album and then by track, both from 0 and in catalogue order, which is what the
    // test compares each group with.
    std::vector<std::vector<std::u16string>> albumFiles;
    std::vector<std::u16string> strays;
};

TEST_F(AlbumWav, ThreeAlbumsInTrackOrderAndTheStraysAloneHereAndOnAWorker) {
    const LONG single = FONOLIX_RETURN_SINGLE | FONOLIX_GET_TAG_INTERNAL | FONOLIX_GET_FP_INTERNAL;
    // Both modes must give the same result, so the same checks run for each.
    for (LONG options : {single, single | FONOLIX_LOOKUP_ASYNC}) {
        SCOPED_TRACE(options & FONOLIX_LOOKUP_ASYNC ? "on a worker" : "on the host's thread");
        LONG code = 0;
        const std::vector<Group> groups = Run(options, &code);
        EXPECT_EQ(code, 3);
        // Three albums and two strays make five groups. This also catches an album split into two
        // larger groups, where the map below would keep just the later one.
        EXPECT_EQ(groups.size(), Albums().size() + strays.size());
        // The pointers refer to elements of groups, which is const and outlives the map.
        std::map<std::u16string, const Group*> byAlbum;
        std::vector<std::u16string> alone;
        for (const Group& g : groups) {
            ASSERT_FALSE(g.records.empty());
            // A group of one file is treated as a stray even if it has an album, so a track
            // separated from its album fails the empty-album check below with its file name in the
            // message.
            if (g.records.front().album.empty() || g.records.size() == 1) {
                EXPECT_EQ(g.records.size(), 1u);
                alone.push_back(g.records.front().file);
                EXPECT_EQ(g.listCode, LIST_MATCH_TRACK_SINGLE);
                EXPECT_TRUE(g.records.front().album.empty()) << Narrow(g.records.front().file);
                EXPECT_EQ(g.records.front().fileCode, FONOLIX_MATCH_NONE);
                continue;
            }
            byAlbum[g.records.front().album] = &g;
        }
        EXPECT_EQ(alone, (std::vector<std::u16string>{strays[0], strays[1]}));
        for (size_t a = 0; a < Albums().size(); ++a) {
            const Album& album = Albums()[a];
            SCOPED_TRACE(Narrow(album.title));
            auto it = byAlbum.find(album.id);
            ASSERT_NE(it, byAlbum.end());
            const Group& g = *it->second;
            EXPECT_EQ(g.listCode, LIST_MATCH_ALBUM_SINGLE);
            ASSERT_EQ(g.records.size(), album.tracks.size());
            // The position in the group is compared with the position in the catalogue, so a group
            // with the right files in the wrong order fails.
            for (size_t t = 0; t < g.records.size(); ++t) {
                const Record& r = g.records[t];
                const Track& track = album.tracks[t];
                SCOPED_TRACE(Narrow(track.title));
                EXPECT_EQ(r.file, albumFiles[a][t]);
                EXPECT_EQ(r.album, album.id);
                EXPECT_EQ(r.track, static_cast<LONG>(t + 1));
                EXPECT_EQ(r.fileCode, FONOLIX_MATCH_EXACT);
                EXPECT_EQ(r.compilation, album.compilation);
                // Only compilation tracks were catalogued with an artist of their own; the others
                // must report an empty one.
                EXPECT_EQ(r.trackArtist, track.artist ? track.artist : u"");
                if (track.tagged) {
                    // Two types are accepted for a tagged file, because it may be matched by its
                    // own tags or taken in with the rest of its album.
                    EXPECT_TRUE(r.matchType == MATCH_TYPE_TXT || r.matchType == MATCH_TYPE_ALBUM_ASSOCIATED)
                        << "tagged, found by its tags or beside its album: " << r.matchType;
                } else {
                    EXPECT_EQ(r.matchType, MATCH_TYPE_WF) << "untagged, found by its waveform";
                }
            }
        }
    }
}

}  // namespace
