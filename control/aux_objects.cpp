/*
 * Implements the small COM objects around a disc: a tag builder, extended data with a text form,
 * data lists and a process-wide lookup lock. The interface methods written out here, get_Value
 * aside, first pass State::Enter, which can end the call with a result of its own. Disc and
 * extended data arguments are turned back into the component's own classes by AsOwn and read
 * through Snapshot, so the work runs on a local copy. A data list value travels from a disc's
 * track through FillFromDisc into ExtDataContent, and GetDataListElement wraps it in an element.
 */
#include "control/aux_objects.h"

#include <atomic>

#include "control/disc.h"
#include "control/standin_state.h"
#include "control/tag.h"
#include "platform/threads.h"

namespace standin {

namespace {

// Encodes the four characters that matter to the line format, so "a=b%" becomes "a%3Db%25".
// Escaping '%' as well lets Unescape restore a text that already contains something like "%3D".
std::u16string Escape(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
            case u'%': out += u"%25"; break;
            case u'=': out += u"%3D"; break;
            case u'\n': out += u"%0A"; break;
            case u'\r': out += u"%0D"; break;
            default: out += c;
        }
    }
    return out;
}

// Accepts only the four uppercase codes Escape writes; "%3d" or a '%' cut off at the end gives
// false, with `out` left partly filled.
bool Unescape(const std::u16string& text, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            *out += text[i];
            continue;
        }
        std::u16string code = text.substr(i + 1, 2);
        if (code == u"25") *out += u'%';
        else if (code == u"3D") *out += u'=';
        else if (code == u"0A") *out += u'\n';
        else if (code == u"0D") *out += u'\r';
        else return false;
        i += 2;
    }
    return true;
}

bool ParseLong(const std::u16string& text, LONG* value) {
    // Eleven characters hold the longest LONG, "-2147483648", and keep `v` far from overflowing
    // before the range check.
    if (text.empty() || text.size() > 11) return false;
    long long v = 0;
    size_t i = text[0] == u'-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        v = v * 10 + (text[i] - u'0');
    }
    if (text[0] == u'-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<LONG>(v);
    return true;
}

// DeserializeExtData compares the first line with this exactly, so changing it makes texts saved
// earlier unreadable.
constexpr const char16_t* kExtDataHeader = u"POLTControl ExtData 1";

}  // namespace

// ---- Tag builder ----------------------------------------------------------------------------------

void* TagBuilderObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltTagBuilder>()) {
        return static_cast<IPoltTagBuilder*>(this);
    }
    return nullptr;
}

STDMETHODIMP TagBuilderObject::BuildTag(IPoltDisc* disc, LONG track, IPoltTag** tag) {
    HRESULT hr = S_OK;
    // When Enter returns true, `hr` holds the result and the call ends before its arguments are
    // checked.
    if (State::Get().Enter(STANDIN_BUILD_TAG, Decimal(track), &hr)) return hr;
    if (tag == nullptr) return E_INVALIDARG;
    *tag = nullptr;
    if (disc == nullptr || track <= 0) return E_INVALIDARG;
    ComPtr<DiscObject> own = AsOwn<DiscObject>(disc);
    if (!own) return E_INVALIDARG;
    DiscData data = own->Snapshot();
    const TrackData* t = data.FindTrack(track);
    if (t == nullptr) return E_INVALIDARG;
    TagTexts texts;
    texts.fields[kAlbum] = data.album.title;
    // A track without an artist takes the album's here, while FillFromDisc keeps the track's
    // artist empty.
    texts.fields[kArtist] = t->artist.empty() ? data.album.artist : t->artist;
    texts.fields[kTitle] = t->title;
    // Uses the position of the track found, which can differ from `track` when FindTrack falls
    // back to the index.
    texts.fields[kTrackNumberText] = Decimal(t->position);
    texts.fields[kIdText] = t->id;
    return TagObject::Create(texts, tag);
}

// ---- Extended data --------------------------------------------------------------------------------

std::u16string SerializeExtData(const ExtDataContent& c) {
    std::u16string text = kExtDataHeader;
    auto line = [&text](const char16_t* key, const std::u16string& value) {
        text += u'\n';
        text += key;
        text += u'=';
        text += Escape(value);
    };
    line(u"filled", c.filled ? u"1" : u"0");
    line(u"album", c.albumId);
    line(u"album_title", c.albumTitle);
    line(u"album_artist", c.albumArtist);
    line(u"track", Decimal(c.track));
    line(u"track_id", c.trackId);
    line(u"track_title", c.trackTitle);
    line(u"track_artist", c.trackArtist);
    // List 3, level 1, value 50 becomes "list=3,1,50". The map is sorted by id and level, so equal
    // contents give equal texts.
    for (const auto& [key, value] : c.dataLists) {
        line(u"list", Decimal(key.first) + u"," + Decimal(key.second) + u"," + Decimal(value));
    }
    return text;
}

