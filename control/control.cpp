/*
 * Implements the control, the lookup service it creates and the test interface that prepares their
 * answers. A lookup gathers its input, passes State's Enter, which can end the call with a result
 * of its own, and then takes a scripted answer if there is one or else asks the catalogue.
 * Waveform and text lookups keep their discs in a LastAnswer shared by the control and its
 * services, to be fetched by a second call; lookups by identifier return the disc directly and
 * leave the LastAnswer alone. The test methods mostly change the same State that the lookups read.
 */
#include "control/control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "control/aux_objects.h"
#include "control/catalogue_xml.h"
#include "control/disc.h"
#include "control/tag.h"
#include "platform/open_file.h"
#include "platform/text.h"

namespace standin {

namespace {

// A text property of a caller's object; empty when there is no object or the getter fails.
template <class T>
std::u16string ReadText(T* object, HRESULT (STDMETHODCALLTYPE T::*getter)(BSTR*)) {
    BStr text;
    if (object == nullptr || FAILED((object->*getter)(text.Out()))) return std::u16string();
    // Copied into a string, because the view refers to `text`, which ends with this function.
    return std::u16string(text.View());
}

// "A1:3 A2 A3:0" -> disc references; false for an empty id or a bad track.
bool ParseDiscList(const std::u16string& text, std::vector<DiscRef>* refs) {
    // "A1:3 A2 A3:0" gives (A1, 3), (A2, 0) and (A3, 0): without a colon the matched track stays
    // 0. Empty or blank text is a valid empty list. On failure `refs` may still hold the items
    // read before the bad one.
    refs->clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == u' ') ++i;
        if (i == text.size()) break;
        size_t end = text.find(u' ', i);
        std::u16string item = text.substr(i, end == std::u16string::npos ? std::u16string::npos : end - i);
        i = end == std::u16string::npos ? text.size() : end;
        DiscRef ref;
        // The last colon separates the track, so an id may contain colons itself: "x:y:2" is track
        // 2 of "x:y". Such an id can't go without a number, as "x:y" would take "y" for the track
        // and fail.
        size_t colon = item.rfind(u':');
        if (colon == std::u16string::npos) {
            ref.albumId = item;
        } else {
            ref.albumId = item.substr(0, colon);
            std::u16string number = item.substr(colon + 1);
            char16_t* stop = nullptr;
            ref.matchedTrack = WcsToL(number.c_str(), &stop, 10);
            // "A1:" fails for its missing number, "A1:3x" for the rest after the 3, and "A1:-1"
            // for its sign.
            if (number.empty() || stop == nullptr || *stop != u'\0' || ref.matchedTrack < 0) return false;
        }
        // Reached with an empty id by an item such as ":3".
        if (ref.albumId.empty()) return false;
        refs->push_back(std::move(ref));
    }
    return true;
}

// Read anew for each lookup, so a changed option takes effect with the next call.
bool LookupDiscsFull() { return State::Get().Option(STANDIN_LOOKUP_DISCS_FULL) != 0; }

std::u16string DiscId(IPoltDisc* disc) { return ReadText(disc, &IPoltDisc::get_IdText); }

// A disc that a direct lookup (by identifiers) hands out, or none.
HRESULT DirectDisc(const std::optional<DiscRef>& ref, bool full, LONG* code, IPoltDisc** disc) {
    // The code is NONE until a disc has been made, so a miss returns S_OK with NONE and a failure
    // leaves NONE behind as well. On a miss `disc` is not written; the callers set it to null
    // beforehand.
    if (code != nullptr) *code = POLT_LOOKUP_NONE;
    if (!ref) return S_OK;
    HRESULT hr = MakeCatalogueDisc(*ref, full, disc);
    if (SUCCEEDED(hr) && code != nullptr) *code = POLT_LOOKUP_SINGLE;
    return hr;
}

}  // namespace

// ---- Last answer ----------------------------------------------------------------------------------

void LastAnswer::Set(IPoltDisc* disc, IPoltDiscs* discs) {
    // These are declared outside the locked block so that they outlive the guard. Releasing an
    // object may run its destructor or a caller's own code, and if that came back to this
    // LastAnswer while the mutex was held, the thread would deadlock.
    ComPtr<IPoltDisc> oldDisc;
    ComPtr<IPoltDiscs> oldDiscs;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        oldDisc.Attach(disc_.Detach());
        oldDiscs.Attach(discs_.Detach());
        // Both members change together under one lock: setting a single disc clears the list and
        // the other way round, and two nulls clear the answer.
        disc_ = disc;
        discs_ = discs;
    }
    // The previous answer is released here, after the lock.
}

