// CPOLTFonolixManager: the object the host creates and initialises with the music-data component.
// It owns the component's auxiliary objects, the settings object, the LibraryID lists, the handles of
// its worker threads, its stop flags and counters, and fires the events of the job that runs.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/events.h"
#include "engine/jobs/library_state.h"
#include "idl/manager.h"
#include "platform/comptr.h"
#include "platform/object_base.h"
#include "platform/typeinfo.h"

struct IPoltDiscMatcher;
struct IPoltLookupLock;
class CPoltFileInfoList;
class Job;

// The manager's worker threads, one handle field each.
// LibraryIDStop holds the latest stop thread; earlier ones are kept with the replaced handles.
enum class WorkerKind { TrackID, AlbumID, LibraryID, Prefetch, LibraryIDStop };

// The late-bound members of IPOLTFonolixManager (dispids 1 to 7); the second and third interfaces are
// reached through the vtable only.
extern const DispatchTable kManagerDispatch;

class CPOLTFonolixManager final : public platform::DispatchImpl<IPOLTFonolixManager3, kManagerDispatch>,
                                  public ISupportErrorInfo,
                                  public IConnectionPointContainer,
                                  public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    CPOLTFonolixManager();

    // IUnknown. The count is atomic: worker threads hold references of their own.
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPOLTFonolixManager3, IPOLTFonolixManager, IPOLTFonolixManager2,
                                           ISupportErrorInfo, IConnectionPointContainer>(this, riid, ppv);
    }
    // IPOLTFonolixManager
    STDMETHOD(get_Version)(BSTR* pVal) override;
    STDMETHOD(Initialize)(IPoltControl* control) override;
    STDMETHOD(Shutdown)() override;
    STDMETHOD(CreateFingerprinter)(BSTR alg_name, IPoltFonolixFingerprinter** pVal) override;
    STDMETHOD(LookupFile)(IPoltFonolixFingerprint* fp, BSTR Filename, IPoltTag* Tag, LONG lookup_mode,
                          LONG event_on_completion, LONG* match_code) override;
    STDMETHOD(ResolveLookup)(IPoltDiscs* discs, LONG track_count, LONG missing_files, LONG extra_files,
                             LONG lookup_mode, BSTR Filename, IPoltTag* Tag, LONG match_code,
                             IPoltDiscLegacy** pVal) override;
    STDMETHOD(CompareTrackToFile)(BSTR Filename, IPoltTag* Tag, IPoltDiscLegacy* Disc, LONG TrackNum,
                                  LONG* pVal) override;
    // IPOLTFonolixManager2
    STDMETHOD(TrackID)(IPoltFileInfo* pInfoIn, LONG options, LONG* match_code, IPoltFileInfoList** pListOut) override;
    STDMETHOD(AlbumID)(IPoltFileInfoList* pListIn, LONG options, LONG* match_code,
                       IPoltFileInfoLists** pListsOut) override;
    STDMETHOD(GetTagInternal)(BSTR Filename, IPoltTag** Tag) override;
    STDMETHOD(GetFingerprintInternal)(BSTR Filename, IPoltFonolixFingerprint** Fingerprint) override;
    // IPOLTFonolixManager3
    STDMETHOD(LibraryID)(IPoltFileInfoList* pListIn, LONG options) override;
    STDMETHOD(LibraryIDAdd)(BSTR bstrFilename) override;
    STDMETHOD(LibraryIDAddFileInfo)(IPoltFileInfo* pInfo) override;
    STDMETHOD(LibraryIDRemove)(BSTR bstrFilename) override;
    STDMETHOD(LibraryIDStart)(LONG options) override;
    STDMETHOD(LibraryIDStop)(LONG bWait) override;
    STDMETHOD(LibraryIDClear)() override;
    STDMETHOD(LibraryIDStatus)(LONG* bIsRunning, LONG* lFilesInQueue) override;
    STDMETHOD(GetFullDisc)(IPoltDisc* pDisc, IPoltDisc** ppFullDisc) override;
    STDMETHOD(GetSettings)(IPoltFonolixSettings** ppSettings) override;
    STDMETHOD(PutSettings)(IPoltFonolixSettings* pSettings) override;
    // ISupportErrorInfo
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) override;
    // IConnectionPointContainer: one point, for _IPOLTFonolixManagerEvents
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override;

    // ---- Members for the jobs ----
    bool IsInitialized() const { return initialized_.load() != 0; }
    // The job's abort test after an event: the host's answer or a manager that was shut down.
    bool ShouldAbort(LONG abort) const { return abort != 0 || !IsInitialized(); }
    ManagerEvents& Events() { return events_; }

    // LibraryIDBatchSize of the settings object, clamped to 10..100000; 200 without settings or when
    // the object fails to answer.
    LONG GetLibraryIDBatchSize();
    // The thread priority mapped from the settings' ThreadPriority; -2 without settings or for values
    // outside 1..6.
    int GetWorkerThreadPriority();
    // The settings object (null when none).
    platform::ComPtr<IPoltFonolixSettings> AcquireSettings();

    // Waits, pumping the calling thread's messages, for the TrackID and AlbumID threads and stops and
    // waits for a LibraryID run; closes and clears their handles. On one of the manager's own worker
    // threads it does not wait for that thread itself and leaves its handle for a later wait.
    void WaitForWorkerThreads();
    // Starts a worker thread of `kind` running job->Run() at the worker priority, then deleting the job. The
    // thread holds a reference to the manager until the job is gone. E_FAIL without a thread (the job is
    // then deleted here).
    HRESULT StartWorkerThread(WorkerKind kind, std::unique_ptr<Job> job);
    // Waits for a worker thread of `kind` without pumping and clears its field (used for the prefetch
    // thread and by the stop of a LibraryID run).
    void JoinWorkerThread(WorkerKind kind);

    // Counted copies of the lookup service and lookup lock of the latest Initialize (null when none).
    void AcquireLookupObjects(platform::ComPtr<IPoltDiscMatcher>* matcher, platform::ComPtr<IPoltLookupLock>* lock);
    // Component objects of the latest Initialize (no reference added; valid while the manager is).
    IPoltDiscMatcher* DiscMatcher() const { return discMatcher_.Get(); }
    IPoltLookupLock* LookupLock() const { return lookupLock_.Get(); }

    // Flags and counters of the jobs; plain 32-bit values polled across threads.
    std::atomic<LONG> PrefetchStopRequest{0};
    // Serialise fingerprint and tag acquisition per record between a job and a prefetch thread; made
    // with the manager and closed with it (never swapped while it lives).
    HANDLE const FingerprintMutex;
    HANDLE const TagMutex;
    // The LibraryID queue, folder and batch, the run's flags and counters.
    LibraryIDState& Library() { return library_; }
    // Asks a LibraryID run to stop and waits, pumping messages, until it has ended (no wait on the run's
    // own thread). Always S_OK.
    HRESULT WaitForLibraryIDStop();

