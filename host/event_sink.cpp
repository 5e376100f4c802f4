/*
 * Answers the manager's events as they arrive, possibly on several threads, and keeps their
 * outcome for the thread that runs the command. Invoke() unpacks an event's arguments, shows
 * progress and supplies a fingerprint decoded by the host when asked. Finished lists, the
 * completion flag and decoding failures are held under mutex_ until WaitForLibrary(),
 * TakeLibraryLists() and FingerprintFailure() read them. Ctrl-C travels through g_interrupted
 * alone: the signal handler sets it, and the events and the wait loop look at it.
 */
#include "host/event_sink.h"

#include <csignal>

#include "host/audio.h"
#include "host/host_error.h"
#include "idl/fileinfo.h"
#include "platform/bstr.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace host {

std::atomic<bool> g_interrupted{false};

namespace {

// A signal handler may not lock a mutex or notify a condition variable, so it only sets the flag
// and the others have to poll it.
extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

// Arguments arrive last parameter first.
VARIANT& Arg(DISPPARAMS* params, UINT indexFromFirst) { return params->rgvarg[params->cArgs - 1 - indexFromFirst]; }

// The type is checked before the union is read. An argument of another type becomes an empty
// string here and 0 in Long().
std::string Text(const VARIANT& v) { return v.vt == VT_BSTR ? platform::ToUtf8(v.bstrVal) : std::string(); }
LONG Long(const VARIANT& v) { return v.vt == VT_I4 ? v.lVal : 0; }

void AnswerAbort(VARIANT& v) {
    // Abort comes by reference. It is written only to ask for a stop; otherwise the sender's value
    // stays as it is.
    if (v.vt == (VT_BYREF | VT_I4) && v.plVal != nullptr && g_interrupted.load()) *v.plVal = 1;
}

const char* StatusText(LONG status) {
    switch (status) {
        case STATUS_FONOLIX_Error: return "failed:";
        case STATUS_FONOLIX_ProcessingFile: return "processing";
        case STATUS_FONOLIX_LookingUpWaveForm: case STATUS_ALBUMID_QueryingWF: return "looking up the waveform";
        case STATUS_FONOLIX_LookingUpText: return "looking up the text";
        case STATUS_FONOLIX_AnalyzingWaveForm: return "fingerprinting";
        case STATUS_ALBUMID_Querying: case STATUS_ALBUMID_Queried: return "querying";
        case STATUS_ALBUMID_Processing: case STATUS_ALBUMID_Processed: return "grouping";
        default: return "working";
    }
}

}  // namespace

