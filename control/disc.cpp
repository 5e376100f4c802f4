#include "control/disc.h"

namespace standin {

// ---- DiscObject -----------------------------------------------------------------------------------

DiscObject::DiscObject(DiscData data, bool retrieveOffered) : data_(std::move(data)), retrieveOffered_(retrieveOffered) {}

HRESULT DiscObject::Create(DiscData data, IPoltDisc** out) {
    return OutNewObject(out, [&data] {
        const bool offered = State::Get().Option(STANDIN_NEW_DISCS_RETRIEVE) != 0;
        return static_cast<IPoltDiscRetrieve*>(new (std::nothrow) DiscObject(std::move(data), offered));
    });
}

void* DiscObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltDisc>()) {
        return static_cast<IPoltDisc*>(static_cast<IPoltDiscRetrieve*>(this));
    }
    if (riid == IidOf<IPoltDiscLegacy>()) return LegacyOffered() ? static_cast<IPoltDiscLegacy*>(this) : nullptr;
    if (riid == IidOf<IPoltDiscRetrieve>()) {
        std::lock_guard<std::mutex> guard(mutex_);
        return retrieveOffered_ ? static_cast<IPoltDiscRetrieve*>(this) : nullptr;
    }
    if (riid == IID_StandInObject) return this;
    return nullptr;
}

bool DiscObject::LegacyOffered() { return State::Get().Option(STANDIN_DISCS_LEGACY) != 0; }

DiscData DiscObject::Snapshot() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return data_;
}

void DiscObject::SetRetrieveOffered(bool offered) {
    std::lock_guard<std::mutex> guard(mutex_);
    retrieveOffered_ = offered;
}

STDMETHODIMP DiscObject::get_Title(BSTR* title) {
    std::lock_guard<std::mutex> guard(mutex_);
    return OutText(data_.album.title, title);
}

STDMETHODIMP DiscObject::get_Artist(BSTR* artist) {
    std::lock_guard<std::mutex> guard(mutex_);
    return OutText(data_.album.artist, artist);
}

STDMETHODIMP DiscObject::get_RankText(BSTR* rank) {
    std::lock_guard<std::mutex> guard(mutex_);
    return OutText(data_.album.rankText, rank);
}

STDMETHODIMP DiscObject::get_TrackCount(LONG* count) {
    if (count == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(mutex_);
    *count = static_cast<LONG>(data_.album.tracks.size());
    return S_OK;
}

STDMETHODIMP DiscObject::GetTrackTitle(LONG track, BSTR* title) {
    if (title == nullptr) return E_POINTER;
    *title = nullptr;
    std::lock_guard<std::mutex> guard(mutex_);
    const TrackData* t = data_.FindTrack(track);
    return t ? OutText(t->title, title) : E_INVALIDARG;
}

STDMETHODIMP DiscObject::get_IdText(BSTR* id) {
    std::lock_guard<std::mutex> guard(mutex_);
    return OutText(data_.album.id, id);
}

STDMETHODIMP DiscObject::get_Compilation(LONG* compilation) {
    if (compilation == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(mutex_);
    *compilation = data_.album.compilation ? 1 : 0;
    return S_OK;
}

STDMETHODIMP DiscObject::GetTrack(LONG track, IPoltTrack** trackObject) {
    if (trackObject == nullptr) return E_POINTER;
    *trackObject = nullptr;
    std::lock_guard<std::mutex> guard(mutex_);
    const TrackData* t = data_.FindTrack(track);
    return t ? TrackObject::Create(*t, trackObject) : E_INVALIDARG;
}

STDMETHODIMP DiscObject::get_MatchedTrack(LONG* track) {
    if (track == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(mutex_);
    *track = data_.matchedTrack;
    return S_OK;
}

STDMETHODIMP DiscObject::put_MatchedTrack(LONG track) {
    if (track < 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(mutex_);
    data_.matchedTrack = track;
    return S_OK;
}

STDMETHODIMP DiscObject::GetNamedValue(LONG, BSTR name, BSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    std::u16string key = FoldText(FromBstr(name));
    std::lock_guard<std::mutex> guard(mutex_);
    if (key == u"track_count") return OutText(data_.album.trackCountText, value);
    auto it = data_.album.values.find(key);
    return OutText(it == data_.album.values.end() ? std::u16string() : it->second, value);
}

STDMETHODIMP DiscObject::Clone(IPoltDisc** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    DiscData data;
    bool offered;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        data = data_;
        offered = retrieveOffered_;
    }
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_CLONE, data.album.id, &hr)) return hr;
    return OutNewObject(copy, [&data, offered] {
        return static_cast<IPoltDiscRetrieve*>(new (std::nothrow) DiscObject(std::move(data), offered));
    });
}

STDMETHODIMP DiscObject::RetrieveFullData(LONG) {
    std::u16string albumId;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        albumId = data_.album.id;
    }
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_RETRIEVE_FULL_DATA, albumId, &hr)) return hr;
    std::optional<DiscData> full =
        State::Get().WithCatalogue([&](const Catalogue& c) { return c.MakeDisc({albumId, 0}, true); });
    if (!full) return E_FAIL;
    std::lock_guard<std::mutex> guard(mutex_);
    data_.album = std::move(full->album);
    return S_OK;
}

