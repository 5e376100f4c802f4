// Late binding of IPOLTFonolixManager: its seven methods with dispids 1 to 7.
#include "engine/manager.h"
#include "idl/polt_control.h"
#include "platform/comptr.h"
#include "platform/typeinfo.h"

namespace {

// The void pointer must have been made from an IPOLTFonolixManager pointer: a static_cast from
// void adjusts nothing, so one made from another base would call through the wrong table.
IPOLTFonolixManager* Self(void* self) { return static_cast<IPOLTFonolixManager*>(self); }

// An object argument as the interface the method takes; null stays null. The table declares the
// interface, so the dispatcher has already refused an object that does not answer it.
template <class T>
HRESULT As(const VARIANT& arg, T** out) {
    *out = nullptr;
    if (!arg.pdispVal) return S_OK;
    // A query that succeeds but yields null counts as a mismatch too, and the object's own error
    // code is replaced.
    return SUCCEEDED(arg.pdispVal->QueryInterface(T::iid, reinterpret_cast<void**>(out))) && *out
               ? S_OK
               : DISP_E_TYPEMISMATCH;
}

HRESULT VersionThunk(void* self, VARIANT*, VARIANT* result) {
    // Type and null are set before the call, so the variant is already a valid empty BSTR if the
    // getter fails without writing.
    result->vt = VT_BSTR;
    result->bstrVal = nullptr;
    return Self(self)->get_Version(&result->bstrVal);
}

HRESULT InitializeThunk(void* self, VARIANT* args, VARIANT*) {
    platform::ComPtr<IPoltControl> control;
    HRESULT hr = As(args[0], &control);
    if (FAILED(hr)) return hr;
    // The smart pointer's reference lasts only for this call; Initialize adds its own when it
    // keeps the control.
    return Self(self)->Initialize(control.Get());
}

HRESULT ShutdownThunk(void* self, VARIANT*, VARIANT*) { return Self(self)->Shutdown(); }

HRESULT CreateFingerprinterThunk(void* self, VARIANT* args, VARIANT* result) {
    IPoltFonolixFingerprinter* fingerprinter = nullptr;
    HRESULT hr = Self(self)->CreateFingerprinter(args[0].bstrVal, &fingerprinter);
    // Filled whatever the call returned. The pointer goes in without an AddRef, so the reference
    // the method handed out now belongs to the variant.
    result->vt = VT_DISPATCH;
    result->pdispVal = fingerprinter;
    return hr;
}

HRESULT LookupFileThunk(void* self, VARIANT* args, VARIANT* result) {
    platform::ComPtr<IPoltFonolixFingerprint> fp;
    platform::ComPtr<IPoltTag> tag;
    HRESULT hr = As(args[0], &fp);
    if (SUCCEEDED(hr)) hr = As(args[2], &tag);
    LONG code = 0;
    // A failed conversion skips the call, and the result is still a VT_I4 holding 0.
    if (SUCCEEDED(hr))
        hr = Self(self)->LookupFile(fp.Get(), args[1].bstrVal, tag.Get(), args[3].lVal, args[4].lVal, &code);
    result->vt = VT_I4;
    result->lVal = code;
    return hr;
}

HRESULT ResolveLookupThunk(void* self, VARIANT* args, VARIANT* result) {
    platform::ComPtr<IPoltDiscs> discs;
    platform::ComPtr<IPoltTag> tag;
    HRESULT hr = As(args[0], &discs);
    // Arguments are in declaration order, so the tag is the seventh, args[6].
    if (SUCCEEDED(hr)) hr = As(args[6], &tag);
    IPoltDiscLegacy* disc = nullptr;
    if (SUCCEEDED(hr))
        hr = Self(self)->ResolveLookup(discs.Get(), args[1].lVal, args[2].lVal, args[3].lVal, args[4].lVal,
                                       args[5].bstrVal, tag.Get(), args[7].lVal, &disc);
    result->vt = VT_DISPATCH;
    result->pdispVal = disc;
    return hr;
}

// The file name comes first here, so the objects sit at positions 1 and 2 and must match the
// interface positions in the table row.
HRESULT CompareTrackToFileThunk(void* self, VARIANT* args, VARIANT* result) {
    platform::ComPtr<IPoltTag> tag;
    platform::ComPtr<IPoltDiscLegacy> disc;
    HRESULT hr = As(args[1], &tag);
    if (SUCCEEDED(hr)) hr = As(args[2], &disc);
    LONG score = 0;
    if (SUCCEEDED(hr))
        hr = Self(self)->CompareTrackToFile(args[0].bstrVal, tag.Get(), disc.Get(), args[3].lVal, &score);
    result->vt = VT_I4;
    result->lVal = score;
    return hr;
}

// A row gives name, dispid, call kind, result type, argument count and types, thunk, then the
// interfaces by argument position. The thunks index args unchecked, so count and types must agree
// with what they read. LookupFile has 5 arguments with objects at 0 and 2; its interface list
// stops there because the last two are numbers.
const DispatchMember kManagerMembers[] = {
    {u"Version", DISPID_MANAGER_VERSION, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, VersionThunk},
    {u"Initialize", DISPID_MANAGER_INITIALIZE, DISPATCH_METHOD, VT_EMPTY, 1, {VT_DISPATCH}, InitializeThunk,
     {&IPoltControl::iid}},
    {u"Shutdown", DISPID_MANAGER_SHUTDOWN, DISPATCH_METHOD, VT_EMPTY, 0, {}, ShutdownThunk},
    {u"CreateFingerprinter", DISPID_MANAGER_CREATEFINGERPRINTER, DISPATCH_METHOD, VT_DISPATCH, 1, {VT_BSTR},
     CreateFingerprinterThunk},
    {u"LookupFile", DISPID_MANAGER_LOOKUPFILE, DISPATCH_METHOD, VT_I4, 5,
     {VT_DISPATCH, VT_BSTR, VT_DISPATCH, VT_I4, VT_I4}, LookupFileThunk,
     {&IPoltFonolixFingerprint::iid, nullptr, &IPoltTag::iid}},
    {u"ResolveLookup", DISPID_MANAGER_RESOLVELOOKUP, DISPATCH_METHOD, VT_DISPATCH, 8,
     {VT_DISPATCH, VT_I4, VT_I4, VT_I4, VT_I4, VT_BSTR, VT_DISPATCH, VT_I4}, ResolveLookupThunk,
     {&IPoltDiscs::iid, nullptr, nullptr, nullptr, nullptr, nullptr, &IPoltTag::iid}},
    {u"CompareTrackToFile", DISPID_MANAGER_COMPARETRACKTOFILE, DISPATCH_METHOD, VT_I4, 4,
     {VT_BSTR, VT_DISPATCH, VT_DISPATCH, VT_I4}, CompareTrackToFileThunk,
     {nullptr, &IPoltTag::iid, &IPoltDiscLegacy::iid}},
};
}  // namespace

const DispatchTable kManagerDispatch = {u"IPOLTFonolixManager", &IPOLTFonolixManager::iid, kManagerMembers,
                                        sizeof(kManagerMembers) / sizeof(kManagerMembers[0])};
