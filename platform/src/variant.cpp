// VARIANT lifetime and the type conversions the dispatch layer needs.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/text.h"

namespace {

// These types hold their whole value inside the VARIANT, so they can be copied bit by bit and
// cleared without releasing anything. VariantCopy and VariantClear treat BSTRs and interfaces
// separately and refuse the rest.
bool IsSimpleType(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
        case VT_ERROR: case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
        case VT_INT: case VT_UINT: case VT_HRESULT:
            return true;
        default:
            return false;
    }
}

bool IsKnownByrefTarget(VARTYPE base) {
    return IsSimpleType(base) || base == VT_BSTR || base == VT_DISPATCH || base == VT_UNKNOWN || base == VT_VARIANT;
}

// A shallow view of a byref source as the value it points to.
bool Deref(const VARIANT& src, VARIANT* out) {
    // The view borrows any string or interface from the source and takes no reference. Callers
    // copy or convert from it and must not pass it to VariantClear, which would release what the
    // source still owns.
    VariantInit(out);
    VARTYPE base = src.vt & VT_TYPEMASK;
    if (!src.byref) return false;
    switch (base) {
        case VT_I1: out->cVal = *static_cast<int8_t*>(src.byref); break;
        case VT_UI1: out->bVal = *src.pbVal; break;
        case VT_I2: out->iVal = *src.piVal; break;
        case VT_UI2: out->uiVal = *static_cast<USHORT*>(src.byref); break;
        case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: out->lVal = *src.plVal; break;
        case VT_UI4: case VT_UINT: out->ulVal = *static_cast<ULONG*>(src.byref); break;
        case VT_I8: case VT_UI8: case VT_CY: out->llVal = *src.pllVal; break;
        case VT_R4: out->fltVal = *src.pfltVal; break;
        case VT_R8: case VT_DATE: out->dblVal = *src.pdblVal; break;
        case VT_BOOL: out->boolVal = *src.pboolVal; break;
        case VT_BSTR: out->bstrVal = *src.pbstrVal; break;
        case VT_DISPATCH: out->pdispVal = *src.ppdispVal; break;
        case VT_UNKNOWN: out->punkVal = *src.ppunkVal; break;
        case VT_VARIANT:
            // Only one level of indirection is followed: a VARIANT reached by reference may not
            // itself be a reference.
            if ((src.pvarVal->vt & VT_BYREF) != 0) return false;
            *out = *src.pvarVal;
            return true;
        default: return false;
    }
    out->vt = base;
    return true;
}

enum class Kind { Signed, Unsigned, Real, Bool };

// kind selects the valid field: i for Signed and Bool, u for Unsigned, d for Real. AsDouble and
// ToInteger read the value by that rule.
struct Number {
    Kind kind;
    int64_t i;
    uint64_t u;
    double d;
};

// Tries a 64-bit integer, then a real, then the boolean words, and takes the first form that uses
// up the text apart from blanks. So "12" is Signed, "1.5" is Real, and blank text is no number at
// all.
bool ParseNumber(BSTR text, Number* n) {
    std::string s = platform::ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    // Plain decimal notation only: no hexadecimal, infinities or NaN from the runtime's wider syntax.
    bool numeric = true;
    // Without this filter strtod would accept "0x10" as 16 and "inf" as infinity. The boolean
    // words fail it as well, which lets them fall through to the comparisons below.
    for (const char* q = p; *q; ++q)
        numeric = numeric && (std::strchr("0123456789+-.eE \t", *q) != nullptr);
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    const char* q = end;
    while (*q == ' ' || *q == '\t') ++q;
    // "1e3" stops at the 'e' and a 20-digit number sets errno; both go on to strtod and become
    // reals.
    if (numeric && end != p && !*q && errno == 0) {
        n->kind = Kind::Signed;
        n->i = v;
        return true;
    }
    errno = 0;
    double d = std::strtod(p, &end);
    q = end;
    while (*q == ' ' || *q == '\t') ++q;
    // "1e999" overflows to infinity and is refused here, so it ends as a type mismatch.
    if (numeric && end != p && !*q && std::isfinite(d)) {
        n->kind = Kind::Real;
        n->d = d;
        return true;
    }
    // Compares the whole original text, so "True" matches in any case but " true" with a leading
    // blank does not.
    if (WcsICmp(text, u"true") == 0 || WcsICmp(text, u"#TRUE#") == 0) {
        n->kind = Kind::Bool;
        n->i = -1;
        return true;
    }
    if (WcsICmp(text, u"false") == 0 || WcsICmp(text, u"#FALSE#") == 0) {
        n->kind = Kind::Bool;
        n->i = 0;
        return true;
    }
    return false;
}

