// A host identifies real WAV files end to end through the module's exports: the component's catalogue
// holds the fingerprints of a few generated recordings; a quieter, slightly noisy copy of one is found
// by its waveform (fingerprinted inside the module), and an untagged copy of a recording whose waveform
// the catalogue lacks is found by the text of its file name, on the host's thread and on a worker.
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tests/host/wav_host.h"

using platform::BStr;
using platform::ComPtr;
using namespace wav_host;

namespace {

struct Found {
    LONG matchCode = 0;
    LONG listCode = 0;
    LONG count = 0;
    std::u16string album;
    LONG track = 0;
    LONG fileCode = -1;
    LONG matchType = -1;
};

Found Read(LONG matchCode, IPoltFileInfoList* list) {
    Found f;
    f.matchCode = matchCode;
    if (!list) return f;
    list->GetListMatchCode(&f.listCode);
    list->get_Count(&f.count);
    ComPtr<IPoltFileInfo> item;
    if (FAILED(list->GetFileInfo(1, &item)) || !item) return f;
    PoltFonolixMatchCode code{};
    item->get_FonolixMatchCode(&code);
    f.fileCode = code;
    ComPtr<IPoltFileInfo2_6> item26;
    FonolixMatchType type{};
    if (SUCCEEDED(item->QueryInterface(IPoltFileInfo2_6::iid, reinterpret_cast<void**>(&item26))))
        item26->get_MatchType(&type);
    f.matchType = type;
    ComPtr<IPoltDisc> disc;
    item->get_Disc(&disc);
    if (disc) {
        BStr id;
        disc->get_IdText(id.Out());
        f.album = std::u16string(id.View());
        disc->get_MatchedTrack(&f.track);
    }
    return f;
}

class IdentifyWav : public WavHost {
protected:
    void SetUp() override {
        WavHost::SetUp();
        if (!HasFatalFailure()) Catalogue();
    }

    std::u16string Write(const std::string& name, const std::vector<int16_t>& samples) {
        return Wide(WriteTempFile(name, MakeWav(ToBytes(samples), 1, kRate, 2, 16)));
    }
    // A copy filed as a library files it: "<artist>/<album>/<name>".
    std::u16string WriteFiled(const std::string& name, const std::vector<int16_t>& samples) {
        std::string dir = WriteTempFile("probe", {});
        dir.resize(dir.rfind('/'));
        for (const char* folder : {"/Synth", "/Generated Tones"}) {
            dir += folder;
            mkdir(dir.c_str(), 0700);
        }
        const std::string path = dir + "/" + name;
        const std::vector<uint8_t> bytes = MakeWav(ToBytes(samples), 1, kRate, 2, 16);
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return Wide(path);
    }
    // The album "Generated Tones" by Synth: Alpha, Beta and Gamma, with the waveforms of the first two.
    void Catalogue() {
        const char16_t* titles[] = {u"Alpha", u"Beta", u"Gamma"};
        BStr album(u"GEN"), albumTitle(u"Generated Tones"), artist(u"Synth"), rank(u""), count(u"3");
        ASSERT_EQ(probe->AddAlbum(album.Get(), albumTitle.Get(), artist.Get(), 0, rank.Get(), count.Get()), S_OK);
        for (int song = 0; song < 3; ++song) {
            BStr signature(u"");
            if (song < 2) signature = Signature(Write("original" + std::to_string(song) + ".wav", Song(song, 1.0, 0)));
            BStr trackId(u"GEN-" + Wide(std::to_string(song + 1))), title(titles[song]), none(u"");
            ASSERT_EQ(probe->AddTrack(album.Get(), trackId.Get(), title.Get(), none.Get(), signature.Get()), S_OK);
        }
    }
    // TrackID of `file` with `options`; asynchronous runs are awaited while the host pumps its messages.
    Found Identify(const std::u16string& file, LONG options) {
        ComPtr<IPoltFileInfo> info;
        EXPECT_EQ(getObject(CLSID_PoltFileInfo, IPoltFileInfo::iid, reinterpret_cast<void**>(&info)), S_OK);
        BStr name(file);
        info->put_Filename(name.Get());
        const int before = sink.completions.load();
        LONG code = 0;
        ComPtr<IPoltFileInfoList> list;
        EXPECT_EQ(manager->TrackID(info.Get(), options, &code, &list), S_OK);
        if (!(options & FONOLIX_LOOKUP_ASYNC)) return Read(code, list.Get());
        EXPECT_TRUE(AwaitCompletion(sink.completions, before));
        EXPECT_NE(sink.thread, GetCurrentThreadId());
        std::lock_guard<std::mutex> guard(sink.lock);
        return Read(sink.code, sink.list.Get());
    }

};

TEST_F(IdentifyWav, CopiesAreFoundByWaveformOrByFileNameHereAndOnAWorker) {
    struct Case {
        const char* name;
        const char* file;
        int song;
        double gain, noise;
        LONG track;
        LONG matchType;
    } cases[] = {
        {"quieter noisy copy, by its waveform", "02 - Beta.wav", 1, 0.55, 300, 2, MATCH_TYPE_WF},
        {"untagged copy without catalogued waveform, by its file name", "Synth - Gamma.wav", 2, 0.8, 100, 3,
         MATCH_TYPE_TXT},
    };
    for (const Case& c : cases) {
        const std::u16string copy = WriteFiled(c.file, Song(c.song, c.gain, c.noise));
        for (LONG options : {0, FONOLIX_DEFAULT_OPTIONS | FONOLIX_LOOKUP_ASYNC}) {
            SCOPED_TRACE(std::string(c.name) + (options ? ", on a worker" : ", on the host's thread"));
            Found f = Identify(copy, options);
            EXPECT_EQ(f.matchCode, 3);
            EXPECT_EQ(f.listCode, LIST_MATCH_TRACK_SINGLE);
            EXPECT_EQ(f.count, 1);
            EXPECT_EQ(f.album, u"GEN");
            EXPECT_EQ(f.track, c.track);
            EXPECT_EQ(f.matchType, c.matchType);
            EXPECT_EQ(f.fileCode, FONOLIX_MATCH_EXACT);
        }
    }
}

TEST_F(IdentifyWav, EveryCandidateOfAnAllResultsRun) {
    const std::u16string copy = WriteFiled("02 - Beta.wav", Song(1, 0.55, 300));
    Found f = Identify(copy, FONOLIX_RETURN_ALL | 0x3300);
    EXPECT_EQ(f.matchCode, 2);
    EXPECT_EQ(f.listCode, LIST_MATCH_TRACK_MULTIPLE);
    EXPECT_EQ(f.album, u"GEN");
    EXPECT_EQ(f.track, 2);
    EXPECT_EQ(f.fileCode, FONOLIX_MATCH_ALL);
}

}  // namespace