void InstallInterruptHandler() {
    // With sa_flags at 0 the handler stays installed after the first Ctrl-C, and a blocking system
    // call may return EINTR instead of being restarted.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

STDMETHODIMP EventSink::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The events interface is called through IDispatch::Invoke, so one IDispatch pointer serves
    // all three ids.
    if (!IsEqualIID(riid, IUnknown::iid) && !IsEqualIID(riid, IDispatch::iid) &&
        !IsEqualIID(riid, _IPOLTFonolixManagerEvents::iid)) {
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

platform::ComPtr<IPoltFonolixFingerprint> EventSink::Fingerprint(const std::string& file) {
    try {
        // A lock of its own, so that a long decode does not hold up threads that need mutex_.
        // Unwinding releases it before the catch block takes mutex_, so the two are not held
        // together.
        std::lock_guard<std::mutex> guard(fingerprinting_);
        return FingerprintFile(fingerprinter_, file);
    } catch (const HostError& e) {
        std::lock_guard<std::mutex> guard(mutex_);
        failures_[file] = e.what();
        return nullptr;
    }
}

std::string EventSink::FingerprintFailure(const std::string& file) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = failures_.find(file);
    return it == failures_.end() ? std::string() : it->second;
}

STDMETHODIMP EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    if (params == nullptr || params->rgvarg == nullptr) return S_OK;
    const UINT n = params->cArgs;
    switch (id) {
        case DISPID_TrackIDStatusUpdate:
            // The count has to be checked before Arg(), whose unsigned index would wrap if an
            // argument were absent. With three arguments, Arg(params, 0) is rgvarg[2].
            if (n == 3) {
                progress_->Status(std::string(StatusText(Long(Arg(params, 0)))) + " " + Text(Arg(params, 1)));
                AnswerAbort(Arg(params, 2));
            }
            break;
        case DISPID_AlbumIDStatusUpdate:
            if (n == 5) {
                progress_->Update(Long(Arg(params, 2)), Long(Arg(params, 3)),
                                  std::string(StatusText(Long(Arg(params, 0)))) + " " + Text(Arg(params, 1)));
                AnswerAbort(Arg(params, 4));
            }
            break;
        case DISPID_GetFingerprint:
            // The module could not fingerprint the file itself: decode it here.
            if (n == 3) {
                VARIANT& out = Arg(params, 1);
                // A slot that is already filled is left alone, as overwriting it would lose a
                // reference. Detach() passes the host's own reference to the receiver, which then
                // has to release it.
                if (!g_interrupted.load() && out.vt == (VT_BYREF | VT_DISPATCH) && out.ppdispVal != nullptr &&
                    *out.ppdispVal == nullptr) {
                    progress_->Status("decoding " + Text(Arg(params, 0)));
                    if (auto fp = Fingerprint(Text(Arg(params, 0)))) *out.ppdispVal = fp.Detach();
                }
                // Answered after the decode, so a Ctrl-C pressed while it ran is still passed on
                // with this event.
                AnswerAbort(Arg(params, 2));
            }
            break;
        case DISPID_GetFingerprintInfo:
            if (n == 3) {
                VARIANT& info = Arg(params, 1);
                platform::ComPtr<IPoltFileInfo> record;
                // Here the event carries a record to fill in and not an empty slot. fp keeps its
                // reference and releases it when the if statement ends.
                if (!g_interrupted.load() && info.vt == VT_DISPATCH && info.pdispVal != nullptr &&
                    SUCCEEDED(info.pdispVal->QueryInterface(IPoltFileInfo::iid, reinterpret_cast<void**>(&record)))) {
                    progress_->Status("decoding " + Text(Arg(params, 0)));
                    if (auto fp = Fingerprint(Text(Arg(params, 0)))) record->put_Fingerprint(fp.Get());
                }
                AnswerAbort(Arg(params, 2));
            }
            break;
        case DISPID_GetTag:
        case DISPID_GetTagInfo:
            // Tags come from the component; the host has none of its own to offer.
            if (n == 3) AnswerAbort(Arg(params, 2));
            break;
        case DISPID_LibraryIDListStarted:
        case DISPID_LibraryIDListComplete:
            if (n == 8) {
                progress_->Update(Long(Arg(params, 1)), Long(Arg(params, 2)), "library");
                // Both events share one argument layout, but only a completed list is kept.
                // QueryInterface runs before mutex_ is taken, so no call into the list is made
                // under the lock.
                if (id == DISPID_LibraryIDListComplete) {
                    VARIANT& list = Arg(params, 0);
                    platform::ComPtr<IPoltFileInfoList> done;
                    if (list.vt == VT_DISPATCH && list.pdispVal != nullptr &&
                        SUCCEEDED(list.pdispVal->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&done)))) {
                        std::lock_guard<std::mutex> guard(mutex_);
                        libraryLists_.push_back(std::move(done));
                    }
                }
                AnswerAbort(Arg(params, 7));
            }
            break;
        case DISPID_LibraryIDComplete: {
            std::lock_guard<std::mutex> guard(mutex_);
            libraryDone_ = true;
            changed_.notify_all();
            break;
        }
        default:
            break;
    }
    return S_OK;
}

bool EventSink::WaitForLibrary() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!libraryDone_ && !g_interrupted.load()) {
        // The timeout is needed because the signal handler cannot notify changed_; it bounds how
        // long Ctrl-C goes unnoticed.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
        // Dispatching a message may run Invoke() on this same thread. Invoke() takes mutex_, which
        // is not recursive, so keeping the lock here could deadlock.
        lock.unlock();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        lock.lock();
    }
    return libraryDone_;
}

std::vector<platform::ComPtr<IPoltFileInfoList>> EventSink::TakeLibraryLists() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Moving leaves the member empty, so another call returns only lists that arrived in the
    // meantime.
    return std::move(libraryLists_);
}

}  // namespace host
