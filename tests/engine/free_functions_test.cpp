// The engine's shared free functions, against the stand-in component.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "component/control_object.h"
#include "component/data_list_element.h"
#include "component/disc_ops.h"
#include "component/file_ext.h"
#include "component/itunes_ids.h"
#include "component/tag_copy.h"
#include "component/tag_for_track.h"
#include "engine/manager.h"
#include "matching/disc_text.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "results/waveform_candidates.h"
#include "tests/engine/standin.h"

namespace {

class FreeFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        standin = &StandIn::Get();
        standin->Reset();
    }
    StandIn* standin = nullptr;
};

// The comparison takes the whole text from the last dot and ignores case: "/music/a.b.Asf" gives
// ".Asf", which matches ".asf". The ".wmax" and ".wm" rows rule out a prefix match in either
// direction, and a null on either side gives false.
TEST(FileExtension, ComparesTheTextFromTheLastDot) {
    struct Case {
        const char16_t* name;
        const char16_t* extension;
        bool expected;
    } cases[] = {
        {u"song.wma", u".wma", true},
        {u"C:\\Music\\SONG.WMA", u".wma", true},
        {u"/music/a.b.Asf", u".asf", true},
        {u"track.mp3", u".mp3", true},
        {u"track.mp3", u".wma", false},
        {u"track.wmax", u".wma", false},
        {u"track.wm", u".wma", false},
        {u"album.wma\\song", u".wma", false},  // the only dot lies in a folder name
        {u"no_dot", u".wma", false},
        {nullptr, u".wma", false},
        {u"song.wma", nullptr, false},
    };
    // The failure message narrows the name character by character, which is enough for the ASCII
    // names used here. The null row needs its own branch, because taking the length of a null
    // pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(HasFileExtension(c.name, c.extension), c.expected)
            << (c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
    EXPECT_TRUE(IsWmaFile(u"x.WmA"));
    EXPECT_TRUE(IsAsfFile(u"x.ASF"));
    EXPECT_TRUE(IsMp3File(u"x.Mp3"));
    EXPECT_FALSE(IsMp3File(u"x.mp4"));
}

// The copy is a merge, not a replacement. The source never gets a title, so the destination's
// title must survive, while its old album gives way to the source's non-empty one.
TEST_F(FreeFunctions, CopyTagCopiesOnlyNonEmptyTexts) {
    Ref<IPoltTag> source(standin->NewTag()), destination(standin->NewTag());
    SetTagText(source, &IPoltTag::put_Album, u"Album");
    SetTagText(source, &IPoltTag::put_Artist, u"Artist");
    SetTagText(source, &IPoltTag::put_Year, u"1999");
    SetTagText(destination, &IPoltTag::put_Title, u"Kept title");
    SetTagText(destination, &IPoltTag::put_Album, u"Old album");

    ASSERT_EQ(CopyTag(destination, source), S_OK);
    EXPECT_EQ(TagText(destination, &IPoltTag::get_Album), u"Album");
    EXPECT_EQ(TagText(destination, &IPoltTag::get_Artist), u"Artist");
    EXPECT_EQ(TagText(destination, &IPoltTag::get_Year), u"1999");
    EXPECT_EQ(TagText(destination, &IPoltTag::get_Title), u"Kept title");

    // A null tag on either side is refused with an error code instead of being treated as an empty
    // tag.
    EXPECT_EQ(CopyTag(nullptr, source), E_INVALIDARG);
    EXPECT_EQ(CopyTag(destination, nullptr), E_INVALIDARG);
}

// Two passes differ just in whether the destination offers IPoltTagFields2 during the copy. The
// source offers it both times, so any difference in the result comes from the destination.
TEST_F(FreeFunctions, CopyTagCopiesTheSecondFamilyOnlyWhenBothTagsHaveIt) {
    for (bool destinationHasIt : {true, false}) {
        Ref<IPoltTag> source(standin->NewTag()), destination(standin->NewTag());
        standin->Test()->SetTagInterfaces(source, 1, 1);
        standin->Test()->SetTagInterfaces(destination, 1, destinationHasIt ? 1 : 0);
        Ref<IPoltTagFields2> from;
        ASSERT_EQ(source->QueryInterface(IPoltTagFields2::iid, reinterpret_cast<void**>(&from)), S_OK);
        Bstr sort(u"Sort"), bpm(u"120");
        from->put_TitleSort(sort.s);
        from->put_Bpm(bpm.s);

        // S_OK is expected in both passes: a destination without the second family makes the copy
        // skip those fields, not fail.
        ASSERT_EQ(CopyTag(destination, source), S_OK);
        // The interface is switched on after the copy so that the test can look into the
        // destination's fields in both passes. Moving this above CopyTag would make the second
        // pass the same as the first.
        standin->Test()->SetTagInterfaces(destination, 1, 1);
        Ref<IPoltTagFields2> to;
        ASSERT_EQ(destination->QueryInterface(IPoltTagFields2::iid, reinterpret_cast<void**>(&to)), S_OK);
        Bstr gotSort, gotBpm;
        to->get_TitleSort(&gotSort);
        to->get_Bpm(&gotBpm);
        EXPECT_EQ(gotSort.str(), destinationHasIt ? u"Sort" : u"");
        EXPECT_EQ(gotBpm.str(), u"");  // that pair is never copied
    }
}

// The field is cut at its first two plus signs into a count, a first text and a second text, so
// "12+A+B+C" gives "A" and "B+C". The track number is kept when it lies from 1 to the count: with
// 12, track 12 stays and 13 becomes 0. A count of 0 or "x" also gives track 0 but still succeeds,
// while a missing plus sign gives E_FAIL.
TEST_F(FreeFunctions, GetITunesIDsSplitsTheField) {
    struct Case {
        const char16_t* field;
        const char16_t* trackText;
        const char16_t* filename;
        HRESULT hr;
        const char16_t* a;
        const char16_t* b;
        LONG track;
    } cases[] = {
        {u"12+AAA+BBB", u"3", u"song.flac", S_OK, u"AAA", u"BBB", 3},
        {u"12+AAA+BBB", u"12", u"song.flac", S_OK, u"AAA", u"BBB", 12},
        {u"12+AAA+BBB", u"13", u"song.flac", S_OK, u"AAA", u"BBB", 0},
        {u"12+AAA+BBB", u"", u"song.flac", S_OK, u"AAA", u"BBB", 0},
        {u"12+AAA+BBB", u"3/12", u"song.flac", S_OK, u"AAA", u"BBB", 3},
        {u"0+AAA+BBB", u"3", u"song.flac", S_OK, u"AAA", u"BBB", 0},
        {u"x+AAA+BBB", u"3", u"song.flac", S_OK, u"AAA", u"BBB", 0},
        {u"12+A+B+C", u"1", u"song.flac", S_OK, u"A", u"B+C", 1},
        {u"12++", u"1", u"song.flac", S_OK, u"", u"", 1},
        {u"", u"1", u"song.flac", E_FAIL, u"", u"", 0},
        {u"12AAA", u"1", u"song.flac", E_FAIL, u"", u"", 0},
        {u"12+AAA", u"1", u"song.flac", E_FAIL, u"", u"", 0},
    };
    Bstr fieldName(kITunesIdsField);
    for (const Case& c : cases) {
        Ref<IPoltTag> tag(standin->NewTag());
        Bstr field(c.field);
        tag->SetNamedField(fieldName.s, field.s);
        // The track number comes from the tag's own text, not from the named field. Text after the
        // leading digits is ignored, so "3/12" counts as 3, and an empty text gives 0.
        SetTagText(tag, &IPoltTag::put_TrackNumberText, c.trackText);
        OLECHAR a[1024] = {}, b[1024] = {};
        // Starting at -1 lets the rows that expect 0 show that the function really wrote the
        // value.
        LONG track = -1;
        // The buffer for the second text is passed before the one for the first, so b precedes a
        // here. Swapping them would compile, since both have the same type. The message shows the
        // code of the field's first character, which is 0 for the empty field.
        EXPECT_EQ(GetITunesIDs(c.filename, tag, b, 1024, a, 1024, &track), c.hr) << static_cast<int>(c.field[0]);
        // For failing rows just the return code is checked, so the texts and track listed in those
        // rows are placeholders.
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(std::u16string(a), c.a);
            EXPECT_EQ(std::u16string(b), c.b);
            EXPECT_EQ(track, c.track);
        }
    }
}

