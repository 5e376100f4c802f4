/*
 * Runs the text normaliser's entry points on short inputs and checks the return codes and keys,
 * then does the same for the big-endian string and UTF-8 conversion helpers. Normalize wraps the
 * allocating wide entry, copies the result into a std::u16string and frees the raw buffer, so most
 * tests handle plain values. One table of inputs and keys serves the key test, the caller's-buffer
 * test and the threaded test, so a new row there is checked three ways. A second table adds flags,
 * to show single passes on their own.
 */
#include "matching/normalizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/unicode.h"
#include "matching/be_string.h"

namespace {

// The text is empty when the call gave no output, so a test that expects a key should look at rc
// as well.
struct Normalized {
    int rc;
    std::u16string text;
};

// out starts as null because a failing call leaves the pointer as it was: the text then stays
// empty and free gets a null, which it ignores. The text has to be copied before the free. The
// result can be compared with == directly, as it no longer depends on the C buffer.
Normalized Normalize(const std::u16string& in, uint32_t flags = NORM_MATCHING_FLAGS, const char16_t* keep = nullptr) {
    char16_t* out = nullptr;
    const int rc = NormalizeTextW(in.c_str(), &out, keep, flags);
    Normalized r{rc, out ? std::u16string(out) : std::u16string()};
    std::free(out);
    return r;
}

// Used for failure messages. It encodes one unit at a time and does not join surrogate pairs, so
// it covers only characters up to U+FFFF. For example U+00E9 is below 0x800 and gives 0xC0 | 3 =
// C3, then 0x80 | 0x29 = A9.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Rows of this type are run with NORM_MATCHING_FLAGS and no keep set, and are expected to succeed;
// inputs that give no key belong in the tests for empty results.
struct KeyCase {
    const char16_t* input;
    const char16_t* key;
};

// Input and expected key with the matching flags.
const KeyCase kMatchingCases[] = {
    {u"AC/DC", u"ac dc"},
    {u"Beyoncé", u"beyonce"},
    {u"Sigur Rós", u"sigur ros"},
    {u"The Beatles", u"beatle"},
    {u"The The", u"thethe"},
    {u"Ke$ha", u"kesha"},
    {u"$ 5", u"5"},
    {u"Rock & Roll", u"rock rol"},
    {u"100%", u"10 percent"},
    {u"1,000", u"10"},
    {u"Rocky II", u"rocky two"},
    {u"I Will Survive", u"one wil survive"},
    {u"l'amour", u"amour"},
    {u"l\u2019amour", u"lamour"},
    {u"R.E.M.", u"rem"},
    {u"The", u"the"},
    {u"!!!", u"!!!"},
    {u"kiss", u"kis"},          // keeps its s, then the doubled s collapses
    {u"bus", u"bus"},
    {u"a s b", u"asb"},         // single letters are joined first
    {u"Straße", u"strase"},
    {u"  Hello,   World!  ", u"helo world"},
    {u"d'l'Arc", u"arc"},       // elisions repeat at the same word start
    {u"Guns N' Roses", u"gun n rose"},
    {u"Mrs. Robinson", u"mrs robinson"},
    {u"st*r", u"ster"},          // "*" between letters
    {u"a * b", u"ab"},           // "*" not between letters separates
    {u"Side A/B", u"side ab"},   // single letters are joined
    {u"Los Lobos", u"lobo"},
    {u"Volume XXIV", u"volume twenty four"},
    {u"Sonata in C# Minor", u"sonata in c minor"},
    {u"Tab\tSeparated\nLines", u"tab separated line"},
    {u"\u00BDcup", u"half cup"},
    {u"x\u00B2", u"x2"},
    {u"\u00A9 2001", u"copyright 201"},
    {u"\uAC00\uAC01", u"\uAC00\uAC01"},  // absent page: copied
    {u"\u20AC5", u"\u20AC5"},             // the euro sign is unlisted
    {u"\u3072\u3089\u304C\u306A", u"\u30D2\u30E9\u30AC\u30CA"},  // hiragana become katakana
    {u"\uFF76\uFF9E", u"\u30AC"},        // half-width ka + voiced mark: one pair record
    {u"\uFF8A\uFF9F", u"\u30D1"},
    {u"\u570B\u5B78", u"\u56FD\u5B66"},  // traditional to simplified
    {u"\u4E09 \u56DB", u"3 4"},          // ideographic numerals are digits
    {u"\u0401\u0451", u"\u0451\u0435"},  // Ё folds one step, ё to е
    {u"\u039A\u03CC\u03C3\u03BC\u03BF\u03C2", u"\u03BA\u03BF\u03C3\u03BC\u03BF\u03C3"},
    {u"\uFF21\uFF22\uFF23 \uFF11\uFF12", u"abc 12"},  // full-width letters and digits
    {u"\uFB01ne", u"fine"},
};

// A key is the outcome of several passes together. "The Beatles" loses its stop word and its
// plural s and becomes "beatle"; kFlagCases shows the halfway forms "beatles" and "the beatle".
// Changing one pass can therefore move rows that seem to be about another.
TEST(Normalizer, MatchingFlagsGiveTheExpectedKeys) {
    for (const KeyCase& c : kMatchingCases) {
        const Normalized r = Normalize(c.input);
        EXPECT_EQ(r.rc, 0) << Utf8(c.input);
        EXPECT_EQ(r.text, c.key) << Utf8(c.input) << " -> " << Utf8(r.text);
    }
}

// These inputs leave nothing even after the second attempt: no text, blanks, control characters,
// and apostrophes alone. The last check shows the opposite case, a soft hyphen that the retry
// brings back as the key.
TEST(Normalizer, EmptyResultsAfterTheRetryGive28) {
    for (const char16_t* in : {u"", u"   ", u"\x01\x02", u"\u2019\u2019"}) {
        // A marker address that is never read through. With null here the test could not tell an
        // untouched pointer from one the call had set to null.
        char16_t* out = reinterpret_cast<char16_t*>(1);
        EXPECT_EQ(NormalizeTextW(in, &out, nullptr, NORM_MATCHING_FLAGS), NORM_E_EMPTY);
        EXPECT_EQ(out, reinterpret_cast<char16_t*>(1)) << "no output on failure";
    }
    // Without flags other than the join there is no retry.
    EXPECT_EQ(Normalize(u"\x01", NORM_JOIN_INITIALS).rc, NORM_E_EMPTY);
    // A symbol only the symbol pass drops comes back through the retry.
    EXPECT_EQ(Normalize(u"\u00AD").text, u"\u00AD");
}

// With flags 0 the result still has its case folded ("The Beatles" gives "the beatles"), so that
// folding belongs to no flag.
struct FlagCase {
    const char16_t* input;
    uint32_t flags;
    const char16_t* key;
};

// Many inputs appear more than once with different flags, so the difference between two keys is
// the work of one pass. "Rocky II" stays "rocky ii" with 0 and becomes "rocky two" with
// NORM_ROMAN_NUMERALS. "1999" with NORM_COLLAPSE_REPEATS becomes "19", as the run of three nines
// shrinks to one.
const FlagCase kFlagCases[] = {
    {u"The Beatles", 0, u"the beatles"},
    {u"The Beatles", NORM_STOP_WORDS, u"beatles"},
    {u"The Beatles", NORM_STRIP_PLURAL_S, u"the beatle"},
    {u"Rock & Roll", 0, u"rock & roll"},  // no symbol pass
    {u"Book", NORM_COLLAPSE_REPEATS, u"bok"},
    {u"1999", NORM_COLLAPSE_REPEATS, u"19"},
    {u"r e m", NORM_JOIN_INITIALS, u"rem"},
    {u"a bc", NORM_JOIN_INITIALS, u"a bc"},
    {u"Rocky II", 0, u"rocky ii"},
    {u"Rocky II", NORM_ROMAN_NUMERALS, u"rocky two"},
    {u"Ivan", NORM_ROMAN_NUMERALS, u"ivan"},        // whole words only
    {u"l'amour", 0, u"l'amour"},                     // the apostrophe waits for the symbol pass
    {u"l'amour", NORM_FOLD_SYMBOLS, u"lamour"},
    {u"!!!", 0, u"!!!"},
    {u"2001 Odyssey", NORM_NUMBERS_TO_WORDS, u"two thousand one odyssey"},
    {u"Take 5", NORM_NUMBERS_TO_WORDS, u"take five"},
    {u"7even", NORM_NUMBERS_TO_WORDS, u"7even"},     // run followed by a letter stays
    {u"a1 2", NORM_NUMBERS_TO_WORDS, u"a1 two"},     // a run must start a word
    {u"\u4E09", NORM_NUMBERS_TO_WORDS, u"three"},
    {u"the the", NORM_SPECIAL_SEQUENCES | NORM_STOP_WORDS, u"thethe"},
    {u"\u30AB\u3099", NORM_SPECIAL_SEQUENCES, u"\u30AC"},  // combining voiced mark composed
    {u"\u30D5\u30A4", NORM_SPECIAL_SEQUENCES, u"\u30D2"},
    {u"x\u3099y", NORM_SPECIAL_SEQUENCES, u"x\u3099y"},
    // A space before a trailing copied separator is left by the first pass; the symbol pass drops it.
    {u"ab \u202A", NORM_FOLD_SYMBOLS, u"ab"},
    {u"ab \u202A", 0, u"ab "},
};

TEST(Normalizer, EachPassFollowsItsFlag) {
    for (const FlagCase& c : kFlagCases) {
        const Normalized r = Normalize(c.input, c.flags);
        // The flags go into the message because the input alone does not identify the row.
        EXPECT_EQ(r.rc, 0) << Utf8(c.input) << " flags " << c.flags;
        EXPECT_EQ(r.text, c.key) << Utf8(c.input) << " flags " << c.flags << " -> " << Utf8(r.text);
    }
}

// The limit lies between the short numbers and 67 significant digits. A hundred zeros and a 5 are
// 101 characters but one significant digit, so they are spelled; a 1 with 66 zeros has 67 and is
// copied through.
TEST(Normalizer, DigitRunsCountOnlySignificantDigits) {
    struct {
        std::u16string input;
        const char16_t* key;
    } cases[] = {
        {std::u16string(100, u'0') + u"5", u"five"},  // leading zeros are not significant
        {std::u16string(100, u'0'), u"zero"},
        {u"1" + std::u16string(66, u'0'), nullptr},   // 67 significant digits stay digits
    };
    for (const auto& c : cases) {
        const Normalized r = Normalize(c.input, NORM_NUMBERS_TO_WORDS);
        EXPECT_EQ(r.rc, 0);
        // A null key means that the output must equal the input, which saves writing out the long
        // digit string again.
        EXPECT_EQ(r.text, c.key ? std::u16string(c.key) : c.input) << Utf8(c.input);
    }
}

// Without a keep set "AC/DC" gives "ac dc"; with "/" kept the slash survives and the letters are
// still folded. In the second line both the apostrophe and the capital L are kept, so the L is not
// lowered and the elision is not removed, while the A, which is not in the set, becomes a.
TEST(Normalizer, KeepSetUnitsPassThroughBothFolds) {
    EXPECT_EQ(Normalize(u"AC/DC", NORM_MATCHING_FLAGS, u"/").text, u"ac/dc");
    EXPECT_EQ(Normalize(u"L'Amour", NORM_MATCHING_FLAGS, u"'L").text, u"L'amour");
}

// The input is 400 times 5 units, 2000 in all, and the key is 4 + 399 * 5 = 1999 units, since the
// trailing space is dropped. A buffer too small for the text, or a lost unit where it grows, would
// show up here.
TEST(Normalizer, LongTextKeepsEveryUnit) {
    std::u16string in;
    std::u16string expected;
    for (int i = 0; i < 400; ++i) {
        in += u"Word ";
        expected += i ? u" word" : u"word";
    }
    const Normalized r = Normalize(in, NORM_MATCHING_FLAGS & ~NORM_COLLAPSE_REPEATS);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, expected);
}

