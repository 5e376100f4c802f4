/*
 * Keeps a tag's texts in memory for COM clients, filled from a real file, from the catalogue or by
 * the client's own writes. Fixed fields sit in an array reached through GetField and PutField,
 * other names in a map with case-folded keys. The two file methods first report to the shared
 * State, which may hold them at a gate or hand back an injected failure, and take the tag's own
 * lock only to store their outcome.
 */
#include "control/tag.h"

#include "control/catalogue.h"
#include "control/tag_file.h"

namespace standin {

namespace {

// Fields whose name the tag library reports differently.
std::u16string NamedFieldAlias(const std::u16string& folded) {
    if (folded == u"tlen") return u"length";
    return std::u16string();
}

}  // namespace

// The switches are copied once here, so a later change of the options reaches new tags only;
// SetInterfaces changes an existing one.
TagObject::TagObject(bool media)
    : media_(media),
      offerTag2_(State::Get().Option(STANDIN_NEW_TAGS_TAG2) != 0),
      offerFields2_(State::Get().Option(STANDIN_NEW_TAGS_FIELDS2) != 0) {}

HRESULT TagObject::Create(const TagTexts& texts, IPoltTag** out) {
    return OutNewObject(out, [&texts] {
        auto* tag = new (std::nothrow) TagObject();
        if (tag != nullptr) tag->texts_ = texts;
        // A failed allocation passes through both casts as null.
        return static_cast<IPoltTag*>(static_cast<IPoltMediaTag*>(tag));
    });
}

void* TagObject::FindInterface(REFIID riid) {
    if (riid == IidOf<IUnknown>() || riid == IidOf<IDispatch>() || riid == IidOf<IPoltTag>()) {
        // IUnknown, IDispatch and IPoltTag all get this one pointer, since COM compares objects by
        // their IUnknown address.
        return static_cast<IPoltTag*>(static_cast<IPoltMediaTag*>(this));
    }
    // Handed out as a plain TagObject address, so the receiver must cast it back to exactly that
    // type.
    if (riid == IID_StandInObject) return this;
    std::lock_guard<std::mutex> guard(mutex_);
    if (riid == IidOf<IPoltMediaTag>()) return media_ ? static_cast<IPoltMediaTag*>(this) : nullptr;
    if (riid == IidOf<IPoltTag2>()) return offerTag2_ ? static_cast<IPoltTag2*>(this) : nullptr;
    if (riid == IidOf<IPoltTagFields2>()) return offerFields2_ ? static_cast<IPoltTagFields2*>(this) : nullptr;
    return nullptr;
}

void TagObject::SetInterfaces(bool offerTag2, bool offerFields2) {
    std::lock_guard<std::mutex> guard(mutex_);
    offerTag2_ = offerTag2;
    offerFields2_ = offerFields2;
}

TagTexts TagObject::Snapshot() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return texts_;
}

HRESULT TagObject::GetField(TagField field, BSTR* value) {
    std::lock_guard<std::mutex> guard(mutex_);
    return OutText(texts_.fields[field], value);
}

HRESULT TagObject::PutField(TagField field, BSTR value) {
    std::u16string text = FromBstr(value);
    std::lock_guard<std::mutex> guard(mutex_);
    texts_.fields[field] = std::move(text);
    return S_OK;
}

STDMETHODIMP TagObject::ReadFromFile(BSTR filename, LONG) {
    std::u16string name = FromBstr(filename);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_READ_FROM_FILE, name, &hr)) return hr;
    if (name.empty()) return E_INVALIDARG;
    TagTexts read;
    TagFileResult result = ReadTagFile(name, &read);
    // The catalogue is also asked when a real file was read but held no text.
    if (result != TagFileResult::kRead || read.Empty()) {
        // Names the catalogue lists stand for files the tests do not write to disk.
        bool listed = State::Get().WithCatalogue([&](const Catalogue& c) {
            // The map belongs to the catalogue, so its texts are copied while the state's lock is
            // still held.
            const FieldMap* fields = c.FileFields(name);
            if (fields == nullptr) return false;
            read = TagTexts();
            for (const auto& [field, value] : *fields) {
                if (std::optional<TagField> f = FieldByName(field)) {
                    read.fields[*f] = value;
                } else {
                    read.named[FoldText(field)] = value;
                }
            }
            return true;
        });
        // An unlisted file that was read but has no texts passes both checks: the tag ends up
        // empty and the call succeeds.
        if (!listed && result == TagFileResult::kNotFound) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (!listed && result == TagFileResult::kUnsupported) return E_FAIL;
    }
    // Reached only on success, so a failed read leaves the old texts and the bound file as they
    // were.
    std::lock_guard<std::mutex> guard(mutex_);
    texts_ = std::move(read);
    boundFile_ = name;
    return S_OK;
}

STDMETHODIMP TagObject::BindToFile(BSTR filename, LONG) {
    std::u16string name = FromBstr(filename);
    HRESULT hr = S_OK;
    if (State::Get().Enter(STANDIN_BIND_TO_FILE, name, &hr)) return hr;
    if (name.empty()) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(mutex_);
    boundFile_ = std::move(name);
    return S_OK;
}

STDMETHODIMP TagObject::GetNamedField(BSTR name, BSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    std::u16string key = FoldText(FromBstr(name));
    if (key.empty()) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = texts_.named.find(key);
    if (it == texts_.named.end()) {
        // The exact name wins. After a file with a LENGTH property was read, asking for "TLEN"
        // misses "tlen" and then finds "length"; once a client sets "TLEN" itself, that entry is
        // returned.
        std::u16string alias = NamedFieldAlias(key);
        if (!alias.empty()) it = texts_.named.find(alias);
    }
    return OutText(it == texts_.named.end() ? std::u16string() : it->second, value);
}

STDMETHODIMP TagObject::SetNamedField(BSTR name, BSTR value) {
    std::u16string key = FoldText(FromBstr(name));
    if (key.empty()) return E_INVALIDARG;
    std::u16string text = FromBstr(value);
    std::lock_guard<std::mutex> guard(mutex_);
    // An empty value is stored as an entry, not treated as a removal.
    texts_.named[key] = std::move(text);
    return S_OK;
}

}  // namespace standin
