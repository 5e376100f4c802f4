// A host identifies real WAV files end to end through the module's exports: the component's catalogue
// holds the fingerprints of a few generated recordings; a quieter, slightly noisy copy of one is found
// by its waveform (fingerprinted inside the module), and an untagged copy of a recording whose waveform
// the catalogue lacks is found by the text of its file name, on the host's thread and on a worker.
#include <dlfcn.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/manager.h"
#include "idl/module_ids.h"
#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "tests/fingerprint/test_audio.h"
#include "tests/support/com_objects.h"
#include "tests/support/sibling_path.h"

using platform::BStr;
using platform::ComPtr;

namespace {

using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using SetHinstFn = HRESULT (*)(HINSTANCE);

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 20;

// A recording of its own for each `song`: three tones with their own pitches and loudness curves.
std::vector<int16_t> Song(int song, double gain, double noise) {
    std::vector<int16_t> out(static_cast<size_t>(kRate) * kSeconds * 2);
    uint32_t state = 7u + static_cast<uint32_t>(song);
    const double f1 = 180.0 + 140 * song, f2 = 700.0 + 260 * song, f3 = 1900.0 + 530 * song;
    for (size_t f = 0; f < out.size() / 2; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const double e1 = 0.5 + 0.5 * std::sin(2 * M_PI * (0.3 + 0.2 * song) * t);
        const double e2 = 0.5 + 0.5 * std::sin(2 * M_PI * (1.1 + 0.37 * song) * t + song);
        const double e3 = 0.5 + 0.5 * std::sin(2 * M_PI * (0.17 + 0.05 * song) * t);
        double v = 7000 * e1 * std::sin(2 * M_PI * f1 * t) + 4000 * e2 * std::sin(2 * M_PI * f2 * t) +
                   2500 * e3 * std::sin(2 * M_PI * f3 * t);
        for (int c = 0; c < 2; ++c) {
            state = state * 1664525u + 1013904223u;
            const double n = noise * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
            out[2 * f + c] = static_cast<int16_t>(std::lround(gain * v + n));
        }
    }
    return out;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The host's sink: keeps what TrackIDComplete delivers.
class CompletionSink final : public StackObject<IDispatch> {
public:
    CompletionSink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != 3) return S_OK;
        std::lock_guard<std::mutex> guard(lock);
        code = params->rgvarg[2].lVal;
        list.Reset();
        if (params->rgvarg[0].pdispVal)
            params->rgvarg[0].pdispVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list));
        thread = GetCurrentThreadId();
        ++completions;
        return S_OK;
    }
    std::mutex lock;
    LONG code = 0;
    ComPtr<IPoltFileInfoList> list;
    DWORD thread = 0;
    std::atomic<int> completions{0};
};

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

class IdentifyWav : public ::testing::Test {
protected:
    void SetUp() override {
        component = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(component, nullptr) << dlerror();
        module = dlopen(SiblingPath("libPoltFonolix.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        getObject = reinterpret_cast<GetObjectFn>(dlsym(module, "DllGetObject"));
        auto setHinst = reinterpret_cast<SetHinstFn>(dlsym(module, "DllSetPoltHINST"));
        auto componentObject = reinterpret_cast<GetObjectFn>(dlsym(component, "DllGetObject"));
        ASSERT_TRUE(getObject && setHinst && componentObject);
        ASSERT_EQ(setHinst(reinterpret_cast<HINSTANCE>(component)), S_OK);
        ASSERT_EQ(componentObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid,
                                  reinterpret_cast<void**>(&probe)),
                  S_OK);
        probe->Reset();
        ASSERT_EQ(componentObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control)), S_OK);
        ASSERT_EQ(getObject(CLSID_POLTFonolixManager, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)),
                  S_OK);
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container)), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point), S_OK);
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        ASSERT_EQ(manager->Initialize(control.Get()), S_OK);
        Catalogue();
    }
    void TearDown() override {
        if (manager) {
            manager->Shutdown();
            point->Unadvise(cookie);
        }
        point.Reset();
        manager.Reset();
        control.Reset();
        {
            std::lock_guard<std::mutex> guard(sink.lock);
            sink.list.Reset();
        }
        if (probe) probe->Release();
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
        ComPtr<IPoltFonolixFingerprinter> fingerprinter;
        ASSERT_EQ(manager->CreateFingerprinter(nullptr, &fingerprinter), S_OK);
        for (int song = 0; song < 3; ++song) {
            BStr signature(u"");
            if (song < 2) {
                BStr file(Write("original" + std::to_string(song) + ".wav", Song(song, 1.0, 0)));
                ComPtr<IPoltFonolixFingerprint> fp;
                ASSERT_EQ(fingerprinter->GetFileFingerprint(file.Get(), &fp), S_OK);
                ASSERT_EQ(fp->get_Signature(signature.Out()), S_OK);
            }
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
        for (int i = 0; i < 20000 && sink.completions.load() == before; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(1);
        }
        manager->Shutdown();  // waits for the worker
        manager->Initialize(control.Get());
        EXPECT_NE(sink.thread, GetCurrentThreadId());
        std::lock_guard<std::mutex> guard(sink.lock);
        return Read(sink.code, sink.list.Get());
    }

    void* component = nullptr;
    void* module = nullptr;
    GetObjectFn getObject = nullptr;
    IPoltControlStandInTest* probe = nullptr;
    ComPtr<IPoltControl> control;
    ComPtr<IPOLTFonolixManager3> manager;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    CompletionSink sink;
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
