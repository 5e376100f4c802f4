/*
 * Runs a LibraryID job over the queue of files kept in the manager's library state, either file by
 * file or folder by folder in batches. In the folder run files move from the queue to the current
 * folder and on to the current batch, which is identified as albums and flattened into one result
 * list. Folder and batch live in the shared state, not in the job, so a later run can pick up what
 * a stopped one left. Each list is framed by a Started and a Complete event, and the host can stop
 * the run at either.
 */
#include "engine/jobs/library_job.h"

#include "engine/events.h"
#include "engine/jobs/acquisition.h"
#include "engine/jobs/albumid_job.h"
#include "engine/jobs/library_state.h"
#include "engine/jobs/trackid_job.h"
#include "engine/manager.h"
#include "engine/settings.h"
#include "platform/threads.h"
#include "results/fileinfolist.h"

namespace {

using platform::ComPtr;

// The identifying mode of a file identified on its own in a LibraryID run.
constexpr LONG kPerFileIdentifyMode = 5;

}  // namespace

LibraryIDState& LibraryJob::State() const { return Manager().Library(); }

// A stop can come from the host's answer to an event, from a manager that was shut down, or from a
// stop request in the shared state.
bool LibraryJob::Stopped(LONG abort) const { return ShouldAbort(abort) || State().stopRequest.load() != 0; }

// The counters are read once, before the event. True means that the run must stop, and callers
// turn it into E_ABORT.
bool LibraryJob::FireListEvent(ListEvent event, IPoltFileInfoList* list) const {
    const LibraryIDCounters c = State().Counters();
    // A per-file run never counts a file as exact: its events carry 0 there.
    const LONG exact = (options_ & FONOLIX_RETURN_SINGLE) ? c.exact : 0;
    LONG abort = 0;
    if (event == ListEvent::Started)
        Events().Fire_LibraryIDListStarted(list, c.complete, c.total, exact, c.fuzzy, c.noMatch, c.error, &abort);
    else
        Events().Fire_LibraryIDListComplete(list, c.complete, c.total, exact, c.fuzzy, c.noMatch, c.error, &abort);
    return Stopped(abort);
}

HRESULT LibraryJob::RunLibraryID() {
    LibraryIDState& state = State();
    state.running.store(1);
    state.runThread.store(GetCurrentThreadId());
    // Reset before the first event, so no event of this run carries numbers of the last one.
    state.ResetCounters();
    HRESULT hr = S_OK;
    ComPtr<CPoltFileInfoList> queue = state.Queue();
    // An empty or missing queue is no error: the run goes straight to the final event with its
    // counters at zero.
    if (queue && CountOf(queue.Get()) > 0) {
        hr = queue->set_Options(options_);
        if (SUCCEEDED(hr)) {
            // RETURN_SINGLE wins when both bits are set; with neither the run is refused, yet the
            // final event still fires.
            if (options_ & FONOLIX_RETURN_SINGLE)
                hr = RunByFolder();
            else if (options_ & FONOLIX_RETURN_ALL)
                hr = RunPerFile();
            else
                hr = E_INVALIDARG;
        }
    }
    state.runThread.store(0);
    // The exchange reads and clears selfStop in one step. Only when it was set is the stop request
    // withdrawn here; otherwise the request stays as it is.
    if (state.selfStop.exchange(0)) state.stopRequest.store(0);
    // Dropped before the final event, so a handler may wait for the stop or start the next run.
    state.running.store(0);
    const LibraryIDCounters c = state.Counters();
    Events().Fire_LibraryIDComplete(c.complete, c.total, c.exact, c.fuzzy, c.noMatch, c.error);
    return hr;
}