// Reads a non-byref numeric, boolean, empty or text value.
HRESULT ReadNumber(const VARIANT& v, Number* n) {
    // Preset to signed zero, which is the value an empty variant keeps.
    n->kind = Kind::Signed;
    n->i = 0;
    n->u = 0;
    n->d = 0;
    switch (v.vt) {
        case VT_EMPTY: return S_OK;
        case VT_I1: n->i = v.cVal; return S_OK;
        case VT_UI1: n->i = v.bVal; return S_OK;
        case VT_I2: n->i = v.iVal; return S_OK;
        case VT_UI2: n->i = v.uiVal; return S_OK;
        case VT_I4: case VT_INT: n->i = v.lVal; return S_OK;
        case VT_UI4: case VT_UINT: n->i = v.ulVal; return S_OK;
        case VT_I8: n->i = v.llVal; return S_OK;
        case VT_UI8: n->kind = Kind::Unsigned; n->u = v.ullVal; return S_OK;
        case VT_R4: n->kind = Kind::Real; n->d = v.fltVal; return S_OK;
        case VT_R8: n->kind = Kind::Real; n->d = v.dblVal; return S_OK;
        // Any non-zero boolVal is normalised to -1, the numeric value of VARIANT_TRUE.
        case VT_BOOL: n->kind = Kind::Bool; n->i = v.boolVal ? -1 : 0; return S_OK;
        case VT_BSTR: return ParseNumber(v.bstrVal, n) ? S_OK : DISP_E_TYPEMISMATCH;
        // Currency, dates and error codes end here too, so they have no conversion to another
        // number type or to text.
        default: return DISP_E_TYPEMISMATCH;
    }
}

double AsDouble(const Number& n) {
    return n.kind == Kind::Real ? n.d : n.kind == Kind::Unsigned ? static_cast<double>(n.u) : static_cast<double>(n.i);
}

// Integer value of n within [lo, hi]; reals round half to even, as the Automation conversions do.
HRESULT ToInteger(const Number& n, long double lo, long double hi, int64_t* out, uint64_t* uout) {
    if (n.kind == Kind::Real) {
        // Rounding comes before the range check. For a byte target 255.4 becomes 255 and fits,
        // while 255.5 becomes 256 and overflows. Ties go to the even neighbour in the default
        // rounding mode: 2.5 gives 2 and 3.5 gives 4.
        double r = std::nearbyint(n.d);
        if (!std::isfinite(r) || r < static_cast<double>(lo) || r > static_cast<double>(hi)) return DISP_E_OVERFLOW;
        if (r >= 9223372036854775808.0) {
            *uout = static_cast<uint64_t>(r);
            *out = 0;
        } else {
            *out = static_cast<int64_t>(r);
            *uout = static_cast<uint64_t>(*out);
        }
        return S_OK;
    }
    if (n.kind == Kind::Unsigned) {
        // No lower check is needed, because every caller passes a lo of zero or less.
        if (static_cast<long double>(n.u) > hi) return DISP_E_OVERFLOW;
        *uout = n.u;
        *out = static_cast<int64_t>(n.u);
        return S_OK;
    }
    if (static_cast<long double>(n.i) < lo || static_cast<long double>(n.i) > hi) return DISP_E_OVERFLOW;
    *out = n.i;
    *uout = static_cast<uint64_t>(n.i);
    return S_OK;
}

