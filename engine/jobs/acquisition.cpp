/*
 * Settles one record's tag or fingerprint and keeps two threads of one manager from doing the same
 * work together. EnsureTag and EnsureFingerprint test the record's flag, take the manager's mutex,
 * test again and hand over to AcquireTag or AcquireFingerprint, which try the component and then
 * the host's events. The flag is set after the attempt but before the mutex is let go, so a thread
 * that waited finds it set and does not repeat the attempt.
 */
#include "engine/jobs/acquisition.h"

#include "engine/events.h"
#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/threads.h"
#include "results/fileinfo.h"

using platform::BStr;
using platform::ComPtr;

namespace {

// Holds one of the manager's acquisition mutexes for a scope; releases only what its wait took.
class MutexHold {
public:
    explicit MutexHold(HANDLE mutex) : mutex_(mutex) {
        if (mutex_) {
            DWORD woke = WaitForSingleObject(mutex_, INFINITE);
            // A wait that reports an abandoned mutex has still taken ownership, so it counts as
            // held and must be released. A null handle or a failed wait leaves held_ false, and
            // the destructor then releases nothing.
            held_ = woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED;
        }
    }
    ~MutexHold() {
        if (held_) ReleaseMutex(mutex_);
    }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    HANDLE mutex_;
    bool held_ = false;
};

HRESULT AcquireTag(const Job& job, CPoltFileInfo* info, LONG options) {
    BStr name;
    HRESULT hr = info->get_Filename(name.Out());
    if (FAILED(hr)) return hr;
    ComPtr<IPoltTag> tag;
    // A component failure is not returned to the caller: the pointer is cleared so that the host
    // can still be asked.
    if ((options & FONOLIX_GET_TAG_INTERNAL) && FAILED(job.Manager().GetTagInternal(name.Get(), &tag))) tag.Reset();
    if (tag) return info->put_Tag(tag.Get());
    if (!(options & FONOLIX_GET_TAG_FROM_APP)) return S_OK;

    LONG abort = 0;
    job.Events().Fire_GetTagInfo(name.Get(), info, &abort);
    if (job.ShouldAbort(abort)) return E_ABORT;
    // GetTagInfo hands the host the record itself, so the record is read back here and GetTag is
    // fired only if it still holds no tag.
    ComPtr<IPoltTag> stored;
    info->get_Tag(&stored);
    if (stored) return S_OK;
    job.Events().Fire_GetTag(name.Get(), &tag, &abort);
    if (job.ShouldAbort(abort)) return E_ABORT;
    return tag ? info->put_Tag(tag.Get()) : S_OK;
}

HRESULT AcquireFingerprint(const Job& job, CPoltFileInfo* info, LONG options) {
    BStr name;
    HRESULT hr = info->get_Filename(name.Out());
    if (FAILED(hr)) return hr;
    LONG abort = 0;
    // Fires before either source is tried, so an abort here saves the whole waveform analysis.
    job.Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_AnalyzingWaveForm, name.Get(), &abort);
    if (job.ShouldAbort(abort)) return E_ABORT;

    ComPtr<IPoltFonolixFingerprint> fingerprint;
    if ((options & FONOLIX_GET_FP_INTERNAL) &&
        FAILED(job.Manager().GetFingerprintInternal(name.Get(), &fingerprint)))
        fingerprint.Reset();
    if (fingerprint) return info->put_Fingerprint(fingerprint.Get());
    if (!(options & FONOLIX_GET_FP_FROM_APP)) return S_OK;

    job.Events().Fire_GetFingerprintInfo(name.Get(), info, &abort);
    if (job.ShouldAbort(abort)) return E_ABORT;
    ComPtr<IPoltFonolixFingerprint> stored;
    info->get_Fingerprint(&stored);
    if (stored) return S_OK;
    job.Events().Fire_GetFingerprint(name.Get(), &fingerprint, &abort);
    if (job.ShouldAbort(abort)) return E_ABORT;
    return fingerprint ? info->put_Fingerprint(fingerprint.Get()) : S_OK;
}

}  // namespace

HRESULT EnsureTag(const Job& job, CPoltFileInfo* info, LONG options) {
    if (!info) return E_INVALIDARG;
    HRESULT result = S_OK;
    if (!info->TagObtained) {
        MutexHold hold(job.Manager().TagMutex);
        // The other thread may have done the work while this one waited.
        if (!info->TagObtained) {
            result = AcquireTag(job, info, options);
            info->TagObtained = 1;
        }
    }
    ComPtr<IPoltTag> tag;
    if (SUCCEEDED(info->get_Tag(&tag)) && tag) info->put_OrigTag(tag.Get());
    return result;
}

HRESULT EnsureFingerprint(const Job& job, CPoltFileInfo* info, LONG options) {
    if (!info) return E_INVALIDARG;
    if ((options & FONOLIX_DISABLE_WF_QUERIES) || info->FingerprintObtained) return S_OK;
    MutexHold hold(job.Manager().FingerprintMutex);
    HRESULT result = S_OK;
    if (!info->FingerprintObtained) {
        result = AcquireFingerprint(job, info, options);
        // Set after E_ABORT or another failure too: the error reaches this call alone, and later
        // calls return S_OK without a new attempt.
        info->FingerprintObtained = 1;
    }
    return result;
}
