// Joining the answers of consecutive files into albums: full discs shared by pairs of candidates, the
// association of the other files by local scoring, and the per-file lists of the accepted albums.
#include "engine/jobs/album_combine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jobs/album_association.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "results/fileinfolists.h"
#include "tests/engine/jobs/initialized_job.h"

// Writes the cached score directly, under the record's own lock. The test of the accepted albums
// needs exact averages such as 95 or 75 from records that have neither tag nor disc.
struct CPoltFileInfoTestAccess {
    static void SetScore(CPoltFileInfo* r, LONG score) {
        std::lock_guard<std::recursive_mutex> g(r->lock_);
        r->scoreCache_ = score;
    }
};

namespace {

using platform::BStr;
using platform::ComPtr;

// Track n of an album has the title at index n - 1, so the ten entries limit an album to ten
// tracks. Albums X, Y and S all start from the first title and differ in album title and length.
const char16_t* const kTitles[] = {u"Morning Glory Road", u"Silver Lake Shuffle", u"Northern Winter Lights",
                                   u"Paper Boats Drifting", u"Copper Kettle Blues", u"Harbour Wall Serenade",
                                   u"Lantern Festival Night", u"Quiet Orchard Morning", u"Thunder Over Meadows",
                                   u"Velvet Midnight Train"};

class AlbumCombine : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        AddTitledAlbum(u"X", u"Harbour Songs", 10);
        AddTitledAlbum(u"Y", u"Other Places", 3);
        AddTitledAlbum(u"S", u"Lonely Single", 1);
    }

    // Track ids are the album id and the number from 1, such as "X-3". The tracks get an empty
    // artist, so the artist stands on the album alone.
    void AddTitledAlbum(const char16_t* id, const char16_t* title, int tracks) {
        // The digits are plain ASCII, so copying them char by char into a UTF-16 string is a
        // correct conversion.
        const std::string n = std::to_string(tracks);
        Bstr bid(id), btitle(title), artist(u"The Harbour Band"), rank(u""), count(std::u16string(n.begin(), n.end()).c_str());
        standin->Test()->AddAlbum(bid.s, btitle.s, artist.s, 0, rank.s, count.s);
        for (int t = 0; t < tracks; ++t) {
            const std::string k = std::to_string(t + 1);
            const std::u16string trackId = std::u16string(id) + u"-" + std::u16string(k.begin(), k.end());
            Bstr tid(trackId.c_str()), ttitle(kTitles[t]), none(u""), sig(u"");
            standin->Test()->AddTrack(bid.s, tid.s, ttitle.s, none.s, sig.s);
        }
    }

    // With full the disc lists the whole album, otherwise just the one track. Track 0 is used for
    // an album disc that has no matched track yet.
    ComPtr<IPoltDisc> DiscOf(const char16_t* album, LONG track, bool full) {
        ComPtr<IPoltDisc> disc;
        // MakeDisc hands over a reference, and Attach takes it without adding another.
        disc.Attach(standin->MakeDisc(album, track, full));
        return disc;
    }

    // An input file whose tag names track `track` of album X (0: a title that fits nothing).
    ComPtr<CPoltFileInfo> InputFile(int number, LONG track) {
        ComPtr<CPoltFileInfo> info;
        CPoltFileInfo::Create(&info);
        const std::string n = std::to_string(number);
        // The names run "/music/file1.mp3", "/music/file2.mp3" and so on; the association test
        // reads the number back from them.
        info->put_Filename(BStr(u"/music/file" + std::u16string(n.begin(), n.end()) + u".mp3").Get());
        // Each TagFor call makes a new tag, so Tag and OrigTag are separate objects with equal
        // texts.
        info->put_Tag(TagFor(track).Get());
        info->put_OrigTag(TagFor(track).Get());
        return info;
    }

    // A tag naming track `track` of album X (0: texts that fit nothing).
    ComPtr<IPoltTag> TagFor(LONG track) {
        ComPtr<IPoltTag> tag;
        tag.Attach(standin->NewTag());
        // track must lie in 0 to 10. Track 3, for example, takes the title at index 2, together
        // with the artist and album of X.
        SetTagText(tag.Get(), &IPoltTag::put_Title, track ? kTitles[track - 1] : u"Zygomatic Quartz Xylophone");
        SetTagText(tag.Get(), &IPoltTag::put_Artist, track ? u"The Harbour Band" : u"Nobody Known");
        SetTagText(tag.Get(), &IPoltTag::put_Album, track ? u"Harbour Songs" : u"Unheard Of");
        return tag;
    }

    static ComPtr<CPoltFileInfoList> ListOf(const std::vector<ComPtr<CPoltFileInfo>>& files) {
        ComPtr<CPoltFileInfoList> list;
        CPoltFileInfoList::Create(&list);
        // The order of the vector becomes the 1-based file position that the combining functions
        // take as an index.
        for (const auto& f : files) list->AddFileInfo(f.Get());
        return list;
    }

    // A query result of file `name`: one candidate per (album, track), with scores fixed unless -1.
    ComPtr<CPoltFileInfoList> QueryResult(const char16_t* name, std::vector<std::pair<const char16_t*, LONG>> discs,
                                          bool full = false) {
        ComPtr<CPoltFileInfoList> list;
        CPoltFileInfoList::Create(&list);
        for (auto& [album, track] : discs) {
            ComPtr<CPoltFileInfo> r;
            CPoltFileInfo::Create(&r);
            r->put_Filename(BStr(name).Get());
            r->put_Disc(DiscOf(album, track, full).Get());
            // The track number repeats the matched track of the disc, so record and disc agree
            // before any combining.
            r->put_TrackNum(track);
            r->put_MatchType(MATCH_TYPE_TXT);
            r->put_OrigTag(TagFor(track).Get());
            list->AddFileInfo(r.Get());
        }
        return list;
    }

    static std::vector<std::u16string> Names(IPoltFileInfoList* list) {
        std::vector<std::u16string> out;
        LONG n = 0;
        list->get_Count(&n);
        for (LONG i = 1; i <= n; ++i) {
            BStr name;
            // List positions start at 1, and fields that are not wanted are passed as null.
            list->GetFileInfoFields(i, name.Out(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            out.emplace_back(name.View());
        }
        return out;
    }

    // Several tests fetch the disc before and after a call and compare the pointers, to see
    // whether the call replaced it in the record.
    static ComPtr<IPoltDisc> DiscAt(IPoltFileInfoList* list, LONG i) {
        ComPtr<IPoltDisc> disc;
        list->GetFileInfoFields(i, nullptr, nullptr, nullptr, nullptr, nullptr, &disc, nullptr);
        return disc;
    }
};

// One full disc is enough to serve both candidates. With d full at track 2 and e single at track
// 5, d comes back as it is, while e is replaced by a ten-track disc that still has 5 as its
// matched track. When neither is full, the call succeeds without writing a pair of discs.
TEST_F(AlbumCombine, SharingOneFullDiscBetweenTwoCandidates) {
    struct Case {
        const char* name;
        bool dFull, eFull;
        bool written;
        bool dKept, eKept;  // the output is the input disc itself
    } cases[] = {
        {"both full", true, true, true, true, true},
        {"only the first full", true, false, true, true, false},
        {"only the second full", false, true, true, false, true},
        {"neither full", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = DiscOf(u"X", 2, c.dFull);
        auto e = DiscOf(u"X", 5, c.eFull);
        ComPtr<IPoltDisc> dOut, eOut;
        ASSERT_EQ(S_OK, ShareFullDisc(d.Get(), e.Get(), &dOut, &eOut));
        EXPECT_EQ(c.written, dOut && eOut);
        // Without a pair there is nothing to look into, and the checks below need both discs.
        if (!c.written) continue;
        EXPECT_EQ(c.dKept, dOut.Get() == d.Get());
        EXPECT_EQ(c.eKept, eOut.Get() == e.Get());
        EXPECT_EQ(2, MatchedTrackOf(dOut.Get()));
        EXPECT_EQ(5, MatchedTrackOf(eOut.Get()));
        EXPECT_EQ(10, TrackCountOf(dOut.Get()));
        EXPECT_EQ(10, TrackCountOf(eOut.Get()));
    }
    ComPtr<IPoltDisc> out;
    auto d = DiscOf(u"X", 2, true);
    // A missing input disc and a missing output pointer give different error codes.
    EXPECT_EQ(E_INVALIDARG, ShareFullDisc(nullptr, d.Get(), &out, &out));
    EXPECT_EQ(E_POINTER, ShareFullDisc(d.Get(), d.Get(), nullptr, &out));
}

TEST_F(AlbumCombine, FullDiscFetchedForTwoSingleTrackDiscs) {
    auto d = DiscOf(u"X", 2, false);
    auto e = DiscOf(u"X", 5, false);
    ComPtr<IPoltDisc> dOut, eOut;
    // Neither disc is full, which ShareFullDisc alone leaves unsolved, so the full album has to
    // come from the service through the job.
    ASSERT_EQ(S_OK, EnsureFullDiscPair(*job, d.Get(), e.Get(), &dOut, &eOut));
    EXPECT_EQ(10, TrackCountOf(dOut.Get()));
    EXPECT_EQ(10, TrackCountOf(eOut.Get()));
    // The matched track is kept on the disc. One object for both files would therefore give them
    // the same track, so each needs its own copy of the full album: 2 for the first, 5 for the
    // second.
    EXPECT_NE(dOut.Get(), eOut.Get());
    EXPECT_EQ(5, MatchedTrackOf(eOut.Get()));
}

// An album of one track has no full disc: the later file must not get the earlier file's track.
TEST_F(AlbumCombine, NoFullDiscLeavesThePairAlone) {
    auto d = DiscOf(u"S", 1, false);
    auto e = DiscOf(u"S", 1, false);
    ComPtr<IPoltDisc> dOut, eOut;
    // S_FALSE is a success code, so FAILED does not catch it. A caller has to test for it, or look
    // at the outputs, before using the discs.
    EXPECT_EQ(S_FALSE, EnsureFullDiscPair(*job, d.Get(), e.Get(), &dOut, &eOut));
    EXPECT_FALSE(dOut);
    EXPECT_FALSE(eOut);

    auto queries = ComPtr<CPoltFileInfoLists>();
    CPoltFileInfoLists::Create(&queries);
    // Both files claim track 1 of the one-track album, which makes them a candidate pair by album
    // id.
    auto earlier = QueryResult(u"/music/file1.mp3", {{u"S", 1}});
    auto later = QueryResult(u"/music/file2.mp3", {{u"S", 1}});
    queries->AddTrackIDResult(earlier.Get());
    queries->AddTrackIDResult(later.Get());
    // Fetched before the call, so that the last check can show the later file still has this very
    // object.
    ComPtr<IPoltDisc> laterDisc = DiscAt(later.Get(), 1);
    auto input = ListOf({InputFile(1, 1), InputFile(2, 2)});
    ComPtr<IPoltFileInfoLists> associated;
    // A pair that cannot be completed is no error for the run: the call returns S_OK and hands out
    // no associated groups.
    EXPECT_EQ(S_OK, CombineAlbumQueryResults(*job, input.Get(), 2, queries.Get(), &associated));
    EXPECT_FALSE(associated);
    EXPECT_EQ(laterDisc.Get(), DiscAt(later.Get(), 1).Get());
}

TEST_F(AlbumCombine, PairsOfCandidatesOnOneAlbum) {
    auto queries = ComPtr<CPoltFileInfoLists>();
    CPoltFileInfoLists::Create(&queries);
    ComPtr<IPoltFileInfoLists> associated;
    // Files 1 and 2 get query results below. Files 3 and 4 have none and can enter the album only
    // through their tags.
    auto input = ListOf({InputFile(1, 1), InputFile(2, 2), InputFile(3, 3), InputFile(4, 0)});
    // One query result: nothing to combine.
    auto earlier = QueryResult(u"/music/file1.mp3", {{u"Y", 1}, {u"X", 1}});
    queries->AddTrackIDResult(earlier.Get());
    EXPECT_EQ(S_OK, CombineAlbumQueryResults(*job, input.Get(), 1, queries.Get(), &associated));
    EXPECT_FALSE(associated);

    auto later = QueryResult(u"/music/file2.mp3", {{u"X", 2}});
    queries->AddTrackIDResult(later.Get());
    // Kept for a pointer comparison: Y is named by the first file alone, so its disc must stay the
    // same object.
    ComPtr<IPoltDisc> yDisc = DiscAt(earlier.Get(), 1);
    ASSERT_EQ(S_OK, CombineAlbumQueryResults(*job, input.Get(), 2, queries.Get(), &associated));
    ASSERT_TRUE(associated);
    // Y's candidate is untouched; X's pair shares the fetched full disc, each with its own track.
    EXPECT_EQ(yDisc.Get(), DiscAt(earlier.Get(), 1).Get());
    // The new disc is put into the existing query result, in place of the single-track disc at
    // position 2.
    EXPECT_EQ(10, TrackCountOf(DiscAt(earlier.Get(), 2).Get()));
    EXPECT_EQ(1, MatchedTrackOf(DiscAt(earlier.Get(), 2).Get()));
    EXPECT_EQ(2, MatchedTrackOf(DiscAt(later.Get(), 1).Get()));
    // File 3 fits track 3 and is associated; file 4 fits nothing.
    std::vector<std::u16string> files;
    // Each group holds the candidate of one file. If there are fewer than three groups the loop
    // ends early, and the comparison of the names then shows which file is missing.
    for (LONG i = 1; i <= 3; ++i) {
        ComPtr<IPoltFileInfoList> g;
        if (FAILED(associated->GetFileInfoList(i, &g))) break;
        LONG code = 0;
        g->GetListMatchCode(&code);
        EXPECT_EQ(LIST_MATCH_ALBUM_SINGLE_ASSOCIATED, code);
        files.push_back(Names(g.Get())[0]);
    }
    EXPECT_EQ((std::vector<std::u16string>{u"/music/file1.mp3", u"/music/file2.mp3", u"/music/file3.mp3"}), files);
    LONG groups = 0;
    associated->get_Count(&groups);
    // A fourth group would mean that file 4, whose tag matches nothing, was taken in as well.
    EXPECT_EQ(3, groups);
}

// The visit starts one file before the index, runs to the end of the list and then takes up the
// files skipped at the front. Index 4 of ten files gives 3 to 10 and then 1 and 2.
TEST_F(AlbumCombine, AssociationVisitsFromTheFileBeforeAndStopsByItsLimits) {
    struct Case {
        const char* name;
        const char* fits;  // per input file: 'f' fits the album's track of the same number, 'm' fits nothing
        LONG index;
        // In the second case files 1 to 6 bring one hit, about 17 per cent, so files 7 and 8 are
        // not reached although their tags fit. In the third, 10 hits in 31 tries are about 32 per
        // cent, above the limit, so it is the row of misses that ends the visit before the last
        // file.
        std::vector<int> added;  // input positions associated, in order
    } cases[] = {
        {"order around index 4", "ffffffffff", 4, {3, 4, 5, 6, 7, 8, 9, 10, 1, 2}},
        {"under 30 per cent after six tries", "mfmmmmff", 2, {2}},
        {"twenty-one misses in a row", "ffffffffffmmmmmmmmmmmmmmmmmmmmmf", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ComPtr<CPoltFileInfo>> files;
        const std::string fits = c.fits;
        for (size_t i = 0; i < fits.size(); ++i)
            files.push_back(InputFile(static_cast<int>(i + 1), fits[i] == 'f' ? static_cast<LONG>(i % 10 + 1) : 0));
        auto input = ListOf(files);
        ComPtr<CPoltFileInfoList> album;
        CPoltFileInfoList::Create(&album);
        // Matched track 0: the disc stands for the album as a whole, and each file finds its own
        // track on it.
        auto disc = DiscOf(u"X", 0, true);
        ASSERT_EQ(S_OK, AssociateFilesWithAlbum(*job, input.Get(), c.index, disc.Get(), album.Get()));
        std::vector<int> added;
        for (const std::u16string& name : Names(album.Get())) {
            std::string digits;  // "/music/fileN.mp3"
            // "/music/file" has 11 characters, so the number starts at index 11 and ends at the
            // dot; "/music/file10.mp3" gives 10.
            for (size_t k = 11; k < name.size() && name[k] != u'.'; ++k) digits += static_cast<char>(name[k]);
            added.push_back(std::stoi(digits));
        }
        EXPECT_EQ(c.added, added);
    }
}

TEST_F(AlbumCombine, AssociatedResultCarriesTheAlbumAndSkipsPlacedAndUnnamedFiles) {
    auto unnamed = InputFile(9, 3);
    // The tag of this file fits track 3, so the missing name alone keeps it out of the album.
    unnamed->put_Filename(nullptr);
    auto input = ListOf({InputFile(1, 1), InputFile(2, 2), unnamed, InputFile(4, 4)});
    ComPtr<CPoltFileInfoList> album;
    CPoltFileInfoList::Create(&album);
    // This is a new record and not the one in the input list. File 1 is recognised by its file
    // name, not by the object.
    album->AddFileInfo(InputFile(1, 1).Get());  // file 1 is in the album already
    auto disc = DiscOf(u"X", 0, true);
    ASSERT_EQ(S_OK, AssociateFilesWithAlbum(*job, input.Get(), 2, disc.Get(), album.Get()));
    EXPECT_EQ((std::vector<std::u16string>{u"/music/file1.mp3", u"/music/file2.mp3", u"/music/file4.mp3"}),
              Names(album.Get()));
    ComPtr<IPoltFileInfo> result;
    // Position 1 is the record put in by hand, so position 2 is the first one the association
    // made.
    album->GetFileInfo(2, &result);
    CPoltFileInfo* own = AsOwnFileInfo(result.Get());
    FonolixMatchType type{};
    own->get_MatchType(&type);
    EXPECT_EQ(MATCH_TYPE_ALBUM_ASSOCIATED, type);
    PoltFonolixMatchCode code{};
    result->get_FonolixMatchCode(&code);
    EXPECT_EQ(FONOLIX_MATCH_EXACT, code);
    LONG polt = 0;
    own->get_POLTMatchCode(&polt);
    EXPECT_EQ(3, polt);
    ComPtr<IPoltDisc> resultDisc;
    result->get_Disc(&resultDisc);
    EXPECT_EQ(2, MatchedTrackOf(resultDisc.Get()));
    // The result carries a disc of its own, set to track 2. Writing the matched track into the
    // shared album disc would change it for each file that uses it.
    EXPECT_NE(disc.Get(), resultDisc.Get());
    // The input has four files, so index 5 is out of range.
    EXPECT_EQ(E_INVALIDARG, AssociateFilesWithAlbum(*job, input.Get(), 5, disc.Get(), album.Get()));
    EXPECT_EQ(E_INVALIDARG, AssociateFilesWithAlbum(*job, input.Get(), 2, nullptr, album.Get()));
}

TEST_F(AlbumCombine, AcceptedAlbumsBecomePerFileLists) {
    // Builds an album from file names and fixed scores, the two things this test varies.
    auto album = [](std::vector<std::pair<const char16_t*, LONG>> records) {
        ComPtr<CPoltFileInfoList> list;
        CPoltFileInfoList::Create(&list);
        for (auto& [name, score] : records) {
            ComPtr<CPoltFileInfo> r;
            CPoltFileInfo::Create(&r);
            r->put_Filename(BStr(name).Get());
            CPoltFileInfoTestAccess::SetScore(r.Get(), score);
            list->AddFileInfo(r.Get());
        }
        return list;
    };
    ComPtr<IPoltFileInfoLists> result;
    ComPtr<CPoltFileInfoLists> albums;
    CPoltFileInfoLists::Create(&albums);
    EXPECT_EQ(S_OK, BuildAssociatedAlbumLists(albums.Get(), &result));
    EXPECT_FALSE(result);  // no albums: untouched

    // A larger album of average 75 sorts first and ends the building: handed out, but empty.
    albums->AddFileInfoList(album({{u"a", 95}, {u"b", 95}, {u"c", 95}}).Get());
    // Size is compared before score: six files at 75 go ahead of three files at 95, although they
    // were added second. The better album is then never reached.
    albums->AddFileInfoList(album({{u"a", 75}, {u"b", 75}, {u"c", 75}, {u"d", 75}, {u"e", 75}, {u"f", 75}}).Get());
    ASSERT_EQ(S_OK, BuildAssociatedAlbumLists(albums.Get(), &result));
    ASSERT_TRUE(result);
    LONG n = -1;
    result->get_Count(&n);
    // A result that exists but is empty differs from the untouched pointer of the case without
    // albums, so a caller has to look at the count as well.
    EXPECT_EQ(0, n);

    // A file of two accepted albums: both candidates, the first album's at the head.
    CPoltFileInfoLists::Create(&albums);
    auto first = album({{u"a", 95}, {u"b", 95}, {u"c", 95}});
    auto second = album({{u"c", 85}, {u"d", 85}});
    // Added in the wrong order on purpose of the check: the album of three files must still be
    // handled before the album of two.
    albums->AddFileInfoList(second.Get());
    albums->AddFileInfoList(first.Get());
    result.Reset();
    ASSERT_EQ(S_OK, BuildAssociatedAlbumLists(albums.Get(), &result));
    result->get_Count(&n);
    // The albums hold five records but four different files, a, b, c and d, and each file gets one
    // list.
    EXPECT_EQ(4, n);
    ComPtr<IPoltFileInfoList> c;
    // The lists follow the files as they are first met, so a and b come before c, the one file in
    // both albums.
    result->GetFileInfoList(3, &c);
    ASSERT_TRUE(c);
    ComPtr<IPoltFileInfo> head, inFirst;
    c->GetFileInfo(1, &head);
    first->GetFileInfo(3, &inFirst);
    // The head is the very record of the first album, with score 95; the record with 85 follows as
    // the second candidate.
    EXPECT_EQ(inFirst.Get(), head.Get());
    EXPECT_EQ(2u, Names(c.Get()).size());
}

}  // namespace
