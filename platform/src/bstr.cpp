// BSTR allocation: a 4-byte byte count, the units, and a terminating zero unit.
#include <cstdlib>
#include <cstring>

#include "platform/oleauto.h"
#include "platform/text.h"

namespace {

// Allocates, resizes, frees, measures and compares BSTRs. Each allocation ends in AllocateBytes,
// which returns a pointer just past the byte count; SysFreeString and SysStringByteLen step back
// over that count through BlockOf, so they need a pointer that was made here. Lengths come from
// the stored count and not from a search for a zero unit, so a string can hold zero units inside
// its text.
constexpr UINT kMaxBytes = 0x7FFFFFF0u;

// Raw block for `bytes` bytes of text; the text and both terminators are zeroed.
BSTR AllocateBytes(UINT bytes) {
    if (bytes > kMaxBytes) return nullptr;
    // The odd extra byte leaves room for an aligned zero unit after text of odd length: 3 bytes
    // take 4 + 3 + 2 + 1 = 10, and the unit at text offset 4 is still zero.
    size_t total = sizeof(uint32_t) + static_cast<size_t>(bytes) + sizeof(OLECHAR) + 1;
    auto* block = static_cast<unsigned char*>(std::calloc(1, total));
    if (!block) return nullptr;
    uint32_t count = bytes;
    std::memcpy(block, &count, sizeof(count));
    return reinterpret_cast<BSTR>(block + sizeof(uint32_t));
}

unsigned char* BlockOf(BSTR s) { return reinterpret_cast<unsigned char*>(s) - sizeof(uint32_t); }

}  // namespace

PLATFORM_API BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(WcsLen(psz)));
}

PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
    // Checked before the multiplication, which could wrap a UINT: 0x80000001 units would come out
    // as 2 bytes.
    if (cch > kMaxBytes / sizeof(OLECHAR)) return nullptr;
    BSTR s = AllocateBytes(cch * static_cast<UINT>(sizeof(OLECHAR)));
    // With a null pch the caller gets cch zeroed units to fill in.
    if (s && pch) std::memcpy(s, pch, cch * sizeof(OLECHAR));
    return s;
}

PLATFORM_API BSTR SysAllocStringByteLen(const char* psz, UINT len) {
    BSTR s = AllocateBytes(len);
    if (s && psz) std::memcpy(s, psz, len);
    return s;
}

PLATFORM_API INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    return SysReAllocStringLen(pbstr, psz, psz ? static_cast<UINT>(WcsLen(psz)) : 0);
}

PLATFORM_API INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    // The source may lie inside the old string, so copy before freeing.
    BSTR fresh = SysAllocStringLen(psz, len);
    // On failure *pbstr still holds the old string, and the caller still owns it.
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

PLATFORM_API void SysFreeString(BSTR bstr) {
    if (bstr) std::free(BlockOf(bstr));
}

PLATFORM_API UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t count;
    std::memcpy(&count, BlockOf(bstr), sizeof(count));
    return count;
}

PLATFORM_API UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR)); }

PLATFORM_API HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID, ULONG dwFlags) {
    // A null string has length 0, so it equals an empty one and the loop does not touch its
    // pointer.
    UINT a = SysStringLen(bstrLeft);
    UINT b = SysStringLen(bstrRight);
    bool fold = (dwFlags & NORM_IGNORECASE) != 0;
    UINT n = a < b ? a : b;
    for (UINT i = 0; i < n; ++i) {
        char16_t x = bstrLeft[i];
        char16_t y = bstrRight[i];
        if (fold) {
            x = WcToLower(x);
            y = WcToLower(y);
        }
        if (x != y) return x < y ? VARCMP_LT : VARCMP_GT;
    }
    // The common part is equal, so the shorter string sorts first: "ab" before "abc".
    if (a == b) return VARCMP_EQ;
    return a < b ? VARCMP_LT : VARCMP_GT;
}