ComPtr<IPoltDisc> LastAnswer::Disc() {
    // The returned pointer is copied while the lock is held, so a Set on another thread can't
    // release the object before the copy has its own reference.
    std::lock_guard<std::mutex> guard(mutex_);
    return disc_;
}

ComPtr<IPoltDiscs> LastAnswer::Discs() {
    std::lock_guard<std::mutex> guard(mutex_);
    return discs_;
}

HRESULT GetLastDisc(LastAnswer& answer, IPoltDisc** disc) {
    HRESULT hr = S_OK;
    // Enter comes before the pointer check, so a result it dictates wins even over a null
    // out-parameter. The methods below keep this order.
    if (State::Get().Enter(STANDIN_GET_LAST_RESULT_DISC, u"", &hr)) return hr;
    if (disc == nullptr) return E_POINTER;
    ComPtr<IPoltDisc> last = answer.Disc();
    *disc = last.Detach();
    // The reference from Detach now belongs to the caller. S_FALSE with a null disc means that the
    // last answer has no single disc, for example after a lookup that found several.
    return *disc ? S_OK : S_FALSE;
}

HRESULT GetLastDiscs(LastAnswer& answer, IPoltDiscs** discs) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_GET_LAST_RESULT_DISCS, u"", &hr)) return hr;
    if (discs == nullptr) return E_POINTER;
    ComPtr<IPoltDiscs> last = answer.Discs();
    *discs = last.Detach();
    // S_FALSE likewise when the last answer was a single disc or nothing.
    return *discs ? S_OK : S_FALSE;
}

// ---- Lookup service -------------------------------------------------------------------------------

HRESULT LookupServiceObject::Create(std::shared_ptr<LastAnswer> answer, IDispatch** out) {
    // The lambda runs only when `out` is not null, so `answer` is moved from only if an object is
    // really being created. The cast leads to the same interface pointer that FindInterface gives
    // for IDispatch.
    return OutNewObject(out, [&answer] {
        return static_cast<IPoltDiscMatcher*>(new (std::nothrow) LookupServiceObject(std::move(answer)));
    });
}

void* LookupServiceObject::FindInterface(REFIID riid) {
    // IUnknown has to give the same pointer on each query, since COM compares objects by it; hence
    // one fixed base serves all three.
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltDiscMatcher>()) {
        return static_cast<IPoltDiscMatcher*>(this);
    }
    // The option is read at each query, so changing it affects later queries on existing objects
    // but not pointers already handed out.
    if (riid == IidOf<IPoltQueryFactory>() && State::Get().Option(STANDIN_OFFER_QUERY_FACTORY) != 0) {
        return static_cast<IPoltQueryFactory*>(this);
    }
    return nullptr;
}

// Makes the discs first and stores them only when that worked: after a failure the previous answer
// and the caller's `code` are unchanged. A NONE answer makes no disc and so clears the previous
// one.
HRESULT LookupServiceObject::Answer(const LookupAnswer& answer, LONG* code) {
    ComPtr<IPoltDisc> disc;
    ComPtr<IPoltDiscs> discs;
    HRESULT hr = S_OK;
    // A scripted SINGLE may come without a reference; it then stores no disc, yet its code is
    // still reported.
    if (answer.code == POLT_LOOKUP_SINGLE && !answer.discs.empty()) {
        hr = MakeCatalogueDisc(answer.discs.front(), LookupDiscsFull(), &disc);
    } else if (answer.code == POLT_LOOKUP_FUZZY_MULTI || answer.code == POLT_LOOKUP_EXACT_MULTI) {
        hr = MakeCatalogueDiscs(answer.discs, LookupDiscsFull(), &discs);
    }
    if (FAILED(hr)) return hr;
    answer_->Set(disc.Get(), discs.Get());
    // A null `code` is allowed; the discs are stored all the same.
    if (code != nullptr) *code = answer.code;
    return S_OK;
}

