#include "control/standin_state.h"

#include <atomic>
#include <chrono>

#include "control/disc.h"
#include "platform/threads.h"

namespace standin {

namespace {

bool ValidMethod(LONG method) { return method >= 1 && method < STANDIN_METHOD_COUNT; }

// Made on first use and freed only by FreeAtUnload: objects may still be released after the library's
// static destructors ran (a host exiting without unloading it), so no static destructor owns it.
std::atomic<State*> g_state{nullptr};
constinit std::mutex g_stateCreation;

}  // namespace

State& State::Get() {
    return MadeOnFirstUse(g_state, g_stateCreation, [] { return new State(); });
}

bool State::FreeAtUnload() {
    State* state = g_state.load(std::memory_order_acquire);
    if (state == nullptr) return true;
    state->SetTaken(nullptr, nullptr);
    if (state->LiveObjects(STANDIN_OBJECTS_ALL) != 0) return false;
    g_state.store(nullptr, std::memory_order_release);
    delete state;
    return true;
}

State::State() { ResetLocked(); }

void State::ResetLocked() {
    catalogue_.Clear();
    for (LONG& o : options_) o = 0;
    options_[STANDIN_OFFER_QUERY_FACTORY] = 1;
    options_[STANDIN_OFFER_DISC_MATCHER] = 1;
    options_[STANDIN_OFFER_LOOKUP_LOCK] = 1;
    options_[STANDIN_OFFER_DATA_LISTS] = 1;
    options_[STANDIN_NEW_TAGS_TAG2] = 1;
    options_[STANDIN_NEW_TAGS_FIELDS2] = 1;
    options_[STANDIN_NEW_DISCS_RETRIEVE] = 1;
    options_[STANDIN_LOOKUP_DISCS_FULL] = 0;
    options_[STANDIN_WAVEFORM_EXACT_LIMIT] = 60;
    // Measured on generated music (scripts/measure-waveform-lookup): copies under lossy codecs, gain,
    // mono, noise and a 1 s cut lie at most 5,600 from their original and 2.9 times nearer than any
    // other piece; different pieces lie at least 8,900 apart.
    options_[STANDIN_WAVEFORM_FUZZY_LIMIT] = 12000;
    options_[STANDIN_WAVEFORM_SEPARATION] = 200;
    options_[STANDIN_DISCS_LEGACY] = 1;
    version_ = kDefaultVersion;
    log_.clear();
    for (LONG m = 0; m < STANDIN_METHOD_COUNT; ++m) {
        calls_[m] = 0;
        scripts_[m].clear();
        failure_[m] = S_OK;
        failureCount_[m] = 0;
        gateClosed_[m] = false;
    }
}

void State::Reset() {
    // The taken objects are released after the lock: their destructors report to this state.
    platform::ComPtr<IPoltDisc> disc;
    platform::ComPtr<IPoltDiscs> discs;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        disc = std::move(takenDisc_);
        discs = std::move(takenDiscs_);
        ResetLocked();
    }
    changed_.notify_all();
}

LONG State::Option(LONG option) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return option >= 1 && option <= STANDIN_DISCS_LEGACY ? options_[option] : 0;
}

bool State::SetOption(LONG option, LONG value) {
    if (option < 1 || option > STANDIN_DISCS_LEGACY) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    options_[option] = value;
    return true;
}

std::u16string State::Version() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return version_;
}

void State::SetVersion(std::u16string text) {
    std::lock_guard<std::mutex> guard(mutex_);
    version_ = std::move(text);
}

bool State::Enter(LONG method, std::u16string detail, HRESULT* hr) {
    std::unique_lock<std::mutex> lock(mutex_);
    log_.push_back({method, GetCurrentThreadId(), std::move(detail)});
    ++calls_[method];
    changed_.notify_all();
    changed_.wait(lock, [&] { return !gateClosed_[method]; });
    if (failureCount_[method] != 0) {
        if (failureCount_[method] > 0) --failureCount_[method];
        *hr = failure_[method];
        return true;
    }
    return false;
}

