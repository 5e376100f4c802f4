// Result records and lists built from the component's discs.
#include "engine/jobs/result_building.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/comptr.h"

#include "tests/engine/jobs/initialized_job.h"

namespace {

constexpr LONG kInputOptions = 0x3320;

class ResultBuilding : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        AddAlbum(u"AL", 10, u"12");  // "track_count" deliberately differs from the tracks held
        AddAlbum(u"NC", 10, u"");
        AddAlbum(u"OT", 10, u"10");
        ASSERT_EQ(CPoltFileInfo::Create(&input), S_OK);
        origTag.p = standin->NewTag();
        input->put_OrigTag(origTag);
        ASSERT_EQ(CPoltFileInfoList::Create(&waveform), S_OK);
        Ref<CPoltFileInfo> wfResult;
        CPoltFileInfo::Create(&wfResult);
        Ref<IPoltDisc> wfDisc(standin->MakeDisc(u"OT", 2, false));
        wfResult->put_Disc(wfDisc);
        waveform->AddFileInfo(wfResult);
        input->PutWFList(waveform);
        input->set_Options(kInputOptions);
    }

    Ref<CPoltFileInfo> input;
    Ref<IPoltTag> origTag;
    Ref<CPoltFileInfoList> waveform;
};

struct RecordView {
    std::u16string filename;
    platform::ComPtr<IPoltDisc> disc;
    LONG trackNum = -1, trackCount = -1, matchType = -1, poltCode = -1, fonolixCode = -1, options = -1;
    std::u16string tagTitle;
    platform::ComPtr<IPoltTag> origTag;
    platform::ComPtr<IPoltFileInfoList> wfList;
    bool hasTag = false;
};

RecordView View(IPoltFileInfo* record) {
    RecordView v;
    Bstr name;
    record->get_Filename(&name);
    v.filename = name.str();
    record->get_Disc(&v.disc);
    record->get_TrackNum(&v.trackNum);
    record->get_TrackCount(&v.trackCount);
    CPoltFileInfo* own = AsOwnFileInfo(record);
    FonolixMatchType type{};
    own->get_MatchType(&type);
    v.matchType = type;
    PoltFonolixMatchCode code{};
    record->get_FonolixMatchCode(&code);
    v.fonolixCode = code;
    own->get_POLTMatchCode(&v.poltCode);
    own->get_Options(&v.options);
    own->get_OrigTag(&v.origTag);
    own->GetWFList(&v.wfList);
    Ref<IPoltTag> tag;
    record->get_Tag(&tag);
    v.hasTag = tag.p != nullptr;
    if (tag.p) v.tagTitle = TagText(tag, &IPoltTag::get_Title);
    return v;
}

std::vector<RecordView> Records(IPoltFileInfoList* list) {
    std::vector<RecordView> out;
    LONG n = 0;
    list->get_Count(&n);
    for (LONG i = 1; i <= n; ++i) {
        Ref<IPoltFileInfo> record;
        list->GetFileInfo(i, &record);
        out.push_back(View(record));
    }
    return out;
}

LONG ListCode(IPoltFileInfoList* list) {
    LONG code = -1;
    list->GetListMatchCode(&code);
    return code;
}

void ExpectNoMatchRecord(const RecordView& r, const char16_t* filename) {
    EXPECT_EQ(r.filename, filename);
    EXPECT_EQ(r.matchType, MATCH_TYPE_NONE);
    EXPECT_EQ(r.fonolixCode, FONOLIX_MATCH_NONE);
    EXPECT_EQ(r.poltCode, 1);
    EXPECT_EQ(r.options, 0x3310) << "a new record, not a copy of the input";
    EXPECT_EQ(r.disc.Get(), nullptr);
    EXPECT_FALSE(r.hasTag);
    EXPECT_EQ(r.origTag.Get(), nullptr);
}

