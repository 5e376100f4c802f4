// Holds the normaliser to the frozen reference copy: random texts built from the units and words its
// rules care about, every flag set, every entry point, outputs and result codes compared exactly.
// POLT_NORM_DIFF_CASES raises the number of texts (the default keeps the normal run short).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "matching/be_string.h"
#include "matching/norm_tables.h"
#include "matching/normalizer.h"
#include "tests/matching/normalizer_reference.h"

namespace {

std::u16string Native(const char16_t* be, size_t length) {
    std::u16string s;
    for (size_t i = 0; i < length; ++i) s += BeToHost(be[i]);
    return s;
}

// Words of the tables in native order: stop words, elisions, roman numerals, special sequences.
std::vector<std::u16string> TableWords() {
    std::vector<std::u16string> words;
    for (const WordEntry* e = kStopWords; e->text; ++e) words.push_back(Native(e->text, e->length));
    for (const WordEntry* e = kElisions; e->text; ++e) words.push_back(Native(e->text, e->length));
    for (const WordReplacement* e = kRomanNumerals; e->text; ++e) words.push_back(Native(e->text, e->length));
    for (const WordReplacement* e = kSpecialSequences; e->text; ++e) words.push_back(Native(e->text, e->length));
    return words;
}

class TextMaker {
public:
    explicit TextMaker(uint32_t seed) : rng_(seed), words_(TableWords()) {
        for (int p = 0; p < 256; ++p)
            if (kCharPages[p]) pages_.push_back(p);
    }

    std::u16string Text() {
        std::u16string s;
        const size_t pieces = Pick(Pick(8) == 0 ? 120 : 14);  // now and then longer than the local buffers
        for (size_t k = 0; k < pieces; ++k) AddPiece(&s);
        return s;
    }
    // A small keep-set, or none.
    std::u16string Keep() {
        std::u16string s;
        const size_t n = 1 + Pick(3);
        for (size_t k = 0; k < n; ++k) s += Unit();
        return s;
    }
    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

private:
    void AddPiece(std::u16string* s) {
        switch (Pick(6)) {
            case 0:
                *s += words_[Pick(static_cast<uint32_t>(words_.size()))];
                break;
            case 1:
                *s += u' ';
                break;
            case 2:  // a run of digits, now and then past what the number speller takes
                for (uint32_t n = Pick(Pick(10) == 0 ? 90 : 5) + 1; n; --n) *s += static_cast<char16_t>(u'0' + Pick(10));
                break;
            default:
                for (uint32_t n = Pick(4) + 1; n; --n) *s += Unit();
                break;
        }
    }
    char16_t Unit() {
        static const char16_t kSeparators[] = {u' ',    u'\t',   u'-',    u'_',    u'/',    u'\\',   u'.',
                                               u',',    u'\'',   u'&',    u'(',    u')',    u'!',    0x00A0,
                                               0x2002,  0x200B,  0x2019,  0x202A,  0x3000,  0xFEFF};
        switch (Pick(12)) {
            case 0:
            case 1:
                return static_cast<char16_t>(u'a' + Pick(26));
            case 2:
                return static_cast<char16_t>(u'A' + Pick(26));
            case 3:
                return static_cast<char16_t>(0x20 + Pick(0x5F));  // printable ASCII
            case 4:
                return static_cast<char16_t>(0xA0 + Pick(0x60));  // Latin-1
            case 5:
                return kSeparators[Pick(sizeof(kSeparators) / sizeof(kSeparators[0]))];
            case 6:  // any unit of a page the tables describe
                return static_cast<char16_t>((pages_[Pick(static_cast<uint32_t>(pages_.size()))] << 8) | Pick(256));
            case 7:  // half-width kana, often before a sound mark
                return static_cast<char16_t>(Pick(2) ? 0xFF76 + Pick(0x19) : 0xFF9E + Pick(2));
            case 8:
                return static_cast<char16_t>(0x4E00 + Pick(0x5200));  // CJK
            case 9:
                return static_cast<char16_t>(0xD800 + Pick(0x800));  // surrogates, paired or not
            case 10:
                return static_cast<char16_t>(1 + Pick(0x1F));  // controls
            default:
                return static_cast<char16_t>(1 + Pick(0xFFFF));
        }
    }

