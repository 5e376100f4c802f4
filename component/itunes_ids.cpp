#include "component/itunes_ids.h"

#include <climits>
#include <string_view>

#include "component/file_ext.h"
#include "idl/manager.h"
#include "idl/polt_control_tag.h"
#include "platform/bstr.h"

namespace {

// Leading blanks, an optional sign, then digits up to the first other character; no digits gives 0.
LONG ParseLeadingDecimal(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<LONG>(negative ? -value : value);
}

// Copies `text` into `buffer`, cut to `size` characters including the terminator.
void CopyCut(std::u16string_view text, OLECHAR* buffer, LONG size) {
    if (!buffer || size < 1) return;
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
}

HRESULT ReadIdsField(const OLECHAR* filename, IPoltTag* tag, BSTR* field) {
    BSTR name = SysAllocString(kITunesIdsField);
    if (!name) return E_OUTOFMEMORY;
    HRESULT hr;
    if (IsMp3File(filename)) {
        IPoltTag2* tag2 = nullptr;
        hr = tag->QueryInterface(IPoltTag2::iid, reinterpret_cast<void**>(&tag2));
        if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !tag2)) hr = POLTFonolix_POLTControlVersion;
        if (SUCCEEDED(hr)) {
            hr = tag2->GetNamedField(name, field);
            tag2->Release();
        }
    } else {
        hr = tag->GetNamedField(name, field);
    }
    SysFreeString(name);
    return hr;
}

}  // namespace

HRESULT GetITunesIDs(const OLECHAR* filename, IPoltTag* tag, OLECHAR* bufferB, LONG sizeB, OLECHAR* bufferA,
                     LONG sizeA, LONG* trackNumber) {
    platform::BStr trackText, field;
    if (!tag || !trackNumber || !filename || !filename[0]) return E_INVALIDARG;
    HRESULT hr = tag->get_TrackNumberText(trackText.Out());
    if (FAILED(hr)) return hr;
    hr = ReadIdsField(filename, tag, field.Out());
    if (FAILED(hr)) return hr;

    const std::u16string_view text = field.View();
    if (text.empty()) return E_FAIL;
    const size_t first = text.find(u'+');
    if (first == std::u16string_view::npos) return E_FAIL;
    const size_t second = text.find(u'+', first + 1);
    if (second == std::u16string_view::npos) return E_FAIL;

    CopyCut(text.substr(second + 1), bufferB, sizeB);
    CopyCut(text.substr(first + 1, second - first - 1), bufferA, sizeA);

    const LONG count = ParseLeadingDecimal(text.substr(0, first));
    const LONG track = ParseLeadingDecimal(trackText.View());
    *trackNumber = (count > 0 && track > 0 && track <= count) ? track : 0;
    return S_OK;
}
