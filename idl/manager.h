// The manager's interfaces, its event interface and the settings object, with the enumerations of
// the type library that they use. Dual interfaces: slots 0-2 IUnknown, 3-6 IDispatch, then the
// methods below in slot order (the slot is written after each). Every `long` of the type library is LONG.
#pragma once

#include "idl/fingerprint.h"
#include "platform/com.h"

// Component types (music-data component) and result objects, reached through their own headers.
struct IPoltControl;
struct IPoltTag;
struct IPoltDisc;
struct IPoltDiscs;
struct IPoltDiscLegacy;  // the component's older disc interface, used by ResolveLookup and CompareTrackToFile
struct IPoltFileInfo;
struct IPoltFileInfoList;
struct IPoltFileInfoLists;

// ---- Enumerations ---------------------------------------------------------------------------------

// Options mask of TrackID, AlbumID, LibraryID and LibraryIDStart.
enum PoltFonolixOptions : LONG {
    FONOLIX_DEFAULT = 0,
    FONOLIX_LOOKUP_ASYNC = 0x1,
    FONOLIX_RETURN_SINGLE = 0x10,
    FONOLIX_RETURN_EXACT_ONLY = 0x10,
    FONOLIX_RETURN_ALL = 0x20,
    FONOLIX_GET_FP_FROM_APP = 0x100,
    FONOLIX_GET_FP_INTERNAL = 0x200,
    FONOLIX_GET_TAG_FROM_APP = 0x1000,
    FONOLIX_GET_TAG_INTERNAL = 0x2000,
    FONOLIX_PREFER_WF_MATCHES = 0x4000,
    FONOLIX_DISABLE_TEXT_LOOKUPS = 0x8000,
    FONOLIX_DISABLE_WF_QUERIES = 0x10000,
    FONOLIX_DISABLE_TEXT_QUERIES = 0x20000,
    FONOLIX_PREFER_WF_QUERIES = 0x40000,
    FONOLIX_EXTRA_TEXT_QUERIES = 0x80000,
    FONOLIX_DISABLE_FILENAME_PARSING = 0x100000,
    FONOLIX_HIGH_CONFIDENCE_RESULTS = 0x200000,
};
// What options 0 stand for: tags and fingerprints from both sources, one result per file.
inline constexpr LONG FONOLIX_DEFAULT_OPTIONS = 0x3310;

// Status codes of TrackIDStatusUpdate and AlbumIDStatusUpdate.
enum PoltFonolixStatus : LONG {
    STATUS_FONOLIX_Error = 1,
    STATUS_FONOLIX_ProcessingFile = 2,
    STATUS_FONOLIX_LookingUpWaveForm = 3,
    STATUS_FONOLIX_LookingUpText = 4,
    STATUS_FONOLIX_CheckForAbort = 5,
    STATUS_ALBUMID_Querying = 6,
    STATUS_ALBUMID_Queried = 7,
    STATUS_ALBUMID_Processing = 8,
    STATUS_ALBUMID_Processed = 9,
    STATUS_FONOLIX_AnalyzingWaveForm = 10,
    STATUS_ALBUMID_QueryingWF = 11,
};

// Worker-thread priority of the settings object.
enum FonolixThreadPriority : LONG {
    FONOLIX_THREAD_PRIORITY_HIGHEST = 1,
    FONOLIX_THREAD_PRIORITY_ABOVE_NORMAL = 2,
    FONOLIX_THREAD_PRIORITY_NORMAL = 3,
    FONOLIX_THREAD_PRIORITY_BELOW_NORMAL = 4,
    FONOLIX_THREAD_PRIORITY_LOWEST = 5,
    FONOLIX_THREAD_PRIORITY_IDLE = 6,
};

// Lookup kinds of LookupFile.
enum POLTFonolix_LookupMode : LONG {
    WAVEFORM_LOOKUP = 1,
    TEXT_LOOKUP = 2,
    TEXT_LOCAL = 4,
    TEXT_HINT_MULTI_EXACT = 16,
    TEXT_HINT_MULTI_FUZZY = 32,
    TEXT_HINT_FUZZY = 64,
    TEXT_HINT_ALL = 240,
};

