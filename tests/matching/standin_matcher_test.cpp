// The track matcher and the distances against the stand-in music-data component, loaded as the
// module loads it: its discs, its tag objects and its tag builder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "foundation/memory.h"
#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "matching/text_distance.h"
#include "matching/track_matcher.h"
#include "module/exports.h"
#include "platform/library.h"
#include "platform/oleauto.h"
#include "tests/support/standin.h"

namespace {

using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// The handle comes back untyped from the test support, so it is cast here once for both the
// entry-point lookup and the hand-over to the module.
HMODULE StandIn() { return static_cast<HMODULE>(standin_test::StandInHandle()); }

template <class T>
T* Create(REFCLSID clsid) {
    // DllGetObject takes the class and gives the object in one call, with no class factory
    // between. The object starts as null, so a missing entry point shows up as null in the
    // ASSERT_NE of SetUp.
    auto getObject = reinterpret_cast<GetObjectFn>(reinterpret_cast<void*>(GetProcAddress(StandIn(), "DllGetObject")));
    T* object = nullptr;
    if (getObject) getObject(clsid, IidOf<T>(), reinterpret_cast<void**>(&object));
    return object;
}

// Owns one BSTR. As a temporary in an argument list it lives until the end of the full expression,
// so the string outlasts the call and is freed right after it.
struct Bstr {
    BSTR s;
    explicit Bstr(const char16_t* text) : s(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(s); }
};

class StandInMatcher : public ::testing::Test {
protected:
    void SetUp() override {
        MemInit(nullptr, nullptr);
        ASSERT_NE(StandIn(), nullptr);
        ASSERT_EQ(DllSetPoltHINST(StandIn()), S_OK);
        test_ = Create<IPoltControlStandInTest>(CLSID_PoltControlStandInTest);
        ASSERT_NE(test_, nullptr);
        ASSERT_EQ(test_->Reset(), S_OK);
        ASSERT_EQ(test_->AddAlbum(Bstr(u"A1").s, Bstr(u"First Light").s, Bstr(u"The Examples").s, 0, Bstr(u"").s,
                                  Bstr(u"3").s),
                  S_OK);
        // The order of adding gives the track numbers: "Noon" with identifier T2 is track 2, which
        // the tests below expect to win, and "Dusk" with T3 is track 3, the counter-example.
        const char16_t* titles[] = {u"Dawn", u"Noon", u"Dusk"};
        const char16_t* ids[] = {u"T1", u"T2", u"T3"};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(test_->AddTrack(Bstr(u"A1").s, Bstr(ids[i]).s, Bstr(titles[i]).s, Bstr(u"").s, Bstr(u"").s),
                      S_OK);
        ASSERT_EQ(test_->MakeDisc(Bstr(u"A1").s, 2, 1, &disc_), S_OK);
        tag_ = Create<IPoltTag>(CLSID_PoltTag);
        ASSERT_NE(tag_, nullptr);
    }
    // Runs even when an ASSERT has ended SetUp early, so each pointer is tested before its
    // release.
    void TearDown() override {
        if (tag_) tag_->Release();
        if (disc_) disc_->Release();
        if (test_) {
            test_->Reset();
            test_->Release();
        }
    }
    // A new matcher for each call keeps a score free of earlier selections. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; a failed GetScore shows as
    // -1.
    LONG Score(const char16_t* file, IPoltTag* tag, LONG track) {
        CTrackMatcher m;
        EXPECT_EQ(m.Init(disc_, SysAllocString(file), tag), S_OK);
        EXPECT_EQ(m.SelectTrack(track), S_OK);
        LONG score = -1;
        EXPECT_EQ(m.GetScore(&score), S_OK);
        return score;
    }
    IPoltControlStandInTest* test_ = nullptr;
    IPoltDisc* disc_ = nullptr;
    IPoltTag* tag_ = nullptr;
};

TEST_F(StandInMatcher, FolderAndNameEvidence) {
    EXPECT_EQ(Score(u"/music/The Examples/First Light/02 Noon.mp3", nullptr, 2), 100);
    // Both folders count 100 and the name that merely holds the title 90: (100 + 100 + 90) / 3 =
    // 96. The line above has the track number as well, which adds 10 and is capped at 100.
    EXPECT_EQ(Score(u"/music/The Examples/First Light/Noon (live).mp3", nullptr, 2), 96);
    EXPECT_LT(Score(u"/music/The Examples/First Light/02 Noon.mp3", nullptr, 3), 80);
}

TEST_F(StandInMatcher, TagIdentifierOfTheBuiltTagSettlesTheScore) {
    tag_->put_IdText(Bstr(u"T2").s);
    // Title and file name fit no track, so only the identifier can bring the score to 100.
    tag_->put_Title(Bstr(u"Something Else Entirely").s);
    EXPECT_EQ(Score(u"zzz.mp3", tag_, 2), 100);
    EXPECT_LT(Score(u"zzz.mp3", tag_, 3), 50);  // the tag built for track 3 carries another identifier
}

TEST_F(StandInMatcher, StoreIdentifiersSettleTheScoreOnTheirTrack) {
    // "N+A+B": B is compared with the disc's identifier, the tag's track number with the current track.
    tag_->SetNamedField(Bstr(u"iTunes_POLT_IDs").s, Bstr(u"3+T2+A1").s);
    tag_->put_TrackNumberText(Bstr(u"2").s);
    EXPECT_EQ(Score(u"zzz.m4a", tag_, 2), 100);
    // A1 still names the disc, but the tag's number 2 is not the current track 3, so the
    // identifiers do not settle this score.
    EXPECT_LT(Score(u"zzz.m4a", tag_, 3), 50);
}

TEST_F(StandInMatcher, DistancesOnComponentObjects) {
    tag_->put_Artist(Bstr(u"The Examples").s);
    tag_->put_Album(Bstr(u"First Light").s);
    tag_->put_Title(Bstr(u"Noon").s);
    // Artist, album and title all agree, and "x.mp3" carries no number that could lower the
    // distance, so 0 comes from the texts alone.
    EXPECT_EQ(GetTagTextDistance(disc_, 2, u"x.mp3", tag_), 0u);
    EXPECT_TRUE(IsMatchAcceptable(disc_, tag_, u"x.mp3"));
    EXPECT_EQ(GetDiscTagDistance(disc_, tag_), 0u);
}

}  // namespace