HRESULT LibraryJob::RunPerFile() {
    LibraryIDState& state = State();
    ComPtr<CPoltFileInfoList> queue = state.Queue();
    // Read once, so the loop covers just the files queued at this point; it takes none of them out
    // of the queue.
    LONG n = 0;
    HRESULT hr = queue->get_Count(&n);
    if (FAILED(hr)) return hr;
    state.filesTotal.store(n);
    HRESULT last = S_OK;
    for (LONG i = 1; i <= n; ++i) {
        ComPtr<IPoltFileInfo> file;
        if (FAILED(queue->GetFileInfo(i, &file)) || !file) continue;
        ComPtr<CPoltFileInfoList> single;
        hr = CPoltFileInfoList::Create(&single);
        if (FAILED(hr)) return hr;
        single->AddFileInfo(file.Get());

        // Each file travels in a list of its own because the event takes a list. A stop here
        // leaves the file uncounted.
        if (FireListEvent(ListEvent::Started, single.Get())) return E_ABORT;

        LONG code = 0;
        ComPtr<IPoltFileInfoList> result;
        last = TrackIDCore(*this, file.Get(), options_, &code, &result, kPerFileIdentifyMode);
        if (last == E_ABORT) return E_ABORT;
        state.filesComplete.fetch_add(1);
        // A file that fails does not end the run. Codes 2 and 3 both count as fuzzy and 1 as no
        // match.
        if (FAILED(last))
            state.filesError.fetch_add(1);
        else if (code == 3 || code == 2)
            state.filesFuzzy.fetch_add(1);
        else if (code == 1)
            state.filesNoMatch.fetch_add(1);

        if (FireListEvent(ListEvent::Complete, result.Get())) return E_ABORT;
    }
    // This is the last file's outcome: if file 1 fails and file 2 succeeds, the run returns
    // success and the failure shows only in filesError.
    return last;
}

HRESULT LibraryJob::RunByFolder() {
    LibraryIDState& state = State();
    ComPtr<CPoltFileInfoList> queue = state.Queue();
    LONG n = 0;
    HRESULT hr = queue->get_Count(&n);
    if (FAILED(hr)) return hr;
    if (n == 0) return E_INVALIDARG;
    // Files a stopped run left in the folder and the batch are finished by this run, so they count too.
    state.filesTotal.store(n + CountOf(state.Folder().Get()) + CountOf(state.Batch().Get()));
    // Sorting has to come before the first PopFolderList, so that files of one folder stand
    // together.
    hr = queue->SortItemsByFolder();
    if (FAILED(hr)) return hr;
    // A folder kept from a stopped run is finished before a new one is popped. An error or a stop
    // returns at once and leaves the state for the next run.
    do {
        if (!state.Folder()) {
            ComPtr<IPoltFileInfoList> popped;
            hr = queue->PopFolderList(&popped);
            if (FAILED(hr)) return hr;
            state.SetFolder(ComPtr<CPoltFileInfoList>(AsOwnFileInfoList(popped.Get())));
        }
        hr = ProcessFolderBatches();
        if (FAILED(hr)) return hr;
        // Counted again after each folder, so files queued during the run are reached too.
        hr = queue->get_Count(&n);
        if (FAILED(hr)) return hr;
    } while (n > 0);
    return hr;
}

HRESULT LibraryJob::ProcessFolderBatches() {
    LibraryIDState& state = State();
    ComPtr<CPoltFileInfoList> folder = state.Folder();
    if (!folder) return E_FAIL;
    LONG n = 0;
    HRESULT hr = folder->get_Count(&n);
    if (FAILED(hr)) return hr;
    if (n == 0) return E_INVALIDARG;
    const LONG batchSize = LibraryIDBatchSizeOf(Settings());
    // With a batch size of 100, a folder of 100 files skips this step and one of 101 takes it.
    if (n > batchSize) {
        // Tags first, so that the batches cut from the sorted folder keep albums together.
        for (LONG k = 1; k <= n; ++k) {
            ComPtr<IPoltFileInfo> file;
            // A tag that cannot be had is no reason to stop; the file is sorted with what it has.
            if (SUCCEEDED(folder->GetFileInfo(k, &file)) && file) EnsureTag(*this, AsOwnFileInfo(file.Get()), options_);
        }
        folder->SortItemsByMetadata();
    }
    while (SUCCEEDED(hr) && n > 0) {
        // A batch kept from a stopped run goes first, even when its own folder has since been
        // dropped and this is another one.
        ComPtr<CPoltFileInfoList> batch = state.Batch();
        if (!batch) {
            ComPtr<IPoltFileInfoList> popped;
            hr = folder->PopBatch(batchSize, &popped);
            if (FAILED(hr)) break;
            batch = AsOwnFileInfoList(popped.Get());
            state.SetBatch(batch);
        }
        if (FireListEvent(ListEvent::Started, batch.Get())) {
            hr = E_ABORT;  // the batch stays for the next run
            break;
        }
        LONG code = 0;
        ComPtr<IPoltFileInfoLists> lists;
        hr = AlbumIDCore(*this, batch.Get(), options_, &code, &lists);
        // The batch stays in the state on this path as well, so it is not lost when the
        // identification fails or is aborted.
        if (FAILED(hr)) break;
        ComPtr<IPoltFileInfoList> result;
        hr = BuildLibraryResultList(state, lists.Get(), &result);
        if (FAILED(hr)) break;
        // The answer is kept and acted on only after the batch is cleared: its results have been
        // delivered, so the next run must not identify it again.
        const bool stopped = FireListEvent(ListEvent::Complete, result.Get());
        // Handed to the host: only now does the batch let go of its files.
        if (state.Batch().Get() == batch.Get()) state.SetBatch(nullptr);
        if (stopped) {
            hr = E_ABORT;
            break;
        }
        // Files added to this folder meanwhile are taken too.
        hr = folder->get_Count(&n);
    }
    // Reached after a stop or an error too: an emptied folder is dropped even while its last batch
    // still waits in the state. The second test spares a folder that was set meanwhile.
    if (CountOf(folder.Get()) == 0 && state.Folder().Get() == folder.Get()) state.SetFolder(nullptr);
    return hr;
}