STDMETHODIMP LookupServiceObject::LookupWaveform(BSTR, BSTR, BSTR signature, LONG, LONG* code) {
    std::u16string query = FromBstr(signature);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_LOOKUP_WAVEFORM, query, &hr)) return hr;
    // A script is used before the signature is parsed, so it also answers a query that is not a
    // valid signature.
    if (std::optional<ScriptedAnswer> script = State::Get().TakeScript(STANDIN_LOOKUP_WAVEFORM)) {
        return Answer({script->code, script->discs}, code);
    }
    State& state = State::Get();
    // Filled by position, so the order must match the fields of WaveformRules: exactLimit, bound,
    // separation.
    const WaveformRules rules{state.Option(STANDIN_WAVEFORM_EXACT_LIMIT), state.Option(STANDIN_WAVEFORM_FUZZY_LIMIT),
                              state.Option(STANDIN_WAVEFORM_SEPARATION)};
    std::optional<LookupAnswer> answer =
        state.WithCatalogue([&](const Catalogue& c) { return c.LookupWaveform(query, rules); });
    // Nothing has been stored at this point, so the previous answer remains available after a
    // malformed signature.
    if (!answer) return E_INVALIDARG;
    return Answer(*answer, code);
}

STDMETHODIMP LookupServiceObject::LookupText(BSTR filename, IPoltTag* tag, LONG, LONG* code) {
    // The texts are read before Enter because they form the detail passed to it. A null tag simply
    // gives empty texts.
    std::u16string artist = ReadText(tag, &IPoltTag::get_Artist);
    std::u16string title = ReadText(tag, &IPoltTag::get_Title);
    std::u16string album = ReadText(tag, &IPoltTag::get_Album);
    std::u16string name = FromBstr(filename);
    // The file name helps out only when the tag has no title, and an artist from the tag still
    // wins: with artist "X", no title and the file "Y - Song.mp3", the search is for "Song" by
    // "X". The album is never guessed.
    if (title.empty() && !name.empty()) {
        std::u16string nameArtist;
        GuessTextsFromFilename(name, &nameArtist, &title);
        if (artist.empty()) artist = nameArtist;
    }
    HRESULT hr = S_OK;
    // The detail shows the texts actually searched for, guesses included, but not the album.
    if (State::Get().Enter(STANDIN_LOOKUP_TEXT, artist + u" / " + title, &hr)) return hr;
    if (std::optional<ScriptedAnswer> script = State::Get().TakeScript(STANDIN_LOOKUP_TEXT)) {
        return Answer({script->code, script->discs}, code);
    }
    LookupAnswer answer = State::Get().WithCatalogue([&](const Catalogue& c) { return c.LookupText(artist, title, album); });
    return Answer(answer, code);
}

STDMETHODIMP LookupServiceObject::LookupByTagId(BSTR id, LONG, LONG* code, IPoltDisc** disc) {
    std::u16string text = FromBstr(id);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_LOOKUP_BY_TAG_ID, text, &hr)) return hr;
    if (disc == nullptr) return E_POINTER;
    *disc = nullptr;
    // Only the first scripted reference counts. The scripted code is not used here: DirectDisc
    // reports SINGLE or NONE by whether there is a disc.
    if (std::optional<ScriptedAnswer> script = State::Get().TakeScript(STANDIN_LOOKUP_BY_TAG_ID)) {
        return DirectDisc(script->discs.empty() ? std::nullopt : std::optional<DiscRef>(script->discs.front()),
                          LookupDiscsFull(), code, disc);
    }
    // A track identifier is tried before an album identifier, so a text that is both gives the
    // track with its position; an album match has matched track 0. The return type is spelled out
    // because the three returns have different types.
    std::optional<DiscRef> ref = State::Get().WithCatalogue([&](const Catalogue& c) -> std::optional<DiscRef> {
        if (std::optional<DiscRef> track = c.FindTrackById(text)) return track;
        if (!text.empty() && c.FindAlbum(text) != nullptr) return DiscRef{text, 0};
        return std::nullopt;
    });
    return DirectDisc(ref, LookupDiscsFull(), code, disc);
}

