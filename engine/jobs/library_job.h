// One LibraryID run over the manager's queue: file by file through the TrackID core, or folder by folder
// in batches through the AlbumID core, reporting each unit of work and the end through events.
#pragma once

#include "engine/jobs/job.h"
#include "idl/fileinfolists.h"

class LibraryIDState;

class LibraryJob final : public Job {
public:
    LibraryJob(CPOLTFonolixManager* manager, LONG options) : Job(manager), options_(options) {}

    // The whole run; `running` is already raised by the starter and is cleared here before
    // LibraryIDComplete is fired.
    HRESULT RunLibraryID();
    DWORD Run() override {
        RunLibraryID();
        return 0;
    }

private:
    HRESULT RunPerFile();
    HRESULT RunByFolder();
    HRESULT ProcessFolderBatches();
    // The end-of-unit abort test: the host's answer, a stop request or a manager shut down.
    bool Stopped(LONG abort) const;
    enum class ListEvent { Started, Complete };
    // Fires LibraryIDListStarted or LibraryIDListComplete with the counters; true when the run must stop.
    bool FireListEvent(ListEvent event, IPoltFileInfoList* list) const;
    LibraryIDState& State() const;

    LONG options_;
};

// Flattens one batch's album groups into one result list (code 7) and counts its files: every file of an
// album group counts as exact; any other group contributes its first file, counted by its match code.
// A batch without groups gives an empty result list.
HRESULT BuildLibraryResultList(LibraryIDState& state, IPoltFileInfoLists* lists, IPoltFileInfoList** result);
