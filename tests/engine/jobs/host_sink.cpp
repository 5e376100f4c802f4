/*
 * Turns each event into a short word and picks out, by dispatch id, the argument through which the
 * host can answer. The word is journalled under the lock, and its index there decides whether the
 * scripted abort value is written. The completion callback runs last, when the journal entry and
 * result list are already stored.
 */
#include "tests/engine/jobs/host_sink.h"

#include "platform/threads.h"

namespace {

// Argument `i` in declaration order.
VARIANT& Arg(DISPPARAMS* params, UINT i) { return params->rgvarg[params->cArgs - 1 - i]; }

}  // namespace

STDMETHODIMP HostSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    std::string word;
    LONG* abort = nullptr;
    switch (id) {
        case 1:
            word = "S" + std::to_string(Arg(params, 0).lVal);
            // Automation passes arguments in reverse: of three, declared argument 2 is rgvarg[0].
            abort = Arg(params, 2).plVal;
            break;
        case 2:
            word = "A" + std::to_string(Arg(params, 0).lVal);
            abort = Arg(params, 4).plVal;
            break;
        case 3: {
            word = "C" + std::to_string(Arg(params, 0).lVal);
            IDispatch* list = Arg(params, 2).pdispVal;
            platform::ComPtr<IPoltFileInfoList> results;
            if (list) list->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&results));
            {
                // The inner block releases the mutex before the journal step locks it again;
                // std::mutex is not recursive.
                std::lock_guard<std::mutex> guard(lock_);
                completedList = results;
                completeThread = GetCurrentThreadId();
            }
            break;
        }
        case 5:
            word = "GF";
            abort = Arg(params, 2).plVal;
            if (fingerprintForGet) *Arg(params, 1).ppdispVal = platform::ComPtr<IDispatch>(fingerprintForGet).Detach();
            break;
        case 6:
            word = "GT";
            abort = Arg(params, 2).plVal;
            if (tagForGetTag) *Arg(params, 1).ppdispVal = platform::ComPtr<IDispatch>(tagForGetTag).Detach();
            break;
        case 10:
        case 11: {
            word = id == 10 ? "GFI" : "GTI";
            abort = Arg(params, 2).plVal;
            platform::ComPtr<IPoltFileInfo> info;
            if (Arg(params, 1).pdispVal)
                Arg(params, 1).pdispVal->QueryInterface(IPoltFileInfo::iid, reinterpret_cast<void**>(&info));
            if (info && id == 10 && fingerprintForInfo) info->put_Fingerprint(fingerprintForInfo.Get());
            if (info && id == 11 && tagForInfo) info->put_Tag(tagForInfo.Get());
            break;
        }
        default:
            word = "E" + std::to_string(id);
    }
    size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        index = journal_.size();
        journal_.push_back(word);
    }
    // With abortAt 1 and the journal "S4 A9", the abort goes to A9. Completion and unknown events
    // take an index too but have no abort slot.
    if (abort && static_cast<int>(index) == abortAt) *abort = abortValue;
    // Runs outside the lock, so the callback may call Journal() or Clear().
    if (id == 3 && onComplete) onComplete(Arg(params, 0).lVal);
    return S_OK;
}
