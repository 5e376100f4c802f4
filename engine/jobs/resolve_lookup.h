// ResolveLookup and CompareTrackToFile: the system's judgement on discs a host looked up itself. They
// run on the caller's thread, without the lookup lock and without events.
#pragma once

#include "idl/polt_control.h"

class CPOLTFonolixManager;

// The full disc of the candidate that the track count and the file's texts choose. "No text available"
// without tag and file name, "Text hints failed" when nothing is chosen (both with error information).
HRESULT RunResolveLookup(CPOLTFonolixManager* manager, IPoltDiscs* discs, LONG trackCount, LONG missingFiles,
                         LONG extraFiles, BSTR filename, IPoltTag* tag, IPoltDiscLegacy** disc);
// 100 minus the distance of the disc's track from the file's tag and file name.
HRESULT RunCompareTrackToFile(CPOLTFonolixManager* manager, BSTR filename, IPoltTag* tag, IPoltDiscLegacy* disc,
                              LONG trackNum, LONG* score);
// The same score without error information and without reading the file's own tag.
HRESULT CompareTrackToFileNoTag(BSTR filename, IPoltTag* tag, IPoltDisc* disc, LONG trackNum, LONG* score);
