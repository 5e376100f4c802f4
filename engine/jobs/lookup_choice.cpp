#include "engine/jobs/lookup_choice.h"

#include "engine/disc_choice.h"
#include "matching/disc_text.h"

using platform::ComPtr;

LONG CountFolderMates(const OLECHAR* filename) {
    LONG n = 0;
    if (FAILED(CountFilesInFolder(filename, &n)) || n < 0) return 0;
    return n;
}

bool AnswersOlderDiscInterface(IPoltDisc* disc) {
    ComPtr<IPoltDiscLegacy> legacy;
    return disc && SUCCEEDED(disc->QueryInterface(IPoltDiscLegacy::iid, reinterpret_cast<void**>(&legacy))) && legacy;
}

bool ChooseByTrackCount(IPOLTFonolixManager3* manager, IPoltDiscs* discs, LONG fileCount, const OLECHAR* shortPath,
                        IPoltTag* tag, ChosenDisc* chosen) {
    *chosen = ChosenDisc();
    auto attempt = [&](LONG n, LONG slack) {
        LONG score = 100;
        HRESULT hr = SelectDiscByTrackCount(manager, discs, n, slack, slack, shortPath, tag, &chosen->disc,
                                            &chosen->track, &score);
        if (FAILED(hr)) return false;
        chosen->score = score;
        return true;
    };
    bool ok = false;
    if (fileCount > 0) {
        ok = chosen->exactCount = attempt(fileCount, 0);
        if (!ok) ok = attempt(fileCount, 3);
    }
    if (!ok) ok = attempt(0, 0);
    if (ok && AnswersOlderDiscInterface(chosen->disc.Get())) return true;
    *chosen = ChosenDisc();
    return false;
}

ComPtr<IPoltDisc> ChooseFromBothAnswers(IPOLTFonolixManager3* manager, IPoltDiscs* waveform, IPoltDiscs* text,
                                        LONG fileCount, const OLECHAR* shortPath, IPoltTag* tag) {
    ChosenDisc w, t;
    const bool haveW = ChooseByTrackCount(manager, waveform, fileCount, shortPath, tag, &w);
    const bool haveT = ChooseByTrackCount(manager, text, fileCount, shortPath, tag, &t);
    if (w.exactCount) w.score -= 5;
    if (t.exactCount) t.score -= 5;
    if (haveW && !haveT) return w.disc;
    if (haveT && !haveW) return t.disc;
    if (!haveW) return nullptr;
    if (w.score - 10 < t.score) return w.disc;
    if (IsTagTextComplete(tag)) return t.disc;
    return nullptr;
}