TEST(Normalizer, BigEndianAndUtf8EntriesAgreeWithTheWideEntry) {
    const std::u16string in = u"Beyoncé Knowles";
    std::u16string be = in;
    // Swapping unit by unit is enough: the closing zero reads the same in both byte orders, so
    // c_str() still ends the text for the big-endian entry.
    for (char16_t& c : be) c = HostToBe(c);
    char16_t* out = nullptr;
    ASSERT_EQ(NormalizeText(be.c_str(), &out, nullptr, NORM_MATCHING_FLAGS), 0);
    std::u16string back(out);
    std::free(out);
    for (char16_t& c : back) c = BeToHost(c);
    EXPECT_EQ(back, u"beyonce knowle");

    char* utf8 = nullptr;
    // The hex escape ends before the s because s is not a hex digit. A letter from a to f in that
    // place would be taken into the escape and change the bytes.
    ASSERT_EQ(NormalizeTextUtf8("Sigur R\xC3\xB3s", &utf8, nullptr, NORM_MATCHING_FLAGS), 0);
    EXPECT_STREQ(utf8, "sigur ros");
    std::free(utf8);

    char16_t* beOut = nullptr;
    ASSERT_EQ(NormalizeTextUtf8ToBE("AC/DC", &beOut, nullptr, NORM_MATCHING_FLAGS), 0);
    // The output is big-endian, so a unit must be turned to host order before it is compared with
    // a literal. The length, 5 for "ac dc", needs no conversion.
    EXPECT_EQ(BeToHost(beOut[0]), u'a');
    EXPECT_EQ(BeStrLen(beOut), 5u);
    std::free(beOut);
}

