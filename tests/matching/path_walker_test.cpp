// The user name is read once per process by the first walker: this binary sets USERNAME before any.
#include "matching/path_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_component.h"
#include "matching/string_helpers.h"
#include "platform/misc.h"
#include "platform/text.h"

namespace {

// GoogleTest runs SetUp before the first test, and so before a walker built in a test body. A
// walker built as a global object would come earlier and read the real user name.
class UserNameEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetEnvironmentVariableA("USERNAME", "Ann"); }
};
// Registered while globals are initialised, ahead of the test run. GoogleTest takes over the
// object and deletes it, so nothing here may do so.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UserNameEnvironment);

// The folders are listed outermost first, as NextFolder gives them.
struct WalkCase {
    const char16_t* path;
    std::vector<std::u16string> folders;
    const char16_t* shortPath;  // from a fresh walker
};

// No row gives more than two folders, and they are the ones nearest the file:
// /home/bob/Music/Artist/Album gives Artist and Album. An ignored folder is not made up for by one
// further up, so /data/Annie Lennox/Diva gives Diva alone. The short path keeps the separator
// style of the input, and mixed separators come out as backslashes.
const WalkCase kWalkCases[] = {
    {u"C:\\Music\\Artist\\Album\\01 Song.mp3", {u"Artist", u"Album"}, u"Artist\\Album\\01 Song.mp3"},
    {u"/home/bob/Music/Artist/Album/01 Song.mp3", {u"Artist", u"Album"}, u"Artist/Album/01 Song.mp3"},
    {u"C:\\Documents and Settings\\Ann\\My Documents\\My Music\\Album\\x.mp3", {u"Album"}, u"Album\\x.mp3"},
    {u"\\\\server\\share\\a\\b\\c.mp3", {u"a", u"b"}, u"a\\b\\c.mp3"},
    {u"song.mp3", {}, u"song.mp3"},
    {u"/a/c.mp3", {u"a"}, u"a/c.mp3"},
    {u"\\a\\c.mp3", {u"a"}, u"a\\c.mp3"},
    {u"/x.mp3", {}, u"x.mp3"},            // a file at the root has no folders
    {u"C:\\x.mp3", {}, u"x.mp3"},
    {u"C:relative\\x.mp3", {u"relative"}, u"relative\\x.mp3"},
    {u"D:\\Music/Artist\\Album/x.mp3", {u"Artist", u"Album"}, u"Artist\\Album\\x.mp3"},  // mixed separators
    {u"/data/Annie Lennox/Diva/x.mp3", {u"Diva"}, u"Diva/x.mp3"},  // the user-name prefix rule
    {u"/data/my music/Album/x.mp3", {u"Album"}, u"Album/x.mp3"},    // ignored names ignore case
    {u"", {}, u""},
};

TEST(FolderPathWalker, PathShapes) {
    for (const WalkCase& c : kWalkCases) {
        CFolderPathWalker walker(c.path);
        std::vector<std::u16string> folders;
        while (const OLECHAR* f = walker.NextFolder()) folders.push_back(f);
        EXPECT_EQ(folders, c.folders) << platform::ToUtf8(c.path);
        // Asking again after the end must keep giving null rather than start over.
        EXPECT_EQ(walker.NextFolder(), nullptr);

        // The loop above has used up the first walker, and BuildShortPath writes only the folders
        // that are still to come, so a second one is needed.
        CFolderPathWalker fresh(c.path);
        OLECHAR buffer[1024] = {};
        fresh.BuildShortPath(buffer, 1024);
        EXPECT_EQ(std::u16string(buffer), c.shortPath) << platform::ToUtf8(c.path);
    }
}

TEST(FolderPathWalker, UsedUpWalkerGivesTheNameAloneAndBoundsHold) {
    CFolderPathWalker walker(u"C:\\Music\\Artist\\Album\\01 Song.mp3");
    // The empty body is intended: the calls are made only to move the walker past its last folder.
    while (walker.NextFolder()) {
    }
    OLECHAR buffer[1024];
    walker.BuildShortPath(buffer, 1024);
    EXPECT_EQ(std::u16string(buffer), u"01 Song.mp3");

    CFolderPathWalker small(u"C:\\Music\\Artist\\Album\\01 Song.mp3");
    // "Artist" and "\Album" are 6 units each, 12 together, and the terminator makes 13. A part
    // that does not fit is left out whole, never cut in the middle.
    OLECHAR tiny[12];
    small.BuildShortPath(tiny, 12);  // "Artist" fits, "\Album" does not, nor the name
    EXPECT_EQ(std::u16string(tiny), u"Artist");
    CFolderPathWalker(u"a\\b.mp3").BuildShortPath(nullptr, 10);  // nothing written, no crash
    // A null path behaves like an empty one: the result is an empty string, which overwrites the
    // name left in the buffer above.
    CFolderPathWalker(nullptr).BuildShortPath(buffer, 1024);
    EXPECT_EQ(buffer[0], 0);
}