TEST_F(ResultBuilding, MakeResultFileInfoFillsTheRecordFromTheDiscUsed) {
    struct Case {
        const char16_t* album;
        bool wholeDisc;
        LONG useFullDisc;
        LONG trackCount;
        bool sameDisc;
        LONG discTracks;
    } cases[] = {
        {u"AL", false, 0, 12, true, 1},  // the service's disc as delivered, "track_count" read
        {u"NC", false, 0, 0, true, 1},   // empty "track_count"
        {u"AL", false, 1, 10, false, 10},
        {u"NC", false, 1, 10, false, 10},
        {u"AL", true, 1, 10, true, 10},  // a full disc is its own full disc
    };
    Bstr file(u"/music/a/04 T4.flac");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(c.album[0]) << c.wholeDisc << c.useFullDisc);
        Ref<IPoltDisc> disc(standin->MakeDisc(c.album, 4, c.wholeDisc));
        Ref<IPoltFileInfo> record;
        ASSERT_EQ(MakeResultFileInfo(*job, file.s, input, disc, &record, c.useFullDisc), S_OK);
        RecordView r = View(record);
        EXPECT_EQ(r.filename, file.str());
        EXPECT_EQ(r.disc.Get() == disc.p, c.sameDisc);
        EXPECT_EQ(TrackCountOf(r.disc.Get()), c.discTracks);
        EXPECT_EQ(r.trackNum, 4);
        EXPECT_EQ(r.trackCount, c.trackCount);
        EXPECT_EQ(r.matchType, MATCH_TYPE_UNKNOWN);
        EXPECT_EQ(r.tagTitle, u"T4");
        EXPECT_EQ(r.origTag.Get(), origTag.p);
        EXPECT_EQ(static_cast<void*>(r.wfList.Get()), static_cast<void*>(static_cast<IPoltFileInfoList*>(waveform.p)));
        EXPECT_EQ(r.options, kInputOptions);
        EXPECT_EQ(r.fonolixCode, FONOLIX_MATCH_NONE);
        EXPECT_EQ(r.poltCode, 1);
    }
}

TEST_F(ResultBuilding, MakeResultFileInfoBindsMediaFileTagsAndCopiesOnlyWhatTheInputHas) {
    Ref<IPoltDisc> disc(standin->MakeDisc(u"AL", 2, false));
    Ref<CPoltFileInfo> bare;
    ASSERT_EQ(CPoltFileInfo::Create(&bare), S_OK);
    Bstr file(u"C:\\Music\\song.Asf");
    Ref<IPoltFileInfo> record;
    ASSERT_EQ(MakeResultFileInfo(*job, file.s, bare, disc, &record, 0), S_OK);
    Ref<IPoltTag> tag;
    record->get_Tag(&tag);
    Ref<IPoltMediaTag> media;
    EXPECT_EQ(tag->QueryInterface(IPoltMediaTag::iid, reinterpret_cast<void**>(&media)), S_OK);
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Title), u"T2");
    RecordView r = View(record);
    EXPECT_EQ(r.origTag.Get(), nullptr);
    EXPECT_EQ(r.wfList.Get(), nullptr);
    EXPECT_EQ(r.options, 0x3310);
}