// The buffer sizes count the terminator: 4 characters hold "ABC" of "ABCDEF", and 2 hold "X" of
// "XYZ". Cutting is not an error, so the call still returns S_OK.
TEST_F(FreeFunctions, GetITunesIDsCutsToTheBuffersAndChecksArguments) {
    Ref<IPoltTag> tag(standin->NewTag());
    Bstr fieldName(kITunesIdsField), field(u"5+ABCDEF+XYZ");
    tag->SetNamedField(fieldName.s, field.s);
    // The buffers are filled with question marks and hold no terminator, so the string comparisons
    // below depend on the function ending its texts itself.
    OLECHAR a[4] = {u'?', u'?', u'?', u'?'}, b[2] = {u'?', u'?'};
    LONG track = 0;
    ASSERT_EQ(GetITunesIDs(u"x.ogg", tag, b, 2, a, 4, &track), S_OK);
    EXPECT_EQ(std::u16string(a), u"ABC");
    EXPECT_EQ(std::u16string(b), u"X");

    EXPECT_EQ(GetITunesIDs(u"x.ogg", nullptr, b, 2, a, 4, &track), E_INVALIDARG);
    EXPECT_EQ(GetITunesIDs(u"x.ogg", tag, b, 2, a, 4, nullptr), E_INVALIDARG);
    // An empty filename is refused just like a null one, even though the tag and the buffers are
    // usable.
    EXPECT_EQ(GetITunesIDs(u"", tag, b, 2, a, 4, &track), E_INVALIDARG);
    EXPECT_EQ(GetITunesIDs(nullptr, tag, b, 2, a, 4, &track), E_INVALIDARG);
}