// Formats the value in a local buffer and returns a new BSTR that the caller owns. A null result
// from the allocation is reported as E_OUTOFMEMORY.
HRESULT ToText(const VARIANT& v, USHORT flags, BSTR* out) {
    char buf[64];
    switch (v.vt) {
        case VT_EMPTY: *out = SysAllocString(u""); return *out ? S_OK : E_OUTOFMEMORY;
        case VT_BOOL:
            if (flags & VARIANT_ALPHABOOL)
                *out = SysAllocString(v.boolVal ? u"True" : u"False");
            else
                *out = SysAllocString(v.boolVal ? u"-1" : u"0");
            return *out ? S_OK : E_OUTOFMEMORY;
        // Seven digits for a float and fifteen for a double keep binary noise out of the text: a
        // stored 0.1 prints as "0.1".
        case VT_R4: std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v.fltVal)); break;
        case VT_R8: std::snprintf(buf, sizeof buf, "%.15G", v.dblVal); break;
        // Needs its own case because ReadNumber puts this type in u, whereas the default branch
        // prints i.
        case VT_UI8: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.ullVal)); break;
        default: {
            Number n;
            HRESULT hr = ReadNumber(v, &n);
            if (FAILED(hr)) return hr;
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n.i));
        }
    }
    std::u16string wide = platform::ToUtf16(buf);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Converts a non-byref value into *dest (which is empty), for the target types that are plain values.
HRESULT ConvertValue(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* dest) {
    // Null has no value to convert. The target VT_NULL never gets this far, since
    // VariantChangeType handles it itself.
    if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
    if (vt == VT_BSTR) {
        BSTR s = nullptr;
        HRESULT hr = ToText(src, flags, &s);
        if (FAILED(hr)) return hr;
        dest->vt = VT_BSTR;
        dest->bstrVal = s;
        return S_OK;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        IUnknown* p = src.vt == VT_UNKNOWN ? src.punkVal : static_cast<IUnknown*>(src.pdispVal);
        void* out = nullptr;
        // A null interface skips the query and converts to a null pointer of the target type, with
        // success.
        if (p) {
            // On success QueryInterface returns a counted reference, which dest then owns and
            // VariantClear later releases.
            HRESULT hr = p->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &out);
            if (FAILED(hr)) return hr;
        }
        dest->vt = vt;
        // byref shares its storage with punkVal and pdispVal, so one assignment serves both
        // targets.
        dest->byref = out;
        return S_OK;
    }
    Number n;
    HRESULT hr = ReadNumber(src, &n);
    if (FAILED(hr)) return hr;
    int64_t i = 0;
    uint64_t u = 0;
    switch (vt) {
        // Tested as a double without rounding, so 0.5 is true; going through an integer would make
        // it 0 and false.
        case VT_BOOL: dest->boolVal = AsDouble(n) != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_R8: dest->dblVal = AsDouble(n); break;
        case VT_R4: {
            double d = AsDouble(n);
            // Checked before the cast, because converting a double beyond the float range is
            // undefined.
            if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
            dest->fltVal = static_cast<float>(d);
            break;
        }
        // If ToInteger fails, i keeps its 0 and the store below is harmless: vt is set only after
        // the check that follows the switch, so dest still reads as empty.
        case VT_I1: hr = ToInteger(n, -128, 127, &i, &u); dest->cVal = static_cast<int8_t>(i); break;
        case VT_UI1: hr = ToInteger(n, 0, 255, &i, &u); dest->bVal = static_cast<BYTE>(i); break;
        case VT_I2: hr = ToInteger(n, -32768, 32767, &i, &u); dest->iVal = static_cast<SHORT>(i); break;
        case VT_UI2: hr = ToInteger(n, 0, 65535, &i, &u); dest->uiVal = static_cast<USHORT>(i); break;
        case VT_I4: case VT_INT: hr = ToInteger(n, INT32_MIN, INT32_MAX, &i, &u); dest->lVal = static_cast<LONG>(i); break;
        case VT_UI4: case VT_UINT: hr = ToInteger(n, 0, UINT32_MAX, &i, &u); dest->ulVal = static_cast<ULONG>(i); break;
        case VT_I8: hr = ToInteger(n, static_cast<long double>(INT64_MIN), static_cast<long double>(INT64_MAX), &i, &u); dest->llVal = i; break;
        case VT_UI8: hr = ToInteger(n, 0, static_cast<long double>(UINT64_MAX), &i, &u); dest->ullVal = u; break;
        default: return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) return hr;
    // Booleans are -1/0 in every integer type; unsigned ones wrap, as the Automation casts do.
    dest->vt = vt;
    return S_OK;
}

}  // namespace

