// Holds the normaliser to its recorded behaviour: random texts built from the units and words its rules
// care about, every flag set, every entry point; the outputs and result codes go into one digest that
// must equal the recorded one. POLT_NORM_DIFF_CASES sets another number of texts: the digest is then
// printed, to compare a build before and after a change over as many texts as wanted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "matching/be_string.h"
#include "matching/norm_tables.h"
#include "matching/normalizer.h"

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

    // A title or file name as the matching code sees them: words of the tables and of music, capitals,
    // accented letters, digits, spaces and the punctuation of titles and paths.
    std::u16string PlainText() {
        static const char16_t* const kWords[] = {u"The",   u"Beatles", u"Love",   u"songs", u"Rós",    u"Ágætis",
                                                 u"Mp3",   u"Remix",   u"Edit",   u"Live",  u"Misérables", u"CD2",
                                                 u"Track", u"Music",   u"Ann",    u"Takk",  u"ss",     u"s",
                                                 u"ÉTÉ",   u"Straße",  u"naïve",  u"Œuvre", u"Ærø",    u"ﬁn"};
        static const char16_t kMarks[] = u" \u0020\u0020\u0020-_/\\.,'&()!?:;%$*#+=[]\u00a0\u2019\u00bf\u00ab\u00bb";
        std::u16string s;
        for (size_t pieces = Pick(12) + 1; pieces; --pieces) {
            switch (Pick(8)) {
                case 0:
                case 1:
                    s += words_[Pick(static_cast<uint32_t>(words_.size()))];
                    break;
                case 2:
                case 3:
                    s += kWords[Pick(sizeof(kWords) / sizeof(kWords[0]))];
                    break;
                case 4:
                    s += kMarks[Pick(sizeof(kMarks) / sizeof(kMarks[0]) - 1)];
                    break;
                case 5:
                    for (uint32_t n = Pick(4) + 1; n; --n) s += static_cast<char16_t>(u'0' + Pick(10));
                    break;
                case 6:  // a single letter: initials
                    s += static_cast<char16_t>((Pick(2) ? u'a' : u'A') + Pick(26));
                    break;
                default:
                    s += u' ';
                    break;
            }
            if (Pick(3) == 0) s += u' ';
        }
        return s;
    }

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