// An MP3 name takes a different way to the tag than the other names do. The field is set in both
// passes, so the version error in the second pass comes from the withheld interface and not from
// missing data. The upper-case ".MP3" also shows that the choice ignores case.
TEST_F(FreeFunctions, GetITunesIDsReadsMp3FilesThroughTheSecondTagInterface) {
    Bstr fieldName(kITunesIdsField), field(u"9+A+B");
    for (LONG offered : {1, 0}) {
        Ref<IPoltTag> tag(standin->NewTag());
        tag->SetNamedField(fieldName.s, field.s);
        SetTagText(tag, &IPoltTag::put_TrackNumberText, u"2");
        // This has to come before the call, because it decides whether the tag offers the
        // interface that the MP3 route asks for.
        standin->Test()->SetTagInterfaces(tag, offered, 0);
        OLECHAR a[16] = {}, b[16] = {};
        LONG track = 0;
        HRESULT hr = GetITunesIDs(u"C:\\x\\song.MP3", tag, b, 16, a, 16, &track);
        if (offered) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(track, 2);
        } else {
            EXPECT_EQ(hr, POLTFonolix_POLTControlVersion);
        }
    }
}

// The kind of tag depends on the file's extension: an MP3 path gives a tag without IPoltMediaTag,
// a WMA path gives one that has it. In both cases the texts come from the requested track of the
// disc, with the album's artist as the track's artist.
TEST_F(FreeFunctions, MakeTagForDiscTrackBuildsTheTrackTag) {
    standin->AddAlbum(u"AL1", u"First Album", u"Band", 4);
    Ref<IPoltDisc> disc(standin->MakeDisc(u"AL1", 2, true));
    ASSERT_NE(disc.p, nullptr);

    Bstr plain(u"/music/song.mp3");
    Ref<IPoltTag> tag;
    ASSERT_EQ(MakeTagForDiscTrack(plain.s, disc, 2, &tag), S_OK);
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Title), u"T2");
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Album), u"First Album");
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Artist), u"Band");
    Ref<IPoltMediaTag> media;
    EXPECT_NE(tag->QueryInterface(IPoltMediaTag::iid, reinterpret_cast<void**>(&media)), S_OK);

    // The log is cleared after the MP3 call so that the bind count below covers the WMA call
    // alone.
    standin->Test()->ClearCallLog();
    Bstr wma(u"C:\\music\\song.WMA");
    Ref<IPoltTag> mediaTag;
    // The disc was made for track 2, yet track 3 is requested and "T3" is expected, so the number
    // passed in decides and not the disc's own matched track.
    ASSERT_EQ(MakeTagForDiscTrack(wma.s, disc, 3, &mediaTag), S_OK);
    EXPECT_EQ(mediaTag->QueryInterface(IPoltMediaTag::iid, reinterpret_cast<void**>(&media)), S_OK);
    EXPECT_EQ(TagText(mediaTag, &IPoltTag::get_Title), u"T3");
    LONG binds = 0;
    standin->Test()->GetCallCount(STANDIN_BIND_TO_FILE, &binds);
    EXPECT_EQ(binds, 1);

    Ref<IPoltTag> none;
    // Track numbers start at 1, so 0 is refused as an argument before it can be taken for a
    // position.
    EXPECT_EQ(MakeTagForDiscTrack(plain.s, disc, 0, &none), E_INVALIDARG);
    EXPECT_EQ(MakeTagForDiscTrack(plain.s, nullptr, 1, &none), E_INVALIDARG);
    EXPECT_EQ(MakeTagForDiscTrack(plain.s, disc, 1, nullptr), E_INVALIDARG);
    // The refused calls must leave the output pointer null, so a caller has nothing to release
    // after a failure.
    EXPECT_EQ(none.p, nullptr);
    // The builder's refusal of a track past the disc is passed on.
    EXPECT_TRUE(FAILED(MakeTagForDiscTrack(plain.s, disc, 9, &none)));
}

