/*
 * Checks wide strings, number parsing, formatting, code page conversion and a few system calls
 * against fixed expected results. Most tests walk a local table and print the case index or input
 * on failure, so a failing row can be found. Some buffers are deliberately too small, which checks
 * truncation, terminator and returned length together. The tests share no objects, but errno, the
 * last error and the environment outlive a call, so a check of them must come before another call
 * can change them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/misc.h"
#include "platform/threads.h"
#include "platform/text.h"

namespace {

TEST(WideText, LengthCompareAndCopy) {
    EXPECT_EQ(WcsLen(u"abc"), 3u);
    EXPECT_EQ(WcsLen(nullptr), 0u);
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int ordinal;  // sign
        // Folding goes to lower case, which the '_' row shows: '_' (0x5F) sorts above 'A' (0x41)
        // but below 'a' (0x61), hence 1 and then -1. The last row treats null as an empty string.
        int folded;
    } cases[] = {
        {u"abc", u"abc", 0, 0},   {u"abc", u"ABC", 1, 0},  {u"a", u"ab", -1, -1},
        {u"_", u"A", 1, -1},      {u"\u00C4", u"\u00E4", -1, 0}, {nullptr, u"", 0, 0},
    };
    // Reduces a comparison result to -1, 0 or 1, so the table fixes only the direction and not the
    // magnitude.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(WcsCmp(c.a, c.b)), c.ordinal) << "case " << (&c - cases);
        EXPECT_EQ(sign(WcsICmp(c.a, c.b)), c.folded) << "case " << (&c - cases);
        EXPECT_EQ(sign(lstrcmpiW(c.a, c.b)), c.folded);
    }
    char16_t buf[4];
    EXPECT_EQ(WcsCopy(buf, 4, u"abcdef"), 6u);  // cut: result >= size
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(WcsCopy(buf, 4, u"ab"), 2u);
    // The buffer holds "ab", so one more unit fits before the terminator. The result is the length
    // the whole text would have had, 2 + 3 = 5.
    EXPECT_EQ(WcsAppend(buf, 4, u"xyz"), 5u);
    EXPECT_EQ(std::u16string(buf), u"abx");
    // The size counts the terminator, so 3 leaves room for two characters.
    EXPECT_EQ(std::u16string(lstrcpynW(buf, u"hello", 3)), u"he");
}

TEST(WideText, SearchAndCase) {
    const char16_t* s = u"a\\b\\c.mp3";
    // The separators stand at indexes 1 and 3, so searching from the end and from the start must
    // give different answers.
    EXPECT_EQ(WcsRChr(s, u'\\'), s + 3);
    EXPECT_EQ(WcsChr(s, u'\\'), s + 1);
    EXPECT_EQ(WcsStr(s, u"c.m"), s + 4);
    EXPECT_EQ(WcsStr(s, u"zz"), nullptr);
    char16_t text[] = u"\u00C9COLE Stra\u00DFe \u0130";
    WcsLwr(text);
    EXPECT_EQ(std::u16string(text), u"\u00E9cole stra\u00DFe i");  // simple mappings; U+0130 lowers to 'i'
    // When the pointer's value is a bare character, CharLowerW converts that character and returns
    // it in the pointer instead of reading a string.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t{u'Q'}))), uintptr_t{u'q'});
    // The capital of U+00FF lies outside Latin-1, so a mapping that stays within one byte would
    // fail here.
    EXPECT_EQ(WcToUpper(u'\u00FF'), u'\u0178');
    EXPECT_TRUE(WcIsAlpha(u'\u00E9'));
    EXPECT_FALSE(WcIsAlpha(u'3'));
    EXPECT_TRUE(WcIsSpace(u'\u00A0') || WcIsSpace(u'\u3000'));
}

TEST(WideText, NumberParsing) {
    struct Case {
        const char16_t* text;
        // Base 0 takes the base from the prefix: "0x1F" is hexadecimal 31 and "017" is octal 15.
        int base;
        LONG value;
        // Units consumed from the start of the text, with blanks and sign included: "  42abc" uses
        // 2 + 2 = 4. Text without digits uses 0, so the end pointer stays at the start.
        size_t used;
        bool range;
    } cases[] = {
        {u"  42abc", 10, 42, 4, false},
        {u"-17", 10, -17, 3, false},
        {u"+8", 10, 8, 2, false},
        {u"0x1F", 0, 31, 4, false},
        {u"017", 0, 15, 3, false},
        {u"ff", 16, 255, 2, false},
        {u"2147483647", 10, INT32_MAX, 10, false},
        {u"2147483648", 10, INT32_MAX, 10, true},
        {u"-2147483649", 10, INT32_MIN, 11, true},
        {u"abc", 10, 0, 0, false},
        {u"", 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        char16_t* end = nullptr;
        // Must be cleared for each row, or an ERANGE left by an overflowing row would fail the
        // next row that expects none.
        errno = 0;
        EXPECT_EQ(WcsToL(c.text, &end, c.base), c.value) << "case " << (&c - cases);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << "case " << (&c - cases);
        EXPECT_EQ(errno == ERANGE, c.range) << "case " << (&c - cases);
    }
    EXPECT_EQ(WcsToI(u" 12 "), 12);
    EXPECT_EQ(WcsToI(u"99999999999"), INT32_MAX);
    EXPECT_EQ(WcsToUL(u"4294967295", nullptr, 10), 4294967295u);
    // The minus sign wraps in 32 bits, so -1 becomes 2^32 - 1.
    EXPECT_EQ(WcsToUL(u"-1", nullptr, 10), 4294967295u);
    EXPECT_DOUBLE_EQ(WcsToD(u"2.5e3x", nullptr), 2500.0);
}

// In a wide format %s and %ws take char16_t text and %S takes narrow text, which is the Windows
// meaning.
TEST(Formatting, WindowsConversions) {
    char16_t buf[64];
    struct Case {
        // A plain function pointer, so the lambdas capture nothing and each row can pass its own
        // variadic arguments with their real types.
        int (*run)(char16_t*, size_t);
        const char16_t* expected;
    } cases[] = {
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%s|%ws|%S", u"wide", u"also", "narrow"); },
         u"wide|also|narrow"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%d %ld %u %x %X", -5, LONG{-6}, 7u, 255u, 255u); },
         u"-5 -6 7 ff FF"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%5d|%-4d|%03d", 42, 7, 9); }, u"   42|7   |009"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%I64d %lld", int64_t{-1} << 40, 5LL); },
         u"-1099511627776 5"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%.2s|%6s|%-3s|", u"abcdef", u"ab", u"x"); },
         u"ab|    ab|x  |"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%c%C%%", int{u'\u00E9'}, int{'z'}); }, u"\u00E9z%"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"%g %.3f", 0.5, 1.0 / 3); }, u"0.5 0.333"},
        {[](char16_t* b, size_t n) { return WcsFormat(b, n, u"[%s]", static_cast<const char16_t*>(nullptr)); },
         u"[(null)]"},
    };
    for (const Case& c : cases) {
        int n = c.run(buf, 64);
        EXPECT_EQ(std::u16string(buf), c.expected) << "case " << (&c - cases);
        // No row fills the 64 units, so the result equals the length of the text. The next test
        // covers the truncated case.
        EXPECT_EQ(n, static_cast<int>(WcsLen(c.expected)));
    }
}

TEST(Formatting, BoundedAndNarrow) {
    char16_t small[5];
    EXPECT_EQ(WcsFormat(small, 5, u"%ws", u"abcdefgh"), 8);  // full length reported
    EXPECT_EQ(std::u16string(small), u"abcd");
    char narrow[64];
    // In a narrow format %S takes wide text. TYPE, the quote and 1.0 make 4 + 1 + 3 = 8
    // characters.
    EXPECT_EQ(MbsFormat(narrow, sizeof narrow, "%S\"%S", u"TYPE", u"1.0"), 8);
    EXPECT_STREQ(narrow, "TYPE\"1.0");
    MbsFormat(narrow, sizeof narrow, "K\\%ws\\%s", u"{AB}", "n");
    EXPECT_STREQ(narrow, "K\\{AB}\\n");
    MbsFormat(narrow, sizeof narrow, "%ws", u"\u20AC\u4E00");  // through the ANSI code page
    // The euro sign has the byte 0x80 in Windows-1252. U+4E00 has none and becomes '?'.
    EXPECT_STREQ(narrow, "\x80?");
    // %n would store through its argument, so the formatter refuses it and returns -1.
    EXPECT_EQ(WcsFormat(small, 5, u"%n", nullptr), -1);
}

TEST(CodePage, Windows1252Table) {
    struct Case {
        unsigned char byte;
        char16_t unit;
    } cases[] = {
        {0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8A, u'\u0160'}, {0x8D, u'\u008D'},
        {0x92, u'\u2019'}, {0x9F, u'\u0178'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
    };
    // Each row goes both ways. Bytes such as 0x81 and 0x8D, which have no printable character, map
    // to the control code of the same number and so survive the round trip.
    for (const Case& c : cases) {
        char in = static_cast<char>(c.byte);
        char16_t wide = 0;
        ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, &in, 1, &wide, 1), 1);
        EXPECT_EQ(wide, c.unit) << std::hex << int{c.byte};
        char back = 0;
        // Starts as TRUE so that the check below proves the call cleared it.
        BOOL used = TRUE;
        ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, &c.unit, 1, &back, 1, nullptr, &used), 1);
        EXPECT_EQ(static_cast<unsigned char>(back), c.byte);
        EXPECT_FALSE(used);
    }
}

TEST(CodePage, UnmappableBecomesDefaultChar) {
    const char16_t text[] = u"a\u4E00b\u0100";
    char out[8] = {};
    BOOL used = FALSE;
    // A length of -1 includes the terminator: four characters and the NUL give 5.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, &used), 5);
    EXPECT_STREQ(out, "a?b?");
    EXPECT_TRUE(used);
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, "#", &used), 5);
    EXPECT_STREQ(out, "a#b#");
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 5);  // size query
    // Three bytes cannot hold the five needed, so the call returns 0 and leaves the reason in the
    // last error.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, Utf8) {
    const char16_t text[] = u"a\u00E9\u4E00\U0001F600";
    char out[16];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    // The characters take 1 + 2 + 3 + 4 bytes, and the terminator makes 11.
    ASSERT_EQ(n, 11);
    EXPECT_STREQ(out, "a\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80");
    char16_t back[8];
    // U+1F600 needs a surrogate pair in UTF-16, so the count is 1 + 1 + 1 + 2 plus the terminator,
    // 6.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, out, -1, back, 8), 6);
    EXPECT_EQ(std::u16string(back), text);
    // Lone surrogates and malformed bytes become U+FFFD unless the caller asks for failure.
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(platform::ToUtf8(std::u16string_view(lone, 3)), "x\xEF\xBF\xBDy");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, sizeof out, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // 0xC3 starts a two-byte sequence that '(' does not continue, so only the lead byte is
    // replaced and '(' survives. The cut-off pair at the end gives one replacement, not two.
    EXPECT_EQ(platform::ToUtf16("a\xC3(\xF0\x9F"), u"a\uFFFD(\uFFFD");
    BOOL used;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, &used), 0);  // not allowed
}

TEST(Misc, MulDivRounding) {
    struct Case {
        // The quotient is rounded to nearest with halves away from zero: 7 / 2 gives 4 and -7 / 2
        // gives -4. A zero divisor or a result beyond 32 bits gives -1. The product itself may
        // exceed 32 bits, as INT32_MAX squared does.
        int a, b, c, expected;
    } cases[] = {
        {10000, 169, 3, 563333}, {7, 1, 2, 4},   {-7, 1, 2, -4}, {7, -1, 2, -4}, {5, 1, 3, 2},
        {1, 1, 0, -1},           {INT32_MAX, 2, 1, -1},          {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, 1, 1, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Misc, VersionEnvironmentAndClock) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // The size field is input to the call: the full structure size is accepted and 12 is refused.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&info));

    ASSERT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", "value"));
    char buf[8];
    EXPECT_EQ(GetEnvironmentVariableA("PLAT_TEST_VAR", buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "value");
    EXPECT_EQ(GetEnvironmentVariableA("PLAT_TEST_VAR", buf, 5), 6u);  // size needed with the NUL
    char16_t wide[8];
    EXPECT_EQ(GetEnvironmentVariableW(u"PLAT_TEST_VAR", wide, 8), 5u);
    EXPECT_EQ(std::u16string(wide), u"value");
    // A null value deletes the variable. The lookup then returns 0, and the last error tells a
    // missing variable from an empty one.
    ASSERT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("PLAT_TEST_VAR", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

    DWORD t0 = GetTickCount();
    usleep(30000);
    // Unsigned subtraction stays right when the tick counter wraps. The limit of 25 for a 30 ms
    // sleep leaves room for a coarse clock.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - t0), 25u);
}

}  // namespace

namespace {

TEST(Misc, ForkedChildHasItsOwnThreadId) {
    // Asked before the fork on purpose: if the id is cached, the child inherits the parent's value
    // and must not return it.
    DWORD parent = GetCurrentThreadId();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status and leaves with _exit, so it does not run the
    // parent's exit handlers or the rest of the tests. In a process's main thread the id is
    // expected to equal the process id.
    if (child == 0) _exit(GetCurrentThreadId() == static_cast<DWORD>(getpid()) && GetCurrentThreadId() != parent ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
