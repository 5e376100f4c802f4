/*
 * Checks an options mask, replaces the default value in place, and stores the result on one record
 * or on each record of a list.
 */
#include "engine/options.h"

#include "idl/manager.h"
#include "results/fileinfo.h"
#include "results/own_object.h"

HRESULT NormalizeOptions(LONG* options) {
    if (!options) return E_INVALIDARG;
    if (*options == FONOLIX_DEFAULT) {
        *options = FONOLIX_DEFAULT_OPTIONS;
        return S_OK;
    }
    const bool single = (*options & FONOLIX_RETURN_SINGLE) != 0;
    const bool all = (*options & FONOLIX_RETURN_ALL) != 0;
    // Equal flags mean both bits or neither, so one comparison refuses both cases.
    return single != all ? S_OK : E_INVALIDARG;
}

HRESULT ApplyOptions(LONG* options, CPoltFileInfo* info, IPoltFileInfoList* list) {
    if (!options || (!info && !list)) return E_INVALIDARG;
    HRESULT hr = NormalizeOptions(options);
    if (FAILED(hr)) return hr;
    // With both targets given, the list is ignored.
    if (info) return info->set_Options(*options);
    LONG count = 0;
    hr = list->get_Count(&count);
    if (FAILED(hr)) return hr;
    // List positions start at 1. Records before a failing one keep the new mask.
    for (LONG i = 1; i <= count; ++i) {
        platform::ComPtr<IPoltFileInfo> item;
        hr = list->GetFileInfo(i, &item);
        if (FAILED(hr)) return hr;
        CPoltFileInfo* own = item ? AsOwnFileInfo(item.Get()) : nullptr;
        hr = own ? own->set_Options(*options) : E_INVALIDARG;
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
