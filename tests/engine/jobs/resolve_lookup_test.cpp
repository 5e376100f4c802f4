// ResolveLookup and CompareTrackToFile, early- and late-bound, against the stand-in's catalogue.
#include <gtest/gtest.h>

#include <string>

#include "engine/disc_choice.h"
#include "engine/jobs/resolve_lookup.h"
#include "tests/engine/jobs/initialized_job.h"

namespace {

class OlderLookup : public InitializedJob {
protected:
    void SetUp() override {
        InitializedJob::SetUp();
        Album(u"A", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall"}, u"3");
        Album(u"B", u"Blue Horizon", u"Alpha Band", {u"Morning Light", u"Evening Rain", u"Night Fall", u"Dawn",
                                                     u"Noon", u"Dusk"}, u"6");
        Album(u"C", u"Red Desert", u"Beta Group", {u"Sand Storm", u"Dune"}, u"2");
    }
    void Album(const char16_t* id, const char16_t* title, const char16_t* artist,
               std::initializer_list<const char16_t*> tracks, const char16_t* trackCount) {
        standin->AddAlbumTracks(id, title, artist, tracks, trackCount);
    }
    IPoltTag* Tag(const char16_t* artist, const char16_t* album, const char16_t* title) {
        IPoltTag* tag = standin->NewTag();
        SetTagText(tag, &IPoltTag::put_Artist, artist);
        SetTagText(tag, &IPoltTag::put_Album, album);
        SetTagText(tag, &IPoltTag::put_Title, title);
        return tag;
    }
    void FileTag(const char16_t* file, const char16_t* field, const char16_t* value) {
        Bstr f(file), n(field), v(value);
        standin->Test()->AddFileTag(f.s, n.s, v.s);
    }
    static std::u16string AlbumOf(IPoltDisc* disc) {
        Bstr id;
        if (disc) disc->get_IdText(&id);
        return id.str();
    }
};

TEST_F(OlderLookup, ResolveLookupByTrackCountAndFileNames) {
    Ref<IPoltDiscs> list(Discs(u"C:2 A:2 B:2"));
    Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Evening Rain"));
    struct Case {
        LONG trackCount, missing, extra;
        const char16_t* file;
        IPoltTag* tag;
        const char16_t* album;  // of the disc handed out; null: "Text hints failed"
    } cases[] = {
        {0, 0, 0, u"x.mp3", tag, u"A"},  // no count filter: the front one of equals
        {6, 0, 0, u"x.mp3", tag, u"B"},  // the album of six tracks
        {3, 0, 0, u"x.mp3", tag, u"A"},
        {4, 2, 0, u"x.mp3", tag, u"B"},  // two missing from six; three tracks are too few for four files
        {4, 0, 1, u"x.mp3", tag, u"A"},  // one file more than the album has
        {5, 1, 0, u"x.mp3", tag, u"B"},  // one file missing from six
        {4, 1, 0, u"x.mp3", tag, nullptr},
        {0, 0, 0, u"Beta Group\\Red Desert\\Dune.mp3", nullptr, u"C"},  // the file's name decides
        {0, 0, 0, u"Gamma\\Nowhere\\Something Else.mp3", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.trackCount << " missing " << c.missing << " extra " << c.extra);
        Bstr file(c.file);
        IPoltDiscLegacy* disc = nullptr;
        SetErrorInfo(0, nullptr);
        HRESULT hr = manager->ResolveLookup(list, c.trackCount, c.missing, c.extra, 0, file.s, c.tag, 0, &disc);
        Ref<IPoltDiscLegacy> held(disc);
        if (!c.album) {
            EXPECT_EQ(hr, POLTFonolix_TextHintsFailed);
            EXPECT_EQ(disc, nullptr);
            EXPECT_EQ(ErrorInfoText(), u"Text hints failed");
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(AlbumOf(disc), c.album);
        EXPECT_GE(TrackCountOf(disc), 2) << "the full disc is handed out";
    }
}

TEST_F(OlderLookup, ResolveLookupArgumentsAndTheFilesOwnTag) {
    Ref<IPoltDiscs> list(Discs(u"C:1 A:2"));
    IPoltDiscLegacy* disc = nullptr;
    Bstr empty(u""), file(u"/music/track.mp3");
    EXPECT_EQ(manager->ResolveLookup(nullptr, 0, 0, 0, 0, file.s, nullptr, 0, &disc), E_INVALIDARG);
    EXPECT_EQ(manager->ResolveLookup(list, 0, 0, 0, 0, file.s, nullptr, 0, nullptr), E_POINTER);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(manager->ResolveLookup(list, 0, 0, 0, 0, empty.s, nullptr, 0, &disc), POLTFonolix_NoTextAvailable);
    EXPECT_EQ(ErrorInfoText(), u"No text available");
    EXPECT_EQ(manager->ResolveLookup(list, 0, 0, 0, 0, nullptr, nullptr, 0, &disc), POLTFonolix_NoTextAvailable);
    EXPECT_EQ(disc, nullptr);

    // No tag given: the file's own tag, read through the manager, chooses.
    FileTag(u"/music/track.mp3", u"Artist", u"Beta Group");
    FileTag(u"/music/track.mp3", u"Album", u"Red Desert");
    FileTag(u"/music/track.mp3", u"Title", u"Sand Storm");
    ASSERT_EQ(manager->ResolveLookup(list, 0, 0, 0, 0, file.s, nullptr, 0, &disc), S_OK);
    Ref<IPoltDiscLegacy> held(disc);
    EXPECT_EQ(AlbumOf(disc), u"C");
}

TEST_F(OlderLookup, CompareTrackToFileScores) {
    Ref<IPoltDisc> full(standin->MakeDisc(u"A", 2, true));
    Ref<IPoltDiscLegacy> disc;
    ASSERT_EQ(full->QueryInterface(IPoltDiscLegacy::iid, reinterpret_cast<void**>(&disc)), S_OK);
    Ref<IPoltTag> exact(Tag(u"Alpha Band", u"Blue Horizon", u"Evening Rain"));
    Ref<IPoltTag> otherTitle(Tag(u"Alpha Band", u"Blue Horizon", u"Zzzzzzzzzzzz"));
    Ref<IPoltTag> oneMore(Tag(u"Alpha Band", u"Blue Horizon", u"Evening Rainx"));
    struct Case {
        const char16_t* file;
        IPoltTag* tag;
        LONG track;
        LONG score;
    } cases[] = {
        // The tag's three texts equal the disc's: distance 0.
        {u"x.mp3", exact, 2, 100},
        // Artist 0, album 0, title 100 (nothing in common): 100 / 3 = 33.
        {u"x.mp3", otherTitle, 2, 67},
        // One letter more than the title in 13: 7 away, 7 / 3 = 2.
        {u"x.mp3", oneMore, 2, 98},
        // No tag: the file text holds the artist, the album and the title, 10 each: 10.
        {u"Alpha Band\\Blue Horizon\\Evening Rain.mp3", nullptr, 2, 90},
        // ... and its number is the track scored: 10 closer.
        {u"Alpha Band\\Blue Horizon\\02 Evening Rain.mp3", nullptr, 2, 100},
    };
    for (const Case& c : cases) {
        Bstr file(c.file);
        LONG score = -1;
        ASSERT_EQ(manager->CompareTrackToFile(file.s, c.tag, disc, c.track, &score), S_OK) << c.track;
        EXPECT_EQ(score, c.score) << (&c - cases);
        LONG plain = -1;
        EXPECT_EQ(CompareTrackToFileNoTag(file.s, c.tag, disc, c.track, &plain), S_OK);
        EXPECT_EQ(plain, c.score);
    }
}

TEST_F(OlderLookup, CompareTrackToFileArgumentsAndTheFilesOwnTag) {
    Ref<IPoltDisc> full(standin->MakeDisc(u"A", 2, true));
    Ref<IPoltDiscLegacy> disc;
    ASSERT_EQ(full->QueryInterface(IPoltDiscLegacy::iid, reinterpret_cast<void**>(&disc)), S_OK);
    Bstr empty(u""), file(u"/music/song.mp3");
    LONG score = -1;
    EXPECT_EQ(manager->CompareTrackToFile(file.s, nullptr, nullptr, 2, &score), E_INVALIDARG);
    EXPECT_EQ(manager->CompareTrackToFile(file.s, nullptr, disc, 2, nullptr), E_POINTER);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(manager->CompareTrackToFile(empty.s, nullptr, disc, 2, &score), POLTFonolix_NoTextAvailable);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(ErrorInfoText(), u"No text available");
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(CompareTrackToFileNoTag(empty.s, nullptr, disc, 2, &score), POLTFonolix_NoTextAvailable);
    EXPECT_EQ(ErrorInfoText(), u"");

    FileTag(u"/music/song.mp3", u"Artist", u"Alpha Band");
    FileTag(u"/music/song.mp3", u"Album", u"Blue Horizon");
    FileTag(u"/music/song.mp3", u"Title", u"Evening Rain");
    ASSERT_EQ(manager->CompareTrackToFile(file.s, nullptr, disc, 2, &score), S_OK);
    EXPECT_EQ(score, 100);
    // Without the file's own tag only its name speaks: nothing of the disc is in "song".
    ASSERT_EQ(CompareTrackToFileNoTag(file.s, nullptr, disc, 2, &score), S_OK);
    EXPECT_LT(score, 50);
}

TEST_F(OlderLookup, LateBoundResolveAndCompare) {
    Ref<IPoltDiscs> list(Discs(u"C:1 A:2"));
    Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Evening Rain"));
    Bstr file(u"x.mp3");
    // Arguments last first.
    VARIANT resolveArgs[8];
    for (VARIANT& v : resolveArgs) VariantInit(&v);
    resolveArgs[7].vt = VT_DISPATCH, resolveArgs[7].pdispVal = list;
    resolveArgs[6].vt = VT_I4, resolveArgs[6].lVal = 0;
    resolveArgs[5].vt = VT_I4, resolveArgs[5].lVal = 0;
    resolveArgs[4].vt = VT_I4, resolveArgs[4].lVal = 0;
    resolveArgs[3].vt = VT_I4, resolveArgs[3].lVal = 0;
    resolveArgs[2].vt = VT_BSTR, resolveArgs[2].bstrVal = file.s;
    resolveArgs[1].vt = VT_DISPATCH, resolveArgs[1].pdispVal = tag;
    resolveArgs[0].vt = VT_I4, resolveArgs[0].lVal = 0;
    DISPPARAMS params{resolveArgs, nullptr, 8, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(manager->Invoke(DISPID_MANAGER_RESOLVELOOKUP, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                              nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    Ref<IPoltDisc> chosen;
    ASSERT_EQ(result.pdispVal->QueryInterface(IPoltDisc::iid, reinterpret_cast<void**>(&chosen)), S_OK);
    EXPECT_EQ(AlbumOf(chosen), u"A");

    VARIANT compareArgs[4];
    for (VARIANT& v : compareArgs) VariantInit(&v);
    compareArgs[3].vt = VT_BSTR, compareArgs[3].bstrVal = file.s;
    compareArgs[2].vt = VT_DISPATCH, compareArgs[2].pdispVal = tag;
    compareArgs[1].vt = VT_DISPATCH, compareArgs[1].pdispVal = result.pdispVal;
    compareArgs[0].vt = VT_I4, compareArgs[0].lVal = 2;
    DISPPARAMS compareParams{compareArgs, nullptr, 4, 0};
    VARIANT score;
    VariantInit(&score);
    ASSERT_EQ(manager->Invoke(DISPID_MANAGER_COMPARETRACKTOFILE, IID_NULL, 0, DISPATCH_METHOD, &compareParams, &score,
                              nullptr, nullptr),
              S_OK);
    EXPECT_EQ(score.vt, VT_I4);
    EXPECT_EQ(score.lVal, 100);
    VariantClear(&result);

    // A failure comes back through Invoke with its error information.
    Bstr empty(u"");
    compareArgs[3].bstrVal = empty.s;
    compareArgs[2].pdispVal = nullptr;
    compareArgs[1].pdispVal = chosen;
    SetErrorInfo(0, nullptr);
    EXCEPINFO excep{};
    EXPECT_EQ(manager->Invoke(DISPID_MANAGER_COMPARETRACKTOFILE, IID_NULL, 0, DISPATCH_METHOD, &compareParams, &score,
                              &excep, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, POLTFonolix_NoTextAvailable);
    EXPECT_EQ(TakeExceptionText(&excep), u"No text available");
    EXPECT_EQ(manager->Invoke(DISPID_MANAGER_COMPARETRACKTOFILE, IID_NULL, 0, DISPATCH_METHOD, &compareParams, &score,
                              nullptr, nullptr),
              POLTFonolix_NoTextAvailable);
}

TEST_F(OlderLookup, DiscInBothListsAndInAList) {
    Ref<IPoltDiscs> a(Discs(u"C:1 A:3 B:3")), b(Discs(u"B:1 A:3")), none(Discs(u"C:2")), empty(Discs(u""));
    Ref<IPoltTag> tag(Tag(u"Alpha Band", u"Blue Horizon", u"Night Fall"));
    Ref<IPoltDisc> disc;
    ASSERT_EQ(SelectDiscInBothLists(manager, u"x.mp3", tag, a, b, &disc), S_OK);
    EXPECT_EQ(AlbumOf(disc), u"A");  // A and B are in both; the first of equal distances
    EXPECT_GE(TrackCountOf(disc), 2);
    EXPECT_EQ(SelectDiscInBothLists(manager, u"x.mp3", tag, a, empty, &disc), S_OK);
    EXPECT_EQ(disc.p, nullptr);
    EXPECT_EQ(SelectDiscInBothLists(manager, u"x.mp3", tag, empty, b, &disc), E_FAIL);
    EXPECT_EQ(SelectDiscInBothLists(manager, u"x.mp3", tag, b, none, &disc), E_FAIL);
    EXPECT_EQ(SelectDiscInBothLists(manager, u"x.mp3", tag, nullptr, b, &disc), E_INVALIDARG);

    Ref<IPoltDisc> member(standin->MakeDisc(u"B", 4, false)), stranger(standin->MakeDisc(u"C", 1, false));
    EXPECT_TRUE(IsDiscInDiscList(member, a));
    EXPECT_FALSE(IsDiscInDiscList(stranger, b));
    EXPECT_FALSE(IsDiscInDiscList(nullptr, a));
    EXPECT_FALSE(IsDiscInDiscList(member, nullptr));
}

}  // namespace