TEST(FolderPathWalker, LongPathsAreCut) {
    std::u16string path = u"C:\\";
    // 300 times 7 units is 2100, about twice what the walker holds. The test does not say which
    // two folders come out, only that they stay within the bound.
    for (int i = 0; i < 300; ++i) path += u"folder\\";
    path += u"Artist\\Album\\x.mp3";
    CFolderPathWalker walker(path.c_str());
    std::vector<std::u16string> folders;
    while (const OLECHAR* f = walker.NextFolder()) folders.push_back(f);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_LE(folders[0].size() + folders[1].size(), 1023u);
}

// The two kinds of name differ in case handling: the user name must match exactly, so "ann" is not
// ignored, while fixed names such as My Documents match in any case. Both match as prefixes, so
// "Annals" is ignored too. Music is not on the list, so its absence from the kWalkCases results
// has nothing to do with this rule.
TEST(FolderPathWalker, UserNameIsIgnoredAsAPrefix) {
    EXPECT_TRUE(CFolderPathWalker::IsIgnoredFolder(u"Ann"));
    EXPECT_TRUE(CFolderPathWalker::IsIgnoredFolder(u"Annals"));
    EXPECT_FALSE(CFolderPathWalker::IsIgnoredFolder(u"ann"));
    EXPECT_TRUE(CFolderPathWalker::IsIgnoredFolder(u"MY DOCUMENTS old"));
    EXPECT_FALSE(CFolderPathWalker::IsIgnoredFolder(u"Music"));
}

// A null name and a null tag text are separate cases from empty ones; a tag with empty text is
// still passed to the function.
struct TrackCase {
    const char16_t* name;
    const char16_t* tagTrack;  // null: no tag
    LONG track;
};

// Neither "first number" nor "last number" describes the result: "01 - Song 2" gives 2, but "Track
// 12 of 13" gives 12. Longer numbers such as 1999 and 100 are passed over, and a name without an
// extension gives 0. Tag text wins when it starts with a number, so "7/12" gives 7; an empty or
// wordy tag falls back to the file name.
const TrackCase kTrackCases[] = {
    {u"01 - Song 2.mp3", nullptr, 2},
    {u"Artist - 1999 - 05 Title.mp3", nullptr, 5},
    {u"Track 12 of 13.mp3", nullptr, 12},
    {u"Intro.mp3", nullptr, 0},
    {u"Song 7", nullptr, 0},
    {u"C:\\Disc 2\\Intro.mp3", nullptr, 0},          // folders do not count
    {u"/music/Disc 2/Intro.mp3", nullptr, 0},
    {u"100 Bullets 3.mp3", nullptr, 3},
    {u"00 zero.mp3", nullptr, 0},
    {u"1.mp3", nullptr, 1},
    {u"x.mp3", u"7/12", 7},
    {u"05 x.mp3", u"", 5},
    {u"05 x.mp3", u"abc", 5},
    {nullptr, u"3", 3},
    {nullptr, nullptr, 0},
};

TEST(GetTrackNumber, TagTextThenFileName) {
    for (const TrackCase& c : kTrackCases) {
        fake::Ref<fake::Tag> tag;
        if (c.tagTrack) tag->TrackNumberText = c.tagTrack;
        // The tag object exists in every round but is handed over only when the row has tag text;
        // otherwise the function gets a null.
        EXPECT_EQ(GetTrackNumber(c.name, c.tagTrack ? tag.p : nullptr), c.track)
            << (c.name ? platform::ToUtf8(c.name) : "(null)");
    }
}

// Null sorts before text in CompareStrings but after everything in CompareStringsEmptyLast, so the
// two cannot stand in for each other. Capitals come before small letters where case counts, as A
// is 65 and a is 97.
TEST(StringHelpers, CompareStringsOrderNullsAndEmpties) {
    EXPECT_EQ(CompareStrings(nullptr, nullptr), 0);
    EXPECT_EQ(CompareStrings(nullptr, u"a"), -1);
    EXPECT_EQ(CompareStrings(u"a", nullptr), 1);
    EXPECT_EQ(CompareStrings(u"A", u"a"), -1);
    EXPECT_EQ(CompareStringsNoCase(u"A", u"a"), 0);
    EXPECT_EQ(CompareStringsNoCase(u"b", u"A"), 1);
    // b, A, empty, null sort as A, b, empty, null.
    std::vector<const OLECHAR*> items = {u"b", u"A", u"", nullptr};
    std::sort(items.begin(), items.end(),
              [](const OLECHAR* x, const OLECHAR* y) { return CompareStringsEmptyLast(x, y) < 0; });
    EXPECT_EQ(std::u16string(items[0]), u"A");
    EXPECT_EQ(std::u16string(items[1]), u"b");
    EXPECT_EQ(std::u16string(items[2]), u"");
    EXPECT_EQ(items[3], nullptr);
}

// Four units hold three of text and the terminator. A cut text still returns 0, so the return
// value does not tell a caller that something was lost; -1 stands for a null buffer or no room at
// all.
TEST(StringHelpers, FormatBounds) {
    char a[4];
    EXPECT_EQ(FormatA(a, sizeof(a), "%s", "abcdef"), 0);
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(FormatA(nullptr, 4, "x"), -1);
    EXPECT_EQ(FormatA(a, 0, "x"), -1);
    OLECHAR w[4];
    EXPECT_EQ(FormatW(w, 4, u"%ws", u"abcdef"), 0);
    EXPECT_EQ(std::u16string(w), u"abc");
    EXPECT_EQ(FormatW(w, 0, u"x"), -1);
}