HRESULT BuildLibraryResultList(LibraryIDState& state, IPoltFileInfoLists* lists, IPoltFileInfoList** result) {
    if (!lists) return E_INVALIDARG;
    if (!result) return E_POINTER;
    *result = nullptr;
    LONG groups = 0;
    HRESULT hr = lists->get_Count(&groups);
    if (FAILED(hr)) return hr;
    ComPtr<CPoltFileInfoList> flat;
    hr = CPoltFileInfoList::Create(&flat);
    if (FAILED(hr)) return hr;
    *result = flat.Get();
    (*result)->AddRef();
    // An error in this loop returns with the caller owning a partly filled list and with the
    // counters already raised.
    for (LONG g = 1; g <= groups; ++g) {
        ComPtr<IPoltFileInfoList> group;
        hr = lists->GetFileInfoList(g, &group);
        if (FAILED(hr)) return hr;
        if (!group) return E_FAIL;
        LONG count = 0;
        hr = group->get_Count(&count);
        if (FAILED(hr)) return hr;
        LONG listCode = LIST_MATCH_NONE;
        hr = group->GetListMatchCode(&listCode);
        if (FAILED(hr)) return hr;
        // An album of 12 files adds 12 items and raises both the exact and the complete count by
        // 12, whatever code each file had. Another group, even with 5 items, adds its first item
        // and counts once, by that item's own code.
        const bool album = listCode == LIST_MATCH_ALBUM_SINGLE;
        for (LONG k = 1; k <= count; ++k) {
            ComPtr<IPoltFileInfo> file;
            hr = group->GetFileInfo(k, &file);
            if (FAILED(hr)) return hr;
            if (!file) return E_FAIL;
            if (album) {
                hr = file->put_FonolixMatchCode(FONOLIX_MATCH_EXACT);
                if (FAILED(hr)) return hr;
                state.filesExact.fetch_add(1);
            } else {
                PoltFonolixMatchCode code = FONOLIX_MATCH_NONE;
                hr = file->get_FonolixMatchCode(&code);
                if (FAILED(hr)) return hr;
                switch (code) {
                    case FONOLIX_MATCH_NONE: state.filesNoMatch.fetch_add(1); break;
                    case FONOLIX_MATCH_EXACT: state.filesExact.fetch_add(1); break;
                    case FONOLIX_MATCH_FUZZY:
                    case FONOLIX_MATCH_ALL: state.filesFuzzy.fetch_add(1); break;
                    case FONOLIX_MATCH_ERROR: state.filesError.fetch_add(1); break;
                    default: break;
                }
            }
            flat->AddFileInfo(file.Get());
            state.filesComplete.fetch_add(1);
            // Another group gives only its best result.
            if (!album) break;
        }
    }
    // Set last, so only a list that was filled without an error carries this code.
    return flat->SetListMatchCode(LIST_MATCH_LIBRARY_SINGLE);
}