// Results of facility 766 (ERR_DomainFonolix). The fingerprinter's share is declared in idl/fingerprint.h;
// the type-library enumeration POLTFonolix_Results is the union of both sets.
using POLTFonolix_Results = HRESULT;
inline constexpr LONG ERR_DomainFonolix = 766;
inline constexpr HRESULT POLTFonolix_FPAcquired = 1;
inline constexpr HRESULT POLTFonolix_UnknownAlgorithm = static_cast<HRESULT>(0xC2FE0003u);
inline constexpr HRESULT POLTFonolix_POLTControlVersion = static_cast<HRESULT>(0xC2FE0005u);
inline constexpr HRESULT POLTFonolix_TextHintsFailed = static_cast<HRESULT>(0xC2FE0006u);
inline constexpr HRESULT POLTFonolix_NoTextAvailable = static_cast<HRESULT>(0xC2FE0007u);

// ---- Settings object ------------------------------------------------------------------------------

struct IPoltFonolixSettings : IDispatch {
    POLT_INTERFACE_ID(0x1A4E9CEA, 0x9334, 0x4FA3, 0x8B, 0xF4, 0xB9, 0x60, 0x18, 0xE3, 0xEA, 0xED);
    STDMETHOD(get_ThreadPriority)(LONG* pVal) = 0;      // 7
    STDMETHOD(put_ThreadPriority)(LONG newVal) = 0;     // 8
    STDMETHOD(get_LibraryIDBatchSize)(LONG* pVal) = 0;  // 9
    STDMETHOD(put_LibraryIDBatchSize)(LONG newVal) = 0; // 10
};
// Dispatch ids of the settings properties in the type information.
inline constexpr DISPID DISPID_SETTINGS_THREADPRIORITY = 1;
inline constexpr DISPID DISPID_SETTINGS_LIBRARYIDBATCHSIZE = 2;

// ---- Manager --------------------------------------------------------------------------------------

struct IPOLTFonolixManager : IDispatch {
    POLT_INTERFACE_ID(0x1BD381AC, 0x58FA, 0x4C6E, 0x99, 0x2F, 0x08, 0x90, 0x78, 0x51, 0xBA, 0x71);
    STDMETHOD(get_Version)(BSTR* pVal) = 0;                                                   // 7
    STDMETHOD(Initialize)(IPoltControl* control) = 0;                                         // 8
    STDMETHOD(Shutdown)() = 0;                                                                // 9
    STDMETHOD(CreateFingerprinter)(BSTR alg_name, IPoltFonolixFingerprinter** pVal) = 0;      // 10
    STDMETHOD(LookupFile)(IPoltFonolixFingerprint* fp, BSTR Filename, IPoltTag* Tag, LONG lookup_mode,
                          LONG event_on_completion, LONG* match_code) = 0;                    // 11
    STDMETHOD(ResolveLookup)(IPoltDiscs* discs, LONG track_count, LONG missing_files, LONG extra_files,
                             LONG lookup_mode, BSTR Filename, IPoltTag* Tag, LONG match_code,
                             IPoltDiscLegacy** pVal) = 0;                                     // 12
    STDMETHOD(CompareTrackToFile)(BSTR Filename, IPoltTag* Tag, IPoltDiscLegacy* Disc, LONG TrackNum,
                                  LONG* pVal) = 0;                                            // 13
};
// Dispatch ids of IPOLTFonolixManager's methods in the type information.
inline constexpr DISPID DISPID_MANAGER_VERSION = 1;
inline constexpr DISPID DISPID_MANAGER_INITIALIZE = 2;
inline constexpr DISPID DISPID_MANAGER_SHUTDOWN = 3;
inline constexpr DISPID DISPID_MANAGER_CREATEFINGERPRINTER = 4;
inline constexpr DISPID DISPID_MANAGER_LOOKUPFILE = 5;
inline constexpr DISPID DISPID_MANAGER_RESOLVELOOKUP = 6;
inline constexpr DISPID DISPID_MANAGER_COMPARETRACKTOFILE = 7;