// The caller's buffer gets what the allocating entry returns, cut to fit with its own code.
TEST(Normalizer, IntoACallersBufferAgreesWithTheAllocatingEntry) {
    char16_t buffer[1024];
    size_t length = 0;
    for (const KeyCase& c : kMatchingCases) {
        const Normalized want = Normalize(c.input);
        // The return code is compared for every row, but buffer and length are looked at only on
        // success.
        EXPECT_EQ(NormalizeTextWInto(c.input, buffer, 1024, nullptr, NORM_MATCHING_FLAGS, &length), want.rc);
        if (want.rc == 0) {
            EXPECT_EQ(std::u16string(buffer), want.text);
            EXPECT_EQ(length, want.text.size());
        }
    }
    // Five units hold four of text and the terminator, so the key is cut to "sgt ". The cut text
    // is still written and terminated although the code is NORM_E_RANGE.
    EXPECT_EQ(NormalizeTextWInto(u"Sgt. Pepper's Lonely Hearts", buffer, 5, nullptr, NORM_MATCHING_FLAGS, &length),
              NORM_E_RANGE);
    EXPECT_EQ(std::u16string(buffer), u"sgt ");
    // The length reported is that of the whole key, not of the four units that fitted.
    EXPECT_EQ(length, Normalize(u"Sgt. Pepper's Lonely Hearts").text.size());
    // The last argument may be null when the length is not wanted. A blank text gives
    // NORM_E_EMPTY, while a null source or a destination of zero units is an argument error,
    // NORM_E_INVALID.
    EXPECT_EQ(NormalizeTextWInto(u"   ", buffer, 8, nullptr, NORM_MATCHING_FLAGS, nullptr), NORM_E_EMPTY);
    EXPECT_EQ(NormalizeTextWInto(nullptr, buffer, 8, nullptr, NORM_MATCHING_FLAGS, nullptr), NORM_E_INVALID);
    EXPECT_EQ(NormalizeTextWInto(u"a", buffer, 0, nullptr, NORM_MATCHING_FLAGS, nullptr), NORM_E_INVALID);
}

