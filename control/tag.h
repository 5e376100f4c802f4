// The stand-in's tag object: ordinary or media tag, with the second field family and the second
// named-field reader switchable per tag.
#pragma once

#include <mutex>

#include "control/com_support.h"
#include "control/standin_state.h"
#include "control/tag_fields.h"
#include "idl/polt_control_tag.h"

namespace standin {

// STANDIN_TAG_TEXT(Album) becomes get_Album and put_Album, both passing kAlbum on, so each name
// used here must match a TagField enumerator without its leading k.
#define STANDIN_TAG_TEXT(name)                                                                    \
    STDMETHODIMP get_##name(BSTR* value) override { return GetField(k##name, value); }          \
    STDMETHODIMP put_##name(BSTR value) override { return PutField(k##name, value); }

// One object carries all three tag interfaces, and FindInterface decides per tag which of them a
// client may see. The LiveObject base is built before the members and destroyed after them, so the
// live count drops only once the tag's texts are gone.
class TagObject : public IPoltMediaTag,
                        public IPoltTag2,
                        public IPoltTagFields2,
                        public ObjectRoot, private LiveObject<STANDIN_OBJECT_TAG> {
    STANDIN_IUNKNOWN
public:
    // The second interfaces follow the switches for new tags.
    explicit TagObject(bool media = false);
    // A new ordinary tag holding `texts`.
    static HRESULT Create(const TagTexts& texts, IPoltTag** out);

    // Affects later interface queries only; a pointer a client already holds keeps working.
    void SetInterfaces(bool offerTag2, bool offerFields2);
    // A copy made under the lock, so the caller sees all fields from one moment and may read them
    // while the tag changes.
    TagTexts Snapshot() const;

    STANDIN_IDISPATCH
    STANDIN_TAG_TEXT(Album)
    STANDIN_TAG_TEXT(AlbumArtist)
    STANDIN_TAG_TEXT(Title)
    STANDIN_TAG_TEXT(Composer)
    STANDIN_TAG_TEXT(Genre)
    STANDIN_TAG_TEXT(Year)
    STANDIN_TAG_TEXT(Comment)
    STANDIN_TAG_TEXT(DiscNumberText)
    STANDIN_TAG_TEXT(Artist)
    STANDIN_TAG_TEXT(Conductor)
    STANDIN_TAG_TEXT(TrackNumberText)
    STANDIN_TAG_TEXT(TrackCountText)
    STANDIN_TAG_TEXT(HintText)
    STANDIN_TAG_TEXT(IdText)
    STANDIN_TAG_TEXT(Copyright)
    STANDIN_TAG_TEXT(TitleSort)
    STANDIN_TAG_TEXT(ArtistSort)
    STANDIN_TAG_TEXT(AlbumSort)
    STANDIN_TAG_TEXT(AlbumArtistSort)
    STANDIN_TAG_TEXT(ComposerSort)
    STANDIN_TAG_TEXT(Isrc)
    STANDIN_TAG_TEXT(EncodedBy)
    STANDIN_TAG_TEXT(Bpm)
    STANDIN_TAG_TEXT(Mood)
    STANDIN_TAG_TEXT(Lyricist)
    STDMETHODIMP ReadFromFile(BSTR filename, LONG flags) override;
    // Only remembers the name: the file is neither opened nor checked, and the texts stay as they
    // are.
    STDMETHODIMP BindToFile(BSTR filename, LONG flags) override;
    // An unknown name yields an empty text, while an empty name is refused with E_INVALIDARG.
    STDMETHODIMP GetNamedField(BSTR name, BSTR* value) override;
    STDMETHODIMP SetNamedField(BSTR name, BSTR value) override;
    STANDIN_RESERVED(7)
    STANDIN_RESERVED(8)
    STANDIN_RESERVED(9)
    STANDIN_RESERVED(10)
    STANDIN_RESERVED(11)
    STANDIN_RESERVED(12)
    STANDIN_RESERVED(13)
    STANDIN_RESERVED(14)
    STANDIN_RESERVED(15)
    STANDIN_RESERVED(16)
    STANDIN_RESERVED(17)
    STANDIN_RESERVED(18)
    STANDIN_RESERVED(19)
    STANDIN_RESERVED(20)
    STANDIN_RESERVED(21)
    STANDIN_RESERVED(22)
    STANDIN_RESERVED(23)
    STANDIN_RESERVED(24)
    STANDIN_RESERVED(25)
    STANDIN_RESERVED(26)
    STANDIN_RESERVED(27)
    STANDIN_RESERVED(28)
    STANDIN_RESERVED(29)
    STANDIN_RESERVED(30)
    STANDIN_RESERVED(31)
    STANDIN_RESERVED(32)
    STANDIN_RESERVED(33)
    STANDIN_RESERVED(34)
    STANDIN_RESERVED(35)
    STANDIN_RESERVED(36)
    STANDIN_RESERVED(37)
    STANDIN_RESERVED(38)
    STANDIN_RESERVED(39)
    STANDIN_RESERVED(40)
    STANDIN_RESERVED(41)
    STANDIN_RESERVED(42)
    STANDIN_RESERVED(43)
    STANDIN_RESERVED(44)
    STANDIN_RESERVED(45)
    STANDIN_RESERVED(46)

protected:
    // Not public, so outside code can neither delete a tag directly nor hold one by value.
    ~TagObject() = default;

private:
    // Fixed for the tag's lifetime, so it can be read without the lock.
    const bool media_;
    bool offerTag2_;
    bool offerFields2_;
    TagTexts texts_;
    // Set by BindToFile and by a successful ReadFromFile.
    std::u16string boundFile_;
    // Never held while calling into State, so a call waiting at a closed gate does not block other
    // users of the same tag.
    mutable std::mutex mutex_;

    void* FindInterface(REFIID riid);
    HRESULT GetField(TagField field, BSTR* value);
    HRESULT PutField(TagField field, BSTR value);
};

// The media tag of WMA and ASF files.
class MediaTagObject final : public TagObject {
public:
    MediaTagObject() : TagObject(true) {}

private:
    ~MediaTagObject() = default;
};

#undef STANDIN_TAG_TEXT

}  // namespace standin
