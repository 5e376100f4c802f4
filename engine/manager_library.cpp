// The LibraryID methods of the manager: the queue the host fills, starting, stopping and clearing a run,
// and its status. The run itself is a LibraryJob.
#include <memory>

#include "engine/jobs/acquisition.h"
#include "engine/jobs/library_job.h"
#include "engine/jobs/library_state.h"
#include "engine/manager.h"
#include "engine/options.h"
#include "platform/bstr.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"

using platform::ComPtr;

namespace {

// Holds a list's own lock for one scope (the host-side methods take queue, folder, batch in that order).
class ListLockHold {
public:
    explicit ListLockHold(CPoltFileInfoList* list) : list_(list) {
        if (list_) list_->Lock(nullptr);
    }
    ~ListLockHold() {
        if (list_) list_->Unlock(nullptr);
    }
    ListLockHold(const ListLockHold&) = delete;
    ListLockHold& operator=(const ListLockHold&) = delete;

private:
    CPoltFileInfoList* list_;
};

// The frame for a host-side call that reads a tag; the call has no run of its own.
class CallJob final : public Job {
public:
    explicit CallJob(CPOLTFonolixManager* manager) : Job(manager) {}
};

// A stop thread: holds the manager through its job frame until the run has ended.
class StopJob final : public Job {
public:
    explicit StopJob(CPOLTFonolixManager* manager) : Job(manager) {}
    DWORD Run() override {
        Manager().WaitForLibraryIDStop();
        return 0;
    }
};

}  // namespace