// FNV-1a over everything the entry points hand back.
class Digest {
public:
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    void Add(int64_t value) { Add(&value, sizeof value); }
    template <class Char>
    void Add(const std::basic_string<Char>& s) {
        Add(static_cast<int64_t>(s.size()));
        Add(s.data(), s.size() * sizeof(Char));
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

// Runs one text through every entry point and adds what each gives back to the digest.
void Record(Digest* d, const std::u16string& text, const std::u16string* keep, uint32_t flags, size_t destinationChars) {
    const char16_t* k = keep ? keep->c_str() : nullptr;
    {
        char16_t* out = nullptr;
        d->Add(NormalizeTextW(text.c_str(), &out, k, flags));
        d->Add(Take(out));
    }
    {
        std::u16string out(destinationChars + 1, u'#');
        size_t length = 7;
        d->Add(NormalizeTextWInto(text.c_str(), out.data(), destinationChars, k, flags, &length));
        d->Add(static_cast<int64_t>(length));
        d->Add(out);
    }
    {
        const std::u16string be = ToBe(text);
        const std::u16string keepBe = keep ? ToBe(*keep) : std::u16string();
        char16_t* out = nullptr;
        d->Add(NormalizeText(be.c_str(), &out, keep ? keepBe.c_str() : nullptr, flags));
        d->Add(Take(out));
    }
    {
        const std::string u8 = Utf8(text);
        const std::string keep8 = keep ? Utf8(*keep) : std::string();
        const char* k8 = keep ? keep8.c_str() : nullptr;
        char16_t* out16 = nullptr;
        d->Add(NormalizeTextUtf8ToBE(u8.c_str(), &out16, k8, flags));
        d->Add(Take(out16));
        char* out8 = nullptr;
        d->Add(NormalizeTextUtf8(u8.c_str(), &out8, k8, flags));
        d->Add(Take(out8));
    }
}

constexpr size_t kRecordedCases = 20000;
// The digest of kRecordedCases texts, recorded when the normaliser was checked text by text against its
// earlier implementation over 1,000,000 texts.
constexpr uint64_t kRecordedDigest = 0x29f138e7d48cdbe0ull;

size_t CaseCount() {
    const char* env = std::getenv("POLT_NORM_DIFF_CASES");
    return env ? std::strtoul(env, nullptr, 10) : kRecordedCases;
}

TEST(NormalizerDifferential, RandomTextsGiveTheRecordedResults) {
    TextMaker maker(20261229);
    const size_t cases = CaseCount();
    Digest digest;
    for (size_t n = 0; n < cases; ++n) {
        const std::u16string text = maker.Text();
        const bool withKeep = maker.Pick(8) == 0;
        const std::u16string keep = withKeep ? maker.Keep() : std::u16string();
        // Every flag set in turn, the matching flags and one more at random.
        const uint32_t flagSets[] = {static_cast<uint32_t>(n % 512), NORM_MATCHING_FLAGS, maker.Pick(512)};
        for (uint32_t flags : flagSets) {
            const size_t destination = 1 + maker.Pick(static_cast<uint32_t>(text.size()) + 8);
            Record(&digest, text, withKeep ? &keep : nullptr, flags, destination);
        }
    }
    std::printf("normaliser digest over %zu texts: 0x%016llx\n", cases, static_cast<unsigned long long>(digest.Value()));
    if (cases == kRecordedCases) {
        EXPECT_EQ(digest.Value(), kRecordedDigest);
    }
}

constexpr size_t kRecordedPlainCases = 20000;
constexpr uint64_t kRecordedPlainDigest = 0xf171a31be099ccc2ull;

// The common texts, with the matching flags, without and (now and then) with a keep-set.
TEST(NormalizerDifferential, PlainTextsGiveTheRecordedResults) {
    TextMaker maker(1229);
    const size_t cases = std::getenv("POLT_NORM_DIFF_CASES") ? CaseCount() : kRecordedPlainCases;
    Digest digest;
    for (size_t n = 0; n < cases; ++n) {
        const std::u16string text = maker.PlainText();
        const bool withKeep = maker.Pick(16) == 0;
        const std::u16string keep = withKeep ? maker.Keep() : std::u16string();
        const uint32_t flags = maker.Pick(4) == 0 ? maker.Pick(512) : NORM_MATCHING_FLAGS;
        const size_t destination = 1 + maker.Pick(static_cast<uint32_t>(text.size()) + 8);
        Record(&digest, text, withKeep ? &keep : nullptr, flags, destination);
    }
    std::printf("plain-text digest over %zu texts: 0x%016llx\n", cases, static_cast<unsigned long long>(digest.Value()));
    if (cases == kRecordedPlainCases) {
        EXPECT_EQ(digest.Value(), kRecordedPlainDigest);
    }
}

// A keep-set holding only a unit the text lacks changes nothing but the way a call goes: the general
// passes instead of the fused ones. Both ways must agree on every text, also the ones no recorded digest
// has seen: many single-letter words in a row, texts far longer than the passes' first room.
TEST(NormalizerDifferential, CommonAndGeneralWaysAgree) {
    TextMaker maker(77);
    std::vector<std::u16string> texts;
    for (int n = 0; n < 4000; ++n) texts.push_back(n % 2 ? maker.PlainText() : maker.Text());
    std::u16string initials, longText;
    for (int n = 0; n < 600; ++n) initials += n % 7 ? u"x " : u"I ";
    for (int n = 0; n < 300; ++n) longText += u"The Beatles' Ábbey Road - 01 Come Together (iii) \\ ";
    texts.push_back(initials);
    texts.push_back(longText);
    texts.push_back(u"the the the s");
    for (const std::u16string& text : texts) {
        if (text.find(u'\x01') != std::u16string::npos) continue;
        for (uint32_t flags : {NORM_MATCHING_FLAGS, uint32_t{0x1FF}, uint32_t{0x15F}, uint32_t{0x19F}}) {
            char16_t* common = nullptr;
            char16_t* general = nullptr;
            const int rc = NormalizeTextW(text.c_str(), &common, nullptr, flags);
            EXPECT_EQ(rc, NormalizeTextW(text.c_str(), &general, u"\x01", flags));
            EXPECT_EQ(Take(common), Take(general)) << "flags " << flags;
        }
    }
}

// The argument checks every entry point makes before it looks at the text.
TEST(NormalizerDifferential, RefusesMissingArguments) {
    char16_t out16[4];
    char16_t* p16 = nullptr;
    char* p8 = nullptr;
    size_t length = 9;
    const int results[] = {
        NormalizeTextW(nullptr, &p16, nullptr, 0),
        NormalizeTextW(u"a", nullptr, nullptr, 0),
        NormalizeTextWInto(u"a", out16, 0, nullptr, 0, &length),
        NormalizeTextWInto(u"a", nullptr, 4, nullptr, 0, nullptr),
        NormalizeText(nullptr, &p16, nullptr, 0),
        NormalizeTextUtf8ToBE(nullptr, &p16, nullptr, 0),
        NormalizeTextUtf8("a", nullptr, nullptr, 0),
        NormalizeTextUtf8(nullptr, &p8, nullptr, 0),
    };
    for (int r : results) EXPECT_EQ(r, NORM_E_INVALID);
    EXPECT_EQ(length, 0u);
}

}  // namespace
