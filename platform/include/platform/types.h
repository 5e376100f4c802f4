// Basic Windows-compatible types, result codes and GUIDs for the Linux stand-in platform.
// Layouts and values match their Windows namesakes (x86-64, LP64): hosts compare codes and slots.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(PLATFORM_BUILDING)
// extern "C" leaves the names unmangled, so a host can look them up by plain name, and two
// exported functions cannot share a name and differ only in their parameters. Default visibility
// keeps them exported even when the library is compiled with hidden visibility.
#define PLATFORM_API extern "C" __attribute__((visibility("default")))
#else
#define PLATFORM_API extern "C"
#endif

#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPI
#define CALLBACK
// Each use adds one vtable slot in declaration order, so inserting, removing or reordering methods
// in an interface moves the slots that binary callers rely on. New methods belong in a new derived
// interface.
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
// Has no virtual, unlike STDMETHOD, so it fits both an overrider inside a class and a definition
// outside it.
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT

using HRESULT = int32_t;
using LONG = int32_t;
using INT = int32_t;
using BOOL = int32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LCID = uint32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using VARTYPE = uint16_t;
using SHORT = int16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using ULONG_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using VARIANT_BOOL = int16_t;

using CHAR = char;
using WCHAR = char16_t;
using OLECHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPOLESTR = char16_t*;
using LPCOLESTR = const char16_t*;
using BSTR = OLECHAR*;
using LPVOID = void*;
using LPCVOID = const void*;

using HANDLE = void*;
using INT_PTR_FN = intptr_t (*)();  // untyped exported function address; cast to the real type before calling
// Declared but given no body here, so each handle is its own pointer type: an HKEY passed where an
// HWND is expected does not compile. A plain HANDLE is void* and accepts them all.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
// An HKEY need not be an address. HKEY_CURRENT_USER is the number 0x80000001 sign-extended to
// 0xFFFFFFFF80000001, so check for the predefined values before treating one as a pointer.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
struct HWND__;
using HWND = HWND__*;

using LPBOOL = BOOL*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PVOID = void*;
using LPCCH = const char*;
using LPCWCH = const char16_t*;

// 24 bytes on x86-64: the pointer sits at offset 8 after four bytes of padding, and the flag at
// 16.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// 100-nanosecond intervals since 1601-01-01 UTC, split in two halves.
struct FILETIME {
    // The full value is (high << 32) | low; 1970-01-01 is high 0x019DB1DE, low 0xD53E8000. Two
    // 32-bit halves align the structure to 4 bytes only, so combine them by shifting instead of
    // casting the pointer to a 64-bit one.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

struct POINT {
    LONG x;
    LONG y;
};

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
// All 16 bits are set, so ~VARIANT_TRUE is VARIANT_FALSE. TRUE is 1 and does not compare equal to
// it; convert between the two kinds explicitly.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
// Not null, so a null check does not catch it. It is a macro because reinterpret_cast is not
// allowed in a constant expression.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// The largest 32-bit value, and the same bits as WAIT_FAILED: one is a timeout passed in, the
// other a wait result. A computed timeout must stay below it, or the wait has no limit.
#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

// ---- HRESULT helpers and values --------------------------------------------------------------
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Only the sign bit counts. S_FALSE (1) is a success, and so is a raw Win32 code such as
// ERROR_ACCESS_DENIED (5), which must go through HRESULT_FROM_WIN32 first.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
// The mask drops the sign bits that shifting a negative value brings in: 0x80070005 >> 16 is
// 0xFFFF8007, which leaves 7.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
// The fields are joined without masking, so a code above 0xFFFF would spill into the facility.
// MAKE_HRESULT(1, FACILITY_ITF, 0x200) gives 0x80040200.
#define MAKE_HRESULT(sev, fac, code) \
    static_cast<HRESULT>((static_cast<uint32_t>(sev) << 31) | (static_cast<uint32_t>(fac) << 16) | static_cast<uint32_t>(code))
#define FACILITY_WIN32 7
#define FACILITY_ITF 4
#define FACILITY_DISPATCH 2
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t x) {
    // Zero stays S_OK and a value with the top bit set is taken as an HRESULT already, so
    // converting twice is harmless. Otherwise the low 16 bits are kept: 5 becomes 0x80070005,
    // which is E_ACCESSDENIED.
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
// The converted form of ERROR_OUTOFMEMORY (14). ERROR_NOT_ENOUGH_MEMORY (8), which the registry
// calls return, converts to 0x80070008 and does not compare equal to this.
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
// Same number as SELFREG_E_TYPELIB, as the next one equals SELFREG_E_CLASS: FACILITY_ITF codes
// have a meaning only together with the interface or function that returned them. Both names in
// one switch would be duplicate cases.
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT CONNECT_E_OVERRIDDEN = static_cast<HRESULT>(0x80040203u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);

// ---- Win32 error codes (registry and file functions return these as LONG/DWORD) --------------
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_INVALID_FUNCTION = 1;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_BAD_FORMAT = 11;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_NO_MORE_FILES = 18;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_READ_FAULT = 30;
constexpr LONG ERROR_GEN_FAILURE = 31;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_MOD_NOT_FOUND = 126;
constexpr LONG ERROR_PROC_NOT_FOUND = 127;
constexpr LONG ERROR_FILE_TOO_LARGE = 223;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_ENVVAR_NOT_FOUND = 203;
// The registry queries report a short buffer with this code, the code-page conversions with
// ERROR_INSUFFICIENT_BUFFER.
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_NOT_OWNER = 288;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_DIRECTORY = 267;
constexpr LONG ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr LONG ERROR_INVALID_THREAD_ID = 1444;
constexpr LONG ERROR_INVALID_FLAGS = 1004;
constexpr LONG ERROR_TOO_MANY_POSTS = 298;
constexpr LONG ERROR_NOT_SUPPORTED = 50;

// ---- GUIDs ------------------------------------------------------------------------------------
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
// 4 + 2 + 2 + 8 bytes leave no room for padding, so the structure can be exchanged with binary
// callers as it is.
static_assert(sizeof(GUID) == 16, "GUID layout");
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
// IID and CLSID are aliases of GUID, so this one operator serves them all, and the compiler does
// not notice one passed for the other.
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

// Builds a GUID from its text form's fields, e.g. MakeGuid(0x00000000, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46).
constexpr GUID MakeGuid(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e,
                        uint8_t f, uint8_t g, uint8_t h) {
    // The last eight bytes follow the text form from left to right: in
    // 00020401-0000-0000-C000-000000000046 the group C000 gives a = 0xC0 and b = 0.
    return GUID{d1, d2, d3, {a, b, c, d, e, f, g, h}};
}
extern "C" const GUID GUID_NULL;
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// IID of an interface type: every interface struct specialises this trait (or defines `static const IID iid`).
template <class T>
struct InterfaceId {
    // T::iid is also found in a base class. An interface derived from another without its own
    // POLT_INTERFACE_ID silently answers with the IID of its base.
    static const IID& value() { return T::iid; }
};
// Goes through the trait instead of reading T::iid, so a specialisation of InterfaceId is honoured
// for types that cannot carry the member.
template <class T>
inline const IID& IidOf() { return InterfaceId<T>::value(); }
// Declares the IID of an interface type inside its struct: `POLT_INTERFACE_ID(0x..., ...)`.
#define POLT_INTERFACE_ID(...) static constexpr IID iid = MakeGuid(__VA_ARGS__)