TEST_F(ResultBuilding, MakeResultFileInfoHandsOutNothingOnFailure) {
    Ref<IPoltDisc> partial(standin->MakeDisc(u"AL", 4, false)), unmatched(standin->MakeDisc(u"AL", 0, false));
    Bstr file(u"/music/x.mp3");
    Ref<IPoltFileInfo> record;
    EXPECT_EQ(MakeResultFileInfo(*job, file.s, input, nullptr, &record, 0), E_INVALIDARG);
    EXPECT_EQ(MakeResultFileInfo(*job, file.s, input, partial, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(MakeResultFileInfo(*job, file.s, nullptr, partial, &record, 0), E_INVALIDARG);
    EXPECT_TRUE(FAILED(MakeResultFileInfo(*job, file.s, input, unmatched, &record, 0))) << "no tag for track 0";
    EXPECT_EQ(record.p, nullptr);

    standin->Test()->SetFailure(STANDIN_GET_FULL_DISC, E_ACCESSDENIED, 1);
    EXPECT_EQ(MakeResultFileInfo(*job, file.s, input, partial, &record, 1), E_ACCESSDENIED);
    EXPECT_EQ(record.p, nullptr);
    standin->Test()->SetFailure(STANDIN_BUILD_TAG, E_OUTOFMEMORY, 1);
    EXPECT_EQ(MakeResultFileInfo(*job, file.s, input, partial, &record, 0), E_OUTOFMEMORY);
    EXPECT_EQ(record.p, nullptr);
}

TEST_F(ResultBuilding, DiscToResultListGivesOneRecordOrTheNoMatchRecord) {
    struct Case {
        const char16_t* album;  // null: no disc
        LONG matchedTrack;
        LONG listCode;
    } cases[] = {{u"AL", 4, LIST_MATCH_TRACK_SINGLE}, {nullptr, 0, LIST_MATCH_NONE}, {u"AL", 0, LIST_MATCH_NONE}};
    Bstr file(u"/music/b.ogg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matchedTrack);
        Ref<IPoltDisc> disc(c.album ? standin->MakeDisc(c.album, c.matchedTrack, false) : nullptr);
        Ref<IPoltFileInfoList> list;
        ASSERT_EQ(DiscToResultList(*job, file.s, input, disc, &list, POLT_LOOKUP_SINGLE, FONOLIX_MATCH_EXACT,
                                   MATCH_TYPE_WF, 0),
                  S_OK);
        EXPECT_EQ(ListCode(list), c.listCode);
        std::vector<RecordView> records = Records(list);
        ASSERT_EQ(records.size(), 1u);
        if (c.listCode == LIST_MATCH_NONE) {
            ExpectNoMatchRecord(records[0], u"/music/b.ogg");
            continue;
        }
        const RecordView& r = records[0];
        EXPECT_EQ(r.disc.Get(), disc.p);
        EXPECT_EQ(r.trackNum, 4);
        EXPECT_EQ(r.trackCount, 12);
        EXPECT_EQ(r.matchType, MATCH_TYPE_WF);
        EXPECT_EQ(r.poltCode, POLT_LOOKUP_SINGLE);
        EXPECT_EQ(r.fonolixCode, FONOLIX_MATCH_EXACT);
        EXPECT_EQ(r.tagTitle, u"T4");
        EXPECT_EQ(r.options, kInputOptions);
    }
    EXPECT_EQ(DiscToResultList(*job, file.s, input, nullptr, nullptr, 1, 0, MATCH_TYPE_WF, 0), E_POINTER);
}

TEST_F(ResultBuilding, DiscListToResultListStopsAtTheFirstDiscWithoutARecord) {
    Ref<IPoltDiscs> discs(Discs(u"AL:1 AL:2 AL:0 AL:4 AL:5"));
    Bstr file(u"/music/c.mp3");
    Ref<IPoltFileInfoList> list;
    ASSERT_EQ(DiscListToResultList(*job, file.s, input, discs, &list, POLT_LOOKUP_FUZZY_MULTI, FONOLIX_MATCH_FUZZY,
                                   MATCH_TYPE_WF, 0, 1),
              S_OK);
    EXPECT_EQ(ListCode(list), LIST_MATCH_TRACK_MULTIPLE);
    std::vector<RecordView> records = Records(list);
    ASSERT_EQ(records.size(), 2u);
    for (LONG k = 0; k < 2; ++k) {
        EXPECT_EQ(records[k].trackNum, k + 1);
        EXPECT_EQ(records[k].poltCode, POLT_LOOKUP_FUZZY_MULTI);
        EXPECT_EQ(records[k].fonolixCode, FONOLIX_MATCH_FUZZY);
        EXPECT_EQ(records[k].matchType, MATCH_TYPE_WF);
    }

    for (IPoltDiscs* none : {static_cast<IPoltDiscs*>(nullptr), Discs(u"AL:0")}) {
        Ref<IPoltDiscs> held(none);
        Ref<IPoltFileInfoList> empty;
        ASSERT_EQ(DiscListToResultList(*job, file.s, input, none, &empty, 1, 1, MATCH_TYPE_TXT, 0, 0), S_OK);
        EXPECT_EQ(ListCode(empty), LIST_MATCH_NONE);
        std::vector<RecordView> only = Records(empty);
        ASSERT_EQ(only.size(), 1u);
        ExpectNoMatchRecord(only[0], u"/music/c.mp3");
    }
    EXPECT_EQ(DiscListToResultList(*job, file.s, input, discs, nullptr, 1, 1, MATCH_TYPE_TXT, 0, 0), E_POINTER);
}

TEST_F(ResultBuilding, DiscListToResultListMarksAlbumLevelTextMatches) {
    // Three positions of one album in step, then a disc of another album.
    Ref<IPoltDiscs> discs(Discs(u"AL:3 AL:4 AL:5 OT:9"));
    struct Case {
        LONG matchType;
        LONG keepAlbumLevel;
        LONG types[4];
        LONG codes[4];
    } cases[] = {
        {MATCH_TYPE_TXT, 0, {12, 12, 12, 8}, {0, 0, 0, 1}},
        {MATCH_TYPE_TXT, 1, {12, 12, 12, 8}, {1, 1, 1, 1}},
        {MATCH_TYPE_TXT_HINT, 0, {12, 12, 12, 7}, {0, 0, 0, 1}},
        {MATCH_TYPE_WF, 0, {5, 5, 5, 5}, {0, 0, 0, 1}},
        {MATCH_TYPE_WF, 1, {5, 5, 5, 5}, {1, 1, 1, 1}},
    };
    Bstr file(u"/music/d.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.matchType << " keep " << c.keepAlbumLevel);
        Ref<IPoltFileInfoList> list;
        ASSERT_EQ(DiscListToResultList(*job, file.s, input, discs, &list, POLT_LOOKUP_EXACT_MULTI,
                                       FONOLIX_MATCH_EXACT, c.matchType, 0, c.keepAlbumLevel),
                  S_OK);
        EXPECT_EQ(ListCode(list), LIST_MATCH_TRACK_MULTIPLE);
        std::vector<RecordView> records = Records(list);
        ASSERT_EQ(records.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(records[k].matchType, c.types[k]) << k;
            EXPECT_EQ(records[k].fonolixCode, c.codes[k]) << k;
            EXPECT_EQ(records[k].poltCode, POLT_LOOKUP_EXACT_MULTI);
        }
    }
}

}  // namespace
