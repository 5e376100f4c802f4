/*
 * Builds a track's tag through the component's builder and, for WMA and ASF names, copies its
 * texts onto a media tag bound to that file. The caller receives the one tag that is left, and
 * `tag` is written only on success, so it must not be read after a failure.
 */
#include "component/tag_for_track.h"

#include "component/control_object.h"
#include "component/file_ext.h"
#include "component/tag_copy.h"
#include "idl/polt_control.h"

HRESULT MakeTagForDiscTrack(const BSTR& filename, IPoltDisc* disc, LONG track, IPoltTag** tag) {
    if (!disc || track == 0 || !tag) return E_INVALIDARG;
    IPoltTagBuilder* builder = nullptr;
    HRESULT hr = CreateControlObject(CLSID_PoltTagBuilder, IPoltTagBuilder::iid, reinterpret_cast<void**>(&builder));
    if (FAILED(hr)) return hr;
    if (!builder) return E_POINTER;
    IPoltTag* built = nullptr;
    hr = builder->BuildTag(disc, track, &built);
    builder->Release();
    if (FAILED(hr)) {
        if (built) built->Release();
        return hr;
    }
    if (!built) return E_FAIL;

    if (!IsWmaFile(filename) && !IsAsfFile(filename)) {
        *tag = built;
        return hr;
    }
    // Media files keep their tag bound to the file itself.
    IPoltTag* media = nullptr;
    hr = CreateControlObject(CLSID_PoltMediaTag, IPoltMediaTag::iid, reinterpret_cast<void**>(&media));
    if (SUCCEEDED(hr) && !media) hr = E_POINTER;
    if (SUCCEEDED(hr)) hr = media->BindToFile(filename, 0);
    if (SUCCEEDED(hr)) hr = CopyTag(media, built);
    // The texts are copied by now, or the binding failed; either way the built tag has no further
    // use.
    built->Release();
    if (FAILED(hr)) {
        if (media) media->Release();
        return hr;
    }
    *tag = media;
    return hr;
}