STDMETHODIMP LookupServiceObject::GetFullDisc(IPoltDisc* disc, LONG, LONG, IPoltDisc** fullDisc) {
    // DiscId gives an empty text for a null disc, so Enter can run before the argument is checked.
    std::u16string albumId = DiscId(disc);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_GET_FULL_DISC, albumId, &hr)) return hr;
    if (fullDisc == nullptr) return E_POINTER;
    *fullDisc = nullptr;
    if (disc == nullptr) return E_INVALIDARG;
    LONG matched = 0;
    // A disc that can't tell its matched track is treated as having none.
    if (FAILED(disc->get_MatchedTrack(&matched))) matched = 0;
    bool known = State::Get().WithCatalogue([&](const Catalogue& c) { return c.FindAlbum(albumId) != nullptr; });
    // An album the catalogue doesn't know is no error: the caller gets S_FALSE and a null disc.
    if (!known) return S_FALSE;
    // Always the full disc here, whatever the option for lookup discs says.
    return MakeCatalogueDisc({albumId, matched}, true, fullDisc);
}

STDMETHODIMP LookupServiceObject::TakeResultDisc(IPoltDiscLegacy* disc) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_TAKE_RESULT_DISC, DiscId(disc), &hr)) return hr;
    if (disc == nullptr) return E_INVALIDARG;
    // The caller's disc becomes the last answer, as if a lookup had found it, and replaces a
    // stored list. State gets it too, for GetTakenResult.
    answer_->Set(disc, nullptr);
    State::Get().SetTaken(disc, nullptr);
    return S_OK;
}

STDMETHODIMP LookupServiceObject::TakeResultDiscs(IPoltDiscs* discs) {
    LONG count = 0;
    // The count serves only as the detail for Enter; a null list or a failing getter shows as 0.
    if (discs != nullptr && FAILED(discs->get_Count(&count))) count = 0;
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_TAKE_RESULT_DISCS, Decimal(count), &hr)) return hr;
    if (discs == nullptr) return E_INVALIDARG;
    answer_->Set(nullptr, discs);
    State::Get().SetTaken(nullptr, discs);
    return S_OK;
}

// Discs are equal when their album ids are the same and not empty. Matched tracks and the tracks
// held play no part, and two discs without an id are different.
STDMETHODIMP LookupServiceObject::CompareDiscs(IPoltDisc* a, IPoltDisc* b, LONG, LONG* result) {
    std::u16string idA = DiscId(a);
    std::u16string idB = DiscId(b);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_COMPARE_DISCS, idA + u" " + idB, &hr)) return hr;
    if (result == nullptr) return E_POINTER;
    *result = 0;
    if (a == nullptr || b == nullptr) return E_INVALIDARG;
    *result = !idA.empty() && idA == idB ? 1 : 0;
    return S_OK;
}

STDMETHODIMP LookupServiceObject::LookupByIds(BSTR idA, BSTR idB, LONG, LONG, LONG, IPoltDisc** disc) {
    std::u16string a = FromBstr(idA);
    std::u16string b = FromBstr(idB);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_LOOKUP_BY_IDS, a + u"+" + b, &hr)) return hr;
    if (disc == nullptr) return E_POINTER;
    *disc = nullptr;
    // This method has no code parameter, so a null disc with S_OK is how the caller learns of a
    // miss, scripted or not.
    if (std::optional<ScriptedAnswer> script = State::Get().TakeScript(STANDIN_LOOKUP_BY_IDS)) {
        return DirectDisc(script->discs.empty() ? std::nullopt : std::optional<DiscRef>(script->discs.front()), true,
                          nullptr, disc);
    }
    // The whole album: the caller checks the file's track number against the disc's track count.
    std::optional<DiscRef> ref = State::Get().WithCatalogue([&](const Catalogue& c) { return c.LookupByIds(a, b); });
    return DirectDisc(ref, true, nullptr, disc);
}

STDMETHODIMP LookupServiceObject::GetLastResultDisc(IPoltDisc** disc) { return GetLastDisc(*answer_, disc); }

STDMETHODIMP LookupServiceObject::GetLastResultDiscs(IPoltDiscs** discs) { return GetLastDiscs(*answer_, discs); }

// ---- Control --------------------------------------------------------------------------------------

void* ControlObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltControl>()) {
        return static_cast<IPoltControl*>(this);
    }
    // The control answers the test interface itself, so a test can reach it from the control by
    // QueryInterface.
    if (riid == IidOf<IPoltControlStandInTest>()) return static_cast<IPoltControlStandInTest*>(this);
    return nullptr;
}

STDMETHODIMP ControlObject::get_Version(BSTR* version) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_GET_VERSION, u"", &hr)) return hr;
    return OutText(State::Get().Version(), version);
}

STDMETHODIMP ControlObject::GetLastResultDisc(IPoltDisc** disc) { return GetLastDisc(*answer_, disc); }