// The answer is a plain bool, so false covers three cases: the discs differ, there is no control
// to ask, or the comparison itself failed.
TEST_F(FreeFunctions, IsSameDiscAsksTheProcessControl) {
    standin->AddAlbum(u"AL1", u"One", u"Band", 3);
    standin->AddAlbum(u"AL2", u"Two", u"Band", 3);
    // The two AL1 discs differ in matched track and in completeness. They must still count as the
    // same disc, which shows that the album decides.
    Ref<IPoltDisc> a1(standin->MakeDisc(u"AL1", 1, false)), a3(standin->MakeDisc(u"AL1", 3, true)),
        b1(standin->MakeDisc(u"AL2", 1, false));

    EXPECT_FALSE(IsSameDisc(a1, a3, 0)) << "no process-wide control yet";

    Ref<IPOLTFonolixManager3> manager;
    ASSERT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
    Ref<IPoltControl> control(standin->NewControl());
    // Initialising the manager with a control is what makes the process-wide control available;
    // the same call on the same discs returned false before this.
    ASSERT_EQ(manager->Initialize(control), S_OK);
    EXPECT_TRUE(IsSameDisc(a1, a3, 0));
    EXPECT_FALSE(IsSameDisc(a1, b1, 0));
    // The pair that has just compared as equal is used again, so the false result can be put down
    // to the injected error.
    standin->Test()->SetFailure(STANDIN_COMPARE_DISCS, E_FAIL, 1);
    EXPECT_FALSE(IsSameDisc(a1, a3, 0));
    // Shutdown takes the process-wide control away again, so the last check returns to the answer
    // given before any manager existed.
    manager->Shutdown();
    EXPECT_FALSE(IsSameDisc(a1, a3, 0));
}

