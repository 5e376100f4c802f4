// The choices LookupFile makes among the discs of a lookup answer by the number of files in the file's
// folder, on one answer's list or between the waveform and the text answer's lists.
#pragma once

#include "idl/polt_control.h"
#include "platform/comptr.h"

struct IPOLTFonolixManager3;

struct ChosenDisc {
    platform::ComPtr<IPoltDisc> disc;  // the full disc of the choice
    LONG track = 0;
    LONG score = 100;         // distance: lower is closer
    bool exactCount = false;  // chosen by the exact track count
};

// The files of the file's folder that carry its extension; 0 when they cannot be counted.
LONG CountFolderMates(const OLECHAR* filename);
// Whether the disc can be handed to the lookup service (it takes the older disc interface only).
bool AnswersOlderDiscInterface(IPoltDisc* disc);

// With fileCount > 0 the closest disc whose album has that many tracks, then give or take 3; else, or
// when both fail, the closest disc of any track count. A disc that cannot be handed over counts as
// not chosen.
bool ChooseByTrackCount(IPOLTFonolixManager3* manager, IPoltDiscs* discs, LONG fileCount, const OLECHAR* shortPath,
                        IPoltTag* tag, ChosenDisc* chosen);
// The count-guided choice on both lists, each side 5 closer when chosen by the exact count: the
// waveform side unless the text side is closer by 10 or more and the tag is complete. Null when
// neither side chose a disc, or the text side is that much closer but the tag incomplete.
platform::ComPtr<IPoltDisc> ChooseFromBothAnswers(IPOLTFonolixManager3* manager, IPoltDiscs* waveform,
                                                  IPoltDiscs* text, LONG fileCount, const OLECHAR* shortPath,
                                                  IPoltTag* tag);
