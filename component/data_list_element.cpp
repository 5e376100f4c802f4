#include "component/data_list_element.h"

#include "component/process_state.h"
#include "idl/polt_control.h"

HRESULT GetDataListElementFromControl(LONG listId, LONG level, IPoltExtData* extData, IPoltDataListElement** element) {
    if (listId == 0 || !extData || !element) return E_INVALIDARG;
    IPoltDataLists* lists = AcquireProcessDataLists();
    if (!lists) return E_NOTIMPL;
    HRESULT hr = lists->GetDataListElement(listId, level, extData, element);
    lists->Release();
    return hr;
}
