// The end of a single-result album run: which groups stay albums, how small groups dissolve into one-file
// results (identifying files placed only by association), and the early waveform lookups of untagged files.
#include "engine/jobs/small_albums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/jobs/untagged_lookups.h"
#include "results/fileinfolists.h"
#include "tests/engine/jobs/job_fixture.h"

using platform::BStr;
using platform::ComPtr;

namespace {

class SmallAlbums : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        AddAlbum(u"AL", 5, u"5");
        Bstr id(u"VA"), title(u"Hits"), artist(u"Various Artists"), rank(u""), count(u"5");
        standin->Test()->AddAlbum(id.s, title.s, artist.s, 1, rank.s, count.s);
        CPoltFileInfoList::Create(&input);
        CPoltFileInfoLists::Create(&albums);
        CPoltFileInfoLists::Create(&queries);
        albums->SetResultLists(queries.Get());
    }

    // File `name` of the input list (tagged "Band - T<track>" unless track is 0) with its query result:
    // one record on `album` of match type `type` and match code `code`.
    ComPtr<CPoltFileInfo> File(const char16_t* name, const char16_t* album, LONG track, LONG type,
                               LONG code = FONOLIX_MATCH_EXACT) {
        ComPtr<CPoltFileInfo> info = Record(name);
        if (track) {
            const std::string n = std::to_string(track);
            info->put_Tag(Tag(u"Band", (u"T" + std::u16string(n.begin(), n.end())).c_str(), u"AL").Get());
        }
        input->AddFileInfo(info.Get());
        ComPtr<CPoltFileInfo> result = Record(name);
        ComPtr<IPoltDisc> disc;
        disc.Attach(standin->MakeDisc(album, track ? track : 1, false));
        result->put_Disc(disc.Get());
        result->put_TrackNum(track ? track : 1);
        result->put_MatchType(type);
        result->put_FonolixMatchCode(static_cast<PoltFonolixMatchCode>(code));
        ComPtr<CPoltFileInfoList> query;
        CPoltFileInfoList::Create(&query);
        query->AddFileInfo(result.Get());
        queries->AddTrackIDResult(query.Get());
        return result;
    }

    // A group of the album collection holding `records`, with list code `code`.
    ComPtr<CPoltFileInfoList> Group(std::vector<ComPtr<CPoltFileInfo>> records, LONG code = LIST_MATCH_ALBUM_MULTIPLE) {
        ComPtr<CPoltFileInfoList> group;
        CPoltFileInfoList::Create(&group);
        for (auto& r : records) group->AddFileInfo(r.Get());
        group->SetListMatchCode(code);
        albums->AddFileInfoList(group.Get());
        return group;
    }

    // Each group of the final collection as "code:items" (items as Describe gives them).
    std::vector<std::string> Resolve(HRESULT expected = S_OK) {
        ComPtr<IPoltFileInfoLists> final;
        EXPECT_EQ(expected, ResolveSmallAlbumLists(*job, input.Get(), albums.Get(), &final, queries.Get(),
                                                   FONOLIX_RETURN_SINGLE | FONOLIX_GET_TAG_FROM_APP));
        std::vector<std::string> out;
        LONG n = 0;
        EXPECT_TRUE(final);
        if (final) final->get_Count(&n);
        for (LONG i = 1; i <= n; ++i) {
            ComPtr<IPoltFileInfoList> g;
            final->GetFileInfoList(i, &g);
            out.push_back(std::to_string(ListCode(g.Get())) + ":" + Describe(g.Get()));
        }
        return out;
    }

    ComPtr<CPoltFileInfoList> input;
    ComPtr<CPoltFileInfoLists> albums, queries;
};

TEST_F(SmallAlbums, EnoughFilesStayAnAlbumWithTheirAllCodesMadeExact) {
    Group({File(u"/m/1.mp3", u"AL", 1, MATCH_TYPE_TXT, FONOLIX_MATCH_ALL),
           File(u"/m/2.mp3", u"AL", 2, MATCH_TYPE_TXT, FONOLIX_MATCH_FUZZY),
           File(u"/m/3.mp3", u"AL", 3, MATCH_TYPE_TXT, FONOLIX_MATCH_ALL)});
    EXPECT_EQ((std::vector<std::string>{"3:AL#1/8/1/1 AL#2/8/1/2 AL#3/8/1/1"}), Resolve());
    EXPECT_EQ("A9 A9 A9", sink.JournalText());  // one status 9 per file of the group taken
}

TEST_F(SmallAlbums, CompilationNeedsFiveFiles) {
    std::vector<ComPtr<CPoltFileInfo>> records;
    for (LONG t = 1; t <= 4; ++t) {
        const std::string n = std::to_string(t);
        records.push_back(File((u"/m/v" + std::u16string(n.begin(), n.end()) + u".mp3").c_str(), u"VA", t,
                               MATCH_TYPE_WF));
    }
    Group(records);
    std::vector<std::string> groups = Resolve();
    ASSERT_EQ(4u, groups.size());
    for (const std::string& g : groups) EXPECT_EQ("5:", g.substr(0, 2));
}