// A disc is full when it is whole and has at least two tracks. A whole one-track album therefore
// gives false, and so does a two-track album that is not whole.
TEST_F(FreeFunctions, IsFullDiscNeedsTwoTracks) {
    standin->AddAlbum(u"ONE", u"Single", u"Band", 1);
    standin->AddAlbum(u"TWO", u"Double", u"Band", 2);
    struct Case {
        const char16_t* album;
        bool whole;
        bool expected;
    } cases[] = {{u"ONE", true, false}, {u"TWO", false, false}, {u"TWO", true, true}};
    for (const Case& c : cases) {
        Ref<IPoltDisc> disc(standin->MakeDisc(c.album, 1, c.whole));
        // The flag starts as the opposite of the expected value, so a function that returned S_OK
        // without writing it would fail the next check.
        bool full = !c.expected;
        EXPECT_EQ(IsFullDisc(disc, &full), S_OK);
        EXPECT_EQ(full, c.expected) << c.whole;
    }
    Ref<IPoltDisc> disc(standin->MakeDisc(u"TWO", 1, true));
    bool full = false;
    EXPECT_EQ(IsFullDisc(nullptr, &full), E_INVALIDARG);
    // With both arguments null the disc is reported first, as E_INVALIDARG. E_POINTER appears when
    // the disc is valid and just the output is missing.
    EXPECT_EQ(IsFullDisc(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(IsFullDisc(disc, nullptr), E_POINTER);
}

TEST_F(FreeFunctions, GetDataListElementFromControlForwardsToTheProcessDataLists) {
    standin->AddAlbum(u"AL1", u"One", u"Band", 3);
    Bstr track(u"AL1-2");
    // The id joins the album id and the track number, so "AL1-2" is the second track of AL1. The
    // value 77 is planted there for list 4, element 1, and read back at the end of the chain.
    standin->Test()->SetTrackDataListValue(track.s, 4, 1, 77);
    Ref<IPoltDisc> disc(standin->MakeDisc(u"AL1", 2, true));
    Ref<IPoltExtData> ext;
    ASSERT_EQ(CreateControlObject(CLSID_PoltExtData, IPoltExtData::iid, reinterpret_cast<void**>(&ext)), S_OK);
    ASSERT_EQ(ext->FillFromDisc(disc, 1, 2), S_OK);

    Ref<IPoltDataListElement> element;
    EXPECT_EQ(GetDataListElementFromControl(4, 1, ext, &element), E_NOTIMPL) << "no manager was initialised";
    struct Case {
        LONG listId;
        bool withExt;
        bool withOut;
    } refusals[] = {{0, true, true}, {4, false, true}, {4, true, false}};
    // No manager exists yet, and the preceding valid call gave E_NOTIMPL. Getting E_INVALIDARG
    // here means that the arguments are checked before the process-wide data lists are looked for.
    for (const Case& c : refusals)
        EXPECT_EQ(GetDataListElementFromControl(c.listId, 1, c.withExt ? ext.p : nullptr, c.withOut ? &element : nullptr),
                  E_INVALIDARG)
            << c.listId << c.withExt << c.withOut;

    Ref<IPOLTFonolixManager3> manager;
    ASSERT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
    Ref<IPoltControl> control(standin->NewControl());
    ASSERT_EQ(manager->Initialize(control), S_OK);
    ASSERT_EQ(GetDataListElementFromControl(4, 1, ext, &element), S_OK);
    LONG value = 0;
    EXPECT_EQ(element->get_Value(&value), S_OK);
    EXPECT_EQ(value, 77);
    Ref<IPoltDataListElement> missing;
    // List 4 has a value planted for element 1 but none for element 2. The resulting code is
    // passed on unchanged, so callers can tell a missing element from missing data lists.
    EXPECT_EQ(GetDataListElementFromControl(4, 2, ext, &missing), TYPE_E_ELEMENTNOTFOUND) << "the component's answer";
    manager->Shutdown();
    EXPECT_EQ(GetDataListElementFromControl(4, 1, ext, &missing), E_NOTIMPL) << "released with the last manager";
}

// Each failing row blanks one of the three texts, so dropping any one of the checks would break
// exactly one row. A null tag counts as incomplete.
TEST_F(FreeFunctions, IsTagTextCompleteNeedsArtistAlbumAndTitle) {
    struct Case {
        const char16_t* artist;
        const char16_t* album;
        const char16_t* title;
        bool expected;
    } cases[] = {
        {u"A", u"B", u"C", true},
        {u"", u"B", u"C", false},
        {u"A", u"", u"C", false},
        {u"A", u"B", u"", false},
    };
    for (const Case& c : cases) {
        Ref<IPoltTag> tag(standin->NewTag());
        SetTagText(tag, &IPoltTag::put_Artist, c.artist);
        SetTagText(tag, &IPoltTag::put_Album, c.album);
        SetTagText(tag, &IPoltTag::put_Title, c.title);
        EXPECT_EQ(IsTagTextComplete(tag), c.expected);
    }
    EXPECT_FALSE(IsTagTextComplete(nullptr));
}

// Artist, album and title must all appear in the path, whatever the case and with either slash.
// "The Beatles\01 T1.mp3" fails for want of the album, and "01 Other.mp3" for want of the title.
TEST_F(FreeFunctions, IsDiscTextInFilenameLooksForArtistAlbumAndTitle) {
    standin->AddAlbum(u"AR", u"Abbey Road", u"The Beatles", 2);
    Bstr album(u"COMP"), title(u"Hits"), various(u"Various Artists"), rank(u""), count(u"1");
    standin->Test()->AddAlbum(album.s, title.s, various.s, 1, rank.s, count.s);
    Bstr trackId(u"COMP-1"), trackTitle(u"Solo Song"), performer(u"Joe Smith"), sig(u"");
    // The track has its own performer, and the matching path names "Joe Smith" and not "Various
    // Artists". For this disc the performer must therefore stand in for the album's artist.
    standin->Test()->AddTrack(album.s, trackId.s, trackTitle.s, performer.s, sig.s);
    Ref<IPoltDisc> disc(standin->MakeDisc(u"AR", 1, true)), compilation(standin->MakeDisc(u"COMP", 1, true));

    struct Case {
        IPoltDisc* disc;
        const char16_t* path;
        bool expected;
    } cases[] = {
        {disc, u"The Beatles\\Abbey Road\\01 T1.mp3", true},
        {disc, u"the beatles/ABBEY ROAD/t1.mp3", true},
        {disc, u"The Beatles\\Abbey Road\\01 Other.mp3", false},
        {disc, u"Abbey Road\\01 T1.mp3", false},
        {disc, u"The Beatles\\01 T1.mp3", false},
        {disc, u"", false},
        {compilation, u"Joe Smith\\Hits\\Solo Song.mp3", true},
        {nullptr, u"The Beatles\\Abbey Road\\01 T1.mp3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDiscTextInFilename(c.path, c.disc), c.expected);
}

// A waveform result record for one disc track, as the waveform lookup builds them.
CPoltFileInfo* WaveformResult(StandIn& standin, const char16_t* album, LONG track, LONG options) {
    // The record is handed back as a raw pointer, so callers wrap it in a Ref at once to have it
    // released.
    CPoltFileInfo* info = nullptr;
    CPoltFileInfo::Create(&info);
    Ref<IPoltDisc> disc(standin.MakeDisc(album, track, false));
    // The local Ref lets go of the disc when the function returns, so the record has to keep the
    // disc alive by itself from here on.
    info->put_Disc(disc);
    info->set_Options(options);
    return info;
}

TEST_F(FreeFunctions, BuildWaveformResultInfosVotesForArtistAndTitle) {
    // Two albums carry the same recording "Shared" by "Band"; a third disc holds another one.
    for (const char16_t* id : {u"ALB", u"SNG"}) {
        Bstr bid(id), title(id), artist(u"Band"), rank(u""), count(u"2");
        standin->Test()->AddAlbum(bid.s, title.s, artist.s, 0, rank.s, count.s);
        std::u16string t1 = std::u16string(id) + u"-1", t2 = std::u16string(id) + u"-2";
        // The tracks are added with an empty performer, so the artist "Band" expected below has to
        // come from the album.
        Bstr id1(t1.c_str()), id2(t2.c_str()), shared(u"Shared"), other(u"Other"), none(u""), sig(u"");
        standin->Test()->AddTrack(bid.s, id1.s, shared.s, none.s, sig.s);
        standin->Test()->AddTrack(bid.s, id2.s, other.s, none.s, sig.s);
    }
    Ref<CPoltFileInfoList> waveform;
    ASSERT_EQ(CPoltFileInfoList::Create(&waveform), S_OK);
    // The pair with a single vote goes in first. Band/Other gets one vote from ALB track 2, and
    // Band/Shared gets two, from ALB track 1 and SNG track 1. Expecting "Shared" first therefore
    // tests the ranking by votes, not the order of arrival.
    for (auto [album, track] : {std::pair{u"ALB", 2}, std::pair{u"ALB", 1}, std::pair{u"SNG", 1}}) {
        Ref<CPoltFileInfo> result(WaveformResult(*standin, album, track, 0x3320));
        waveform->AddFileInfo(result);
    }

    Ref<IPoltFileInfoList> candidates;
    ASSERT_EQ(BuildWaveformResultInfos(waveform, &candidates), S_OK);
    LONG count = 0;
    candidates->get_Count(&count);
    ASSERT_EQ(count, 2);
    const char16_t* expectedTitles[] = {u"Shared", u"Other"};
    for (LONG i = 1; i <= count; ++i) {
        Ref<IPoltFileInfo> candidate;
        ASSERT_EQ(candidates->GetFileInfo(i, &candidate), S_OK);
        Ref<IPoltTag> tag;
        ASSERT_EQ(candidate->get_Tag(&tag), S_OK);
        EXPECT_EQ(TagText(tag, &IPoltTag::get_Title), expectedTitles[i - 1]);
        EXPECT_EQ(TagText(tag, &IPoltTag::get_Artist), u"Band");
        // A candidate stands for an artist and title pair that several albums may share, as
        // "Shared" does here, so it carries a tag but no disc.
        Ref<IPoltDisc> disc;
        candidate->get_Disc(&disc);
        EXPECT_EQ(disc.p, nullptr);
        LONG options = 0;
        // The options set on the waveform records must reappear on the candidates. They are read
        // through the engine's own class, reached from the interface pointer by AsOwnFileInfo.
        AsOwnFileInfo(candidate)->get_Options(&options);
        EXPECT_EQ(options, 0x3320);
    }
}

// Three results go in and one candidate comes out: the record without a matched track and the one
// without a disc cast no vote, and neither makes the call fail. The track's performer "Joe" takes
// precedence over the album's "Various Artists".
TEST_F(FreeFunctions, BuildWaveformResultInfosTakesTrackArtistsAndSkipsUnreadableItems) {
    Bstr album(u"COMP"), title(u"Hits"), various(u"Various Artists"), rank(u""), count(u"2");
    standin->Test()->AddAlbum(album.s, title.s, various.s, 1, rank.s, count.s);
    Bstr id1(u"COMP-1"), id2(u"COMP-2"), song1(u"Song One"), song2(u"Song Two"), joe(u"Joe"), none(u""), sig(u"");
    standin->Test()->AddTrack(album.s, id1.s, song1.s, joe.s, sig.s);
    standin->Test()->AddTrack(album.s, id2.s, song2.s, none.s, sig.s);

    Ref<CPoltFileInfoList> waveform;
    ASSERT_EQ(CPoltFileInfoList::Create(&waveform), S_OK);
    Ref<CPoltFileInfo> withArtist(WaveformResult(*standin, u"COMP", 1, 0x3310));
    Ref<CPoltFileInfo> noTrack(WaveformResult(*standin, u"COMP", 0, 0x3310));  // several tracks, none matched
    Ref<CPoltFileInfo> noDisc;
    CPoltFileInfo::Create(&noDisc);
    waveform->AddFileInfo(withArtist);
    waveform->AddFileInfo(noTrack);
    waveform->AddFileInfo(noDisc);

    Ref<IPoltFileInfoList> candidates;
    ASSERT_EQ(BuildWaveformResultInfos(waveform, &candidates), S_OK);
    LONG n = 0;
    candidates->get_Count(&n);
    ASSERT_EQ(n, 1);
    Ref<IPoltFileInfo> candidate;
    candidates->GetFileInfo(1, &candidate);
    Ref<IPoltTag> tag;
    candidate->get_Tag(&tag);
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Artist), u"Joe");
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Title), u"Song One");
}

