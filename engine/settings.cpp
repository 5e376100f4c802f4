/*
 * Holds two worker settings in atomics, so getters and setters need no lock. Objects come from one
 * creation function, used directly for aggregation and through Create for a plain object.
 * Late-bound calls reach the same getters and setters through the thunks and the table at the end,
 * so both routes get the same clamping and null checks.
 */
#include "engine/settings.h"

#include <new>

#include "component/module_lock.h"
#include "platform/class_factory.h"

HRESULT CreateSettingsObject(IUnknown* outer, REFIID riid, void** ppv) {
    return platform::CreateInstanceOf<CPoltFonolixSettings, platform::Aggregation::Allowed>(ModuleLock(), outer, riid,
                                                                                          ppv);
}

HRESULT CPoltFonolixSettings::Create(IPoltFonolixSettings** out) {
    // A null outer object means no aggregation.
    return CreateSettingsObject(nullptr, IPoltFonolixSettings::iid, reinterpret_cast<void**>(out));
}

STDMETHODIMP CPoltFonolixSettings::get_ThreadPriority(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = threadPriority_.load();
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::put_ThreadPriority(LONG newVal) {
    threadPriority_.store(newVal);  // any value: out-of-range ones map to the lowest priority when used
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::get_LibraryIDBatchSize(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = batchSize_.load();
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::put_LibraryIDBatchSize(LONG newVal) {
    // The stored value can differ from the one passed in: 5 becomes 10 and 200000 becomes 100000,
    // and the getter then returns the clamped number. The call still succeeds.
    batchSize_.store(ClampLibraryIDBatchSize(newVal));
    return S_OK;
}

STDMETHODIMP CPoltFonolixSettings::InterfaceSupportsErrorInfo(REFIID riid) {
    // S_FALSE is the plain "no" here, not an error.
    return IsEqualIID(riid, IPoltFonolixSettings::iid) ? S_OK : S_FALSE;
}

// ---- Late binding -----------------------------------------------------------------------------------

namespace {

// The class has several bases, so the pointer must have been made from its IPoltFonolixSettings
// part.
IPoltFonolixSettings* Self(void* self) { return static_cast<IPoltFonolixSettings*>(self); }

HRESULT GetPriorityThunk(void* self, VARIANT*, VARIANT* result) {
    // The getter writes straight into lVal, so the type is set to match it.
    result->vt = VT_I4;
    return Self(self)->get_ThreadPriority(&result->lVal);
}
HRESULT PutPriorityThunk(void* self, VARIANT* args, VARIANT*) { return Self(self)->put_ThreadPriority(args[0].lVal); }
HRESULT GetBatchThunk(void* self, VARIANT*, VARIANT* result) {
    result->vt = VT_I4;
    return Self(self)->get_LibraryIDBatchSize(&result->lVal);
}
HRESULT PutBatchThunk(void* self, VARIANT* args, VARIANT*) { return Self(self)->put_LibraryIDBatchSize(args[0].lVal); }

// Each property has two rows with the same name and dispid; the get or put kind tells them apart.
// Only the put rows take an argument, which is why their thunks may read args[0].
const DispatchMember kSettingsMembers[] = {
    {u"ThreadPriority", DISPID_SETTINGS_THREADPRIORITY, DISPATCH_PROPERTYGET, VT_I4, 0, {}, GetPriorityThunk},
    {u"ThreadPriority", DISPID_SETTINGS_THREADPRIORITY, DISPATCH_PROPERTYPUT, VT_EMPTY, 1, {VT_I4}, PutPriorityThunk},
    {u"LibraryIDBatchSize", DISPID_SETTINGS_LIBRARYIDBATCHSIZE, DISPATCH_PROPERTYGET, VT_I4, 0, {}, GetBatchThunk},
    {u"LibraryIDBatchSize", DISPID_SETTINGS_LIBRARYIDBATCHSIZE, DISPATCH_PROPERTYPUT, VT_EMPTY, 1, {VT_I4},
     PutBatchThunk},
};
}  // namespace

const DispatchTable kSettingsDispatch = {u"IPoltFonolixSettings", &IPoltFonolixSettings::iid, kSettingsMembers,
                                         sizeof(kSettingsMembers) / sizeof(kSettingsMembers[0])};
