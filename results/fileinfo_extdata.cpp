// CPoltFileInfo: the component's extended data for the matched track, data-list elements and the
// full-data retrieval that rebuilds the tag.
#include "component/control_object.h"
#include "component/data_list_element.h"
#include "component/tag_for_track.h"
#include "idl/polt_control.h"
#include "results/com_util.h"
#include "results/fileinfo.h"

using Guard = std::lock_guard<std::recursive_mutex>;

HRESULT CPoltFileInfo::GetExtData(IPoltExtData** pVal) {
    Guard guard(lock_);
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // An object already held, whether built here or put by a caller, is returned without being
    // filled again.
    if (extData_) return extData_.CopyTo(pVal);
    // Having no disc is not an error: the caller gets S_OK and a null object.
    if (!disc_) return S_OK;
    // Failures to build or fill show as a null object, not as an error.
    platform::ComPtr<IPoltExtData> created;
    if (FAILED(CreateControlObject(CLSID_PoltExtData, IPoltExtData::iid, reinterpret_cast<void**>(&created))) ||
        !created)
        return S_OK;
    extData_ = std::move(created);
    if (SUCCEEDED(extData_->FillFromDisc(disc_.Get(), 1, trackNum_))) extData_.CopyTo(pVal);
    return S_OK;
}

// Putting null clears the held data, so the next GetExtData builds it anew from the disc.
HRESULT CPoltFileInfo::PutExtData(IPoltExtData* newVal) {
    Guard guard(lock_);
    extData_ = newVal;
    return S_OK;
}

HRESULT CPoltFileInfo::GetDataListElement(LONG ListId, LONG Level, IPoltDataListElement** pVal) {
    Guard guard(lock_);
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The disc is required here even if extended data was put directly.
    if (!disc_) return TYPE_E_ELEMENTNOTFOUND;
    platform::ComPtr<IPoltExtData> ext;
    // Takes the lock a second time on the same thread, which works only because the mutex is
    // recursive.
    HRESULT hr = GetExtData(&ext);
    // When no data could be built, hr is S_OK and the caller gets success with a null element.
    if (FAILED(hr) || !ext) return hr;
    platform::ComPtr<IPoltDataListElement> element;
    hr = GetDataListElementFromControl(ListId, Level, ext.Get(), &element);
    if (SUCCEEDED(hr) && element) *pVal = element.Detach();
    return hr;
}

HRESULT CPoltFileInfo::GetExtDataSerialized(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    Guard guard(lock_);
    platform::ComPtr<IPoltExtData> ext;
    HRESULT hr = GetExtData(&ext);
    if (FAILED(hr)) return hr;
    // GetExtData reports a missing disc or a failed build as a null object; with nothing to
    // serialize, that becomes an error here.
    if (!ext) return E_FAIL;
    return ext->Serialize(pVal);
}

HRESULT CPoltFileInfo::PutExtDataSerialized(BSTR newVal) {
    Guard guard(lock_);
    platform::ComPtr<IPoltExtData> ext;
    HRESULT hr = CreateControlObject(CLSID_PoltExtData, IPoltExtData::iid, reinterpret_cast<void**>(&ext));
    if (FAILED(hr)) return hr;
    if (!ext) return E_FAIL;
    // The text is read into a new object, which replaces the held one only after it was read
    // successfully. Bad text leaves the earlier data in place.
    hr = ext->Deserialize(newVal);
    if (FAILED(hr)) return hr;
    return PutExtData(ext.Get());
}

// The lock is held throughout, so disc, file name and track number can't be changed through the
// setters between the retrieval and the building of the tag.
HRESULT CPoltFileInfo::RetrieveData(LONG poltDataOptions) {
    Guard guard(lock_);
    if (!disc_) return E_INVALIDARG;
    platform::ComPtr<IPoltDiscRetrieve> retrieve;
    if (FAILED(disc_->QueryInterface(IPoltDiscRetrieve::iid, reinterpret_cast<void**>(&retrieve))) || !retrieve)
        return E_FAIL;
    HRESULT hr = retrieve->RetrieveFullData(poltDataOptions);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IPoltTag> tag;
    // The tag is built after the retrieval so that it can draw on the full disc data. If building
    // fails, the old tag stays, though the disc has already been filled.
    hr = MakeTagForDiscTrack(filename_.Get(), disc_.Get(), trackNum_, &tag);
    if (FAILED(hr)) return hr;
    return put_Tag(tag.Get());
}
