#include "tests/engine/standin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "foundation/memory.h"
#include "module/exports.h"
#include "platform/error_info.h"
#include "platform/library.h"
#include "tests/support/standin.h"

namespace {

using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// Gives null when the library has no such export; the constructor aborts on that, so the later
// users of the entry do not test it again.
GetObjectFn GetObjectEntry(HMODULE library) {
    return reinterpret_cast<GetObjectFn>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetObject")));
}

}  // namespace

StandIn::StandIn() {
    MemInit(nullptr, nullptr);
    library_ = static_cast<HMODULE>(standin_test::StandInHandle());
    // Failures end the process, since gtest's fatal assertions cannot be used in a constructor and
    // the members would be left unusable.
    if (!library_) {
        fprintf(stderr, "cannot load the stand-in: %s\n", dlerror());
        abort();
    }
    DllSetPoltHINST(library_);
    auto getObject = GetObjectEntry(library_);
    if (!getObject || FAILED(getObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid,
                                       reinterpret_cast<void**>(&test_)))) {
        fprintf(stderr, "the stand-in offers no test interface\n");
        abort();
    }
    test_->Reset();
}

StandIn& StandIn::Get() {
    static StandIn* instance = new StandIn();  // kept for the process: objects may outlive the tests
    return *instance;
}

IPoltControl* StandIn::NewControl() {
    auto getObject = GetObjectEntry(library_);
    IPoltControl* control = nullptr;
    getObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control));
    return control;
}

void StandIn::Reset() { test_->Reset(); }

void StandIn::AddAlbum(const std::u16string& id, const std::u16string& title, const std::u16string& artist,
                       int tracks) {
    const std::string digits = std::to_string(tracks);
    // Digits are ASCII, so widening each char gives valid UTF-16.
    const std::u16string countText(digits.begin(), digits.end());
    Bstr bid(id.c_str()), btitle(title.c_str()), bartist(artist.c_str()), rank(u""), count(countText.c_str());
    test_->AddAlbum(bid.s, btitle.s, bartist.s, 0, rank.s, count.s);
    for (int t = 1; t <= tracks; ++t) {
        std::string n = std::to_string(t);
        // With id "A" and two tracks the identifiers are "A-1" and "A-2", and the titles "T1" and
        // "T2".
        std::u16string trackId = id + u"-" + std::u16string(n.begin(), n.end());
        std::u16string trackTitle = u"T" + std::u16string(n.begin(), n.end());
        Bstr tid(trackId.c_str()), ttitle(trackTitle.c_str()), none(u""), sig(u"");
        test_->AddTrack(bid.s, tid.s, ttitle.s, none.s, sig.s);
    }
}

void StandIn::AddAlbumTracks(const char16_t* id, const char16_t* title, const char16_t* artist,
                             std::initializer_list<const char16_t*> tracks, const char16_t* trackCount) {
    const std::string digits = std::to_string(tracks.size());
    const std::u16string count(digits.begin(), digits.end());
    // An explicit trackCount may disagree with the titles, for example three titles added with a
    // stated count of "5".
    Bstr bid(id), btitle(title), bartist(artist), rank(u""), bcount(trackCount ? trackCount : count.c_str());
    test_->AddAlbum(bid.s, btitle.s, bartist.s, 0, rank.s, bcount.s);
    int n = 0;
    for (const char16_t* t : tracks) {
        const std::string k = std::to_string(++n);
        const std::u16string trackId = std::u16string(id) + u"-" + std::u16string(k.begin(), k.end());
        Bstr tid(trackId.c_str()), ttitle(t), none(u""), sig(u"");
        test_->AddTrack(bid.s, tid.s, ttitle.s, none.s, sig.s);
    }
}

std::vector<std::pair<LONG, std::u16string>> StandIn::CallLog() {
    std::vector<std::pair<LONG, std::u16string>> log;
    LONG size = 0;
    test_->GetCallLogSize(&size);
    for (LONG i = 0; i < size; ++i) {
        LONG method = 0;
        DWORD thread = 0;
        // Declared inside the loop so that an entry whose call writes nothing gives an empty
        // detail, not the text of the entry before.
        Bstr detail;
        test_->GetCallEntry(i, &method, &thread, &detail);
        log.emplace_back(method, detail.str());
    }
    return log;
}

IPoltDisc* StandIn::MakeDisc(const std::u16string& albumId, LONG matchedTrack, bool full) {
    Bstr id(albumId.c_str());
    IPoltDisc* disc = nullptr;
    test_->MakeDisc(id.s, matchedTrack, full ? 1 : 0, &disc);
    return disc;
}

IPoltTag* StandIn::NewTag() {
    auto getObject = GetObjectEntry(library_);
    IPoltTag* tag = nullptr;
    getObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&tag));
    return tag;
}

std::u16string ErrorInfoText() {
    IErrorInfo* info = nullptr;
    // S_FALSE, which means that there is no error object, is a success code, so a FAILED test
    // would let it through.
    if (GetErrorInfo(0, &info) != S_OK || !info) return u"";
    Bstr text;
    info->GetDescription(&text);
    info->Release();
    return text.str();
}

std::u16string TakeExceptionText(EXCEPINFO* excep) {
    // The text is copied before its BSTR is freed, and the struct is zeroed at the end so that a
    // second call neither frees twice nor reads freed memory.
    std::u16string text = excep->bstrDescription ? std::u16string(excep->bstrDescription) : u"";
    SysFreeString(excep->bstrDescription);
    SysFreeString(excep->bstrSource);
    SysFreeString(excep->bstrHelpFile);
    *excep = EXCEPINFO{};
    return text;
}

std::u16string TagText(IPoltTag* tag, HRESULT (IPoltTag::*get)(BSTR*)) {
    Bstr text;
    (tag->*get)(&text);
    return text.str();
}

void SetTagText(IPoltTag* tag, HRESULT (IPoltTag::*put)(BSTR), const char16_t* text) {
    // The BSTR is freed on return, so the put has to copy what it keeps, as COM asks for input
    // arguments.
    Bstr value(text);
    (tag->*put)(value.s);
}