// Overwrites without releasing. Use it on fresh storage; on a variant that owns a string or
// interface it would leak it.
PLATFORM_API void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    std::memset(pvarg, 0, sizeof(*pvarg));
    pvarg->vt = VT_EMPTY;
}

// Frees what the variant owns and leaves it empty. An unsupported type returns an error before
// anything is changed, and VariantCopy and VariantChangeType depend on that when clearing their
// destination.
PLATFORM_API HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    VARTYPE vt = pvarg->vt;
    // A reference does not own its target, so only the pointer is dropped and the target stays as
    // it is.
    if (vt & VT_BYREF) {
        if (!IsKnownByrefTarget(vt & VT_TYPEMASK) || (vt & VT_ARRAY)) return DISP_E_BADVARTYPE;
    } else if (vt == VT_BSTR) {
        SysFreeString(pvarg->bstrVal);
    } else if (vt == VT_DISPATCH) {
        if (pvarg->pdispVal) pvarg->pdispVal->Release();
    } else if (vt == VT_UNKNOWN) {
        if (pvarg->punkVal) pvarg->punkVal->Release();
    } else if (!IsSimpleType(vt)) {
        return DISP_E_BADVARTYPE;
    }
    pvarg->vt = VT_EMPTY;
    pvarg->llVal = 0;
    pvarg->brecVal.pRecInfo = nullptr;
    return S_OK;
}

PLATFORM_API HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    // Copying onto itself succeeds with no work and leaves reference counts alone.
    if (pvargDest == pvargSrc) return S_OK;
    VARTYPE vt = pvargSrc->vt;
    if (!(vt & VT_BYREF) && !IsSimpleType(vt) && vt != VT_BSTR && vt != VT_DISPATCH && vt != VT_UNKNOWN)
        return DISP_E_BADVARTYPE;
    // The bitwise copy is complete for simple types and references. Strings and interfaces need
    // the extra step below to give the copy its own ownership.
    VARIANT copy = *pvargSrc;
    if (vt == VT_BSTR && pvargSrc->bstrVal) {
        // Copies by byte length, so embedded zeros and an odd trailing byte survive.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(pvargSrc->bstrVal),
                                             SysStringByteLen(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && pvargSrc->punkVal) {
        if (vt == VT_DISPATCH)
            pvargSrc->pdispVal->AddRef();
        else
            pvargSrc->punkVal->AddRef();
    }
    // Cleared only after the copy owns its string or reference. If both variants held the last
    // references to one object, the reverse order could still work, but a source owned by the old
    // destination value could vanish before it was read.
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // Gives back the new string or reference, since the copy will not be stored.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

PLATFORM_API HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    VARIANT view;
    // The view is only borrowed; the VariantCopy that follows makes the owned copy, so the result
    // no longer depends on the referenced storage.
    if (!Deref(*pvargSrc, &view)) return DISP_E_BADVARTYPE;
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, &view);
    if (FAILED(hr)) return hr;
    hr = VariantClear(pvarDest);  // pvarDest may be the source: the copy is already taken
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvarDest = copy;
    return S_OK;
}

// Resolves a reference, builds the converted value in a separate result and stores it last. On any
// failure the destination keeps its old value, and source and destination may be the same variant.
PLATFORM_API HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    // A shallow copy that owns nothing, so the early returns leave it without clearing it.
    VARIANT view = *pvarSrc;
    if (pvarSrc->vt & VT_BYREF) {
        if (!Deref(*pvarSrc, &view)) return DISP_E_BADVARTYPE;
    }
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    // Equal types are duplicated rather than converted. That is how null to null succeeds, and how
    // currency and dates pass although ConvertValue does not handle them.
    if (view.vt == vt) {
        hr = VariantCopy(&result, &view);
    } else if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if (vt == VT_NULL) {
        // Only an empty value turns into null here; a null source was already taken by the
        // equal-type branch.
        hr = view.vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr)) result.vt = VT_NULL;
    } else if (vt & (VT_BYREF | VT_ARRAY)) {
        hr = DISP_E_BADVARTYPE;
    } else {
        hr = ConvertValue(view, wFlags, vt, &result);
    }
    if (FAILED(hr)) return hr;
    hr = VariantClear(pvargDest);  // the destination may be the source: the result is already made
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}