TEST_F(SmallAlbums, ErrorGroupsStayAndEmptyCollectionsGiveAnEmptyAnswer) {
    EXPECT_TRUE(Resolve().empty());
    Group({}, LIST_MATCH_ALBUM_SINGLE);  // an empty group at the front is dropped, the loop ends
    Group({File(u"/m/e.mp3", u"AL", 4, MATCH_TYPE_NONE, FONOLIX_MATCH_ERROR)}, LIST_MATCH_ERROR);
    EXPECT_EQ((std::vector<std::string>{"1:AL#4/14/1/5"}), Resolve());
}

// A group of two: the queried file's best candidate becomes its one-file result; the file placed only by
// association is identified on its own, and one that nothing is found for gets a copy of its input record.
TEST_F(SmallAlbums, SmallGroupsDissolveIntoOneFileResults) {
    auto queried = File(u"/m/1.mp3", u"AL", 1, MATCH_TYPE_TXT);
    auto associated = File(u"/m/2.mp3", u"AL", 2, MATCH_TYPE_ALBUM_ASSOCIATED);
    auto unknown = File(u"/m/9.mp3", u"AL", 0, MATCH_TYPE_ALBUM_ASSOCIATED);
    Group({queried, associated});
    Group({unknown}, LIST_MATCH_NONE);
    std::vector<std::string> groups = Resolve();
    ASSERT_EQ(3u, groups.size());
    EXPECT_EQ("5:AL#1/8/1/2", groups[0]);
    EXPECT_EQ("5:AL#2/8/3/1", groups[1]);  // found by its own text lookup
    EXPECT_EQ("5:-/14/1/0", groups[2]);
}

// The identification of an associated file ends in the host's abort: that file gets a no-match result,
// the album found before it stays.
TEST_F(SmallAlbums, AFailedIdentificationGivesANoMatchResult) {
    Group({File(u"/m/1.mp3", u"AL", 1, MATCH_TYPE_TXT), File(u"/m/2.mp3", u"AL", 2, MATCH_TYPE_TXT),
           File(u"/m/3.mp3", u"AL", 3, MATCH_TYPE_TXT)});
    Group({File(u"/m/4.mp3", u"AL", 4, MATCH_TYPE_ALBUM_ASSOCIATED)}, LIST_MATCH_NONE);
    sink.abortAt = 3;  // after the album's three status-9 events: the file's first request
    std::vector<std::string> groups = Resolve();
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ("3:", groups[0].substr(0, 2));
    EXPECT_EQ("5:-/14/1/0", groups[1]);
}

class UntaggedLookups : public JobFixture {};

TEST_F(UntaggedLookups, OnlyFilesWithoutUsableTextAreLookedUp) {
    ComPtr<CPoltFileInfoList> list;
    CPoltFileInfoList::Create(&list);
    auto add = [&](const char16_t* name, ComPtr<IPoltTag> tag) {
        ComPtr<CPoltFileInfo> info = Record(name);
        if (tag) info->put_Tag(tag.Get());
        list->AddFileInfo(info.Get());
    };
    add(u"/m/id.mp3", Tag(u"", u"", u"", u"AL-1"));
    add(u"/m/both.mp3", Tag(u"Band", u"T1"));
    add(u"/m/artist only.mp3", Tag(u"Band", u""));
    add(u"/m/no tag.mp3", nullptr);  // no tag object: as untagged, not the end of the pass
    const LONG options = FONOLIX_RETURN_SINGLE;  // no sources: no prefetch thread, events in order
    auto state = std::make_shared<AlbumRunState>();
    EXPECT_EQ(S_OK, WaveformLookupUntaggedFiles(*job, list.Get(), options | FONOLIX_DISABLE_WF_QUERIES, state));
    EXPECT_EQ("", sink.JournalText());
    EXPECT_EQ(S_OK, WaveformLookupUntaggedFiles(*job, list.Get(), options, state));
    std::vector<std::string> journal = sink.Journal();
    EXPECT_EQ(2, std::count(journal.begin(), journal.end(), std::string("A11")));  // status 11, twice

    // An abort in the first announcement ends the pass before any lookup.
    sink.Clear();
    sink.abortAt = 0;
    EXPECT_EQ(E_ABORT, WaveformLookupUntaggedFiles(*job, list.Get(), options, state));
    journal = sink.Journal();
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), std::string("A11")));
    EXPECT_EQ(E_INVALIDARG, WaveformLookupUntaggedFiles(*job, nullptr, options, state));
}

}  // namespace