struct IPOLTFonolixManager2 : IPOLTFonolixManager {
    POLT_INTERFACE_ID(0x12986708, 0x5D4C, 0x4385, 0x85, 0xD5, 0x76, 0xF6, 0xD6, 0x38, 0xE9, 0xDE);
    STDMETHOD(TrackID)(IPoltFileInfo* pInfoIn, LONG options, LONG* match_code, IPoltFileInfoList** pListOut) = 0;  // 14
    STDMETHOD(AlbumID)(IPoltFileInfoList* pListIn, LONG options, LONG* match_code,
                       IPoltFileInfoLists** pListsOut) = 0;                                   // 15
    STDMETHOD(GetTagInternal)(BSTR Filename, IPoltTag** Tag) = 0;                             // 16
    STDMETHOD(GetFingerprintInternal)(BSTR Filename, IPoltFonolixFingerprint** Fingerprint) = 0;  // 17
};

struct IPOLTFonolixManager3 : IPOLTFonolixManager2 {
    POLT_INTERFACE_ID(0xE8BD726B, 0x7ED0, 0x4781, 0x95, 0xE8, 0xFB, 0x41, 0x9D, 0x6F, 0xC5, 0x07);
    STDMETHOD(LibraryID)(IPoltFileInfoList* pListIn, LONG options) = 0;       // 18
    STDMETHOD(LibraryIDAdd)(BSTR bstrFilename) = 0;                           // 19
    STDMETHOD(LibraryIDAddFileInfo)(IPoltFileInfo* pInfo) = 0;                // 20
    STDMETHOD(LibraryIDRemove)(BSTR bstrFilename) = 0;                        // 21
    STDMETHOD(LibraryIDStart)(LONG options) = 0;                              // 22
    STDMETHOD(LibraryIDStop)(LONG bWait) = 0;                                 // 23
    STDMETHOD(LibraryIDClear)() = 0;                                          // 24
    STDMETHOD(LibraryIDStatus)(LONG* bIsRunning, LONG* lFilesInQueue) = 0;    // 25
    STDMETHOD(GetFullDisc)(IPoltDisc* pDisc, IPoltDisc** ppFullDisc) = 0;     // 26
    STDMETHOD(GetSettings)(IPoltFonolixSettings** ppSettings) = 0;            // 27
    STDMETHOD(PutSettings)(IPoltFonolixSettings* pSettings) = 0;              // 28
};

// ---- Events ---------------------------------------------------------------------------------------

// Outgoing dispatch interface: sinks implement IDispatch and receive the events through Invoke.
struct _IPOLTFonolixManagerEvents : IDispatch {
    POLT_INTERFACE_ID(0x37641C48, 0x3EC4, 0x448C, 0x80, 0x03, 0xE2, 0x48, 0xC0, 0x47, 0x7C, 0x75);
};
inline constexpr IID DIID__IPOLTFonolixManagerEvents = _IPOLTFonolixManagerEvents::iid;

// Dispatch ids of the events; the arguments arrive in the standard order, last parameter first.
enum PoltFonolixEventId : DISPID {
    DISPID_TrackIDStatusUpdate = 1,    // (LONG Status, BSTR Filename, LONG* Abort)
    DISPID_AlbumIDStatusUpdate = 2,    // (LONG Status, BSTR Filename, LONG current_file, LONG total_files, LONG* Abort)
    DISPID_TrackIDComplete = 3,        // (LONG match_code, IPoltFileInfo* pInfoIn, IPoltFileInfoList* pListOut)
    DISPID_AlbumIDComplete = 4,        // (LONG match_code, IPoltFileInfoList* pListIn, IPoltFileInfoLists* pListsOut)
    DISPID_GetFingerprint = 5,         // (BSTR Filename, IPoltFonolixFingerprint** Fingerprint, LONG* Abort)
    DISPID_GetTag = 6,                 // (BSTR Filename, IPoltTag** Tag, LONG* Abort)
    DISPID_LibraryIDListStarted = 7,   // (IPoltFileInfoList* pList, six LONG counts, LONG* Abort)
    DISPID_LibraryIDListComplete = 8,  // as LibraryIDListStarted
    DISPID_LibraryIDComplete = 9,      // (six LONG counts)
    DISPID_GetFingerprintInfo = 10,    // (BSTR Filename, IPoltFileInfo* pInfo, LONG* Abort)
    DISPID_GetTagInfo = 11,            // (BSTR Filename, IPoltFileInfo* pInfo, LONG* Abort)
};

// The class identifiers of the manager and the settings object are in idl/module_ids.h.
