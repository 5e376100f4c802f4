// Test support: a manager initialised with the stand-in component and a job on its frame, for the
// functions that the jobs share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/jobs/job.h"
#include "engine/manager.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "tests/engine/standin.h"

// A job that only holds the frame.
class FrameJob final : public Job {
public:
    explicit FrameJob(CPOLTFonolixManager* manager) : Job(manager) {}
};

class InitializedJob : public ::testing::Test {
protected:
    void SetUp() override {
        standin = &StandIn::Get();
        standin->Reset();
        ASSERT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
        control.p = standin->NewControl();
        ASSERT_EQ(manager->Initialize(control), S_OK);
        HRESULT hr = E_FAIL;
        job = MakeJob<FrameJob>(&hr, static_cast<CPOLTFonolixManager*>(manager.p));
        ASSERT_EQ(hr, S_OK);
    }
    void TearDown() override {
        job.reset();
        if (manager.p) manager->Shutdown();
    }

    // An album whose "track_count" text is given as is (may be empty or differ from the track count).
    void AddAlbum(const char16_t* id, int tracks, const char16_t* trackCountText, const char16_t* artist = u"Band") {
        Bstr bid(id), title(id), bartist(artist), rank(u""), count(trackCountText);
        standin->Test()->AddAlbum(bid.s, title.s, bartist.s, 0, rank.s, count.s);
        for (int t = 1; t <= tracks; ++t) {
            const std::string n = std::to_string(t);
            const std::u16string trackId = std::u16string(id) + u"-" + std::u16string(n.begin(), n.end());
            const std::u16string trackTitle = u"T" + std::u16string(n.begin(), n.end());
            Bstr tid(trackId.c_str()), ttitle(trackTitle.c_str()), none(u""), sig(u"");
            standin->Test()->AddTrack(bid.s, tid.s, ttitle.s, none.s, sig.s);
        }
    }
    // Discs as a lookup answers them ("AL:3 AL:4 ..."): only the matched track unless `full`.
    IPoltDiscs* Discs(const char16_t* text, bool full = false) {
        Bstr items(text);
        IPoltDiscs* discs = nullptr;
        standin->Test()->MakeDiscs(items.s, full ? 1 : 0, &discs);
        return discs;
    }
    LONG CallCount(LONG method) {
        LONG n = -1;
        standin->Test()->GetCallCount(method, &n);
        return n;
    }

    StandIn* standin = nullptr;
    Ref<IPOLTFonolixManager3> manager;
    Ref<IPoltControl> control;
    std::unique_ptr<FrameJob> job;
};

inline LONG TrackCountOf(IPoltDisc* disc) {
    LONG n = -1;
    if (disc) disc->get_TrackCount(&n);
    return n;
}

inline LONG MatchedTrackOf(IPoltDisc* disc) {
    LONG n = -1;
    if (disc) disc->get_MatchedTrack(&n);
    return n;
}