TEST(StringHelpers, NormalizingWrappers) {
    BSTR s = SysAllocString(u"The Beatles");
    // The string is passed by address and may be a different one afterwards, so it is s as it
    // stands after the call that has to be freed.
    EXPECT_EQ(NormalizeBstr(&s), 0);
    EXPECT_EQ(std::u16string(s), u"beatle");
    SysFreeString(s);
    BSTR empty = SysAllocString(u"");
    BSTR before = empty;
    // An empty string counts as success and keeps its pointer, whereas one of blanks fails with
    // 28.
    EXPECT_EQ(NormalizeBstr(&empty), 0);
    EXPECT_EQ(empty, before);
    SysFreeString(empty);
    BSTR spaces = SysAllocString(u"   ");
    EXPECT_EQ(NormalizeBstr(&spaces), 28);
    EXPECT_EQ(std::u16string(spaces), u"   ");  // unchanged on failure
    SysFreeString(spaces);

    OLECHAR buffer[8] = u"keep";
    EXPECT_EQ(NormalizeTextToBuffer(u"  ", buffer, 8), 28);
    EXPECT_EQ(std::u16string(buffer), u"keep");
    // The key "sigur ros hopelandic" is cut to seven units and a terminator. Unlike
    // NormalizeTextWInto, this wrapper reports a cut text as 0.
    EXPECT_EQ(NormalizeTextToBuffer(u"Sigur R\u00f3s Hopelandic", buffer, 8), 0);
    EXPECT_EQ(std::u16string(buffer), u"sigur r");  // cut to the buffer
    EXPECT_EQ(NormalizeTextToBuffer(nullptr, buffer, 8), 0);
}

struct SplitCase {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
};

// The separator before the name belongs to neither part, so "/01.mp3" gives an empty folder just
// as the bare "01.mp3" does.
TEST(StringHelpers, SplitFolderAndName) {
    const SplitCase cases[] = {
        {u"C:\\Music\\Album\\01.mp3", u"C:\\Music\\Album", u"01.mp3"},
        {u"/music/album/01.mp3", u"/music/album", u"01.mp3"},
        {u"01.mp3", u"", u"01.mp3"},
        {u"/01.mp3", u"", u"01.mp3"},
    };
    for (const SplitCase& c : cases) {
        BSTR folder = nullptr, name = nullptr;
        ASSERT_EQ(SplitFolderAndName(c.path, &folder, &name), S_OK);
        // The folder may come back null or empty, and both mean that there is none; a u16string
        // cannot be built from null, hence the check.
        EXPECT_EQ(std::u16string(folder ? folder : u""), c.folder);
        EXPECT_EQ(std::u16string(name), c.name);
        SysFreeString(folder);
        SysFreeString(name);
    }
    BSTR folder = nullptr, name = nullptr;
    EXPECT_EQ(SplitFolderAndName(u"", &folder, &name), E_INVALIDARG);
    EXPECT_EQ(SplitFolderAndName(nullptr, &folder, &name), E_INVALIDARG);
    // A path longer than the buffer loses its folder rather than giving a wrong one.
    std::u16string longPath(300, u'a');
    longPath += u"\\x.mp3";
    ASSERT_EQ(SplitFolderAndName(longPath.c_str(), &folder, &name), S_OK);
    // SysStringLen gives 0 for a null string too, so either form of "no folder" passes.
    EXPECT_EQ(SysStringLen(folder), 0u);
    SysFreeString(folder);
    SysFreeString(name);
}

// The artist must match exactly, capitals included. The compilation mark is enough by itself,
// whatever the artist is.
TEST(StringHelpers, VariousArtists) {
    fake::Ref<fake::Disc> disc;
    EXPECT_FALSE(IsVariousArtists(nullptr));
    disc->artist = u"various artists";
    EXPECT_FALSE(IsVariousArtists(disc.p));
    disc->artist = u"Various Artists";
    EXPECT_TRUE(IsVariousArtists(disc.p));
    disc->artist = u"Someone";
    disc->compilation = 1;
    EXPECT_TRUE(IsVariousArtists(disc.p));
    EXPECT_FALSE(IsVariousArtistsOf(nullptr));
}

TEST(StringHelpers, TextBuffers) {
    OLECHAR* buffer = nullptr;
    ASSERT_NE(AllocTextBuffer(&buffer), nullptr);
    // The whole buffer is checked, not just its first unit, because an empty string would pass
    // with only that one cleared.
    for (size_t i = 0; i < kTextBufferChars; ++i) ASSERT_EQ(buffer[i], 0);
    FreeTextBuffer(&buffer);
    // Freeing goes through the caller's own pointer and clears it, so it is not left pointing at
    // released memory.
    EXPECT_EQ(buffer, nullptr);
}

}  // namespace