TEST(Normalizer, MalformedUtf8Gives22) {
    // In order: a four-byte character above U+FFFF, a continuation byte with no lead, a lead byte
    // at the end of the text, and a three-byte lead with one continuation followed by a letter.
    // The first is proper UTF-8 but is refused too.
    for (const char* in : {"\xF0\x9F\x8E\xB5", "\x80", "abc\xC3", "\xE2\x82x"}) {
        char* out = nullptr;
        EXPECT_EQ(NormalizeTextUtf8(in, &out, nullptr, NORM_MATCHING_FLAGS), NORM_E_INVALID) << in;
        EXPECT_EQ(out, nullptr);
    }
    char* out = nullptr;
    // The keep text goes through the same check as the source: the byte FF never occurs in UTF-8,
    // so a good source does not help.
    EXPECT_EQ(NormalizeTextUtf8("abc", &out, "\xFF", NORM_MATCHING_FLAGS), NORM_E_INVALID);
}

TEST(BeString, OperationsKeepTheTerminatorAndGrow) {
    BeString s;
    ASSERT_NE(BeStringInit(&s, nullptr), nullptr);
    EXPECT_EQ(s.capacity, 128u);
    EXPECT_EQ(s.length, 0);
    const char16_t* abc = AsciiToUtf16BE("abc", 0);
    // Three units a hundred times make 300, well past the first capacity of 128, so the string has
    // to grow on the way.
    for (int i = 0; i < 100; ++i) ASSERT_NE(BeStringAppend(&s, abc), nullptr);
    EXPECT_EQ(s.length, 300);
    EXPECT_EQ(s.units[300], 0);
    // A null replacement deletes. Taking 297 units from the front of 300 leaves the last "abc",
    // which must still be terminated for the comparison to match.
    ASSERT_NE(BeStringReplace(&s, 0, 297, nullptr), nullptr);
    EXPECT_EQ(BeStrCmp(s.units, abc), 0);
    char16_t* long70 = AsciiToUtf16BE("0123456789012345678901234567890123456789012345678901234567890123456789", 0);
    BeStringAssign(&s, nullptr);
    BeStringAppendN(&s, long70, 100);
    EXPECT_EQ(s.length, 63);  // at most 63 units
    BeStringAssign(&s, abc);
    // One unit at index 1, the b, gives way to 70 units: 3 - 1 + 70 = 72, and the c moves to index
    // 71.
    BeStringReplace(&s, 1, 1, long70);
    EXPECT_EQ(s.length, 72);
    EXPECT_EQ(BeToHost(s.units[71]), u'c');
    EXPECT_EQ(BeStrNCmp(s.units, abc, 0), 0);
    // Both strings start with a, so the second units decide, and the result is their difference in
    // host order rather than just a sign.
    EXPECT_EQ(BeStrCmp(s.units, abc), u'0' - u'b');
    BeStringFree(&s);
    EXPECT_EQ(s.units, nullptr);
    EXPECT_EQ(s.capacity, 0u);
    // AsciiToUtf16BE hands over memory that the caller releases with free; the cast is needed
    // because free does not take a pointer to const.
    std::free(const_cast<char16_t*>(abc));
    std::free(long70);
}

