// Shared by the benchmarks that run the jobs against the stand-in component: a host's fingerprint
// object, the stand-in loaded with a catalogue of numbered albums and a manager initialised on it, and
// the file infos of those albums' tracks.
#pragma once

#include <dlfcn.h>

#include <string>
#include <utility>

#include "component/control_object.h"
#include "engine/manager.h"
#include "idl/polt_control_test.h"
#include "module/exports.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/object_base.h"
#include "results/fileinfo.h"
#include "tests/support/sibling_path.h"

namespace standin_jobs {

using platform::BStr;
using platform::ComPtr;

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A host's fingerprint: the signature the stand-in's waveform lookup compares.
class HostFingerprint final : public IPoltFonolixFingerprint,
                              public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    explicit HostFingerprint(std::u16string signature) : signature_(std::move(signature)) {}
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFonolixFingerprint, IFingerprintImpl, IDispatch>(this, riid, ppv);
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
    std::u16string signature_;
};

using SignatureOf = std::u16string (*)(int track);

// The stand-in loaded next to the benchmark, with `albums` albums "AL<a>" ("Album Number <a>" by
// "Artist <a>") of `tracks` tracks "Song <t> of <a>" whose signature is signature(a * tracks + t), and a
// manager initialised with it. `manager` stays null when the stand-in cannot be loaded.
struct StandIn {
    ComPtr<IPoltControlStandInTest> test;
    ComPtr<IPOLTFonolixManager3> manager;

    StandIn(int albums, int tracks, SignatureOf signature) {
        void* library = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        auto getObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(library, "DllGetObject"));
        DllSetPoltHINST(reinterpret_cast<HINSTANCE>(library));
        getObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid, reinterpret_cast<void**>(&test));
        ComPtr<IPoltControl> control;
        getObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control));
        test->Reset();
        for (int a = 0; a < albums; ++a) {
            const std::u16string id = U16("AL" + std::to_string(a));
            test->AddAlbum(BStr(id).Get(), BStr(U16("Album Number " + std::to_string(a))).Get(),
                           BStr(U16("Artist " + std::to_string(a))).Get(), 0, BStr(u"").Get(),
                           BStr(U16(std::to_string(tracks))).Get());
            for (int t = 1; t <= tracks; ++t) {
                const std::u16string title = U16("Song " + std::to_string(t) + " of " + std::to_string(a));
                test->AddTrack(BStr(id).Get(), BStr(U16("AL" + std::to_string(a) + "-" + std::to_string(t))).Get(),
                               BStr(title).Get(), BStr(u"").Get(), BStr(signature(a * tracks + t)).Get());
            }
        }
        CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager));
        manager->Initialize(control.Get());
    }
};

// A file info of track `track` of album `album` at `path`, with the host's fingerprint of that track
// and, when `tagged`, a tag with its artist, title and album.
inline ComPtr<CPoltFileInfo> TrackFile(const std::string& path, int album, int track, int tracks, bool tagged,
                                       SignatureOf signature) {
    ComPtr<CPoltFileInfo> info;
    CPoltFileInfo::Create(&info);
    info->put_Filename(BStr(U16(path)).Get());
    ComPtr<HostFingerprint> fingerprint;
    platform::CreateComObject(&fingerprint, nullptr, signature(album * tracks + track));
    info->put_Fingerprint(fingerprint.Get());
    if (tagged) {
        ComPtr<IPoltTag> tag;
        CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&tag));
        if (tag) {
            tag->put_Artist(BStr(U16("Artist " + std::to_string(album))).Get());
            tag->put_Title(BStr(U16("Song " + std::to_string(track) + " of " + std::to_string(album))).Get());
            tag->put_Album(BStr(U16("Album Number " + std::to_string(album))).Get());
            info->put_Tag(tag.Get());
        }
    }
    return info;
}

}  // namespace standin_jobs
