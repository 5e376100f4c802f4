// Discs, tracks, the tag builder, tags and extended data of the stand-in component.
#include <gtest/gtest.h>

#include "tests/support/standin.h"

namespace standin_test {
namespace {

using ObjectsTest = StandInFixture;

std::u16string TrackTitle(IPoltDisc* disc, LONG track) {
    BStr title;
    return SUCCEEDED(disc->GetTrackTitle(track, title.Out())) ? Text(title) : u"<none>";
}

TEST_F(ObjectsTest, DiscAddressesTracksByPositionThenByIndex) {
    ComPtr<IPoltDisc> full = Disc(u"A1", 2, 1);
    ComPtr<IPoltDisc> partial = Disc(u"A1", 2, 0);
    struct Case {
        const char* name;
        IPoltDisc* disc;
        LONG track;
        const char16_t* title;
    } cases[] = {
        {"full disc, position", full.Get(), 3, u"Dusk"},
        {"full disc, past the end", full.Get(), 4, u"<none>"},
        {"full disc, zero", full.Get(), 0, u"<none>"},
        {"partial disc, its position", partial.Get(), 2, u"Noon"},
        {"partial disc, its index", partial.Get(), 1, u"Noon"},
        {"partial disc, a track it lacks", partial.Get(), 3, u"<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrackTitle(c.disc, c.track), c.title) << c.name;

    ComPtr<IPoltTrack> track;
    EXPECT_EQ(partial->GetTrack(5, &track), E_INVALIDARG);
    ASSERT_EQ(full->GetTrack(1, &track), S_OK);
    BStr artist;
    track->get_Artist(artist.Out());
    EXPECT_EQ(Text(artist), u"");  // no artist of its own: the album artist performs
}

TEST_F(ObjectsTest, DiscPropertiesComeFromTheCatalogue) {
    ASSERT_EQ(test_->SetAlbumValue(B(u"A2").Get(), B(u"certified_level").Get(), B(u"4").Get()), S_OK);
    ComPtr<IPoltDisc> disc = Disc(u"A2", 2, 1);
    LONG compilation = -1;
    disc->get_Compilation(&compilation);
    EXPECT_EQ(compilation, 1);
    struct Named {
        const char16_t* name;
        const char16_t* value;
    } named[] = {{u"track_count", u"2"}, {u"Certified_Level", u"4"}, {u"unknown", u""}};
    for (const Named& n : named) {
        BStr value;
        EXPECT_EQ(disc->GetNamedValue(0, B(n.name).Get(), value.Out()), S_OK);
        EXPECT_EQ(Text(value), n.value);
    }
    ComPtr<IPoltTrack> track;
    ASSERT_EQ(disc->GetTrack(2, &track), S_OK);
    BStr artist;
    track->get_Artist(artist.Out());
    EXPECT_EQ(Text(artist), u"Someone");
    EXPECT_EQ(disc->put_MatchedTrack(-1), E_INVALIDARG);
}

TEST_F(ObjectsTest, CloneIsIndependent) {
    ComPtr<IPoltDisc> original = Disc(u"A1", 2, 0);
    ComPtr<IPoltDisc> copy;
    ASSERT_EQ(original->Clone(&copy), S_OK);
    ASSERT_FALSE(platform::IsSameComObject(original.Get(), copy.Get()));
    ASSERT_EQ(copy->put_MatchedTrack(3), S_OK);
    ComPtr<IPoltDiscRetrieve> retrieve;
    ASSERT_EQ(copy.QueryInterface(&retrieve), S_OK);
    ASSERT_EQ(retrieve->RetrieveFullData(0), S_OK);

    LONG matched = 0, count = 0, copyCount = 0;
    original->get_MatchedTrack(&matched);
    original->get_TrackCount(&count);
    copy->get_TrackCount(&copyCount);
    EXPECT_EQ(matched, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(copyCount, 3);
}

TEST_F(ObjectsTest, DiscAnswersOlderInterfaceAndRetrieveOnlyWhenOffered) {
    ComPtr<IPoltDisc> disc = Disc(u"A1", 1, 0);
    ComPtr<IPoltDiscLegacy> legacy;
    ASSERT_EQ(disc.QueryInterface(&legacy), S_OK);
    LONG matched = 0;
    legacy->get_MatchedTrack(&matched);
    EXPECT_EQ(matched, 1);

    ASSERT_EQ(test_->SetDiscRetrieve(disc.Get(), 0), S_OK);
    ComPtr<IPoltDiscRetrieve> retrieve;
    EXPECT_EQ(disc.QueryInterface(&retrieve), E_NOINTERFACE);
    ASSERT_EQ(test_->SetOption(STANDIN_NEW_DISCS_RETRIEVE, 0), S_OK);
    EXPECT_EQ(Disc(u"A3", 1, 1).QueryInterface(&retrieve), E_NOINTERFACE);
}

TEST_F(ObjectsTest, TagBuilderFillsTheTrackAndRefusesBadTracks) {
    ComPtr<IPoltTagBuilder> builder = Create<IPoltTagBuilder>(CLSID_PoltTagBuilder);
    ASSERT_TRUE(builder);
    ComPtr<IPoltDisc> full = Disc(u"A2", 0, 1);
    ComPtr<IPoltDisc> partial = Disc(u"A1", 2, 0);
    struct Refusal {
        const char* name;
        IPoltDisc* disc;
        LONG track;
    } refusals[] = {
        {"track 0", full.Get(), 0},
        {"past the count", full.Get(), 3},
        {"negative", full.Get(), -1},
        {"no disc", nullptr, 1},
        {"a track the partial disc lacks", partial.Get(), 3},
    };
    for (const Refusal& r : refusals) {
        ComPtr<IPoltTag> tag;
        EXPECT_EQ(builder->BuildTag(r.disc, r.track, &tag), E_INVALIDARG) << r.name;
        EXPECT_FALSE(tag) << r.name;
    }

    struct Built {
        IPoltDisc* disc;
        LONG track;
        const char16_t* album;
        const char16_t* artist;
        const char16_t* title;
        const char16_t* number;
        const char16_t* id;
    } built[] = {
        {full.Get(), 2, u"Compilation Hits", u"Someone", u"Other", u"2", u"T5"},
        {partial.Get(), 2, u"First Light", u"The Examples", u"Noon", u"2", u"T2"},
    };
    for (const Built& b : built) {
        ComPtr<IPoltTag> tag;
        ASSERT_EQ(builder->BuildTag(b.disc, b.track, &tag), S_OK);
        BStr album, artist, title, number, id;
        tag->get_Album(album.Out());
        tag->get_Artist(artist.Out());
        tag->get_Title(title.Out());
        tag->get_TrackNumberText(number.Out());
        tag->get_IdText(id.Out());
        EXPECT_EQ(Text(album), b.album);
        EXPECT_EQ(Text(artist), b.artist);
        EXPECT_EQ(Text(title), b.title);
        EXPECT_EQ(Text(number), b.number);
        EXPECT_EQ(Text(id), b.id);
    }
}

TEST_F(ObjectsTest, TagTextsAndNamedFields) {
    ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
    ASSERT_TRUE(tag);
    BStr empty;
    EXPECT_EQ(tag->get_Copyright(empty.Out()), S_OK);
    EXPECT_NE(empty.Get(), nullptr);
    EXPECT_EQ(Text(empty), u"");
    ASSERT_EQ(tag->SetNamedField(B(u"iTunes_POLT_IDs").Get(), B(u"12+A1+T3").Get()), S_OK);
    BStr field;
    ASSERT_EQ(tag->GetNamedField(B(u"ITUNES_POLT_IDS").Get(), field.Out()), S_OK);
    EXPECT_EQ(Text(field), u"12+A1+T3");
    ComPtr<IPoltTag2> tag2;
    ASSERT_EQ(tag.QueryInterface(&tag2), S_OK);
    BStr viaTag2;
    ASSERT_EQ(tag2->GetNamedField(B(u"itunes_polt_ids").Get(), viaTag2.Out()), S_OK);
    EXPECT_EQ(Text(viaTag2), u"12+A1+T3");
    EXPECT_EQ(tag->GetNamedField(nullptr, field.Out()), E_INVALIDARG);

    ComPtr<IPoltTagFields2> fields2;
    ASSERT_EQ(tag.QueryInterface(&fields2), S_OK);
    ASSERT_EQ(fields2->put_Mood(B(u"calm").Get()), S_OK);
    BStr mood;
    fields2->get_Mood(mood.Out());
    EXPECT_EQ(Text(mood), u"calm");
}

TEST_F(ObjectsTest, SecondTagInterfacesAreSwitchable) {
    struct Case {
        LONG tag2;
        LONG fields2;
    } cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
        ASSERT_EQ(test_->SetTagInterfaces(tag.Get(), c.tag2, c.fields2), S_OK);
        ComPtr<IPoltTag2> tag2;
        ComPtr<IPoltTagFields2> fields2;
        EXPECT_EQ(SUCCEEDED(tag.QueryInterface(&tag2)), c.tag2 != 0);
        EXPECT_EQ(SUCCEEDED(tag.QueryInterface(&fields2)), c.fields2 != 0);
    }
    ASSERT_EQ(test_->SetOption(STANDIN_NEW_TAGS_TAG2, 0), S_OK);
    ComPtr<IPoltTag2> tag2;
    EXPECT_EQ(Create<IPoltTag>(CLSID_PoltTag).QueryInterface(&tag2), E_NOINTERFACE);
}

TEST_F(ObjectsTest, MediaTagIsATagBoundToItsFile) {
    ComPtr<IPoltTag> media = Create<IPoltTag>(CLSID_PoltMediaTag);
    ComPtr<IPoltTag> ordinary = Create<IPoltTag>(CLSID_PoltTag);
    ComPtr<IPoltMediaTag> asMedia;
    EXPECT_EQ(media.QueryInterface(&asMedia), S_OK);
    EXPECT_EQ(ordinary.QueryInterface(&asMedia), E_NOINTERFACE);
    EXPECT_EQ(media->BindToFile(B(u"/music/song.wma").Get(), 0), S_OK);
    EXPECT_EQ(media->BindToFile(B(u"").Get(), 0), E_INVALIDARG);
    ComPtr<IPoltMediaTag> direct = Create<IPoltMediaTag>(CLSID_PoltMediaTag);
    EXPECT_TRUE(direct);
}

TEST_F(ObjectsTest, ExtDataRoundTripAndDataListElements) {
    ASSERT_EQ(test_->SetTrackDataListValue(B(u"T2").Get(), 1, 0, 42), S_OK);
    ComPtr<IPoltExtData> ext = Create<IPoltExtData>(CLSID_PoltExtData);
    ASSERT_TRUE(ext);
    ComPtr<IPoltDisc> disc = Disc(u"A1", 2, 0);
    EXPECT_EQ(ext->FillFromDisc(disc.Get(), 1, 3), E_INVALIDARG);  // the partial disc lacks track 3
    EXPECT_EQ(ext->FillFromDisc(disc.Get(), 2, 2), E_INVALIDARG);
    ASSERT_EQ(ext->FillFromDisc(disc.Get(), 1, 2), S_OK);
    BStr text;
    ASSERT_EQ(ext->Serialize(text.Out()), S_OK);

    ComPtr<IPoltExtData> copy = Create<IPoltExtData>(CLSID_PoltExtData);
    ASSERT_EQ(copy->Deserialize(text.Get()), S_OK);
    BStr again;
    ASSERT_EQ(copy->Serialize(again.Out()), S_OK);
    EXPECT_EQ(Text(again), Text(text));

    // Texts it did not write are refused and leave the object as it was.
    const char16_t* rejected[] = {u"", u"garbage", u"POLTControl ExtData 1\nunknown=1", u"POLTControl ExtData 1\ntrack=x"};
    for (const char16_t* bad : rejected) {
        EXPECT_EQ(copy->Deserialize(B(bad).Get()), E_INVALIDARG) << platform::ToUtf8(bad);
    }
    EXPECT_EQ(copy->Deserialize(nullptr), E_INVALIDARG);
    BStr unchanged;
    copy->Serialize(unchanged.Out());
    EXPECT_EQ(Text(unchanged), Text(text));

    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltDataLists> lists = Aux<IPoltDataLists>(control.Get(), POLT_OBJECT_DATA_LISTS);
    ASSERT_TRUE(lists);
    ComPtr<IPoltDataListElement> element;
    ASSERT_EQ(lists->GetDataListElement(1, 0, copy.Get(), &element), S_OK);
    LONG value = 0;
    element->get_Value(&value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(lists->GetDataListElement(2, 0, copy.Get(), &element), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_FALSE(element);
    EXPECT_EQ(lists->GetDataListElement(1, 0, nullptr, &element), E_INVALIDARG);
}

}  // namespace
}  // namespace standin_test
