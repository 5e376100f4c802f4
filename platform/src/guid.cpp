// GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
#include <cstdlib>

#include "platform/com.h"

PLATFORM_API const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

constexpr INT kGuidChars = 38;  // without the NUL

void FormatGuid(REFGUID g, OLECHAR* out) {
    static const char kHex[] = "0123456789ABCDEF";
    uint8_t bytes[16] = {
        static_cast<uint8_t>(g.Data1 >> 24), static_cast<uint8_t>(g.Data1 >> 16), static_cast<uint8_t>(g.Data1 >> 8),
        static_cast<uint8_t>(g.Data1),       static_cast<uint8_t>(g.Data2 >> 8),  static_cast<uint8_t>(g.Data2),
        static_cast<uint8_t>(g.Data3 >> 8),  static_cast<uint8_t>(g.Data3),
    };
    for (int i = 0; i < 8; ++i) bytes[8 + i] = g.Data4[i];
    int pos = 0;
    out[pos++] = u'{';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[pos++] = u'-';
        out[pos++] = static_cast<OLECHAR>(kHex[bytes[i] >> 4]);
        out[pos++] = static_cast<OLECHAR>(kHex[bytes[i] & 15]);
    }
    out[pos++] = u'}';
    out[pos] = 0;
}

int HexValue(OLECHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

bool ParseGuid(LPCOLESTR s, GUID* out) {
    for (int i = 0; i < kGuidChars; ++i)
        if (s[i] == 0) return false;
    if (s[kGuidChars] != 0 || s[0] != u'{' || s[37] != u'}') return false;
    uint8_t bytes[16];
    int pos = 1;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            if (s[pos++] != u'-') return false;
        }
        int hi = HexValue(s[pos++]);
        int lo = HexValue(s[pos++]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    out->Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                 static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    out->Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    out->Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) out->Data4[i] = bytes[8 + i];
    return true;
}

HRESULT AllocText(REFGUID g, LPOLESTR* out) {
    if (!out) return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidChars + 1) * sizeof(OLECHAR)));
    if (!*out) return E_OUTOFMEMORY;
    FormatGuid(g, *out);
    return S_OK;
}

}  // namespace

PLATFORM_API INT StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, INT cchMax) {
    if (!lpsz || cchMax < kGuidChars + 1) return 0;
    FormatGuid(rguid, lpsz);
    return kGuidChars + 1;
}

PLATFORM_API HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return AllocText(rclsid, lplpsz); }
PLATFORM_API HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return AllocText(rclsid, lplpsz); }

PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    if (!lpsz) {
        *pclsid = GUID_NULL;
        return S_OK;
    }
    GUID g;
    if (!ParseGuid(lpsz, &g)) return CO_E_CLASSSTRING;
    *pclsid = g;
    return S_OK;
}

PLATFORM_API HRESULT IIDFromString(LPCOLESTR lpsz, LPGUID lpiid) {
    HRESULT hr = CLSIDFromString(lpsz, lpiid);
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
PLATFORM_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb ? cb : 1); }
PLATFORM_API void CoTaskMemFree(LPVOID pv) { std::free(pv); }