void State::ScriptAnswer(LONG method, ScriptedAnswer answer) {
    if (!ValidMethod(method)) return;
    std::lock_guard<std::mutex> guard(mutex_);
    scripts_[method].push_back(std::move(answer));
}

std::optional<ScriptedAnswer> State::TakeScript(LONG method) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (scripts_[method].empty()) return std::nullopt;
    ScriptedAnswer answer = std::move(scripts_[method].front());
    scripts_[method].pop_front();
    return answer;
}

void State::SetFailure(LONG method, HRESULT hr, LONG count) {
    if (!ValidMethod(method)) return;
    std::lock_guard<std::mutex> guard(mutex_);
    failure_[method] = hr;
    failureCount_[method] = count < 0 ? -1 : count;
}

void State::SetGate(LONG method, bool closed) {
    if (!ValidMethod(method)) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        gateClosed_[method] = closed;
    }
    changed_.notify_all();
}

bool State::WaitForCalls(LONG method, LONG count, LONG timeoutMs) {
    if (!ValidMethod(method)) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [&] { return calls_[method] >= count; });
}

LONG State::CallCount(LONG method) const {
    if (!ValidMethod(method)) return 0;
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_[method];
}

std::vector<CallEntry> State::CallLog() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return log_;
}

void State::ClearCallLog() {
    std::lock_guard<std::mutex> guard(mutex_);
    log_.clear();
    for (LONG& c : calls_) c = 0;
}

void State::ObjectCreated(LONG kind) { live_[kind].fetch_add(1, std::memory_order_relaxed); }

void State::ObjectDestroyed(LONG kind) { live_[kind].fetch_sub(1, std::memory_order_relaxed); }

LONG State::LiveObjects(LONG kind) const {
    if (kind != STANDIN_OBJECTS_ALL) return kind > 0 && kind < STANDIN_OBJECT_KIND_COUNT ? live_[kind].load() : 0;
    LONG total = 0;
    for (LONG k = 1; k < STANDIN_OBJECT_KIND_COUNT; ++k) total += live_[k].load();
    return total;
}

namespace {

// Whether `object` is one of this library's objects of class T and the caller's reference is its only
// one (the object itself is not released). Objects of other components are never counted.
template <class T>
bool OwnAndOnlyReference(IUnknown* object) {
    if (!AsOwn<T>(object)) return false;
    object->AddRef();
    return object->Release() == 1;
}

}  // namespace

LONG State::ObjectsHeldOnlyByState() const {
    std::lock_guard<std::mutex> guard(mutex_);
    LONG count = 0;
    if (takenDisc_ && OwnAndOnlyReference<DiscObject>(takenDisc_.Get())) ++count;
    if (takenDiscs_ && OwnAndOnlyReference<DiscsObject>(takenDiscs_.Get())) {
        ++count;
        LONG size = 0;
        if (FAILED(takenDiscs_->get_Count(&size))) size = 0;
        for (LONG i = 1; i <= size; ++i) {
            IPoltDisc* disc = nullptr;
            if (FAILED(takenDiscs_->GetDisc(i, &disc)) || disc == nullptr) continue;
            bool own = static_cast<bool>(AsOwn<DiscObject>(disc));
            if (disc->Release() == 1 && own) ++count;  // only the list holds it
        }
    }
    return count;
}

void State::SetTaken(IPoltDisc* disc, IPoltDiscs* discs) {
    // Swapped in under the lock; the previous ones are released on return, after it.
    platform::ComPtr<IPoltDisc> newDisc(disc);
    platform::ComPtr<IPoltDiscs> newDiscs(discs);
    std::lock_guard<std::mutex> guard(mutex_);
    std::swap(takenDisc_, newDisc);
    std::swap(takenDiscs_, newDiscs);
}

void State::GetTaken(IPoltDisc** disc, IPoltDiscs** discs) {
    std::lock_guard<std::mutex> guard(mutex_);
    takenDisc_.CopyTo(disc);
    takenDiscs_.CopyTo(discs);
}

}  // namespace standin