private:
    ~CPOLTFonolixManager();
    void ReleaseComponentObjects();
    // The steps of Initialize after the version check: the component's objects, new settings and queue,
    // the count in the process-wide state.
    HRESULT TakeComponentObjects(IPoltControl* control);

    struct ThreadSlot {
        HANDLE handle = nullptr;
        DWORD id = 0;
        WorkerKind kind = WorkerKind::TrackID;
    };
    // Takes the slot's handle for closing; false when there is none or it is the thread `leaveFor`.
    bool TakeThread(WorkerKind kind, ThreadSlot* taken, DWORD leaveFor = 0);

    ManagerEvents events_;
    LibraryIDState library_;
    std::mutex componentLock_;  // guards the swap of the two below against jobs copying them
    platform::ComPtr<IPoltDiscMatcher> discMatcher_;
    platform::ComPtr<IPoltLookupLock> lookupLock_;
    std::mutex settingsLock_;
    platform::ComPtr<IPoltFonolixSettings> settings_;
    std::mutex threadLock_;
    ThreadSlot threads_[5];
    std::vector<ThreadSlot> retired_;  // handles replaced while a wait was under way; still to close
    std::atomic<LONG> initialized_{0};
    bool counted_ = false;  // counted in the process-wide manager count
};

// Class-factory entry of the object map: a new manager (no aggregation).
HRESULT CreateManagerObject(IUnknown* outer, REFIID riid, void** ppv);

// Version check on "major.minor.build": S_OK when actual >= required, else E_FAIL.
HRESULT VersionAtLeast(LONG requiredMajor, LONG requiredMinor, LONG requiredBuild, LONG actualMajor, LONG actualMinor,
                       LONG actualBuild);
// The four numbers of "POLTControl %d.%d.%d.%d"; those the text does not supply stay 0.
void ParseControlVersion(const OLECHAR* text, LONG numbers[4]);
// Waits for `handle` while dispatching the calling thread's messages; a WM_QUIT taken from the queue is
// not dispatched but posted again once the wait ends.
void WaitWithMessagePump(HANDLE handle);
// Dispatches the calling thread's waiting messages; true (with its code) when a WM_QUIT was taken out
// undispatched, which the caller posts again once its wait is over.
bool DispatchWaitingMessages(WPARAM* quitCode);
