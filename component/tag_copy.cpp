#include "component/tag_copy.h"

#include "idl/polt_control_tag.h"

namespace {

// Copies one text property when the source's text reads and is non-empty.
template <class T>
void CopyText(T* destination, T* source, HRESULT (T::*get)(BSTR*), HRESULT (T::*put)(BSTR)) {
    BSTR text = nullptr;
    if (SUCCEEDED((source->*get)(&text)) && SysStringLen(text) > 0) (destination->*put)(text);
    SysFreeString(text);
}

}  // namespace

HRESULT CopyTag(IPoltTag* destination, IPoltTag* source) {
    if (!destination || !source) return E_INVALIDARG;
    CopyText(destination, source, &IPoltTag::get_Album, &IPoltTag::put_Album);
    CopyText(destination, source, &IPoltTag::get_Artist, &IPoltTag::put_Artist);
    CopyText(destination, source, &IPoltTag::get_Title, &IPoltTag::put_Title);
    CopyText(destination, source, &IPoltTag::get_IdText, &IPoltTag::put_IdText);
    CopyText(destination, source, &IPoltTag::get_Genre, &IPoltTag::put_Genre);
    CopyText(destination, source, &IPoltTag::get_Composer, &IPoltTag::put_Composer);
    CopyText(destination, source, &IPoltTag::get_HintText, &IPoltTag::put_HintText);
    CopyText(destination, source, &IPoltTag::get_TrackCountText, &IPoltTag::put_TrackCountText);
    CopyText(destination, source, &IPoltTag::get_TrackNumberText, &IPoltTag::put_TrackNumberText);
    CopyText(destination, source, &IPoltTag::get_Comment, &IPoltTag::put_Comment);
    CopyText(destination, source, &IPoltTag::get_DiscNumberText, &IPoltTag::put_DiscNumberText);
    CopyText(destination, source, &IPoltTag::get_Copyright, &IPoltTag::put_Copyright);
    CopyText(destination, source, &IPoltTag::get_Year, &IPoltTag::put_Year);

    IPoltTagFields2* to = nullptr;
    IPoltTagFields2* from = nullptr;
    destination->QueryInterface(IPoltTagFields2::iid, reinterpret_cast<void**>(&to));
    source->QueryInterface(IPoltTagFields2::iid, reinterpret_cast<void**>(&from));
    if (to && from) {
        CopyText(to, from, &IPoltTagFields2::get_TitleSort, &IPoltTagFields2::put_TitleSort);
        CopyText(to, from, &IPoltTagFields2::get_ArtistSort, &IPoltTagFields2::put_ArtistSort);
        CopyText(to, from, &IPoltTagFields2::get_AlbumSort, &IPoltTagFields2::put_AlbumSort);
        CopyText(to, from, &IPoltTagFields2::get_AlbumArtistSort, &IPoltTagFields2::put_AlbumArtistSort);
        CopyText(to, from, &IPoltTagFields2::get_ComposerSort, &IPoltTagFields2::put_ComposerSort);
        CopyText(to, from, &IPoltTagFields2::get_Isrc, &IPoltTagFields2::put_Isrc);
        CopyText(to, from, &IPoltTagFields2::get_EncodedBy, &IPoltTagFields2::put_EncodedBy);
        // The pair at slots 21/22 is not part of the copy.
        CopyText(to, from, &IPoltTagFields2::get_Mood, &IPoltTagFields2::put_Mood);
        CopyText(to, from, &IPoltTagFields2::get_Lyricist, &IPoltTagFields2::put_Lyricist);
    }
    if (to) to->Release();
    if (from) from->Release();
    return S_OK;
}