TEST(BeString, StoredUnitsAreHighByteFirst) {
    const char16_t stored = HostToBe(0x1234);
    // Looking at the object through a byte pointer shows the order in memory, which the value of
    // the unit alone would not.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(HostNeedsByteSwap(), 1);  // this host is little-endian
}

TEST(BeString, ComparisonReadsUnitsAsBigEndianNumbers) {
    // 0x0100 against 0x00FF: stored bytes compare the other way on this host.
    const char16_t a[] = {HostToBe(0x0100), 0};
    const char16_t b[] = {HostToBe(0x00FF), 0};
    // Stored high byte first, 0x0100 lies in memory as 01 00 and reads as 0x0001 here, while
    // 0x00FF reads as 0xFF00. Comparing without the swap would reverse the order; with it the
    // result is 0x0100 - 0x00FF = 1.
    EXPECT_EQ(BeStrCmp(a, b), 1);
    EXPECT_EQ(BeStrCmp(b, a), -1);
    // The unit to look for is passed in stored order, like the text, hence HostToBe on the
    // argument.
    EXPECT_EQ(BeStrChr(a, HostToBe(0x0100)), a);
    EXPECT_EQ(BeStrChr(a, HostToBe(0x00FF)), nullptr);
}

TEST(Utf8Conversion, RejectsWhatTheNormaliserCannotHold) {
    uint8_t out[16];
    struct Case {
        const char* bytes;
        size_t count;
        int rc;
    } cases[] = {
        {"a\xC3\xA9", 3, 0}, {"\xE2\x82\xAC", 3, 0}, {"\xF0\x9F\x8E\xB5", 4, 1}, {"\xBF", 1, 1},
        {"\xC3", 1, 1},      {"\xC3\x41", 2, 1},     {"\xE2\x82", 2, 1},
    };
    for (const Case& c : cases) {
        // Going in, n is the room in bytes; coming out, it is the number of bytes written. It has
        // to be set again before each call.
        size_t n = sizeof(out);
        EXPECT_EQ(Utf8ToUtf16BE(reinterpret_cast<const uint8_t*>(c.bytes), c.count, out, &n, 1), c.rc) << c.bytes;
    }
    size_t n = sizeof(out);
    // The euro sign, E2 82 AC, is U+20AC, which is stored as the two bytes 20 AC.
    ASSERT_EQ(Utf8ToUtf16BE(reinterpret_cast<const uint8_t*>("\xE2\x82\xAC"), 3, out, &n, 1), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[0], 0x20);
    EXPECT_EQ(out[1], 0xAC);
    uint8_t utf8[8];
    size_t m = sizeof(utf8);
    // UTF-16 takes two bytes a unit, so three bytes are refused. m is not set again before the
    // next call, which therefore relies on the refused call leaving enough room in it.
    EXPECT_EQ(Utf16BEToUtf8(out, 3, utf8, &m, 1), 1);  // odd byte count
    ASSERT_EQ(Utf16BEToUtf8(out, 2, utf8, &m, 1), 0);
    EXPECT_EQ(m, 3u);
    EXPECT_EQ(utf8[0], 0xE2);
}

}  // namespace

namespace {

// The normaliser keeps no state between calls: threads normalising at once get the single-thread keys.
TEST(Normalizer, ConcurrentCallsAgree) {
    // Filled by one thread before the others start and only read afterwards, so the workers need
    // no lock for it.
    std::vector<std::u16string> expected;
    for (const KeyCase& c : kMatchingCases) expected.push_back(Normalize(c.input).text);
    std::vector<std::thread> threads;
    // Four threads may count at once, hence the atomic. The workers only count, and the check is
    // made once on the main thread.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (size_t i = 0; i < std::size(kMatchingCases); ++i)
                    if (Normalize(kMatchingCases[i].input).text != expected[i]) ++mismatches;
        });
    }
    // The workers hold references to expected and mismatches, so they must end before the total is
    // read and before these locals go away.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
