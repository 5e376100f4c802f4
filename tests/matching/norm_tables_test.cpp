/*
 * Pins the contents of the character and word tables, so that an accidental edit shows up as a
 * failed expectation. One test fixes the table sizes, one looks up chosen units and compares
 * class, action and replacement text, one covers two-unit lookups, and the last sweeps the present
 * pages for records whose action and text disagree. Table text is stored big-endian, so it goes
 * through the Text helper before it is compared with a literal.
 */
#include "matching/norm_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "matching/be_string.h"

namespace {

// Reads exactly length units and looks for no terminator, so a record with a non-zero length must
// have a text.
std::u16string Text(const CharRecord* r) {
    std::u16string s;
    for (uint32_t i = 0; i < r->length; ++i) s += BeToHost(r->text[i]);
    return s;
}

// Serves both kinds of word table, as it needs only a text member. The entry with a null text ends
// the table and is not counted: two words and the end entry give 2. A table without that entry
// would be read past its end.
template <class Entry>
size_t Count(const Entry* table) {
    size_t n = 0;
    while (table[n].text) ++n;
    return n;
}

TEST(NormTables, SizesOfTheTables) {
    size_t pages = 0;
    // A null pointer marks a page without records of its own; each non-null one adds 1 to the sum.
    for (const CharRecord* page : kCharPages) pages += page != nullptr;
    EXPECT_EQ(pages, 94u);
    EXPECT_EQ(kCharPairCount, 25u);
    EXPECT_EQ(Count(kElisions), 2u);
    EXPECT_EQ(Count(kRomanNumerals), 30u);
    EXPECT_EQ(Count(kSpecialSequences), 67u);
    EXPECT_EQ(Count(kStopWords), 34u);
    EXPECT_EQ(kRangeCount, 0u);
}

// One expected lookup result. The unit and the text are in host order, unlike the stored tables.
struct Row {
    char16_t unit;
    uint8_t charClass;
    uint8_t action;
    const char16_t* text;  // null: no text expected
};

// Rows the folding relies on, block by block.
const Row kRows[] = {
    {0x0000, CHAR_SEPARATOR, ACT_COPY, nullptr},
    {0x0007, CHAR_CONTROL, ACT_DROP, nullptr},
    {0x0085, CHAR_CONTROL, ACT_DROP, nullptr},
    {u'\t', CHAR_SEPARATOR, ACT_SEPARATE, nullptr},
    {0x00A0, CHAR_SEPARATOR, ACT_SEPARATE, nullptr},
    {u'7', CHAR_DIGIT, ACT_COPY, nullptr},
    {u'Q', CHAR_LETTER, ACT_REPLACE, u"q"},
    {u'q', CHAR_LETTER, ACT_COPY, nullptr},
    {u'Å', CHAR_LETTER, ACT_REPLACE, u"a"},
    {u'Ø', CHAR_LETTER, ACT_REPLACE, u"o"},
    {u'ÿ', CHAR_LETTER, ACT_REPLACE, u"y"},
    {u'ß', CHAR_LETTER, ACT_REPLACE, u"ss"},
    {u'Æ', CHAR_LETTER, ACT_REPLACE, u"ae"},
    {u'ð', CHAR_LETTER, ACT_REPLACE, u"eth"},
    {u'Þ', CHAR_LETTER, ACT_REPLACE, u"th"},
    {u'ª', CHAR_LETTER, ACT_DROP, nullptr},
    {u'×', CHAR_SYMBOL, ACT_SEPARATE, nullptr},
    {u'@', CHAR_SYMBOL, ACT_SEPARATE, nullptr},
    {u'\'', CHAR_SYMBOL, ACT_DROP, nullptr},
    {0x00AD, CHAR_SYMBOL, ACT_DROP, nullptr},
    {u'$', CHAR_SYMBOL, ACT_REPLACE_NEXT_TO_LETTER, u"s"},
    {u'£', CHAR_SYMBOL, ACT_REPLACE_NEXT_TO_LETTER, u"l"},
    {u'*', CHAR_SYMBOL, ACT_REPLACE_BETWEEN_LETTERS, u"e"},
    {u',', CHAR_SYMBOL, ACT_DROP_BETWEEN_DIGITS, nullptr},
    {u'&', CHAR_SYMBOL, ACT_WORD, u"and"},
    {u'°', CHAR_SYMBOL, ACT_WORD, u"degree"},
    {u'³', CHAR_SYMBOL, ACT_REPLACE, u"3"},
    {u'µ', CHAR_SYMBOL, ACT_REPLACE, u"mu"},
    {u'Ǒ', CHAR_LETTER, ACT_REPLACE, u"o"},
    {u'ǒ', CHAR_LETTER, ACT_REPLACE, u"o"},
    {u'Ł', CHAR_LETTER, ACT_REPLACE, u"l"},
    {u'đ', CHAR_LETTER, ACT_REPLACE, u"d"},
    {u'Œ', CHAR_LETTER, ACT_REPLACE, u"oe"},
    {u'ǆ', CHAR_LETTER, ACT_REPLACE, u"dz"},
    {u'ƿ', CHAR_LETTER, ACT_REPLACE, u"w"},
    {u'ſ', CHAR_LETTER, ACT_REPLACE, u"s"},
    {0x01C0, CHAR_LETTER, ACT_COPY, nullptr},
    {0x01F6, CHAR_OTHER, ACT_COPY, nullptr},
    {0x0218, CHAR_OTHER, ACT_COPY, nullptr},
    {0x0250, CHAR_OTHER, ACT_COPY, nullptr},
    {0x02C6, CHAR_LETTER, ACT_DROP, nullptr},
    {0x02DA, CHAR_LETTER, ACT_SEPARATE, nullptr},
    {0x0301, CHAR_LETTER, ACT_DROP, nullptr},
    {0x0346, CHAR_OTHER, ACT_COPY, nullptr},
    {u'Ά', CHAR_LETTER, ACT_REPLACE, u"α"},
    {u'ΐ', CHAR_LETTER, ACT_REPLACE, u"ι"},
    {u'Ϋ', CHAR_LETTER, ACT_REPLACE, u"υ"},
    {u'ς', CHAR_LETTER, ACT_REPLACE, u"σ"},
    {u'ω', CHAR_LETTER, ACT_COPY, nullptr},
    {u'ϑ', CHAR_LETTER, ACT_REPLACE, u"θ"},
    {u'Ϣ', CHAR_LETTER, ACT_REPLACE, u"ϣ"},
    {u'Ϙ', CHAR_LETTER, ACT_REPLACE, u"ϟ"},
    {u'ϛ', CHAR_LETTER, ACT_REPLACE, u"σ"},
    {u'ϗ', CHAR_SYMBOL, ACT_WORD, u"και"},
    {0x037E, CHAR_SYMBOL, ACT_SEPARATE, nullptr},
    {u'Д', CHAR_LETTER, ACT_REPLACE, u"д"},
    {u'д', CHAR_LETTER, ACT_COPY, nullptr},
    {u'Ё', CHAR_LETTER, ACT_REPLACE, u"ё"},
    {u'ё', CHAR_LETTER, ACT_REPLACE, u"е"},
    {u'Й', CHAR_LETTER, ACT_REPLACE, u"и"},
    {u'Ї', CHAR_LETTER, ACT_REPLACE, u"ї"},
    {u'ї', CHAR_LETTER, ACT_REPLACE, u"и"},
    {u'Ӡ', CHAR_LETTER, ACT_REPLACE, u"Ѕ"},
    {u'Ӷ', CHAR_LETTER, ACT_REPLACE, u"ӷ"},
    {0x0484, CHAR_LETTER, ACT_SEPARATE, nullptr},
    {0x04C0, CHAR_LETTER, ACT_COPY, nullptr},
    {u'Ա', CHAR_LETTER, ACT_REPLACE, u"ա"},
    {u'և', CHAR_LETTER, ACT_REPLACE, u"ե"},
    {0x0559, CHAR_SYMBOL, ACT_DROP, nullptr},
    {0x2014, CHAR_SEPARATOR, ACT_SEPARATE, nullptr},
    {0x2018, CHAR_OTHER, ACT_COPY, nullptr},
    {0x2019, CHAR_SEPARATOR, ACT_DROP, nullptr},
    {0x202B, CHAR_SEPARATOR, ACT_COPY, nullptr},
    {0x20A0, CHAR_SYMBOL, ACT_REPLACE_NEXT_TO_LETTER, u"e"},
    {0x20A3, CHAR_SYMBOL, ACT_DROP, nullptr},
    {0x20AC, CHAR_OTHER, ACT_COPY, nullptr},
    {0x3000, CHAR_SEPARATOR, ACT_SEPARATE, nullptr},
    {0x300C, CHAR_SYMBOL, ACT_SEPARATE, nullptr},
    {0x30FC, CHAR_SYMBOL, ACT_DROP, nullptr},
    {0x3099, CHAR_SYMBOL, ACT_COPY, nullptr},
    {0x3006, CHAR_LETTER, ACT_REPLACE, u"シメ"},
    {u'あ', CHAR_LETTER, ACT_REPLACE, u"ア"},
    {u'っ', CHAR_LETTER, ACT_REPLACE, u"ツ"},
    {u'ゔ', CHAR_LETTER, ACT_REPLACE, u"ブ"},
    {u'ぁ', CHAR_LETTER, ACT_COPY, nullptr},
    {u'ア', CHAR_LETTER, ACT_COPY, nullptr},
    {u'ヴ', CHAR_LETTER, ACT_REPLACE, u"ブ"},
    {u'ヶ', CHAR_LETTER, ACT_REPLACE, u"ケ"},
    {u'國', CHAR_LETTER, ACT_REPLACE, u"国"},
    {u'學', CHAR_LETTER, ACT_REPLACE, u"学"},
    {u'體', CHAR_LETTER, ACT_REPLACE, u"体"},
    {u'門', CHAR_LETTER, ACT_REPLACE, u"门"},
    {u'個', CHAR_LETTER, ACT_REPLACE, u"个"},
    {u'們', CHAR_LETTER, ACT_REPLACE, u"们"},
    {u'來', CHAR_LETTER, ACT_REPLACE, u"来"},
    {u'係', CHAR_LETTER, ACT_REPLACE, u"系"},
    {u'乾', CHAR_LETTER, ACT_REPLACE, u"干"},
    {u'丼', CHAR_LETTER, ACT_REPLACE, u"井"},
    {u'偪', CHAR_LETTER, ACT_REPLACE, u"逼"},
    {u'三', CHAR_DIGIT, ACT_REPLACE, u"3"},
    {u'九', CHAR_DIGIT, ACT_REPLACE, u"9"},
    {u'十', CHAR_OTHER, ACT_COPY, nullptr},
    {u'国', CHAR_OTHER, ACT_COPY, nullptr},
    {0xFB06, CHAR_LETTER, ACT_REPLACE, u"st"},
    {0xFEFF, CHAR_SEPARATOR, ACT_DROP, nullptr},
    {0xFFFE, CHAR_SEPARATOR, ACT_DROP, nullptr},
    {u'Ｚ', CHAR_LETTER, ACT_REPLACE, u"z"},
    {u'ｚ', CHAR_LETTER, ACT_REPLACE, u"z"},
    {u'０', CHAR_DIGIT, ACT_REPLACE, u"0"},
    {u'＄', CHAR_SYMBOL, ACT_REPLACE_NEXT_TO_LETTER, u"s"},
    {u'％', CHAR_SYMBOL, ACT_WORD, u"percent"},
    {u'＆', CHAR_SYMBOL, ACT_WORD, u"and"},
    {u'￡', CHAR_SYMBOL, ACT_REPLACE_NEXT_TO_LETTER, u"l"},
    {u'＇', CHAR_SYMBOL, ACT_DROP, nullptr},
    {u'，', CHAR_SYMBOL, ACT_DROP_BETWEEN_DIGITS, nullptr},
    {u'＊', CHAR_SYMBOL, ACT_SEPARATE, nullptr},
    {0xFF62, CHAR_SYMBOL, ACT_SEPARATE, nullptr},
    {0xFF66, CHAR_LETTER, ACT_REPLACE, u"ヲ"},
    {0xFF71, CHAR_LETTER, ACT_REPLACE, u"ア"},
    {0xFF9D, CHAR_LETTER, ACT_REPLACE, u"ン"},
    {0xFF67, CHAR_LETTER, ACT_COPY, nullptr},
    {0xFF9E, CHAR_LETTER, ACT_DROP, nullptr},
    {0xFFA0, CHAR_OTHER, ACT_COPY, nullptr},
    {0xAC00, CHAR_OTHER, ACT_COPY, nullptr},  // absent page
};

// Uses EXPECT throughout, so one wrong row does not hide the rows after it; the hex unit in the
// message tells which row failed.
TEST(NormTables, NamedRows) {
    // Each row checks a single lookup, not a fully folded result: Ё is expected to give ё, and
    // only ё's own row leads on to е.
    for (const Row& row : kRows) {
        // The result is used without a null check, so the lookup has to return a record even for a
        // unit whose page is absent. The 0xAC00 row covers that case and expects class CHAR_OTHER,
        // action ACT_COPY and no text.
        const CharRecord* r = LookupCharRecord(row.unit);
        EXPECT_EQ(r->charClass, row.charClass) << std::hex << static_cast<int>(row.unit);
        EXPECT_EQ(r->action, row.action) << std::hex << static_cast<int>(row.unit);
        // A row without a text still checks something: the record's pointer must then be null.
        if (row.text)
            EXPECT_EQ(Text(r), row.text) << std::hex << static_cast<int>(row.unit);
        else
            EXPECT_EQ(r->text, nullptr) << std::hex << static_cast<int>(row.unit);
    }
}

// The pair lookup takes a pointer to big-endian text, hence HostToBe on each unit, while
// LookupCharRecord takes a single host-order unit. It also reports how many units the record
// covers, which tells a caller how far to advance.
TEST(NormTables, PairTableComposesHalfWidthKana) {
    const char16_t ga[] = {HostToBe(0xFF76), HostToBe(0xFF9E), 0};
    int consumed = 0;
    const CharRecord* r = LookupCharRecordPair(ga, &consumed);
    // Half-width カ (0xFF76) and the voiced mark (0xFF9E) are taken together, so both units count
    // as consumed and the record holds the one letter ガ.
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(Text(r), u"ガ");
    // The other sound mark, 0xFF9F, must lead to a different record: ホ with it becomes ポ, not ボ.
    const char16_t po[] = {HostToBe(0xFF8E), HostToBe(0xFF9F), 0};
    EXPECT_EQ(Text(LookupCharRecordPair(po, &consumed)), u"ポ");
    // A unit without a partner, or at the end, has its own record.
    const char16_t ka[] = {HostToBe(0xFF76), HostToBe(u'x'), 0};
    EXPECT_EQ(Text(LookupCharRecordPair(ka, &consumed)), u"カ");
    // consumed is still 2 from the pairs above, so a 1 here shows that the lookup writes it for
    // single units too.
    EXPECT_EQ(consumed, 1);
    const char16_t u[] = {HostToBe(0xFF73), HostToBe(0xFF9E), 0};  // no pair for u
    // Only the count matters here: the mark must be left for the next lookup, although it is one
    // that does combine with カ.
    LookupCharRecordPair(u, &consumed);
    EXPECT_EQ(consumed, 1);
}

// The comparison works in both directions: a replacing action without text fails, and so does a
// text on a record that only copies, drops or separates.
TEST(NormTables, EveryPageRecordTextIsNonEmptyWhenItsActionNeedsOne) {
    for (const CharRecord* page : kCharPages) {
        if (!page) continue;
        // A page holds 256 records, indexed by the low byte of the unit.
        for (int i = 0; i < 256; ++i) {
            const CharRecord& r = page[i];
            // An added action that writes text from the record must join this list, or its records
            // will fail the check below.
            const bool needsText = r.action == ACT_REPLACE || r.action == ACT_WORD ||
                                   r.action == ACT_REPLACE_NEXT_TO_LETTER || r.action == ACT_REPLACE_BETWEEN_LETTERS;
            // The message gives only the low byte, in decimal: 65 means unit 0x41 of some page,
            // and the page itself is not named.
            EXPECT_EQ(needsText, r.text != nullptr && r.length > 0) << i;
        }
    }
}

}  // namespace
