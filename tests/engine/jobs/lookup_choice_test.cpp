// The count-guided and the mixed choice of LookupFile, at the edges of their rules.
#include <gtest/gtest.h>

#include "engine/jobs/lookup_choice.h"
#include "tests/engine/jobs/initialized_job.h"

namespace {

class LookupChoice : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        // Same artist and album; track 1 titles 0, 30 and 27 away from the tag's title.
        standin->AddAlbumTracks(u"P", u"Blue Horizon", u"Alpha Band", {u"abcdefghij"}, u"4");
        standin->AddAlbumTracks(u"Q", u"Blue Horizon", u"Alpha Band", {u"abcdefgxyz"}, u"4");
        standin->AddAlbumTracks(u"R", u"Blue Horizon", u"Alpha Band", {u"abcdefghxyz"}, u"6");
        tag.p = standin->NewTag();
        SetTagText(tag, &IPoltTag::put_Artist, u"Alpha Band");
        SetTagText(tag, &IPoltTag::put_Album, u"Blue Horizon");
        SetTagText(tag, &IPoltTag::put_Title, u"abcdefghij");
    }
    std::u16string Album(IPoltDisc* disc) {
        Bstr id;
        if (disc) disc->get_IdText(&id);
        return id.str();
    }
    Ref<IPoltTag> tag;
};

TEST_F(LookupChoice, TheTextSideMustBeCloserByTen) {
    struct Case {
        const char16_t* waveform;
        const char16_t* text;
        LONG files;
        bool completeTag;
        const char16_t* chosen;  // empty: nothing
    } cases[] = {
        {u"Q:1", u"P:1", 0, true, u"P"},   // 10 against 0: 10 - 10 is not below 0
        {u"R:1", u"P:1", 0, true, u"R"},   // 9 against 0
        {u"Q:1", u"P:1", 0, false, u""},   // closer by 10, but the tag is incomplete
        {u"Q:1", u"R:1", 4, true, u"Q"},   // the exact count takes 10 off the waveform side: 0 against 4
        {u"P:1", u"Q:1", 0, true, u"P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        if (!c.completeTag) SetTagText(tag, &IPoltTag::put_Album, u"");
        Ref<IPoltDiscs> waveform(Discs(c.waveform)), text(Discs(c.text));
        platform::ComPtr<IPoltDisc> disc = ChooseFromBothAnswers(manager, waveform, text, c.files, u"x.mp3", tag);
        EXPECT_EQ(Album(disc.Get()), c.chosen);
        SetTagText(tag, &IPoltTag::put_Album, u"Blue Horizon");
    }
}

TEST_F(LookupChoice, CountGuidedAttempts) {
    Ref<IPoltDiscs> list(Discs(u"Q:1 R:1"));
    struct Case {
        LONG files;
        const char16_t* chosen;
        bool exact;
        LONG score;
    } cases[] = {
        {4, u"Q", true, 5},    // exactly four tracks: 10, five off for the count
        {6, u"R", true, 4},    // exactly six: 9 - 5
        {7, u"R", false, 4},   // four and six within three of seven: the closer
        {3, u"R", false, 4},   // four and six both lie within three of three: the closer
        {2, u"Q", false, 5},   // six lies too far above two
        {20, u"R", false, 9},  // no count near: the closest of all
        {0, u"R", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        ChosenDisc chosen;
        ASSERT_TRUE(ChooseByTrackCount(manager, list, c.files, u"x.mp3", tag, &chosen));
        EXPECT_EQ(Album(chosen.disc.Get()), c.chosen);
        EXPECT_EQ(chosen.exactCount, c.exact);
        EXPECT_EQ(chosen.score, c.score);
        EXPECT_GE(TrackCountOf(chosen.disc.Get()), 1);
    }
    Ref<IPoltTag> other(standin->NewTag());
    SetTagText(other, &IPoltTag::put_Artist, u"Zzzz");
    SetTagText(other, &IPoltTag::put_Album, u"Qqqq");
    SetTagText(other, &IPoltTag::put_Title, u"Kkkk");
    ChosenDisc none;
    EXPECT_FALSE(ChooseByTrackCount(manager, list, 4, u"x.mp3", other, &none));
    EXPECT_FALSE(none.disc);
}

}  // namespace