// ---- DiscsObject ----------------------------------------------------------------------------------

HRESULT DiscsObject::Create(std::vector<ComPtr<IPoltDisc>> discs, IPoltDiscs** out) {
    return OutNewObject(out, [&discs] { return new (std::nothrow) DiscsObject(std::move(discs)); });
}

void* DiscsObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltDiscs>()) {
        return static_cast<IPoltDiscs*>(this);
    }
    if (riid == IID_StandInObject) return this;
    return nullptr;
}

STDMETHODIMP DiscsObject::get_Count(LONG* count) {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<LONG>(discs_.size());
    return S_OK;
}

STDMETHODIMP DiscsObject::GetDisc(LONG index, IPoltDisc** disc) {
    if (disc == nullptr) return E_POINTER;
    *disc = nullptr;
    if (index < 1 || static_cast<size_t>(index) > discs_.size()) return E_INVALIDARG;
    return discs_[index - 1].CopyTo(disc);
}

// ---- TrackObject ----------------------------------------------------------------------------------

HRESULT TrackObject::Create(const TrackData& track, IPoltTrack** out) {
    return OutNewObject(out, [&track] { return new (std::nothrow) TrackObject(track.title, track.artist); });
}

void* TrackObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltTrack>()) {
        return static_cast<IPoltTrack*>(this);
    }
    return nullptr;
}

STDMETHODIMP TrackObject::get_Title(BSTR* title) { return OutText(title_, title); }

STDMETHODIMP TrackObject::get_Artist(BSTR* artist) { return OutText(artist_, artist); }

// ---- Catalogue discs ------------------------------------------------------------------------------

HRESULT MakeCatalogueDisc(const DiscRef& ref, bool full, IPoltDisc** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::optional<DiscData> data = State::Get().WithCatalogue([&](const Catalogue& c) { return c.MakeDisc(ref, full); });
    if (!data) return E_INVALIDARG;
    return DiscObject::Create(std::move(*data), out);
}

HRESULT MakeCatalogueDiscs(const std::vector<DiscRef>& refs, bool full, IPoltDiscs** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    std::vector<ComPtr<IPoltDisc>> discs;
    for (const DiscRef& ref : refs) {
        ComPtr<IPoltDisc> disc;
        HRESULT hr = MakeCatalogueDisc(ref, full, &disc);
        if (FAILED(hr)) return hr;
        discs.push_back(std::move(disc));
    }
    return DiscsObject::Create(std::move(discs), out);
}

}  // namespace standin