    std::mt19937 rng_;
    std::vector<std::u16string> words_;
    std::vector<int> pages_;
};

std::u16string ToBe(const std::u16string& s) {
    std::u16string be;
    for (char16_t c : s) be += HostToBe(c);
    return be;
}

// UTF-8 as a naive encoder writes it: lone surrogates come out as three-byte forms, which the
// converter must turn down the same way on both sides.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

template <class Char>
std::basic_string<Char> Take(Char* p) {
    std::basic_string<Char> s = p ? std::basic_string<Char>(p) : std::basic_string<Char>();
    std::free(p);
    return s;
}

// Runs one text through every entry point of both normalisers; returns a description of the first
// difference, or an empty string.
std::string Compare(const std::u16string& text, const std::u16string* keep, uint32_t flags, size_t destinationChars) {
    const char16_t* k = keep ? keep->c_str() : nullptr;
    const std::string where = " flags=" + std::to_string(flags) + (keep ? " keep" : "");
    {
        char16_t* a = nullptr;
        char16_t* b = nullptr;
        const int ra = NormalizeTextW(text.c_str(), &a, k, flags);
        const int rb = norm_reference::NormalizeTextW(text.c_str(), &b, k, flags);
        if (ra != rb || Take(a) != Take(b)) return "NormalizeTextW" + where;
    }
    {
        std::u16string a(destinationChars + 1, u'#'), b(destinationChars + 1, u'#');
        size_t la = 7, lb = 7;
        const int ra = NormalizeTextWInto(text.c_str(), a.data(), destinationChars, k, flags, &la);
        const int rb = norm_reference::NormalizeTextWInto(text.c_str(), b.data(), destinationChars, k, flags, &lb);
        if (ra != rb || la != lb || a != b) return "NormalizeTextWInto dest=" + std::to_string(destinationChars) + where;
    }
    {
        const std::u16string be = ToBe(text);
        const std::u16string keepBe = keep ? ToBe(*keep) : std::u16string();
        char16_t* a = nullptr;
        char16_t* b = nullptr;
        const int ra = NormalizeText(be.c_str(), &a, keep ? keepBe.c_str() : nullptr, flags);
        const int rb = norm_reference::NormalizeText(be.c_str(), &b, keep ? keepBe.c_str() : nullptr, flags);
        if (ra != rb || Take(a) != Take(b)) return "NormalizeText" + where;
    }
    {
        const std::string u8 = Utf8(text);
        const std::string keep8 = keep ? Utf8(*keep) : std::string();
        const char* k8 = keep ? keep8.c_str() : nullptr;
        char16_t* a = nullptr;
        char16_t* b = nullptr;
        int ra = NormalizeTextUtf8ToBE(u8.c_str(), &a, k8, flags);
        int rb = norm_reference::NormalizeTextUtf8ToBE(u8.c_str(), &b, k8, flags);
        if (ra != rb || Take(a) != Take(b)) return "NormalizeTextUtf8ToBE" + where;
        char* c = nullptr;
        char* d = nullptr;
        ra = NormalizeTextUtf8(u8.c_str(), &c, k8, flags);
        rb = norm_reference::NormalizeTextUtf8(u8.c_str(), &d, k8, flags);
        if (ra != rb || Take(c) != Take(d)) return "NormalizeTextUtf8" + where;
    }
    return {};
}

size_t CaseCount() {
    const char* env = std::getenv("POLT_NORM_DIFF_CASES");
    return env ? std::strtoul(env, nullptr, 10) : 20000;
}

TEST(NormalizerDifferential, MatchesTheReferenceOnRandomTexts) {
    TextMaker maker(20261229);
    const size_t cases = CaseCount();
    size_t failures = 0;
    for (size_t n = 0; n < cases && failures < 10; ++n) {
        const std::u16string text = maker.Text();
        const bool withKeep = maker.Pick(8) == 0;
        const std::u16string keep = withKeep ? maker.Keep() : std::u16string();
        // Every flag set in turn, the matching flags and one more at random.
        const uint32_t flagSets[] = {static_cast<uint32_t>(n % 512), NORM_MATCHING_FLAGS, maker.Pick(512)};
        for (uint32_t flags : flagSets) {
            const size_t destination = 1 + maker.Pick(static_cast<uint32_t>(text.size()) + 8);
            const std::string diff = Compare(text, withKeep ? &keep : nullptr, flags, destination);
            if (!diff.empty()) {
                ++failures;
                std::string hex;
                for (char16_t c : text) hex += std::to_string(c) + ",";
                ADD_FAILURE() << "case " << n << ": " << diff << " text={" << hex << "}";
            }
        }
    }
}

// The argument checks every entry point makes before it looks at the text.
TEST(NormalizerDifferential, RejectsMissingArgumentsAsTheReferenceDoes) {
    char16_t out16[4];
    char16_t* p16 = nullptr;
    char* p8 = nullptr;
    size_t la = 9, lb = 9;
    EXPECT_EQ(NormalizeTextW(nullptr, &p16, nullptr, 0), norm_reference::NormalizeTextW(nullptr, &p16, nullptr, 0));
    EXPECT_EQ(NormalizeTextW(u"a", nullptr, nullptr, 0), norm_reference::NormalizeTextW(u"a", nullptr, nullptr, 0));
    EXPECT_EQ(NormalizeTextWInto(u"a", out16, 0, nullptr, 0, &la),
              norm_reference::NormalizeTextWInto(u"a", out16, 0, nullptr, 0, &lb));
    EXPECT_EQ(la, lb);
    EXPECT_EQ(NormalizeTextWInto(u"a", nullptr, 4, nullptr, 0, nullptr),
              norm_reference::NormalizeTextWInto(u"a", nullptr, 4, nullptr, 0, nullptr));
    EXPECT_EQ(NormalizeText(nullptr, &p16, nullptr, 0), norm_reference::NormalizeText(nullptr, &p16, nullptr, 0));
    EXPECT_EQ(NormalizeTextUtf8ToBE(nullptr, &p16, nullptr, 0),
              norm_reference::NormalizeTextUtf8ToBE(nullptr, &p16, nullptr, 0));
    EXPECT_EQ(NormalizeTextUtf8("a", nullptr, nullptr, 0), norm_reference::NormalizeTextUtf8("a", nullptr, nullptr, 0));
    EXPECT_EQ(NormalizeTextUtf8(nullptr, &p8, nullptr, 0), norm_reference::NormalizeTextUtf8(nullptr, &p8, nullptr, 0));
}

}  // namespace