// Parses into a local and assigns `content` only at the end, so a rejected text changes nothing.
// The fields may come in any order, a missing one keeps its default, a repeated one takes the last
// value, and an unknown key rejects the text.
bool DeserializeExtData(const std::u16string& text, ExtDataContent* content) {
    ExtDataContent c;
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // Moving past the end stops the loop. A text that ends in a line break yields one more,
        // empty line, which is rejected for lacking '='.
        start = end == std::u16string::npos ? text.size() + 1 : end + 1;
        if (first) {
            if (line != kExtDataHeader) return false;
            first = false;
            continue;
        }
        size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) return false;
        std::u16string key = line.substr(0, eq);
        std::u16string value;
        if (!Unescape(line.substr(eq + 1), &value)) return false;
        if (key == u"filled") {
            c.filled = value == u"1";
        } else if (key == u"album") {
            c.albumId = value;
        } else if (key == u"album_title") {
            c.albumTitle = value;
        } else if (key == u"album_artist") {
            c.albumArtist = value;
        } else if (key == u"track") {
            if (!ParseLong(value, &c.track)) return false;
        } else if (key == u"track_id") {
            c.trackId = value;
        } else if (key == u"track_title") {
            c.trackTitle = value;
        } else if (key == u"track_artist") {
            c.trackArtist = value;
        } else if (key == u"list") {
            size_t a = value.find(u',');
            // Without a first comma `b` is npos too, so one test covers both separators. A fourth
            // part, as in "3,1,50,7", leaves a comma in the last number, which ParseLong refuses.
            size_t b = a == std::u16string::npos ? a : value.find(u',', a + 1);
            LONG id, level, v;
            if (b == std::u16string::npos || !ParseLong(value.substr(0, a), &id) ||
                !ParseLong(value.substr(a + 1, b - a - 1), &level) || !ParseLong(value.substr(b + 1), &v)) {
                return false;
            }
            c.dataLists[{id, level}] = v;
        } else {
            return false;
        }
    }
    if (first) return false;
    *content = std::move(c);
    return true;
}

void* ExtDataObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltExtData>()) {
        return static_cast<IPoltExtData*>(this);
    }
    // Hands out the class pointer itself rather than an interface pointer, so the receiver must
    // cast it back to ExtDataObject.
    if (riid == IID_StandInObject) return this;
    return nullptr;
}

ExtDataContent ExtDataObject::Snapshot() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return content_;
}

STDMETHODIMP ExtDataObject::FillFromDisc(IPoltDisc* disc, LONG mode, LONG track) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_EXT_FILL, Decimal(track), &hr)) return hr;
    if (disc == nullptr || mode != 1 || track <= 0) return E_INVALIDARG;
    ComPtr<DiscObject> own = AsOwn<DiscObject>(disc);
    if (!own) return E_INVALIDARG;
    DiscData data = own->Snapshot();
    const TrackData* t = data.FindTrack(track);
    if (t == nullptr) return E_INVALIDARG;
    ExtDataContent c;
    c.filled = true;
    c.albumId = data.album.id;
    c.albumTitle = data.album.title;
    c.albumArtist = data.album.artist;
    c.track = t->position;
    c.trackId = t->id;
    c.trackTitle = t->title;
    c.trackArtist = t->artist;
    c.dataLists = t->dataLists;
    // The new content is assembled without the mutex and swapped in as a whole, so a Snapshot sees
    // the old track or the new one, not a mix. A failed call keeps the old content.
    std::lock_guard<std::mutex> guard(mutex_);
    content_ = std::move(c);
    return S_OK;
}

STDMETHODIMP ExtDataObject::Serialize(BSTR* text) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_EXT_SERIALIZE, u"", &hr)) return hr;
    if (text == nullptr) return E_POINTER;
    return OutText(SerializeExtData(Snapshot()), text);
}

STDMETHODIMP ExtDataObject::Deserialize(BSTR text) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_EXT_DESERIALIZE, u"", &hr)) return hr;
    ExtDataContent c;
    if (!DeserializeExtData(FromBstr(text), &c)) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(mutex_);
    content_ = std::move(c);
    return S_OK;
}

// ---- Data lists -----------------------------------------------------------------------------------

