// Test support: the stand-in music-data component loaded as a host loads it (dlopen + DllSetPoltHINST),
// its control and test interface, and small helpers for BSTRs and component objects.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "idl/polt_control.h"
#include "idl/polt_control_test.h"

// Loads the stand-in once per process, hands its handle to the module and resets its state.
class StandIn {
public:
    static StandIn& Get();
    // A new control object of the stand-in (one reference).
    IPoltControl* NewControl();
    IPoltControlStandInTest* Test() { return test_; }
    // Back to the defaults; also the version text and the options.
    void Reset();
    // An album of `tracks` tracks "T1".."Tn" by `artist`, identifier `id`, "track_count" = tracks.
    void AddAlbum(const std::u16string& id, const std::u16string& title, const std::u16string& artist, int tracks);
    // An album whose tracks carry the given titles (no artists of their own, no waveforms);
    // "track_count" is `trackCount`, or the number of titles when null.
    void AddAlbumTracks(const char16_t* id, const char16_t* title, const char16_t* artist,
                        std::initializer_list<const char16_t*> tracks, const char16_t* trackCount = nullptr);
    // The call log as (method, detail) pairs.
    std::vector<std::pair<LONG, std::u16string>> CallLog();
    IPoltDisc* MakeDisc(const std::u16string& albumId, LONG matchedTrack, bool full);
    IPoltTag* NewTag();

private:
    StandIn();
    HMODULE library_ = nullptr;
    IPoltControlStandInTest* test_ = nullptr;
};

// Owns a BSTR.
struct Bstr {
    BSTR s = nullptr;
    Bstr() = default;
    explicit Bstr(const char16_t* text) : s(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(s); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR* operator&() {
        SysFreeString(s);
        s = nullptr;
        return &s;
    }
    std::u16string str() const { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }
};

// Releases a COM pointer at scope end.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* q) : p(q) {}
    ~Ref() {
        if (p) p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T** operator&() {
        if (p) p->Release();
        p = nullptr;
        return &p;
    }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

// The description of the calling thread's error information; empty when there is none.
std::u16string ErrorInfoText();
// The description of a late-bound call's exception; frees the exception's texts.
std::u16string TakeExceptionText(EXCEPINFO* excep);

std::u16string TagText(IPoltTag* tag, HRESULT (IPoltTag::*get)(BSTR*));
void SetTagText(IPoltTag* tag, HRESULT (IPoltTag::*put)(BSTR), const char16_t* text);