STDMETHODIMP ControlObject::GetLastResultDiscs(IPoltDiscs** discs) { return GetLastDiscs(*answer_, discs); }

STDMETHODIMP ControlObject::CreateObject(LONG kind, IDispatch** object) {
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_CREATE_OBJECT, Decimal(kind), &hr)) return hr;
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    State& state = State::Get();
    // A known kind whose option is off gives S_OK with a null object, so callers must check the
    // pointer as well as the result. An unknown kind is an error.
    switch (kind) {
        case POLT_OBJECT_DISC_MATCHER:
            // The service shares the control's `answer_`, which is why the control's
            // GetLastResultDisc returns what a lookup on the service found.
            return state.Option(STANDIN_OFFER_DISC_MATCHER) ? LookupServiceObject::Create(answer_, object) : S_OK;
        case POLT_OBJECT_LOOKUP_LOCK:
            return state.Option(STANDIN_OFFER_LOOKUP_LOCK) ? LookupLockObject::Create(object) : S_OK;
        case POLT_OBJECT_DATA_LISTS:
            return state.Option(STANDIN_OFFER_DATA_LISTS) ? DataListsObject::Create(object) : S_OK;
        default:
            return E_INVALIDARG;
    }
}

// ---- Test object ----------------------------------------------------------------------------------

void* StandInTestObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IPoltControlStandInTest>()) {
        return static_cast<IPoltControlStandInTest*>(this);
    }
    return nullptr;
}

// ---- Test interface -------------------------------------------------------------------------------

STDMETHODIMP StandInTestBase::Reset() {
    State::Get().Reset();
    return S_OK;
}

namespace {

// A catalogue file is read whole: a larger one is refused rather than read until memory runs out.
constexpr off_t kMaxCatalogueBytes = off_t{256} << 20;

// The whole file, opened without blocking; what is not a regular file reads as a missing one.
HRESULT ReadCatalogueFile(const std::string& path, std::string* text) {
    int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    // Whatever the reason for a failed open, the caller sees a missing file.
    if (fd < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    struct stat st{};
    // The size is checked up front so that an oversized file is refused without reading it.
    HRESULT hr = fstat(fd, &st) != 0 ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                 : st.st_size > kMaxCatalogueBytes ? HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)
                                                   : S_OK;
    char block[65536];
    while (SUCCEEDED(hr)) {
        ssize_t n = read(fd, block, sizeof block);
        // A read interrupted by a signal is simply repeated; 0 bytes mean the end of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) hr = HRESULT_FROM_WIN32(ERROR_READ_FAULT);
            break;
        }
        // Checked again for each block, since the file may grow after fstat. The limit is
        // 268435456 bytes: with 268435450 read, 6 more still fit, while 10 more end the loop with
        // an error and are not appended.
        if (static_cast<off_t>(text->size()) + n > kMaxCatalogueBytes) hr = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
        else text->append(block, static_cast<size_t>(n));
    }
    close(fd);
    return hr;
}

// The text is parsed inside WithCatalogue. If it is malformed, the current catalogue stays and the
// result is E_INVALIDARG.
HRESULT LoadCatalogue(const std::string& text) {
    return State::Get().WithCatalogue([&](Catalogue& c) { return LoadCatalogueXml(text, &c); }) ? S_OK : E_INVALIDARG;
}

}  // namespace

