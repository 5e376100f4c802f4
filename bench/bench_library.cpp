// LibraryID over libraries of 10,000 and 100,000 file infos in folders of 10 (one album each; tracks 1-7
// tagged, every file with a fingerprint the stand-in knows), against a stand-in catalogue of 10,000
// albums, by folder (batches through the AlbumID core) and per file (the TrackID core). Reports files per
// second; the peer is TrackID run over the same files one by one, the per-file work either run must do.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <vector>

#include "component/control_object.h"
#include "engine/manager.h"
#include "idl/polt_control_test.h"
#include "module/exports.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfo.h"
#include "tests/support/com_objects.h"
#include "tests/support/sibling_path.h"

using platform::BStr;
using platform::ComPtr;

namespace {

constexpr int kAlbums = 10000;
constexpr int kTracksPerAlbum = 10;
constexpr int kTaggedTracks = 7;
constexpr LONG kSources = FONOLIX_GET_FP_FROM_APP | FONOLIX_GET_TAG_FROM_APP;

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Track n's signature: 30 values, far from every other track's.
std::u16string Signature(int n) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        if (i) text += ' ';
        text += std::to_string((n * 37) % 30000 + i * 10 + (n / 30000) * 7);
    }
    return U16(text);
}

// A host's fingerprint, handed over with the file info.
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

// Keeps the stand-in's call log short during a long run: it is cleared after every unit of work.
class LogClearingSink final : public StackObject<IDispatch> {
public:
    explicit LogClearingSink(IPoltControlStandInTest* test)
        : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}), test_(test) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == DISPID_LibraryIDListComplete || id == DISPID_TrackIDComplete) test_->ClearCallLog();
        return S_OK;
    }

private:
    IPoltControlStandInTest* test_;
};

struct Setup {
    ComPtr<IPoltControlStandInTest> test;
    ComPtr<IPOLTFonolixManager3> manager;
    LogClearingSink* sink = nullptr;

    Setup() {
        void* library = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        auto getObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(library, "DllGetObject"));
        DllSetPoltHINST(reinterpret_cast<HINSTANCE>(library));
        getObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid, reinterpret_cast<void**>(&test));
        ComPtr<IPoltControl> control;
        getObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control));
        test->Reset();
        for (int a = 0; a < kAlbums; ++a) {
            const std::u16string id = U16("AL" + std::to_string(a));
            test->AddAlbum(BStr(id).Get(), BStr(U16("Album Number " + std::to_string(a))).Get(),
                           BStr(U16("Artist " + std::to_string(a))).Get(), 0, BStr(u"").Get(), BStr(u"10").Get());
            for (int t = 1; t <= kTracksPerAlbum; ++t) {
                const std::u16string track = U16("Song " + std::to_string(t) + " of " + std::to_string(a));
                test->AddTrack(BStr(id).Get(), BStr(U16("AL" + std::to_string(a) + "-" + std::to_string(t))).Get(),
                               BStr(track).Get(), BStr(u"").Get(), BStr(Signature(a * kTracksPerAlbum + t)).Get());
            }
        }
        CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager));
        manager->Initialize(control.Get());
        sink = new LogClearingSink(test.Get());
        ComPtr<IConnectionPointContainer> container;
        manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container));
        ComPtr<IConnectionPoint> point;
        container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point);
        DWORD cookie = 0;
        point->Advise(sink, &cookie);
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// `files` file infos, 10 to a folder, each folder one album with its tracks in order.
std::vector<ComPtr<CPoltFileInfo>> Library(int files) {
    std::vector<ComPtr<CPoltFileInfo>> out;
    out.reserve(static_cast<size_t>(files));
    for (int n = 0; n < files; ++n) {
        const int album = (n / kTracksPerAlbum) % kAlbums, track = n % kTracksPerAlbum + 1;
        ComPtr<CPoltFileInfo> info;
        CPoltFileInfo::Create(&info);
        const std::string path = "/music/" + std::to_string(n / kTracksPerAlbum) + "/Artist " + std::to_string(album) +
                                 "/Album Number " + std::to_string(album) + "/" + (track < 10 ? "0" : "") +
                                 std::to_string(track) + " Song " + std::to_string(track) + ".mp3";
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
        out.push_back(std::move(info));
    }
    return out;
}

// Times queueing the library file by file (the host keeps no reference, so a file's results are
// released once they have been handed over) and `run` over it.
template <class Run>
void Measure(benchmark::State& state, Run run) {
    Setup& setup = TheSetup();
    if (!setup.manager) {
        state.SkipWithError("stand-in not loaded");
        return;
    }
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ComPtr<CPoltFileInfo>> library = Library(files);
        state.ResumeTiming();
        run(setup.manager.Get(), library);
        state.PauseTiming();
        setup.manager->LibraryIDClear();
        state.ResumeTiming();
    }
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(files) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void QueueAndStart(IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library, LONG options) {
    for (const ComPtr<CPoltFileInfo>& file : library) manager->LibraryIDAddFileInfo(file.Get());
    library.clear();
    manager->LibraryIDStart(options | kSources);
}

void LibraryByFolder(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library) {
        QueueAndStart(manager, library, FONOLIX_RETURN_SINGLE);
    });
}
void LibraryPerFile(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library) {
        QueueAndStart(manager, library, FONOLIX_RETURN_ALL);
    });
}
// Peer: TrackID of every file of the same library, one call per file.
void TrackIDEach(benchmark::State& state) {
    Measure(state, [](IPOLTFonolixManager3* manager, std::vector<ComPtr<CPoltFileInfo>>& library) {
        for (ComPtr<CPoltFileInfo>& file : library) {
            LONG code = 0;
            ComPtr<IPoltFileInfoList> results;
            manager->TrackID(file.Get(), FONOLIX_RETURN_SINGLE | kSources, &code, &results);
            file.Reset();
        }
    });
}

// One run each: a 100,000-file run takes minutes.
BENCHMARK(LibraryByFolder)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
BENCHMARK(LibraryPerFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
BENCHMARK(TrackIDEach)->Arg(10000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);

}  // namespace
