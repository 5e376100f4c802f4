// Events to the host: the manager's one connection point (_IPOLTFonolixManagerEvents) and the eleven
// firing operations. Every event goes to each advised sink in slot order through IDispatch::Invoke, on
// the thread that runs the job; the request events stop at the first sink that supplied the object.
#pragma once

#include <cstddef>

#include "idl/manager.h"
#include "platform/connection_point.h"

struct IPoltTag;
struct IPoltFileInfo;
struct IPoltFileInfoList;
struct IPoltFileInfoLists;

class ManagerEvents {
public:
    // `container` is the manager that answers IConnectionPointContainer; not owned.
    explicit ManagerEvents(IConnectionPointContainer* container);
    ManagerEvents(const ManagerEvents&) = delete;
    ManagerEvents& operator=(const ManagerEvents&) = delete;

    // The connection point for the event interface. Sinks answer the event interface or IDispatch.
    platform::ConnectionPoint& Point() { return point_; }
    // Drops every advised sink (the manager is going away).
    void UnadviseAll() { point_.UnadviseAll(); }

    void Fire_TrackIDStatusUpdate(LONG Status, const OLECHAR* Filename, LONG* Abort);
    void Fire_AlbumIDStatusUpdate(LONG Status, const OLECHAR* Filename, LONG current_file, LONG total_files,
                                  LONG* Abort);
    void Fire_TrackIDComplete(LONG match_code, IPoltFileInfo* pInfoIn, IPoltFileInfoList* pListOut);
    void Fire_AlbumIDComplete(LONG match_code, IPoltFileInfoList* pListIn, IPoltFileInfoLists* pListsOut);
    // *Fingerprint / *Tag receive the first object a sink hands out that answers the expected interface
    // (one reference, the caller's); a pointer that does not answer is released and counts as none.
    void Fire_GetFingerprint(const OLECHAR* Filename, IPoltFonolixFingerprint** Fingerprint, LONG* Abort);
    void Fire_GetTag(const OLECHAR* Filename, IPoltTag** Tag, LONG* Abort);
    void Fire_LibraryIDListStarted(IPoltFileInfoList* pList, LONG FilesComplete, LONG FilesTotal, LONG FilesExact,
                                   LONG FilesFuzzy, LONG FilesNoMatch, LONG FilesError, LONG* Abort);
    void Fire_LibraryIDListComplete(IPoltFileInfoList* pList, LONG FilesComplete, LONG FilesTotal, LONG FilesExact,
                                    LONG FilesFuzzy, LONG FilesNoMatch, LONG FilesError, LONG* Abort);
    void Fire_LibraryIDComplete(LONG FilesComplete, LONG FilesTotal, LONG FilesExact, LONG FilesFuzzy,
                                LONG FilesNoMatch, LONG FilesError);
    void Fire_GetFingerprintInfo(const OLECHAR* Filename, IPoltFileInfo* pInfo, LONG* Abort);
    void Fire_GetTagInfo(const OLECHAR* Filename, IPoltFileInfo* pInfo, LONG* Abort);

private:
    enum class StopRule { Never, ObjectSupplied, InfoHasFingerprint, InfoHasTag };
    // `args` in declaration order; they are handed to Invoke last first, in an array of the same size.
    // Non-byref arguments are cleared.
    template <size_t N>
    void Fire(DISPID id, VARIANT (&args)[N], StopRule rule, IDispatch** supplied, REFIID suppliedIid,
              IUnknown** accepted, IPoltFileInfo* info) {
        VARIANT reversed[N];
        for (size_t i = 0; i < N; ++i) reversed[i] = args[N - 1 - i];
        FireReversed(id, reversed, static_cast<UINT>(N), rule, supplied, suppliedIid, accepted, info);
    }
    void FireReversed(DISPID id, VARIANT* reversed, UINT count, StopRule rule, IDispatch** supplied,
                      REFIID suppliedIid, IUnknown** accepted, IPoltFileInfo* info);

    platform::ConnectionPoint point_;
};
