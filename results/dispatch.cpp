// IDispatch of the record and the list: late-bound callers reach their members through one table each.
#include "idl/fingerprint.h"
#include "idl/polt_control.h"
#include "platform/comptr.h"
#include "platform/typeinfo.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "results/fileinfolists.h"

namespace {

// An interface argument arrives as IDispatch; the member gets the interface it declares, or the call fails.
template <class T>
HRESULT AsArg(const VARIANT& v, T** out) {
    *out = nullptr;
    // A null object is a valid argument: it gives S_OK with a null *out, so a caller can clear a
    // record's Tag or Disc by putting null.
    if (!v.pdispVal) return S_OK;
    // QueryInterface adds a reference on success, so callers receive it into a ComPtr that
    // releases it when the handler returns. Any answer other than S_OK with a non-null pointer
    // becomes DISP_E_TYPEMISMATCH, whatever error the object itself gave.
    return v.pdispVal->QueryInterface(T::iid, reinterpret_cast<void**>(out)) == S_OK && *out ? S_OK
                                                                                                 : DISP_E_TYPEMISMATCH;
}

// Moves an object into the result without AddRef: the reference the getter handed out becomes the
// one the result holds. Releasing the object in the handler as well would drop it once too often.
// A null object gives VT_DISPATCH with a null pointer, which is still a success.
template <class T>
HRESULT ResultObject(VARIANT* result, T* object) {
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
    return S_OK;
}

// A static_cast from void* adjusts nothing, so self must be exactly the address of the object's
// IPoltFileInfo2_6 part. CPoltFileInfo has several bases, and a pointer to another of them would
// call through the wrong vtable.
IPoltFileInfo2_6* Info(void* self) { return static_cast<IPoltFileInfo2_6*>(self); }
IPoltFileInfoList2_6* List(void* self) { return static_cast<IPoltFileInfoList2_6*>(self); }

// ---- the record -----------------------------------------------------------------------------------

HRESULT InfoGetFilename(void* self, VARIANT*, VARIANT* r) {
    // Type and null text are set before the call, so the result is a well-formed empty BSTR even
    // if the getter fails without writing.
    r->vt = VT_BSTR;
    r->bstrVal = nullptr;
    return Info(self)->get_Filename(&r->bstrVal);
}
HRESULT InfoPutFilename(void* self, VARIANT* a, VARIANT*) { return Info(self)->put_Filename(a[0].bstrVal); }
HRESULT InfoGetFingerprint(void* self, VARIANT*, VARIANT* r) {
    IPoltFonolixFingerprint* p = nullptr;
    HRESULT hr = Info(self)->get_Fingerprint(&p);
    // The result is filled only on success; after a failure it stays as the caller passed it in,
    // and p is dropped unread. The other object getters follow the same pattern.
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT InfoPutFingerprint(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltFonolixFingerprint> p;
    // The converted pointer lives in p until the handler returns, so the object stays alive during
    // the put. When the conversion fails the record is not touched.
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : Info(self)->put_Fingerprint(p.Get());
}
HRESULT InfoGetTrackNum(void* self, VARIANT*, VARIANT* r) {
    r->vt = VT_I4;
    return Info(self)->get_TrackNum(&r->lVal);
}
HRESULT InfoPutTrackNum(void* self, VARIANT* a, VARIANT*) { return Info(self)->put_TrackNum(a[0].lVal); }
HRESULT InfoGetTrackCount(void* self, VARIANT*, VARIANT* r) {
    r->vt = VT_I4;
    return Info(self)->get_TrackCount(&r->lVal);
}
HRESULT InfoPutTrackCount(void* self, VARIANT* a, VARIANT*) { return Info(self)->put_TrackCount(a[0].lVal); }
HRESULT InfoGetTag(void* self, VARIANT*, VARIANT* r) {
    IPoltTag* p = nullptr;
    HRESULT hr = Info(self)->get_Tag(&p);
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT InfoPutTag(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltTag> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : Info(self)->put_Tag(p.Get());
}
HRESULT InfoGetDisc(void* self, VARIANT*, VARIANT* r) {
    IPoltDisc* p = nullptr;
    HRESULT hr = Info(self)->get_Disc(&p);
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT InfoPutDisc(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltDisc> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : Info(self)->put_Disc(p.Get());
}
HRESULT InfoGetMatchCode(void* self, VARIANT*, VARIANT* r) {
    // The getter wants a pointer to the enum while the result holds a LONG, so the value passes
    // through a local. Its start value also defines what the result carries if the getter fails
    // without writing.
    PoltFonolixMatchCode code = FONOLIX_MATCH_NONE;
    HRESULT hr = Info(self)->get_FonolixMatchCode(&code);
    r->vt = VT_I4;
    r->lVal = code;
    return hr;
}
HRESULT InfoPutMatchCode(void* self, VARIANT* a, VARIANT*) {
    return Info(self)->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(a[0].lVal));
}
HRESULT InfoGetExtData(void* self, VARIANT*, VARIANT* r) {
    IPoltExtData* p = nullptr;
    HRESULT hr = Info(self)->GetExtData(&p);
    // GetExtData succeeds with a null object when the record has no disc, so a late-bound caller
    // has to test the returned object and not just the error code.
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT InfoPutExtData(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltExtData> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : Info(self)->PutExtData(p.Get());
}
HRESULT InfoGetDataListElement(void* self, VARIANT* a, VARIANT* r) {
    IPoltDataListElement* p = nullptr;
    // Index 0 is the list id and index 1 the level. Arguments lie in the order the member's table
    // row declares them, not in the right-to-left order of DISPPARAMS.
    HRESULT hr = Info(self)->GetDataListElement(a[0].lVal, a[1].lVal, &p);
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT InfoGetExtDataSerialized(void* self, VARIANT*, VARIANT* r) {
    r->vt = VT_BSTR;
    r->bstrVal = nullptr;
    return Info(self)->GetExtDataSerialized(&r->bstrVal);
}
HRESULT InfoPutExtDataSerialized(void* self, VARIANT* a, VARIANT*) {
    return Info(self)->PutExtDataSerialized(a[0].bstrVal);
}
HRESULT InfoGetMatchType(void* self, VARIANT*, VARIANT* r) {
    FonolixMatchType type = MATCH_TYPE_NONE;
    HRESULT hr = Info(self)->get_MatchType(&type);
    r->vt = VT_I4;
    r->lVal = type;
    return hr;
}
HRESULT InfoRetrieveData(void* self, VARIANT* a, VARIANT*) { return Info(self)->RetrieveData(a[0].lVal); }

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kCall = DISPATCH_METHOD;

// One row per way of calling a member: name, dispatch id, kind of call, result type, argument
// count, argument types, handler and, for object arguments, the interface wanted. A readable and
// writable property has two rows that share name and id and differ in kGet or kPut. VT_EMPTY marks
// handlers that leave the result alone. MatchType has only a kGet row, so late-bound callers can't
// set it. The ids are part of the contract with callers that stored them, so new members need
// unused numbers.
const DispatchMember kFileInfoMembers[] = {
    {u"Filename", 1, kGet, VT_BSTR, 0, {}, InfoGetFilename},
    {u"Filename", 1, kPut, VT_EMPTY, 1, {VT_BSTR}, InfoPutFilename},
    {u"Fingerprint", 2, kGet, VT_DISPATCH, 0, {}, InfoGetFingerprint},
    {u"Fingerprint", 2, kPut, VT_EMPTY, 1, {VT_DISPATCH}, InfoPutFingerprint, {&IPoltFonolixFingerprint::iid}},
    {u"TrackNum", 3, kGet, VT_I4, 0, {}, InfoGetTrackNum},
    {u"TrackNum", 3, kPut, VT_EMPTY, 1, {VT_I4}, InfoPutTrackNum},
    {u"TrackCount", 4, kGet, VT_I4, 0, {}, InfoGetTrackCount},
    {u"TrackCount", 4, kPut, VT_EMPTY, 1, {VT_I4}, InfoPutTrackCount},
    {u"Tag", 5, kGet, VT_DISPATCH, 0, {}, InfoGetTag},
    {u"Tag", 5, kPut, VT_EMPTY, 1, {VT_DISPATCH}, InfoPutTag, {&IPoltTag::iid}},
    {u"Disc", 6, kGet, VT_DISPATCH, 0, {}, InfoGetDisc},
    {u"Disc", 6, kPut, VT_EMPTY, 1, {VT_DISPATCH}, InfoPutDisc, {&IPoltDisc::iid}},
    {u"FonolixMatchCode", 7, kGet, VT_I4, 0, {}, InfoGetMatchCode},
    {u"FonolixMatchCode", 7, kPut, VT_EMPTY, 1, {VT_I4}, InfoPutMatchCode},
    {u"GetExtData", 10, kCall, VT_DISPATCH, 0, {}, InfoGetExtData},
    {u"PutExtData", 11, kCall, VT_EMPTY, 1, {VT_DISPATCH}, InfoPutExtData, {&IPoltExtData::iid}},
    {u"GetDataListElement", 12, kCall, VT_DISPATCH, 2, {VT_I4, VT_I4}, InfoGetDataListElement},
    {u"GetExtDataSerialized", 13, kCall, VT_BSTR, 0, {}, InfoGetExtDataSerialized},
    {u"PutExtDataSerialized", 14, kCall, VT_EMPTY, 1, {VT_BSTR}, InfoPutExtDataSerialized},
    {u"MatchType", 100, kGet, VT_I4, 0, {}, InfoGetMatchType},
    {u"RetrieveData", 101, kCall, VT_EMPTY, 1, {VT_I4}, InfoRetrieveData},
};

// ---- the list -------------------------------------------------------------------------------------

HRESULT ListGetFileInfo(void* self, VARIANT* a, VARIANT* r) {
    IPoltFileInfo* p = nullptr;
    // The position goes to the list unchanged; range checking is left to GetFileInfo, and its
    // error code comes back to the caller as it is.
    HRESULT hr = List(self)->GetFileInfo(a[0].lVal, &p);
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT ListAddFileInfo(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltFileInfo> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : List(self)->AddFileInfo(p.Get());
}
HRESULT ListGetCount(void* self, VARIANT*, VARIANT* r) {
    r->vt = VT_I4;
    return List(self)->get_Count(&r->lVal);
}
HRESULT ListAddFileInfoFields(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltFonolixFingerprint> fp;
    platform::ComPtr<IPoltTag> tag;
    platform::ComPtr<IPoltDisc> disc;
    // The three objects are converted before the list is called, and the first mismatch ends the
    // call, so a wrong disc at index 5 can't leave a half-added entry. The ComPtrs release
    // whatever was already converted.
    HRESULT hr = AsArg(a[1], &fp);
    if (SUCCEEDED(hr)) hr = AsArg(a[4], &tag);
    if (SUCCEEDED(hr)) hr = AsArg(a[5], &disc);
    if (FAILED(hr)) return hr;
    return List(self)->AddFileInfoFields(a[0].bstrVal, fp.Get(), a[2].lVal, a[3].lVal, tag.Get(), disc.Get(),
                                         a[6].lVal);
}
HRESULT ListGetFileInfoFields(void* self, VARIANT* a, VARIANT*) {
    // Out-arguments arrive by reference; a member left null is not asked for.
    IPoltFonolixFingerprint* fp = nullptr;
    IPoltTag* tag = nullptr;
    IPoltDisc* disc = nullptr;
    // The text and number pointers go straight through, null included. Objects need a detour
    // through typed locals, because the caller's slots are IDispatch pointers and the list writes
    // pointers to its own interfaces. A null slot becomes a null argument, so the list isn't asked
    // for an object that nobody would release.
    HRESULT hr = List(self)->GetFileInfoFields(a[0].lVal, a[1].pbstrVal, a[2].ppdispVal ? &fp : nullptr, a[3].plVal,
                                               a[4].plVal, a[5].ppdispVal ? &tag : nullptr,
                                               a[6].ppdispVal ? &disc : nullptr, a[7].plVal);
    // Assigning converts the typed pointer to its IDispatch base and hands its reference to the
    // caller. The slots are written whatever hr says: when the list fails without writing, they
    // receive the null the locals started with.
    if (a[2].ppdispVal) *a[2].ppdispVal = fp;
    if (a[5].ppdispVal) *a[5].ppdispVal = tag;
    if (a[6].ppdispVal) *a[6].ppdispVal = disc;
    return hr;
}
// The code comes back through the caller's variable and not as the call's result, which is why
// this member's row has VT_EMPTY as result type and a by-reference argument.
HRESULT ListGetListMatchCode(void* self, VARIANT* a, VARIANT*) { return List(self)->GetListMatchCode(a[0].plVal); }
HRESULT ListSetListMatchCode(void* self, VARIANT* a, VARIANT*) { return List(self)->SetListMatchCode(a[0].lVal); }
HRESULT ListRemoveFileInfo(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltFileInfo> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : List(self)->RemoveFileInfo(p.Get());
}
HRESULT ListRemoveFile(void* self, VARIANT* a, VARIANT*) { return List(self)->RemoveFile(a[0].bstrVal); }
HRESULT ListRetrieveData(void* self, VARIANT* a, VARIANT*) { return List(self)->RetrieveData(a[0].lVal); }

// With VT_BYREF the VARIANT holds a pointer to the caller's variable, so the handlers read plVal,
// pbstrVal or ppdispVal instead of the value members.
constexpr VARTYPE kRefI4 = VT_BYREF | VT_I4;
constexpr VARTYPE kRefBstr = VT_BYREF | VT_BSTR;
constexpr VARTYPE kRefDisp = VT_BYREF | VT_DISPATCH;

// Types and interface ids are matched to arguments by position. In AddFileInfoFields the objects
// stand at 1, 4 and 5, so the id array has nullptr at 0, 2 and 3 to keep the rest aligned; the
// seventh place is left out and is null by default. Adding or moving an argument means changing
// the count, both arrays and the indexes in the handler together.
const DispatchMember kFileInfoListMembers[] = {
    {u"GetFileInfo", 1, kCall, VT_DISPATCH, 1, {VT_I4}, ListGetFileInfo},
    {u"AddFileInfo", 2, kCall, VT_EMPTY, 1, {VT_DISPATCH}, ListAddFileInfo, {&IPoltFileInfo::iid}},
    {u"Count", 3, kGet, VT_I4, 0, {}, ListGetCount},
    {u"AddFileInfoFields", 4, kCall, VT_EMPTY, 7,
     {VT_BSTR, VT_DISPATCH, VT_I4, VT_I4, VT_DISPATCH, VT_DISPATCH, VT_I4}, ListAddFileInfoFields,
     {nullptr, &IPoltFonolixFingerprint::iid, nullptr, nullptr, &IPoltTag::iid, &IPoltDisc::iid}},
    {u"GetFileInfoFields", 5, kCall, VT_EMPTY, 8,
     {VT_I4, kRefBstr, kRefDisp, kRefI4, kRefI4, kRefDisp, kRefDisp, kRefI4}, ListGetFileInfoFields},
    {u"GetListMatchCode", 6, kCall, VT_EMPTY, 1, {kRefI4}, ListGetListMatchCode},
    {u"SetListMatchCode", 7, kCall, VT_EMPTY, 1, {VT_I4}, ListSetListMatchCode},
    {u"RemoveFileInfo", 8, kCall, VT_EMPTY, 1, {VT_DISPATCH}, ListRemoveFileInfo, {&IPoltFileInfo::iid}},
    {u"RemoveFile", 9, kCall, VT_EMPTY, 1, {VT_BSTR}, ListRemoveFile},
    {u"RetrieveData", 100, kCall, VT_EMPTY, 1, {VT_I4}, ListRetrieveData},
};

// ---- the list of lists ----------------------------------------------------------------------------

IPoltFileInfoLists* Lists(void* self) { return static_cast<IPoltFileInfoLists*>(self); }

// Returns a list as an object of its own, whose members the caller then reaches through the list's
// table. The reference from the getter moves into the result, as for records.
HRESULT ListsGetFileInfoList(void* self, VARIANT* a, VARIANT* r) {
    IPoltFileInfoList* p = nullptr;
    HRESULT hr = Lists(self)->GetFileInfoList(a[0].lVal, &p);
    if (SUCCEEDED(hr)) ResultObject(r, p);
    return hr;
}
HRESULT ListsGetCount(void* self, VARIANT*, VARIANT* r) {
    r->vt = VT_I4;
    return Lists(self)->get_Count(&r->lVal);
}
HRESULT ListsRemoveMatchAndFiles(void* self, VARIANT* a, VARIANT*) {
    return Lists(self)->RemoveMatchAndFiles(a[0].lVal);
}
HRESULT ListsRemoveFileInfoList(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltFileInfoList> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : Lists(self)->RemoveFileInfoList(p.Get());
}
HRESULT ListsAddFileInfoList(void* self, VARIANT* a, VARIANT*) {
    platform::ComPtr<IPoltFileInfoList> p;
    HRESULT hr = AsArg(a[0], &p);
    return FAILED(hr) ? hr : Lists(self)->AddFileInfoList(p.Get());
}

// The ids are separate for each table: 2 means Count here, AddFileInfo on a list and Fingerprint
// on a record, so an id has a meaning only together with its object.
const DispatchMember kFileInfoListsMembers[] = {
    {u"GetFileInfoList", 1, kCall, VT_DISPATCH, 1, {VT_I4}, ListsGetFileInfoList},
    {u"Count", 2, kGet, VT_I4, 0, {}, ListsGetCount},
    {u"RemoveMatchAndFiles", 3, kCall, VT_EMPTY, 1, {VT_I4}, ListsRemoveMatchAndFiles},
    {u"RemoveFileInfoList", 4, kCall, VT_EMPTY, 1, {VT_DISPATCH}, ListsRemoveFileInfoList, {&IPoltFileInfoList::iid}},
    {u"AddFileInfoList", 5, kCall, VT_EMPTY, 1, {VT_DISPATCH}, ListsAddFileInfoList, {&IPoltFileInfoList::iid}},
};

}  // namespace

// The row count is worked out from the array, here 5, so a new row is picked up without another
// edit. This needs the array itself in scope; through a pointer the division would give a wrong
// number.
const DispatchTable kFileInfoListsDispatch = {u"IPoltFileInfoLists", &IPoltFileInfoLists::iid, kFileInfoListsMembers,
                                              sizeof(kFileInfoListsMembers) / sizeof(kFileInfoListsMembers[0])};
// The extern declaration in fileinfo.h gives this constant external linkage. Without it in view, a
// const at namespace scope would be private to this source file, and the DispatchImpl base of
// CPoltFileInfo, which takes the table as a template argument, would not link.
const DispatchTable kFileInfoDispatch = {u"IPoltFileInfo", &IPoltFileInfo::iid, kFileInfoMembers,
                                         sizeof(kFileInfoMembers) / sizeof(kFileInfoMembers[0])};
const DispatchTable kFileInfoListDispatch = {u"IPoltFileInfoList", &IPoltFileInfoList::iid, kFileInfoListMembers,
                                             sizeof(kFileInfoListMembers) / sizeof(kFileInfoListMembers[0])};