STDMETHODIMP StandInTestBase::LoadCatalogueFile(BSTR path) {
    // Large texts are copied and converted here, so running out of memory becomes a result code; a
    // C++ exception must not leave a COM method.
    try {
        std::string text;
        HRESULT hr = ReadCatalogueFile(platform::ToUtf8(FromBstr(path)), &text);
        return SUCCEEDED(hr) ? LoadCatalogue(text) : hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP StandInTestBase::LoadCatalogueText(BSTR xml) {
    try {
        return LoadCatalogue(platform::ToUtf8(FromBstr(xml)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP StandInTestBase::AddAlbum(BSTR id, BSTR title, BSTR artist, LONG compilation, BSTR rankText,
                                       BSTR trackCountText) {
    AlbumData album;
    album.id = FromBstr(id);
    album.title = FromBstr(title);
    album.artist = FromBstr(artist);
    album.compilation = compilation != 0;
    album.rankText = FromBstr(rankText);
    album.trackCountText = FromBstr(trackCountText);
    // Refused for an empty id or one already in the catalogue.
    return State::Get().WithCatalogue([&](Catalogue& c) { return c.AddAlbum(std::move(album)); }) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP StandInTestBase::AddTrack(BSTR albumId, BSTR trackId, BSTR title, BSTR artist, BSTR signature) {
    TrackData track;
    track.id = FromBstr(trackId);
    track.title = FromBstr(title);
    track.artist = FromBstr(artist);
    std::u16string values = FromBstr(signature);
    // As in the XML form, an empty signature means a track without one, while a malformed one is
    // refused before the catalogue is touched.
    if (!values.empty()) {
        std::optional<std::vector<int>> parsed = ParseSignature(values);
        if (!parsed) return E_INVALIDARG;
        track.signature = std::move(*parsed);
    }
    std::u16string album = FromBstr(albumId);
    return State::Get().WithCatalogue([&](Catalogue& c) { return c.AddTrack(album, std::move(track)); }) ? S_OK
                                                                                                         : E_INVALIDARG;
}

STDMETHODIMP StandInTestBase::SetAlbumValue(BSTR albumId, BSTR name, BSTR value) {
    // An empty name is refused here, as it is when a catalogue is read from XML.
    if (FromBstr(name).empty()) return E_INVALIDARG;
    return State::Get().WithCatalogue(
               [&](Catalogue& c) { return c.SetAlbumValue(FromBstr(albumId), FromBstr(name), FromBstr(value)); })
               ? S_OK
               : E_INVALIDARG;
}

STDMETHODIMP StandInTestBase::SetTrackDataListValue(BSTR trackId, LONG listId, LONG level, LONG value) {
    return State::Get().WithCatalogue(
               [&](Catalogue& c) { return c.SetTrackDataList(FromBstr(trackId), listId, level, value); })
               ? S_OK
               : E_INVALIDARG;
}

STDMETHODIMP StandInTestBase::AddFileTag(BSTR filename, BSTR field, BSTR value) {
    if (FromBstr(filename).empty() || FromBstr(field).empty()) return E_INVALIDARG;
    State::Get().WithCatalogue([&](Catalogue& c) {
        c.AddFileField(FromBstr(filename), FromBstr(field), FromBstr(value));
        // AddFileField reports nothing, so the lambda returns a fixed value that is not used.
        return true;
    });
    return S_OK;
}

STDMETHODIMP StandInTestBase::SetVersion(BSTR text) {
    State::Get().SetVersion(FromBstr(text));
    return S_OK;
}

STDMETHODIMP StandInTestBase::SetOption(LONG option, LONG value) {
    return State::Get().SetOption(option, value) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP StandInTestBase::SetTagInterfaces(IPoltTag* tag, LONG offerTag2, LONG offerFields2) {
    // Works only on this library's own tags: AsOwn gives null for a null pointer or an object that
    // doesn't answer the library's private identifier. `own` holds a reference until the method
    // returns.
    ComPtr<TagObject> own = AsOwn<TagObject>(tag);
    if (!own) return E_INVALIDARG;
    own->SetInterfaces(offerTag2 != 0, offerFields2 != 0);
    return S_OK;
}

STDMETHODIMP StandInTestBase::SetDiscRetrieve(IPoltDisc* disc, LONG offered) {
    ComPtr<DiscObject> own = AsOwn<DiscObject>(disc);
    if (!own) return E_INVALIDARG;
    own->SetRetrieveOffered(offered != 0);
    return S_OK;
}

STDMETHODIMP StandInTestBase::ScriptAnswer(LONG method, LONG code, BSTR discs) {
    // These four are the lookups that ask for a script; one set for another method would never be
    // taken.
    if (method != STANDIN_LOOKUP_WAVEFORM && method != STANDIN_LOOKUP_TEXT && method != STANDIN_LOOKUP_BY_TAG_ID &&
        method != STANDIN_LOOKUP_BY_IDS) {
        return E_INVALIDARG;
    }
    // The code is not checked, so a test can have the waveform and text lookups report any value.
    // The lookups by identifier ignore it.
    ScriptedAnswer answer{code, {}};
    if (!ParseDiscList(FromBstr(discs), &answer.discs)) return E_INVALIDARG;
    State::Get().ScriptAnswer(method, std::move(answer));
    return S_OK;
}

STDMETHODIMP StandInTestBase::SetFailure(LONG method, HRESULT hr, LONG count) {
    // Method numbers start at 1 and end just below STANDIN_METHOD_COUNT; the gate and the waiting
    // below use the same range.
    if (method < 1 || method >= STANDIN_METHOD_COUNT) return E_INVALIDARG;
    State::Get().SetFailure(method, hr, count);
    return S_OK;
}

STDMETHODIMP StandInTestBase::SetGate(LONG method, LONG closed) {
    if (method < 1 || method >= STANDIN_METHOD_COUNT) return E_INVALIDARG;
    State::Get().SetGate(method, closed != 0);
    return S_OK;
}

STDMETHODIMP StandInTestBase::WaitForCalls(LONG method, LONG count, LONG timeoutMs, LONG* reached) {
    if (reached == nullptr) return E_POINTER;
    if (method < 1 || method >= STANDIN_METHOD_COUNT) return E_INVALIDARG;
    *reached = State::Get().WaitForCalls(method, count, timeoutMs) ? 1 : 0;
    return S_OK;
}

STDMETHODIMP StandInTestBase::GetCallCount(LONG method, LONG* count) {
    if (count == nullptr) return E_POINTER;
    *count = State::Get().CallCount(method);
    return S_OK;
}

STDMETHODIMP StandInTestBase::GetCallLogSize(LONG* size) {
    if (size == nullptr) return E_POINTER;
    *size = static_cast<LONG>(State::Get().CallLog().size());
    return S_OK;
}

STDMETHODIMP StandInTestBase::GetCallEntry(LONG index, LONG* method, DWORD* threadId, BSTR* detail) {
    // Works on a copy of the log, so `entry` stays valid to the end of the method even if the log
    // is cleared meanwhile.
    std::vector<CallEntry> log = State::Get().CallLog();
    if (index < 0 || static_cast<size_t>(index) >= log.size()) return E_INVALIDARG;
    const CallEntry& entry = log[index];
    // Each out-parameter may be null when the caller doesn't need it.
    if (method != nullptr) *method = entry.method;
    if (threadId != nullptr) *threadId = entry.threadId;
    return detail != nullptr ? OutText(entry.detail, detail) : S_OK;
}

STDMETHODIMP StandInTestBase::ClearCallLog() {
    State::Get().ClearCallLog();
    return S_OK;
}

STDMETHODIMP StandInTestBase::GetLiveObjects(LONG kind, LONG* count) {
    if (count == nullptr) return E_POINTER;
    // Object kinds start at 0, unlike method numbers.
    if (kind < 0 || kind >= STANDIN_OBJECT_KIND_COUNT) return E_INVALIDARG;
    *count = State::Get().LiveObjects(kind);
    return S_OK;
}

STDMETHODIMP StandInTestBase::GetTakenResult(IPoltDisc** disc, IPoltDiscs** discs) {
    // Both are required because the result is a pair: the Take methods record a disc or a list and
    // null for the other.
    if (disc == nullptr || discs == nullptr) return E_POINTER;
    State::Get().GetTaken(disc, discs);
    return S_OK;
}

STDMETHODIMP StandInTestBase::GetLookupLockState(LONG* depth, DWORD* ownerThread) {
    if (depth == nullptr || ownerThread == nullptr) return E_POINTER;
    // The state comes from the shared core, so no lock object is needed to look at it.
    LookupLockCore::Get().Inspect(depth, ownerThread);
    return S_OK;
}

STDMETHODIMP StandInTestBase::MakeDisc(BSTR albumId, LONG matchedTrack, LONG full, IPoltDisc** disc) {
    if (disc == nullptr) return E_POINTER;
    *disc = nullptr;
    // Negative tracks are refused as in a disc list; 0 stands for no matched track.
    if (matchedTrack < 0) return E_INVALIDARG;
    // Here `full` comes from the caller and not from the option, and as the method doesn't pass
    // Enter, failures and gates set for the lookups don't affect it.
    return MakeCatalogueDisc({FromBstr(albumId), matchedTrack}, full != 0, disc);
}

STDMETHODIMP StandInTestBase::MakeDiscs(BSTR discs, LONG full, IPoltDiscs** list) {
    if (list == nullptr) return E_POINTER;
    *list = nullptr;
    std::vector<DiscRef> refs;
    // Empty text passes and asks for a list without discs.
    if (!ParseDiscList(FromBstr(discs), &refs)) return E_INVALIDARG;
    return MakeCatalogueDiscs(refs, full != 0, list);
}

}  // namespace standin