HRESULT DataListsObject::Create(IDispatch** out) {
    return OutNewObject(out, [] { return new (std::nothrow) DataListsObject(); });
}

void* DataListsObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltDataLists>()) {
        return static_cast<IPoltDataLists*>(this);
    }
    return nullptr;
}

STDMETHODIMP DataListsObject::GetDataListElement(LONG listId, LONG level, IPoltExtData* extData,
                                                 IPoltDataListElement** element) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_GET_DATA_LIST_ELEMENT, Decimal(listId) + u"," + Decimal(level), &hr)) return hr;
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    ComPtr<ExtDataObject> own = AsOwn<ExtDataObject>(extData);
    if (!own) return E_INVALIDARG;
    ExtDataContent c = own->Snapshot();
    auto it = c.dataLists.find({listId, level});
    if (it == c.dataLists.end()) return TYPE_E_ELEMENTNOTFOUND;
    // The element gets the number itself, so later changes to the extended data do not reach it.
    return DataListElementObject::Create(it->second, element);
}

HRESULT DataListElementObject::Create(LONG value, IPoltDataListElement** out) {
    return OutNewObject(out, [value] { return new (std::nothrow) DataListElementObject(value); });
}

void* DataListElementObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltDataListElement>()) {
        return static_cast<IPoltDataListElement*>(this);
    }
    return nullptr;
}

STDMETHODIMP DataListElementObject::get_Value(LONG* value) {
    if (value == nullptr) return E_POINTER;
    *value = value_;
    return S_OK;
}

// ---- Lookup lock ----------------------------------------------------------------------------------

namespace {

// Like the state: made on first use, freed at unload once no object can reach it.
std::atomic<LookupLockCore*> g_lookupLock{nullptr};
constinit std::mutex g_lookupLockCreation;

}  // namespace

LookupLockCore& LookupLockCore::Get() {
    return MadeOnFirstUse(g_lookupLock, g_lookupLockCreation, [] { return new LookupLockCore(); });
}

// The exchange detaches the pointer first, so a second call deletes null, which does nothing. No
// thread may still hold the lock or wait for it.
void LookupLockCore::FreeAtUnload() { delete g_lookupLock.exchange(nullptr, std::memory_order_acq_rel); }

// Blocks until the lock is free, unless the calling thread already owns it; then only the depth
// rises, and each Lock needs its own Unlock.
void LookupLockCore::Lock() {
    DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(mutex_);
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return;
    }
    // The predicate covers spurious wake-ups and the case where another thread takes the lock
    // before the woken one runs.
    free_.wait(lock, [this] { return depth_ == 0; });
    owner_ = me;
    depth_ = 1;
}

bool LookupLockCore::Unlock() {
    DWORD me = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (depth_ == 0 || owner_ != me) return false;
        // Only the outermost Unlock frees the lock: after two Locks the first call goes from 2 to
        // 1 and returns here, the second clears the owner.
        if (--depth_ > 0) return true;
        owner_ = 0;
    }
    // Comes after the guard's scope, so the woken thread need not wait for `mutex_`. One waiter is
    // enough, since only one can take the lock.
    free_.notify_one();
    return true;
}

void LookupLockCore::Inspect(LONG* depth, DWORD* owner) {
    std::lock_guard<std::mutex> guard(mutex_);
    *depth = depth_;
    *owner = owner_;
}

// The objects are handles to the one LookupLockCore, so a thread may Lock through one object and
// Unlock through another.
HRESULT LookupLockObject::Create(IDispatch** out) {
    return OutNewObject(out, [] { return new (std::nothrow) LookupLockObject(); });
}

void* LookupLockObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltLookupLock>()) {
        return static_cast<IPoltLookupLock*>(this);
    }
    return nullptr;
}

STDMETHODIMP LookupLockObject::Lock(LPCOLESTR label) {
    HRESULT hr = S_OK;
    // Enter comes before the lock is taken; if it ends the call, this call has locked nothing and
    // no Unlock is due.
    if (State::Get().Enter(STANDIN_LOCK, label ? label : u"", &hr)) return hr;
    LookupLockCore::Get().Lock();
    return S_OK;
}

STDMETHODIMP LookupLockObject::Unlock(LPCOLESTR label) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_UNLOCK, label ? label : u"", &hr)) return hr;
    // S_FALSE passes SUCCEEDED, so a caller must compare with S_OK to learn whether its thread
    // held the lock.
    return LookupLockCore::Get().Unlock() ? S_OK : S_FALSE;
}

}  // namespace standin
