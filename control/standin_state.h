// Process-wide state of the stand-in component: the catalogue, the switches and scripted behaviour
// that tests set through IPoltControlStandInTest, the call log and the live-object counts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control/catalogue.h"
#include "idl/polt_control_test.h"
#include "platform/comptr.h"

namespace standin {

// The object in `slot`, made by `make` on first use. Nothing static owns it: objects may still be released
// after the library's static destructors ran, so only an explicit free at unload deletes it.
template <class T, class Make>
T& MadeOnFirstUse(std::atomic<T*>& slot, std::mutex& creation, Make make) {
    T* object = slot.load(std::memory_order_acquire);
    if (object != nullptr) return *object;
    std::lock_guard<std::mutex> guard(creation);
    object = slot.load(std::memory_order_relaxed);
    if (object == nullptr) {
        object = make();
        slot.store(object, std::memory_order_release);
    }
    return *object;
}

struct CallEntry {
    LONG method;
    DWORD threadId;
    std::u16string detail;
};

struct ScriptedAnswer {
    LONG code;
    std::vector<DiscRef> discs;
};

class State {
public:
    static State& Get();
    // At unload: drops what the state holds itself, then frees it unless objects of the component are
    // still alive (they report to it when released). Answers whether it was freed.
    static bool FreeAtUnload();

    void Reset();

    // The catalogue under the state's lock.
    template <class F>
    auto WithCatalogue(F&& f) {
        std::lock_guard<std::mutex> guard(mutex_);
        return f(catalogue_);
    }

    LONG Option(LONG option) const;
    bool SetOption(LONG option, LONG value);
    std::u16string Version() const;
    void SetVersion(std::u16string text);

    // Entry of a logged method: records the call, waits at a closed gate, and answers whether an
    // injected failure is due (then `*hr` holds it).
    bool Enter(LONG method, std::u16string detail, HRESULT* hr);
    void ScriptAnswer(LONG method, ScriptedAnswer answer);
    std::optional<ScriptedAnswer> TakeScript(LONG method);
    void SetFailure(LONG method, HRESULT hr, LONG count);
    void SetGate(LONG method, bool closed);
    bool WaitForCalls(LONG method, LONG count, LONG timeoutMs);
    LONG CallCount(LONG method) const;
    std::vector<CallEntry> CallLog() const;
    void ClearCallLog();

    // Live objects, counted by their constructors and destructors.
    void ObjectCreated(LONG kind);
    void ObjectDestroyed(LONG kind);
    LONG LiveObjects(LONG kind) const;
    // Live objects that only the state's own references keep alive (the taken result): they do not
    // stop the library from unloading.
    LONG ObjectsHeldOnlyByState() const;

    // What the latest TakeResultDisc / TakeResultDiscs received (references held).
    void SetTaken(IPoltDisc* disc, IPoltDiscs* discs);
    void GetTaken(IPoltDisc** disc, IPoltDiscs** discs);

private:
    State();
    void ResetLocked();

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    Catalogue catalogue_;
    LONG options_[STANDIN_DISCS_LEGACY + 1] = {};
    std::u16string version_;
    std::vector<CallEntry> log_;
    LONG calls_[STANDIN_METHOD_COUNT] = {};
    std::deque<ScriptedAnswer> scripts_[STANDIN_METHOD_COUNT];
    HRESULT failure_[STANDIN_METHOD_COUNT] = {};
    LONG failureCount_[STANDIN_METHOD_COUNT] = {};
    bool gateClosed_[STANDIN_METHOD_COUNT] = {};
    platform::ComPtr<IPoltDisc> takenDisc_;
    platform::ComPtr<IPoltDiscs> takenDiscs_;
    std::atomic<LONG> live_[STANDIN_OBJECT_KIND_COUNT] = {};
};

// Counts one live object of `Kind` for as long as it exists.
template <LONG Kind>
struct LiveObject {
    LiveObject() { State::Get().ObjectCreated(Kind); }
    ~LiveObject() { State::Get().ObjectDestroyed(Kind); }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

inline constexpr const char16_t* kDefaultVersion = u"POLTControl 2.6.0.12";

}  // namespace standin
