/*
 * Checks Win32-style file search and attribute lookup against a real temporary folder. The fixture
 * creates names that differ in case, dots and non-ASCII letters, plus one directory. FindAll runs
 * a complete search and sorts the result, so expected lists do not depend on the order in which
 * the file system returns entries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/filefind.h"
#include "platform/misc.h"
#include "platform/text.h"
#include "tests/support/fixtures.h"

namespace {

std::vector<std::string> FindAll(const std::u16string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(platform::ToUtf8(data.cFileName));
    } while (FindNextFileW(h, &data));
    // Tells a normal end from a failure midway; it is read before FindClose, which could change
    // the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // Sorts by byte value: '.' comes before letters, upper case before lower case, and the
    // accented name after all ASCII ones.
    std::sort(names.begin(), names.end());
    return names;
}

class FileFind : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.mp3", "b.MP3", "ab.mp3", "c.wav", "song.mp3.txt", "noext", "\xC3\xA9t\xC3\xA9.mp3"})
            dir_.Write(name, "x");
        // A directory whose name looks like a file, to show that patterns match directories as
        // well.
        mkdir(dir_.File("sub.mp3").c_str(), 0755);
    }
    std::u16string Pattern(const char16_t* tail, char16_t sep = u'/') const {
        return platform::ToUtf16(dir_.Path()) + sep + tail;
    }
    testutil::TempDir dir_;
};

TEST_F(FileFind, Patterns) {
    using V = std::vector<std::string>;
    struct Case {
        const char16_t* pattern;
        V expected;
    } cases[] = {
        {u"*.mp3", V{"a.mp3", "ab.mp3", "b.MP3", "sub.mp3", "\xC3\xA9t\xC3\xA9.mp3"}},
        {u"?.mp3", V{"a.mp3", "b.MP3"}},
        {u"a*", V{"a.mp3", "ab.mp3"}},
        {u"*.TXT", V{"song.mp3.txt"}},
        {u"c.wav", V{"c.wav"}},
        {u"\u00C9T\u00C9.mp3", V{"\xC3\xA9t\xC3\xA9.mp3"}},  // case-insensitive beyond ASCII
        {u"*.flac", V{}},
        {u"??", V{".."}},
        {u"c.*", V{"c.wav"}},
        {u"*.*", V{".", "..", "a.mp3", "ab.mp3", "b.MP3", "c.wav", "noext", "song.mp3.txt", "sub.mp3",
                   "\xC3\xA9t\xC3\xA9.mp3"}},
        {u"noext.*", V{"noext"}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindAll(Pattern(c.pattern)), c.expected) << "case " << (&c - cases);
    EXPECT_EQ(FindAll(Pattern(u"*.wav", u'\\')), V{"c.wav"});  // "%s\*.%s" as the system builds it
}

TEST_F(FileFind, EntryDataAndFailures) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(Pattern(u"sub.*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileW(Pattern(u"c.wav").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Every file of the fixture holds the single byte "x".
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_EQ(FindFirstFileW(Pattern(u"*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing folder is reported differently from a folder in which nothing matches.
    EXPECT_EQ(FindFirstFileW(u"/nonexistent/dir/*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(uintptr_t{0x10})));
}

TEST_F(FileFind, Attributes) {
    EXPECT_EQ(GetFileAttributesW(platform::ToUtf16(dir_.Path()).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
    DWORD file = GetFileAttributesW(Pattern(u"a.mp3").c_str());
    // This value has all bits set, so without the check a failed lookup would look like a
    // directory.
    ASSERT_NE(file, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(file & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(Pattern(u"missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