STDMETHODIMP CPOLTFonolixManager::LibraryID(IPoltFileInfoList* pListIn, LONG options) {
    if (!pListIn) return E_INVALIDARG;
    if (library_.running.load()) return E_ACCESSDENIED;
    LONG count = 0;
    if (FAILED(pListIn->get_Count(&count)) || count == 0) return E_INVALIDARG;
    // Not initialised (no queue to replace): the same answer as the other queue methods.
    if (!library_.Queue()) return E_FAIL;
    HRESULT hr = ApplyOptions(&options, nullptr, pListIn);
    if (FAILED(hr)) return hr;
    ComPtr<CPoltFileInfoList> queue;
    hr = CPoltFileInfoList::Create(&queue);
    if (FAILED(hr)) return hr;
    queue->AppendList(pListIn);
    library_.SetQueue(queue);
    return LibraryIDStart(options);
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDAdd(BSTR bstrFilename) {
    if (!library_.Queue()) return E_FAIL;
    if (!bstrFilename || !bstrFilename[0]) return E_INVALIDARG;
    ComPtr<CPoltFileInfo> info;
    HRESULT hr = CPoltFileInfo::Create(&info);
    if (FAILED(hr)) return hr;
    hr = info->put_Filename(bstrFilename);
    if (FAILED(hr)) return hr;
    return LibraryIDAddFileInfo(info.Get());
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDAddFileInfo(IPoltFileInfo* pInfo) {
    ComPtr<CPoltFileInfoList> queue = library_.Queue();
    if (!queue) return E_FAIL;
    if (!pInfo) return E_INVALIDARG;
    platform::BStr name;
    if (FAILED(pInfo->get_Filename(name.Out())) || name.Empty()) return E_INVALIDARG;

    // A file of the folder in progress joins it, with its tag read now. The read fires events, so it runs
    // before any lock is taken; the folder is checked again under the locks.
    ComPtr<CPoltFileInfoList> tagFolder = library_.Folder();
    bool tagRead = false;
    if (tagFolder && tagFolder->IsFileInMyFolder(name.Get())) {
        HRESULT jobHr = S_OK;
        std::unique_ptr<CallJob> job = MakeJob<CallJob>(&jobHr, this);
        LONG options = kDefaultFonolixOptions;
        queue->get_Options(&options);
        CPoltFileInfo* own = AsOwnFileInfo(pInfo);
        tagRead = job && own && SUCCEEDED(EnsureTag(*job, own, options));
    }

    ListLockHold queueHold(queue.Get());
    bool duplicate = false;
    bool added = false;
    HRESULT hr = S_OK;
    ComPtr<CPoltFileInfoList> folder = library_.Folder();
    if (folder) {
        ListLockHold folderHold(folder.Get());
        const bool inFolder = folder->IsFileInMyFolder(name.Get());
        if (ComPtr<CPoltFileInfoList> batch = library_.Batch()) {
            ListLockHold batchHold(batch.Get());
            duplicate = inFolder && batch->IsFilenameInList(name.Get());
        }
        if (!duplicate && inFolder) {
            if (folder->IsFilenameInList(name.Get())) {
                duplicate = true;
            } else if (tagRead && folder.Get() == tagFolder.Get()) {
                HRESULT folderHr = folder->AddFileInfo(pInfo);
                added = SUCCEEDED(folderHr);
                if (added) hr = folderHr;
            }
        }
    }
    if (duplicate) return E_INVALIDARG;
    if (!added) {
        hr = queue->AddFileInfo(pInfo);
        added = SUCCEEDED(hr);
    }
    if (added) library_.filesTotal.fetch_add(1);
    return hr;
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDRemove(BSTR bstrFilename) {
    ComPtr<CPoltFileInfoList> queue = library_.Queue();
    if (!queue) return E_FAIL;
    ListLockHold queueHold(queue.Get());
    HRESULT hr = E_FAIL;
    if (ComPtr<CPoltFileInfoList> folder = library_.Folder()) {
        ListLockHold folderHold(folder.Get());
        if (folder->IsFileInMyFolder(bstrFilename)) hr = folder->RemoveFile(bstrFilename);
    }
    if (FAILED(hr)) hr = queue->RemoveFile(bstrFilename);
    if (SUCCEEDED(hr)) library_.filesTotal.fetch_sub(1);
    return S_OK;
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDStart(LONG options) {
    ComPtr<CPoltFileInfoList> queue = library_.Queue();
    if (!queue) return E_FAIL;
    if (library_.running.load()) return E_ACCESSDENIED;
    HRESULT hr = ApplyOptions(&options, nullptr, queue.Get());
    if (FAILED(hr)) return hr;
    WaitForWorkerThreads();
    std::unique_ptr<LibraryJob> job = MakeJob<LibraryJob>(&hr, this, options);
    if (!job) return hr;
    // Raised here, before any worker exists, so a stop, clear or second start right after an
    // asynchronous start sees the run.
    LONG idle = 0;
    if (!library_.running.compare_exchange_strong(idle, 1)) return E_ACCESSDENIED;
    if (!(options & FONOLIX_LOOKUP_ASYNC)) return job->RunLibraryID();
    hr = StartWorkerThread(WorkerKind::LibraryID, std::move(job));
    if (FAILED(hr)) library_.running.store(0);
    return hr;
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDStop(LONG bWait) {
    if (bWait) return WaitForLibraryIDStop();
    return StartWorkerThread(WorkerKind::LibraryIDStop, std::make_unique<StopJob>(this));
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDClear() {
    LibraryIDStop(1);
    if (ComPtr<CPoltFileInfoList> queue = library_.Queue()) queue->Clear();
    if (ComPtr<CPoltFileInfoList> folder = library_.Folder()) folder->Clear();
    library_.SetFolder(nullptr);
    if (ComPtr<CPoltFileInfoList> batch = library_.Batch()) batch->Clear();
    library_.SetBatch(nullptr);
    return S_OK;
}

STDMETHODIMP CPOLTFonolixManager::LibraryIDStatus(LONG* bIsRunning, LONG* lFilesInQueue) {
    if (bIsRunning) *bIsRunning = library_.running.load();
    if (lFilesInQueue) {
        ComPtr<CPoltFileInfoList> queue = library_.Queue();
        ComPtr<CPoltFileInfoList> folder = library_.Folder();
        ComPtr<CPoltFileInfoList> batch = library_.Batch();
        ListLockHold queueHold(queue.Get());
        ListLockHold folderHold(folder.Get());
        ListLockHold batchHold(batch.Get());
        *lFilesInQueue = CountOf(queue.Get()) + CountOf(folder.Get()) + CountOf(batch.Get());
    }
    return S_OK;
}

HRESULT CPOLTFonolixManager::WaitForLibraryIDStop() {
    library_.stopRequest.store(1);
    // The run's own thread (a handler of one of its events, or a synchronous run) would wait for itself:
    // the request alone ends the run at its next abort test.
    if (library_.runThread.load() == GetCurrentThreadId()) {
        library_.selfStop.store(1);
        return S_OK;
    }
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        quit = DispatchWaitingMessages(&quitCode) || quit;
        if (library_.running.load() == 0) break;
        Sleep(10);
    }
    library_.stopRequest.store(0);
    // Like the other waits: a WM_QUIT taken here goes back to the host's own loop.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return S_OK;
}
