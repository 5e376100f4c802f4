// AlbumID over lists of 200, 1,000 and 5,000 files (albums of 10 tracks; tracks 1-7 tagged, 8-10 without a
// tag; every file with a fingerprint the stand-in knows), in both return modes, against the stand-in.
// Reports the time per run and the component calls per file; the peer is TrackID run over the same files
// one by one, the per-file work that an album run must at least do.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <vector>

#include "component/control_object.h"
#include "engine/manager.h"
#include "idl/fileinfolists.h"
#include "idl/polt_control_test.h"
#include "module/exports.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolist.h"
#include "tests/support/sibling_path.h"

using platform::BStr;
using platform::ComPtr;

namespace {

constexpr int kTracksPerAlbum = 10;
constexpr int kTaggedTracks = 7;

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The signature of track `n` of the catalogue: 30 values, far from every other track's.
std::u16string Signature(int n) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        if (i) text += ' ';
        text += std::to_string(n * 5000 + i * 10);
    }
    return U16(text);
}

// A host's fingerprint: the signature the stand-in's waveform lookup compares.
class HostFingerprint final : public IPoltFonolixFingerprint {
public:
    explicit HostFingerprint(std::u16string signature) : signature_(std::move(signature)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IUnknown::iid && riid != IDispatch::iid && riid != IFingerprintImpl::iid &&
            riid != IPoltFonolixFingerprint::iid)
            return E_NOINTERFACE;
        *ppv = static_cast<IPoltFonolixFingerprint*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP SetFPData(char*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(BSTR* v) override { return Text(u"TWFP", v); }
    STDMETHODIMP get_Version(BSTR* v) override { return Text(u"1", v); }
    STDMETHODIMP get_Signature(BSTR* v) override { return Text(signature_, v); }
    STDMETHODIMP get_Channels(BSTR* v) override { return Text(u"2", v); }
    STDMETHODIMP get_SampleRate(BSTR* v) override { return Text(u"44100", v); }
    STDMETHODIMP get_SampleSize(BSTR* v) override { return Text(u"16", v); }
    STDMETHODIMP get_Offset(BSTR* v) override { return Text(u"0", v); }
    STDMETHODIMP get_Duration(BSTR* v) override { return Text(u"30", v); }
    STDMETHODIMP get_Units(BSTR* v) override { return Text(u"s", v); }

private:
    static HRESULT Text(const std::u16string& text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return S_OK;
    }
    std::atomic<ULONG> refs_{1};
    std::u16string signature_;
};

// The stand-in and an initialised manager, made once per process; the catalogue holds the largest library.
struct Setup {
    ComPtr<IPoltControlStandInTest> test;
    ComPtr<IPOLTFonolixManager3> manager;

    Setup() {
        void* library = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        auto getObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(library, "DllGetObject"));
        DllSetPoltHINST(reinterpret_cast<HINSTANCE>(library));
        getObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid, reinterpret_cast<void**>(&test));
        ComPtr<IPoltControl> control;
        getObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control));
        test->Reset();
        for (int a = 0; a < 500; ++a) {
            const std::u16string id = U16("AL" + std::to_string(a));
            const std::u16string title = U16("Album Number " + std::to_string(a));
            const std::u16string artist = U16("Artist " + std::to_string(a));
            test->AddAlbum(BStr(id).Get(), BStr(title).Get(), BStr(artist).Get(), 0, BStr(u"").Get(),
                           BStr(u"10").Get());
            for (int t = 1; t <= kTracksPerAlbum; ++t) {
                const std::u16string track = U16("Song " + std::to_string(t) + " of " + std::to_string(a));
                test->AddTrack(BStr(id).Get(), BStr(U16("AL" + std::to_string(a) + "-" + std::to_string(t))).Get(), BStr(track).Get(),
                               BStr(u"").Get(), BStr(Signature(a * kTracksPerAlbum + t)).Get());
            }
        }
        CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager));
        manager->Initialize(control.Get());
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// `files` files of files / 10 albums, every album's tracks in order.
ComPtr<CPoltFileInfoList> Library(int files) {
    ComPtr<CPoltFileInfoList> list;
    CPoltFileInfoList::Create(&list);
    for (int n = 0; n < files; ++n) {
        const int album = n / kTracksPerAlbum, track = n % kTracksPerAlbum + 1;
        ComPtr<CPoltFileInfo> info;
        CPoltFileInfo::Create(&info);
        const std::string path = "/music/Artist " + std::to_string(album) + "/Album Number " + std::to_string(album) +
                                 "/" + (track < 10 ? "0" : "") + std::to_string(track) + " Song " +
                                 std::to_string(track) + ".mp3";
        info->put_Filename(BStr(U16(path)).Get());
        ComPtr<IPoltFonolixFingerprint> fingerprint;
        fingerprint.Attach(new HostFingerprint(Signature(album * kTracksPerAlbum + track)));
        info->put_Fingerprint(fingerprint.Get());
        if (track <= kTaggedTracks) {
            ComPtr<IPoltTag> tag;
            CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&tag));
            if (tag) {
                tag->put_Artist(BStr(U16("Artist " + std::to_string(album))).Get());
                tag->put_Title(BStr(U16("Song " + std::to_string(track) + " of " + std::to_string(album))).Get());
                tag->put_Album(BStr(U16("Album Number " + std::to_string(album))).Get());
                info->put_Tag(tag.Get());
            }
        }
        list->AddFileInfo(info.Get());
    }
    return list;
}

LONG CallLogSize() {
    LONG n = 0;
    TheSetup().test->GetCallLogSize(&n);
    return n;
}

constexpr LONG kSources = FONOLIX_GET_FP_FROM_APP | FONOLIX_GET_TAG_FROM_APP;

// Times `work` on a fresh library of state.range(0) files per iteration; counts the component calls.
template <class Work>
void Measure(benchmark::State& state, Work work) {
    Setup& setup = TheSetup();
    if (!setup.manager) {
        state.SkipWithError("stand-in not loaded");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    double calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<CPoltFileInfoList> list = Library(files);
        setup.test->ClearCallLog();
        state.ResumeTiming();
        work(setup.manager.Get(), list.Get(), files);
        state.PauseTiming();
        calls += CallLogSize();
        list.Reset();
        state.ResumeTiming();
    }
    state.counters["calls_per_file"] = calls / static_cast<double>(state.iterations()) / files;
}

void RunAlbumID(benchmark::State& state, LONG returnMode) {
    LONG code = 0;
    Measure(state, [&](IPOLTFonolixManager3* manager, CPoltFileInfoList* list, int) {
        ComPtr<IPoltFileInfoLists> lists;
        manager->AlbumID(list, returnMode | kSources, &code, &lists);
    });
    state.counters["code"] = code;
}

void AlbumIDSingle(benchmark::State& state) { RunAlbumID(state, FONOLIX_RETURN_SINGLE); }
void AlbumIDAll(benchmark::State& state) { RunAlbumID(state, FONOLIX_RETURN_ALL); }
BENCHMARK(AlbumIDSingle)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AlbumIDAll)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: TrackID of every file of the same list, one call per file.
void TrackIDEach(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, CPoltFileInfoList* list, int files) {
        for (LONG i = 1; i <= files; ++i) {
            ComPtr<IPoltFileInfo> info;
            list->GetFileInfo(i, &info);
            LONG code = 0;
            ComPtr<IPoltFileInfoList> results;
            manager->TrackID(info.Get(), FONOLIX_RETURN_SINGLE | kSources, &code, &results);
        }
    });
}
BENCHMARK(TrackIDEach)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
