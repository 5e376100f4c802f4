// The tag builder, the extended data, the data lists with their elements, and the lookup lock.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "control/com_support.h"
#include "control/standin_state.h"
#include "idl/polt_control.h"

namespace standin {

// Keeps no data between calls: BuildTag takes what it needs from its arguments, so one builder can
// serve many tracks.
class TagBuilderObject final : public IPoltTagBuilder, public ObjectRoot, private LiveObject<STANDIN_OBJECT_TAG_BUILDER> {
    STANDIN_IUNKNOWN
public:
    TagBuilderObject() = default;

    STANDIN_IDISPATCH
    STDMETHODIMP BuildTag(IPoltDisc* disc, LONG track, IPoltTag** tag) override;

private:
    // Private, so outside code can neither delete the object nor place it on the stack; its life
    // follows the reference count.
    ~TagBuilderObject() = default;
    void* FindInterface(REFIID riid);
};

// What the extended data of one track holds.
struct ExtDataContent {
    // Set by FillFromDisc; in a text read back, a value other than "1" counts as false.
    bool filled = false;
    std::u16string albumId;
    std::u16string albumTitle;
    std::u16string albumArtist;
    // Position of the track on its album; 0 before anything is filled in.
    LONG track = 0;
    std::u16string trackId;
    std::u16string trackTitle;
    std::u16string trackArtist;
    // Keyed by list id, then level.
    std::map<std::pair<LONG, LONG>, LONG> dataLists;

    bool operator==(const ExtDataContent&) const = default;
};

// The text form: a header line, then one "key=value" line per field, '%', '=' and line breaks escaped.
std::u16string SerializeExtData(const ExtDataContent& content);
// Returns false for a malformed text and leaves `content` as it was.
bool DeserializeExtData(const std::u16string& text, ExtDataContent* content);

// Carries its own copy of one track's data, so it stays usable after the disc is gone or changed.
class ExtDataObject final : public IPoltExtData, public ObjectRoot, private LiveObject<STANDIN_OBJECT_EXT_DATA> {
    STANDIN_IUNKNOWN
public:
    ExtDataObject() = default;

    ExtDataContent Snapshot() const;

    STANDIN_IDISPATCH
    STDMETHODIMP FillFromDisc(IPoltDisc* disc, LONG mode, LONG track) override;
    STANDIN_RESERVED(8)
    STANDIN_RESERVED(9)
    STANDIN_RESERVED(10)
    STANDIN_RESERVED(11)
    STDMETHODIMP Serialize(BSTR* text) override;
    STDMETHODIMP Deserialize(BSTR text) override;

private:
    // Guarded by `mutex_` and replaced as a whole, not field by field.
    ExtDataContent content_;
    // Mutable so that the const Snapshot can lock it.
    mutable std::mutex mutex_;

    ~ExtDataObject() = default;
    void* FindInterface(REFIID riid);
};

// Holds no lists itself: a lookup reads the extended data passed to it.
class DataListsObject final : public IPoltDataLists, public ObjectRoot, private LiveObject<STANDIN_OBJECT_DATA_LISTS> {
    STANDIN_IUNKNOWN
public:
    static HRESULT Create(IDispatch** out);

    STANDIN_IDISPATCH
    STANDIN_RESERVED(7)
    STANDIN_RESERVED(8)
    STANDIN_RESERVED(9)
    STANDIN_RESERVED(10)
    STANDIN_RESERVED(11)
    STDMETHODIMP GetDataListElement(LONG listId, LONG level, IPoltExtData* extData,
                                    IPoltDataListElement** element) override;

private:
    DataListsObject() = default;
    ~DataListsObject() = default;
    void* FindInterface(REFIID riid);
};

class DataListElementObject final : public IPoltDataListElement, public ObjectRoot, private LiveObject<STANDIN_OBJECT_DATA_LIST_ELEMENT> {
    STANDIN_IUNKNOWN
public:
    static HRESULT Create(LONG value, IPoltDataListElement** out);

    STANDIN_IDISPATCH
    STDMETHODIMP get_Value(LONG* value) override;

private:
    // Fixed at creation, so get_Value reads it without a lock.
    const LONG value_;

    explicit DataListElementObject(LONG value) : value_(value) {}
    ~DataListElementObject() = default;
    void* FindInterface(REFIID riid);
};

// The process-wide recursive lookup lock: owner thread and depth.
class LookupLockCore {
public:
    static LookupLockCore& Get();
    static void FreeAtUnload();  // only once no lock object is left
    void Lock();
    bool Unlock();  // false when the calling thread does not hold it
    void Inspect(LONG* depth, DWORD* owner);

private:
    // Held for the bookkeeping only, not for as long as a thread owns the lookup lock.
    std::mutex mutex_;
    // Signalled when `depth_` drops to 0.
    std::condition_variable free_;
    // Meaningful only while `depth_` is above 0.
    DWORD owner_ = 0;
    // Lock calls of the owner not yet undone; 0 means free.
    LONG depth_ = 0;
};

class LookupLockObject final : public IPoltLookupLock, public ObjectRoot, private LiveObject<STANDIN_OBJECT_LOOKUP_LOCK> {
    STANDIN_IUNKNOWN
public:
    static HRESULT Create(IDispatch** out);

    STANDIN_IDISPATCH
    STDMETHODIMP Lock(LPCOLESTR label) override;
    STDMETHODIMP Unlock(LPCOLESTR label) override;

private:
    LookupLockObject() = default;
    ~LookupLockObject() = default;
    void* FindInterface(REFIID riid);
};

}  // namespace standin
