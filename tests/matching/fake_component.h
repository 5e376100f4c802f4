// Small in-memory stand-ins for the music-data component's disc, track and tag objects.
#pragma once

#include <string>
#include <vector>

#include "idl/polt_control_tag.h"
#include "platform/oleauto.h"

namespace fake {

// Answers the component's COM interfaces from plain member fields, so a test fills in a field and
// the calling code reads it back through the interface. The template supplies the reference count,
// the interface query and the IDispatch stubs; the disc, track and tag classes derive from it and
// add the getters and setters. An object begins with one reference held by its creator and is
// deleted by the last Release, so it must live on the heap. Strings leave as newly allocated BSTRs
// that the caller has to free.
template <class Interface>
class Object : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown()) || IsEqualIID(riid, IidOf<IDispatch>()) ||
            IsEqualIID(riid, IidOf<Interface>())) {
            *ppv = static_cast<Interface*>(this);
            // The caller receives a reference of its own; without this step its Release would use
            // up the creator's.
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // Kept in a local because refs_ no longer exists once the object has deleted itself.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Release deletes through the type Object, so this must be virtual for the derived classes'
    // strings and tracks to be destroyed.
    virtual ~Object() = default;

protected:
    static const IID& IID_IUnknown() { return IidOf<IUnknown>(); }
    // Copies by length, not up to a terminator, so a zero unit inside the value survives.
    static HRESULT Out(const std::u16string& value, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
        return S_OK;
    }
    // Starts at 1 for whoever called new, which is why GetTrack and Clone hand out a new object
    // without AddRef.
    ULONG refs_ = 1;
};

// FAKE_RESERVED(8) overrides Reserved8; a call that lands in such a slot gets E_NOTIMPL.
#define FAKE_RESERVED(n) \
    STDMETHODIMP Reserved##n() override { return E_NOTIMPL; }

// Holds copies of its strings, so a track already handed out does not follow later changes to the
// disc's list.
class Track : public Object<IPoltTrack> {
public:
    Track(std::u16string title, std::u16string artist) : title_(std::move(title)), artist_(std::move(artist)) {}
    STDMETHODIMP get_Title(BSTR* v) override { return Out(title_, v); }
    FAKE_RESERVED(8)
    STDMETHODIMP get_Artist(BSTR* v) override { return Out(artist_, v); }

private:
    std::u16string title_, artist_;
};

struct TrackData {
    std::u16string title;
    std::u16string artist;
};

// Which disc reads fail (E_FAIL).
struct DiscFailures {
    // A set flag makes the call return before it writes its output. trackTitle gives E_INVALIDARG,
    // the same as a bad track number, and matchedTrack stops the getter but not put_MatchedTrack.
    bool clone = false, artist = false, title = false, trackTitle = false, matchedTrack = false;
};

class Disc : public Object<IPoltDisc> {
public:
    std::u16string title, artist, id;
    LONG compilation = 0;
    std::vector<TrackData> tracks;
    LONG matched = 0;
    DiscFailures fail;

    STDMETHODIMP get_Title(BSTR* v) override { return fail.title ? E_FAIL : Out(title, v); }
    STDMETHODIMP get_Artist(BSTR* v) override { return fail.artist ? E_FAIL : Out(artist, v); }
    STDMETHODIMP get_RankText(BSTR* v) override { return Out(u"", v); }
    STDMETHODIMP get_TrackCount(LONG* n) override {
        *n = static_cast<LONG>(tracks.size());
        return S_OK;
    }
    STDMETHODIMP GetTrackTitle(LONG t, BSTR* v) override {
        // Track numbers start at 1 and the vector at 0: with two tracks, 1 reads tracks[0], 2
        // reads tracks[1], and 0 or 3 is refused.
        if (fail.trackTitle || t < 1 || t > static_cast<LONG>(tracks.size())) return E_INVALIDARG;
        return Out(tracks[t - 1].title, v);
    }
    STDMETHODIMP get_IdText(BSTR* v) override { return Out(id, v); }
    STDMETHODIMP get_Compilation(LONG* v) override {
        *v = compilation;
        return S_OK;
    }
    STDMETHODIMP GetTrack(LONG t, IPoltTrack** out) override {
        if (t < 1 || t > static_cast<LONG>(tracks.size())) return E_INVALIDARG;
        *out = new Track(tracks[t - 1].title, tracks[t - 1].artist);
        return S_OK;
    }
    STDMETHODIMP get_MatchedTrack(LONG* t) override {
        if (fail.matchedTrack) return E_FAIL;
        *t = matched;
        return S_OK;
    }
    STDMETHODIMP put_MatchedTrack(LONG t) override {
        // Counts calls, not changes: storing the same number twice adds 2. The number itself is
        // stored without a range check.
        ++puts;
        matched = t;
        return S_OK;
    }
    STDMETHODIMP GetNamedValue(LONG, BSTR, BSTR* v) override { return Out(u"", v); }
    STDMETHODIMP Clone(IPoltDisc** copy) override {
        if (fail.clone) return E_FAIL;
        auto* d = new Disc(*this);
        // The copy constructor also took over the source's count and puts. A source with 3
        // references would give a clone that one Release leaves at 2, never deleted. The failure
        // flags stay copied, so the clone fails the same reads.
        d->refs_ = 1;
        d->puts = 0;
        *copy = d;
        return S_OK;
    }
    int puts = 0;