TEST_F(FreeFunctions, BuildWaveformResultInfosPassesOverEmptyTextsAndKeepsAFullTally) {
    // One-track albums by "Band" (or by nobody); each waveform result names its album's track.
    auto addSingle = [this](const std::u16string& id, const char16_t* artist, const char16_t* song) {
        Bstr bid(id.c_str()), title(id.c_str()), band(artist), rank(u""), count(u"1");
        standin->Test()->AddAlbum(bid.s, title.s, band.s, 0, rank.s, count.s);
        std::u16string trackId = id + u"-1";
        Bstr tid(trackId.c_str()), name(song), none(u""), sig(u"");
        standin->Test()->AddTrack(bid.s, tid.s, name.s, none.s, sig.s);
    };
    // Positions in the list start at 1. The outputs that are not wanted are passed as null, so
    // just the tag is fetched.
    auto candidateTitles = [](IPoltFileInfoList* candidates) {
        std::vector<std::u16string> titles;
        LONG n = 0;
        candidates->get_Count(&n);
        for (LONG i = 1; i <= n; ++i) {
            Ref<IPoltTag> tag;
            candidates->GetFileInfoFields(i, nullptr, nullptr, nullptr, nullptr, &tag, nullptr, nullptr);
            titles.push_back(TagText(tag, &IPoltTag::get_Title));
        }
        return titles;
    };
    // Neither the album nor the track names an artist here, so there is no fallback left and the
    // result cannot form a pair.
    addSingle(u"NOARTIST", u"", u"Lonely");
    addSingle(u"NOTITLE", u"Band", u"");
    const char16_t* fruits[] = {u"Apple",  u"Banana", u"Cherry", u"Damson",   u"Elder",  u"Fig",
                                u"Grape",  u"Hazel",  u"Iris",   u"Juniper",  u"Kiwi",   u"Lemon",
                                u"Mango",  u"Nectar", u"Olive",  u"Peach",    u"Quince", u"Raisin",
                                u"Sloe",   u"Tamarind", u"Ugli", u"Vanilla"};
    for (const char16_t* fruit : fruits) addSingle(fruit, u"Band", fruit);

    // In the first row the unusable results surround a good one, so passing over them must not
    // stop the vote. In the second nothing usable remains, which gives an empty list and still
    // S_OK, unlike an input list that has no items at all.
    struct Case {
        std::vector<const char16_t*> albums;
        std::vector<std::u16string> titles;
    } cases[] = {
        {{u"NOARTIST", u"Apple", u"NOTITLE"}, {u"Apple"}},
        {{u"NOARTIST", u"NOTITLE"}, {}},
    };
    for (const Case& c : cases) {
        Ref<CPoltFileInfoList> waveform;
        ASSERT_EQ(CPoltFileInfoList::Create(&waveform), S_OK);
        for (const char16_t* album : c.albums) {
            Ref<CPoltFileInfo> result(WaveformResult(*standin, album, 1, 0x3310));
            waveform->AddFileInfo(result);
        }
        Ref<IPoltFileInfoList> candidates;
        EXPECT_EQ(BuildWaveformResultInfos(waveform, &candidates), S_OK);
        EXPECT_EQ(candidateTitles(candidates), c.titles);
    }

    // "Apple" twice, then 21 other pairs: the tally is full at "Tamarind", and "Ugli" ends the vote.
    Ref<CPoltFileInfoList> waveform;
    ASSERT_EQ(CPoltFileInfoList::Create(&waveform), S_OK);
    // Both results fall on the same pair and take up one place in the tally, which leaves room for
    // 19 further pairs.
    for (const char16_t* album : {u"Apple", u"Apple"}) {
        Ref<CPoltFileInfo> result(WaveformResult(*standin, album, 1, 0x3310));
        waveform->AddFileInfo(result);
    }
    // Counting starts at 1 because "Apple" has already been added. With the two "Apple" results
    // this makes 23 results for 22 distinct pairs.
    for (size_t k = 1; k < std::size(fruits); ++k) {
        Ref<CPoltFileInfo> result(WaveformResult(*standin, fruits[k], 1, 0x3310));
        waveform->AddFileInfo(result);
    }
    Ref<IPoltFileInfoList> candidates;
    ASSERT_EQ(BuildWaveformResultInfos(waveform, &candidates), S_OK);
    std::vector<std::u16string> titles = candidateTitles(candidates);
    // The tally holds 20 distinct pairs. "Tamarind" is the 20th, so "Ugli" as the 21st and
    // "Vanilla" as the 22nd must both be absent, while "Apple" leads with its two votes.
    ASSERT_EQ(titles.size(), 20u);
    EXPECT_EQ(titles[0], u"Apple");
    EXPECT_EQ(std::count(titles.begin(), titles.end(), u"Vanilla") + std::count(titles.begin(), titles.end(), u"Ugli"),
              0)
        << "pairs after the tally filled are not counted";
}

TEST_F(FreeFunctions, BuildWaveformResultInfosHandsOutTheListEvenOnFailure) {
    Ref<CPoltFileInfoList> empty;
    ASSERT_EQ(CPoltFileInfoList::Create(&empty), S_OK);
    Ref<IPoltFileInfoList> candidates;
    // An input list without items is a failure, yet the output is still set to an empty list. The
    // caller therefore owns a list to release even when the code reports an error.
    EXPECT_TRUE(FAILED(BuildWaveformResultInfos(empty, &candidates)));
    ASSERT_NE(candidates.p, nullptr);
    // Starting at -1 makes sure that the 0 checked below was written by get_Count.
    LONG n = -1;
    candidates->get_Count(&n);
    EXPECT_EQ(n, 0);

    Ref<IPoltFileInfoList> none;
    // A null input is the exception: the call fails and hands out no list.
    EXPECT_EQ(BuildWaveformResultInfos(nullptr, &none), E_FAIL);
    EXPECT_EQ(none.p, nullptr);
}

}  // namespace
