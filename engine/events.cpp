/*
 * Sends the manager's events to every connected sink through IDispatch::Invoke. Each Fire_ method
 * packs its parameters into VARIANTs in their declared order and passes them to Fire with a stop
 * rule; FireReversed works on the array in the last-first order that DISPPARAMS requires. It calls
 * the sinks slot by slot, applies the stop rule after each slot and finally frees the arguments.
 * Results come back through by-reference arguments or through the file info object that the sinks
 * fill.
 */
#include "engine/events.h"

#include <utility>

#include "platform/comptr.h"

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/fileinfolists.h"
#include "idl/polt_control_tag.h"

namespace {

VARIANT Long(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// A new copy of the text up to its first NUL; a null text stays a null string.
VARIANT Text(const OLECHAR* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text ? SysAllocString(text) : nullptr;
    return v;
}

// An object argument holds a reference for the call.
VARIANT Object(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    // Balanced by the VariantClear at the end of FireReversed.
    if (object) object->AddRef();
    return v;
}

VARIANT LongOut(LONG* target) {
    // A caller without an abort variable still gives sinks somewhere to write.
    thread_local LONG spare;
    // The spare is per thread, so events fired in parallel do not write to the same variable. Its
    // value is never read here.
    if (!target) target = &spare;
    VARIANT v;
    VariantInit(&v);
    // By-reference arguments own nothing: the target belongs to the caller, must outlive the call
    // and is left out of the final clearing.
    v.vt = VT_BYREF | VT_I4;
    v.plVal = target;
    return v;
}

VARIANT ObjectOut(IDispatch** target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_DISPATCH;
    v.ppdispVal = target;
    return v;
}

template <class T>
IDispatch* AsDispatch(T* object) {
    return static_cast<IDispatch*>(object);
}

}  // namespace

ManagerEvents::ManagerEvents(IConnectionPointContainer* container)
    : point_(container, _IPOLTFonolixManagerEvents::iid, &IDispatch::iid) {}

// Takes over the array's by-value contents and clears them before returning. For ObjectSupplied
// both `supplied` and `accepted` must be valid pointers, as they are used unchecked; `info` may be
// null, and then its two rules never stop the round.
void ManagerEvents::FireReversed(DISPID id, VARIANT* reversed, UINT count, StopRule rule, IDispatch** supplied,
                                 REFIID suppliedIid, IUnknown** accepted, IPoltFileInfo* info) {
    DISPPARAMS params{reversed, nullptr, count, 0};

    // The count is taken once, so a sink that lands in a newly added slot during this round first
    // hears the next event.
    const size_t slots = point_.SlotCount();
    for (size_t slot = 0; slot < slots; ++slot) {
        platform::ComPtr<IDispatch> sink;
        // Attach adopts the reference that comes with the pointer, which keeps the sink alive
        // during Invoke even if it disconnects itself.
        sink.Attach(point_.DispatchSinkAt(slot));
        if (sink) {
            VARIANT result;
            VariantInit(&result);
            // The result code is ignored, so one failing sink does not keep the event from the
            // others. All sinks share the same arguments, so a later one sees what an earlier one
            // wrote to Abort.
            sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
            VariantClear(&result);
        }
        bool stop = false;
        switch (rule) {
            case StopRule::Never:
                break;
            case StopRule::ObjectSupplied:
                if (*supplied) {
                    // The sink's object is taken out of the argument; only one that answers the expected
                    // interface counts as supplied.
                    platform::ComPtr<IDispatch> given;
                    // Emptying the argument gives the next sink a null to start from and leaves
                    // `given` as the sole owner. An object without the expected interface is
                    // released here and the round goes on.
                    given.Attach(std::exchange(*supplied, nullptr));
                    platform::ComPtr<IUnknown> object;
                    if (SUCCEEDED(given->QueryInterface(suppliedIid, reinterpret_cast<void**>(&object))) && object) {
                        *accepted = object.Detach();
                        stop = true;
                    }
                }
                break;
            case StopRule::InfoHasFingerprint: {
                platform::ComPtr<IPoltFonolixFingerprint> fp;
                // Looks at the info object itself, whoever filled it. If it has a fingerprint from
                // the start, the round ends after the first slot.
                stop = info && SUCCEEDED(info->get_Fingerprint(&fp)) && fp;
                break;
            }
            case StopRule::InfoHasTag: {
                platform::ComPtr<IPoltTag> tag;
                stop = info && SUCCEEDED(info->get_Tag(&tag)) && tag;
                break;
            }
        }
        if (stop) break;
    }
    // Free what the array holds now, so a sink that replaced an argument cannot cause a double free.
    for (UINT i = 0; i < count; ++i)
        if (!(reversed[i].vt & VT_BYREF)) VariantClear(&reversed[i]);
}

// Abort is only passed through: a sink that sets it does not stop the round, and acting on it is
// up to the caller.
void ManagerEvents::Fire_TrackIDStatusUpdate(LONG Status, const OLECHAR* Filename, LONG* Abort) {
    VARIANT args[] = {Long(Status), Text(Filename), LongOut(Abort)};
    Fire(DISPID_TrackIDStatusUpdate, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

void ManagerEvents::Fire_AlbumIDStatusUpdate(LONG Status, const OLECHAR* Filename, LONG current_file,
                                             LONG total_files, LONG* Abort) {
    VARIANT args[] = {Long(Status), Text(Filename), Long(current_file), Long(total_files), LongOut(Abort)};
    Fire(DISPID_AlbumIDStatusUpdate, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

void ManagerEvents::Fire_TrackIDComplete(LONG match_code, IPoltFileInfo* pInfoIn, IPoltFileInfoList* pListOut) {
    VARIANT args[] = {Long(match_code), Object(AsDispatch(pInfoIn)), Object(AsDispatch(pListOut))};
    Fire(DISPID_TrackIDComplete, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

void ManagerEvents::Fire_AlbumIDComplete(LONG match_code, IPoltFileInfoList* pListIn, IPoltFileInfoLists* pListsOut) {
    VARIANT args[] = {Long(match_code), Object(AsDispatch(pListIn)), Object(AsDispatch(pListsOut))};
    Fire(DISPID_AlbumIDComplete, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

void ManagerEvents::Fire_GetFingerprint(const OLECHAR* Filename, IPoltFonolixFingerprint** Fingerprint, LONG* Abort) {
    // Must start as null, because any other value after a call is taken for an object from a sink.
    // If the first sink gives nothing, the second an object of another kind and the third a
    // fingerprint, the third one's is returned and a fourth is not asked.
    IDispatch* supplied = nullptr;
    IUnknown* found = nullptr;
    VARIANT args[] = {Text(Filename), ObjectOut(&supplied), LongOut(Abort)};
    Fire(DISPID_GetFingerprint, args, StopRule::ObjectSupplied, &supplied, IPoltFonolixFingerprint::iid, &found,
         nullptr);
    // `found` was asked for the fingerprint interface, so it points at it.
    platform::ComPtr<IPoltFonolixFingerprint> accepted;
    accepted.Attach(static_cast<IPoltFonolixFingerprint*>(found));
    // Written even when no sink supplied anything, so the caller then gets null. Without a target
    // the accepted object is released by its ComPtr.
    if (Fingerprint) *Fingerprint = accepted.Detach();
}

// Works like Fire_GetFingerprint: the first sink object that answers the tag interface ends the
// round, and its reference passes to the caller.
void ManagerEvents::Fire_GetTag(const OLECHAR* Filename, IPoltTag** Tag, LONG* Abort) {
    IDispatch* supplied = nullptr;
    IUnknown* found = nullptr;
    VARIANT args[] = {Text(Filename), ObjectOut(&supplied), LongOut(Abort)};
    Fire(DISPID_GetTag, args, StopRule::ObjectSupplied, &supplied, IPoltTag::iid, &found, nullptr);
    platform::ComPtr<IPoltTag> accepted;
    accepted.Attach(static_cast<IPoltTag*>(found));  // asked for the tag interface, so it points at it
    if (Tag) *Tag = accepted.Detach();
}

// The counters are copied by value, so Abort is the only argument through which a sink can answer
// directly.
void ManagerEvents::Fire_LibraryIDListStarted(IPoltFileInfoList* pList, LONG FilesComplete, LONG FilesTotal,
                                              LONG FilesExact, LONG FilesFuzzy, LONG FilesNoMatch, LONG FilesError,
                                              LONG* Abort) {
    VARIANT args[] = {Object(AsDispatch(pList)), Long(FilesComplete), Long(FilesTotal), Long(FilesExact),
                      Long(FilesFuzzy), Long(FilesNoMatch), Long(FilesError), LongOut(Abort)};
    Fire(DISPID_LibraryIDListStarted, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

void ManagerEvents::Fire_LibraryIDListComplete(IPoltFileInfoList* pList, LONG FilesComplete, LONG FilesTotal,
                                               LONG FilesExact, LONG FilesFuzzy, LONG FilesNoMatch, LONG FilesError,
                                               LONG* Abort) {
    VARIANT args[] = {Object(AsDispatch(pList)), Long(FilesComplete), Long(FilesTotal), Long(FilesExact),
                      Long(FilesFuzzy), Long(FilesNoMatch), Long(FilesError), LongOut(Abort)};
    Fire(DISPID_LibraryIDListComplete, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

// Carries no Abort, so sinks have no variable to write to.
void ManagerEvents::Fire_LibraryIDComplete(LONG FilesComplete, LONG FilesTotal, LONG FilesExact, LONG FilesFuzzy,
                                           LONG FilesNoMatch, LONG FilesError) {
    VARIANT args[] = {Long(FilesComplete), Long(FilesTotal), Long(FilesExact),
                      Long(FilesFuzzy), Long(FilesNoMatch), Long(FilesError)};
    Fire(DISPID_LibraryIDComplete, args, StopRule::Never, nullptr, IID_NULL, nullptr, nullptr);
}

// The sink fills pInfo instead of handing back an object, so pInfo goes in twice: as the event
// argument and as the object the stop rule examines.
void ManagerEvents::Fire_GetFingerprintInfo(const OLECHAR* Filename, IPoltFileInfo* pInfo, LONG* Abort) {
    VARIANT args[] = {Text(Filename), Object(AsDispatch(pInfo)), LongOut(Abort)};
    Fire(DISPID_GetFingerprintInfo, args, StopRule::InfoHasFingerprint, nullptr, IID_NULL, nullptr, pInfo);
}

void ManagerEvents::Fire_GetTagInfo(const OLECHAR* Filename, IPoltFileInfo* pInfo, LONG* Abort) {
    VARIANT args[] = {Text(Filename), Object(AsDispatch(pInfo)), LongOut(Abort)};
    // As with the fingerprint variant, the round ends at the first slot after which pInfo has a
    // tag; the caller reads it from there.
    Fire(DISPID_GetTagInfo, args, StopRule::InfoHasTag, nullptr, IID_NULL, nullptr, pInfo);
}
