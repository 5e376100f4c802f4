// Test support for the identification jobs: an initialised manager with the stand-in, a HostSink
// advised on it, a job frame, records and the stand-in's call log.
#pragma once

#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/comptr.h"
#include "tests/engine/jobs/host_sink.h"
#include "tests/engine/jobs/initialized_job.h"
#include "tests/fingerprint/test_audio.h"

// A 16-second test WAV, written once per process.
inline const std::u16string& TestWavPath() {
    static const std::string path =
        WriteTempFile("jobs.wav", MakeWav(ToBytes(MakeMusic(44100, 2, 44100 * 16)), 1, 44100, 2, 16));
    static const std::u16string wide(path.begin(), path.end());
    return wide;
}

class JobFixture : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        ASSERT_EQ(manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container)), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point), S_OK);
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        standin->Test()->ClearCallLog();
    }
    void TearDown() override {
        point->Unadvise(cookie);
        InitializedJob::TearDown();
    }
    CPOLTFonolixManager& Manager() { return *static_cast<CPOLTFonolixManager*>(manager.p); }
    // A fingerprint of the test WAV, made by the module as a host might hand it in.
    platform::ComPtr<IPoltFonolixFingerprint> WavFingerprint() {
        platform::ComPtr<IPoltFonolixFingerprint> fp;
        platform::BStr name(TestWavPath().c_str());
        EXPECT_EQ(Manager().GetFingerprintInternal(name.Get(), &fp), S_OK);
        return fp;
    }

    // A record of this module for `name` with the given options.
    platform::ComPtr<CPoltFileInfo> Record(const char16_t* name, LONG options = FONOLIX_DEFAULT_OPTIONS) {
        platform::ComPtr<CPoltFileInfo> info;
        EXPECT_EQ(CPoltFileInfo::Create(&info), S_OK);
        platform::BStr text(name);
        info->put_Filename(text.Get());
        info->set_Options(options);
        return info;
    }
    platform::ComPtr<IPoltTag> Tag(const char16_t* artist, const char16_t* title, const char16_t* album = u"",
                                   const char16_t* id = u"") {
        platform::ComPtr<IPoltTag> tag;
        tag.Attach(standin->NewTag());
        SetTagText(tag.Get(), &IPoltTag::put_Artist, artist);
        SetTagText(tag.Get(), &IPoltTag::put_Title, title);
        SetTagText(tag.Get(), &IPoltTag::put_Album, album);
        SetTagText(tag.Get(), &IPoltTag::put_IdText, id);
        return tag;
    }
    void FileTag(const char16_t* file, const char16_t* field, const char16_t* value) {
        Bstr f(file), n(field), v(value);
        standin->Test()->AddFileTag(f.s, n.s, v.s);
    }
    void Script(LONG method, LONG code, const char16_t* discs) {
        Bstr d(discs);
        standin->Test()->ScriptAnswer(method, code, d.s);
    }
    void Fail(LONG method, HRESULT hr, LONG count = 1) { standin->Test()->SetFailure(method, hr, count); }
    // The logged component calls, as method numbers, leaving out object creation and disc copies.
    std::vector<LONG> Calls() {
        std::vector<LONG> calls;
        LONG n = 0;
        standin->Test()->GetCallLogSize(&n);
        for (LONG i = 0; i < n; ++i) {
            LONG method = 0;
            DWORD thread = 0;
            standin->Test()->GetCallEntry(i, &method, &thread, nullptr);
            if (method != STANDIN_CREATE_OBJECT && method != STANDIN_CLONE && method != STANDIN_BUILD_TAG)
                calls.push_back(method);
        }
        return calls;
    }
    std::vector<std::u16string> Labels() {
        std::vector<std::u16string> labels;
        LONG n = 0;
        standin->Test()->GetCallLogSize(&n);
        for (LONG i = 0; i < n; ++i) {
            LONG method = 0;
            DWORD thread = 0;
            Bstr detail;
            standin->Test()->GetCallEntry(i, &method, &thread, &detail);
            if (method == STANDIN_LOCK || method == STANDIN_UNLOCK) labels.push_back(detail.str());
        }
        return labels;
    }

    HostSink sink;
    Ref<IConnectionPointContainer> container;
    Ref<IConnectionPoint> point;
    DWORD cookie = 0;
};

// The items of a result list, one word each: "album#track/type/polt/fonolix" ("-" for no disc).
inline std::string Describe(IPoltFileInfoList* list) {
    if (!list) return "null";
    std::string out;
    LONG n = 0;
    list->get_Count(&n);
    for (LONG i = 1; i <= n; ++i) {
        platform::ComPtr<IPoltFileInfo> item;
        list->GetFileInfo(i, &item);
        CPoltFileInfo* own = AsOwnFileInfo(item.Get());
        platform::ComPtr<IPoltDisc> disc;
        item->get_Disc(&disc);
        std::string word = "-";
        if (disc) {
            Bstr id;
            disc->get_IdText(&id);
            LONG track = 0;
            disc->get_MatchedTrack(&track);
            std::u16string text = id.str();
            word = std::string(text.begin(), text.end()) + "#" + std::to_string(track);
        }
        FonolixMatchType type{};
        PoltFonolixMatchCode code{};
        LONG polt = 0;
        if (own) own->get_MatchType(&type);
        item->get_FonolixMatchCode(&code);
        if (own) own->get_POLTMatchCode(&polt);
        word += "/" + std::to_string(type) + "/" + std::to_string(polt) + "/" + std::to_string(code);
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// The catalogue of the single-file job tests: album AL by Band (T1..T5) and OT by Others (T1..T3), and the
// host's record of "Band - T3" on AL with its tag and fingerprint.
class SongFixture : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        ResetCatalogue();
        fingerprint = WavFingerprint();
        standin->Test()->ClearCallLog();
    }
    void ResetCatalogue() {
        standin->Reset();
        AddAlbum(u"AL", 5, u"5");
        AddAlbum(u"OT", 3, u"3", u"Others");
    }
    platform::ComPtr<CPoltFileInfo> Song(const char16_t* album = u"AL", const char16_t* id = u"") {
        platform::ComPtr<CPoltFileInfo> info = Record(u"/m/Band/AL/03 - T3.mp3");
        info->put_Tag(Tag(u"Band", u"T3", album, id).Get());
        info->put_Fingerprint(fingerprint.Get());
        return info;
    }
    platform::ComPtr<IPoltFonolixFingerprint> fingerprint;
};

inline LONG ListCode(IPoltFileInfoList* list) {
    LONG code = 0;
    if (list) list->GetListMatchCode(&code);
    return code;
}

inline std::u16string TextOf(IPoltTag* tag, HRESULT (IPoltTag::*get)(BSTR*)) { return tag ? TagText(tag, get) : u""; }