    FAKE_RESERVED(7) FAKE_RESERVED(8) FAKE_RESERVED(10) FAKE_RESERVED(12) FAKE_RESERVED(13) FAKE_RESERVED(14)
    FAKE_RESERVED(16) FAKE_RESERVED(19) FAKE_RESERVED(20) FAKE_RESERVED(22) FAKE_RESERVED(23) FAKE_RESERVED(24)
    FAKE_RESERVED(25) FAKE_RESERVED(26) FAKE_RESERVED(27) FAKE_RESERVED(28) FAKE_RESERVED(29) FAKE_RESERVED(30)
    FAKE_RESERVED(31) FAKE_RESERVED(32) FAKE_RESERVED(33) FAKE_RESERVED(34) FAKE_RESERVED(35) FAKE_RESERVED(36)
    FAKE_RESERVED(37) FAKE_RESERVED(38) FAKE_RESERVED(39) FAKE_RESERVED(40) FAKE_RESERVED(41) FAKE_RESERVED(42)
    FAKE_RESERVED(43) FAKE_RESERVED(44) FAKE_RESERVED(45) FAKE_RESERVED(46) FAKE_RESERVED(47) FAKE_RESERVED(48)
    FAKE_RESERVED(49) FAKE_RESERVED(50) FAKE_RESERVED(51) FAKE_RESERVED(52) FAKE_RESERVED(53) FAKE_RESERVED(54)
    FAKE_RESERVED(55) FAKE_RESERVED(57) FAKE_RESERVED(58) FAKE_RESERVED(60) FAKE_RESERVED(61) FAKE_RESERVED(62)
    FAKE_RESERVED(63) FAKE_RESERVED(64) FAKE_RESERVED(65) FAKE_RESERVED(66) FAKE_RESERVED(67) FAKE_RESERVED(68)
    FAKE_RESERVED(69) FAKE_RESERVED(70) FAKE_RESERVED(71) FAKE_RESERVED(72) FAKE_RESERVED(73) FAKE_RESERVED(74)
    FAKE_RESERVED(78)
};

// FAKE_TAG_TEXT(Album) makes a public field Album with get_Album and put_Album over it, so a test
// can set or inspect the field directly. Putting a null BSTR empties the field.
#define FAKE_TAG_TEXT(name)                                                  \
    std::u16string name;                                                     \
    STDMETHODIMP get_##name(BSTR* v) override { return Out(name, v); }       \
    STDMETHODIMP put_##name(BSTR v) override {                               \
        name = v ? std::u16string(v, SysStringLen(v)) : std::u16string();    \
        return S_OK;                                                         \
    }

class Tag : public Object<IPoltTag> {
public:
    FAKE_TAG_TEXT(Album)
    FAKE_TAG_TEXT(AlbumArtist)
    FAKE_TAG_TEXT(Title)
    FAKE_TAG_TEXT(Composer)
    FAKE_TAG_TEXT(Genre)
    FAKE_TAG_TEXT(Year)
    FAKE_TAG_TEXT(Comment)
    FAKE_TAG_TEXT(DiscNumberText)
    FAKE_TAG_TEXT(Artist)
    FAKE_TAG_TEXT(Conductor)
    FAKE_TAG_TEXT(TrackNumberText)
    FAKE_TAG_TEXT(TrackCountText)
    FAKE_TAG_TEXT(HintText)
    FAKE_TAG_TEXT(IdText)
    FAKE_TAG_TEXT(Copyright)
    STDMETHODIMP ReadFromFile(BSTR, LONG) override { return E_FAIL; }
    STDMETHODIMP BindToFile(BSTR, LONG) override { return S_OK; }
    FAKE_RESERVED(39) FAKE_RESERVED(40) FAKE_RESERVED(41) FAKE_RESERVED(42) FAKE_RESERVED(43) FAKE_RESERVED(44)
    std::u16string storeIds;  // the "iTunes_POLT_IDs" field
    // The field name is not looked at: any name reads storeIds. SetNamedField accepts a value and
    // drops it, so a write does not show here.
    STDMETHODIMP GetNamedField(BSTR, BSTR* v) override { return Out(storeIds, v); }
    STDMETHODIMP SetNamedField(BSTR, BSTR) override { return S_OK; }
};

// Owns one reference of a fake for the length of a test.
template <class T>
struct Ref {
    // Needs a default constructor, so it fits Disc and Tag but not Track.
    T* p = new T;
    // Gives up only this reference; an object that other code still holds lives on.
    ~Ref() { p->Release(); }
    T* operator->() { return p; }
};


}  // namespace fake
