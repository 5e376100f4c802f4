#!/usr/bin/env python3
"""Generates matching/norm_tables_data.cpp, the normaliser's character, pair and word tables.

Usage: python3 scripts/gen_norm_tables.py [output]   (default: matching/norm_tables_data.cpp)

Letter folds come from Unicode character data (Python's unicodedata) and the explicit lists below; the
traditional-to-simplified ideograph folds come from ICU's Traditional-Simplified transform, run through
`uconv -x Traditional-Simplified` at generation time only (ICU's command-line tools must be installed).
With ICU 72 that transform folds 2,841 ideographs of U+4E00-U+9FFF to a single other ideograph; the
listed variant rows and the two compatibility ideographs bring the block to 2,845 folds. ICU ships no
other variant data (its reverse transform adds no usable fold), so a larger list needs another source.
"""

import os
import re
import subprocess
import sys
import unicodedata

SEP, LETTER, DIGIT, SYMBOL, CONTROL, OTHER = range(6)
COPY, DROP, SEPARATE, REPLACE, WORD, NEXT_TO_LETTER, BETWEEN_LETTERS, DROP_BETWEEN_DIGITS = range(8)

CLASS_NAMES = ["CHAR_SEPARATOR", "CHAR_LETTER", "CHAR_DIGIT", "CHAR_SYMBOL", "CHAR_CONTROL", "CHAR_OTHER"]
ACTION_NAMES = ["ACT_COPY", "ACT_DROP", "ACT_SEPARATE", "ACT_REPLACE", "ACT_WORD",
                "ACT_REPLACE_NEXT_TO_LETTER", "ACT_REPLACE_BETWEEN_LETTERS", "ACT_DROP_BETWEEN_DIGITS"]

PAGES = list(range(0x00, 0x06)) + [0x20, 0x30] + list(range(0x4E, 0xA0)) + [0xFA, 0xFB, 0xFE, 0xFF]

table = {}  # unit -> (class, action, text or None)


def put(cp, cls, act, text=None):
    table[cp] = (cls, act, text)


def put_range(first, last, cls, act, text=None):
    for cp in range(first, last + 1):
        put(cp, cls, act, text)


def chars(s):
    return [ord(c) for c in s.split()] if " " in s else [ord(c) for c in s]


def base_letter(cp):
    """Lower-case base letter of a Latin letter: its name without the WITH ... part."""
    name = unicodedata.name(chr(cp), "")
    m = re.match(r"LATIN (CAPITAL|SMALL) LETTER ([A-Z])( WITH .*)?$", name)
    if m:
        return m.group(2).lower()
    decomposed = unicodedata.normalize("NFD", chr(cp))
    base = "".join(c for c in decomposed if not unicodedata.combining(c)).lower()
    if len(base) == 1 and "a" <= base <= "z":
        return base
    return None


# ---- Block 1: U+0000-U+00FF -------------------------------------------------------------------------
def block_latin1():
    put(0x0000, SEP, COPY)
    for first, last in ((0x01, 0x08), (0x0E, 0x1F), (0x7F, 0x9F)):
        put_range(first, last, CONTROL, DROP)
    for cp in list(range(0x09, 0x0E)) + [0x20, 0xA0]:
        put(cp, SEP, SEPARATE)
    put_range(0x30, 0x39, DIGIT, COPY)
    for cp in range(ord("A"), ord("Z") + 1):
        put(cp, LETTER, REPLACE, chr(cp).lower())
    put_range(ord("a"), ord("z"), LETTER, COPY)
    multi = {"Æ": "ae", "æ": "ae", "Ð": "eth", "ð": "eth", "Þ": "th", "þ": "th", "ß": "ss"}
    for cp in range(0xC0, 0x100):
        if cp in (0xD7, 0xF7):
            continue
        c = chr(cp)
        if c in multi:
            put(cp, LETTER, REPLACE, multi[c])
        else:
            b = base_letter(cp)
            assert b, hex(cp)
            put(cp, LETTER, REPLACE, b)
    for c in "ªº¸":
        put(ord(c), LETTER, DROP)
    for c in "!\"#()+-/:;<=>?@[\\]^_{|}~¡¢¤¥¦§«¬®¯±¶·»¾¿×÷":
        put(ord(c), SYMBOL, SEPARATE)
    for cp in (0x27, 0x60, 0xA8, 0xAD, 0xB4):
        put(cp, SYMBOL, DROP)
    put(ord("$"), SYMBOL, NEXT_TO_LETTER, "s")
    put(ord("£"), SYMBOL, NEXT_TO_LETTER, "l")
    put(ord("*"), SYMBOL, BETWEEN_LETTERS, "e")
    put(ord(","), SYMBOL, DROP_BETWEEN_DIGITS)
    put(ord("."), SYMBOL, DROP_BETWEEN_DIGITS)
    for c, w in (("%", "percent"), ("&", "and"), ("©", "copyright"), ("°", "degree"), ("¼", "quarter"),
                 ("½", "half")):
        put(ord(c), SYMBOL, WORD, w)
    for c, t in (("¹", "1"), ("²", "2"), ("³", "3"), ("µ", "mu")):
        put(ord(c), SYMBOL, REPLACE, t)
    for cp in range(0x100):
        assert cp in table, "U+%04X unassigned in the first page" % cp


# ---- Block 2: Latin Extended U+0100-U+0217 ----------------------------------------------------------
LATIN_EXT_SPECIAL = {
    "ĸ": "k", "ı": "i", "ŉ": "n", "Ŋ": "n", "ŋ": "n", "ſ": "s", "Ɔ": "o", "Ǝ": "e", "Ə": "e", "Ɛ": "e",
    "ǝ": "e", "Ɣ": "g", "Ɩ": "i", "Ɯ": "m", "Ɵ": "o", "ƍ": "z", "Ɖ": "d", "ƛ": "l",
    "Ĳ": "ij", "ĳ": "ij", "Œ": "oe", "œ": "oe", "Ǣ": "ae", "ǣ": "ae", "Ǽ": "ae", "ǽ": "ae", "Ƅ": "ze",
    "ƅ": "ze", "ƕ": "hv", "Ƣ": "oi", "ƣ": "oi", "Ʀ": "yr", "Ʃ": "esh", "ƪ": "esh", "Ʒ": "ezh", "Ƹ": "ezh",
    "ƹ": "ezh", "ƺ": "ezh", "Ǯ": "ezh", "ǯ": "ezh", "ƻ": "dz", "Ǆ": "dz", "ǅ": "dz", "ǆ": "dz", "Ǳ": "dz",
    "ǲ": "dz", "ǳ": "dz", "ƾ": "ts", "Ǉ": "lj", "ǈ": "lj", "ǉ": "lj", "Ǌ": "nj", "ǋ": "nj", "ǌ": "nj",
    "ƿ": "w",
}
LATIN_EXT_COPY = [0x01A7, 0x01A8, 0x01B1, 0x01BC, 0x01BD, 0x01C0, 0x01C1, 0x01C2, 0x01C3]


def block_latin_ext():
    for cp in range(0x0100, 0x0218):
        if 0x01F6 <= cp <= 0x01F9:
            continue
        c = chr(cp)
        if cp in LATIN_EXT_COPY:
            put(cp, LETTER, COPY)
        elif c in LATIN_EXT_SPECIAL:
            put(cp, LETTER, REPLACE, LATIN_EXT_SPECIAL[c])
        else:
            b = base_letter(cp)
            assert b, "no base letter for U+%04X %s" % (cp, unicodedata.name(c, "?"))
            put(cp, LETTER, REPLACE, b)


# ---- Block 3: modifier letters and combining marks --------------------------------------------------
def block_marks():
    for first, last in ((0x02B0, 0x02D7), (0x02DE, 0x02DE), (0x02E0, 0x02E9), (0x0300, 0x0345),
                        (0x0360, 0x0361)):
        put_range(first, last, LETTER, DROP)
    put_range(0x02D8, 0x02DD, LETTER, SEPARATE)


# ---- Block 4: Greek ----------------------------------------------------------------------------------
def plain_greek(c):
    d = unicodedata.normalize("NFD", c)
    return "".join(x for x in d if not unicodedata.combining(x)).lower()


def block_greek():
    capitals = [0x0386] + list(range(0x0388, 0x038B)) + [0x038C] + list(range(0x038E, 0x03A2)) + \
        list(range(0x03A3, 0x03AC))
    accented_small = [0x0390] + list(range(0x03AC, 0x03B1)) + list(range(0x03CA, 0x03CF))
    for cp in capitals + accented_small:
        put(cp, LETTER, REPLACE, plain_greek(chr(cp)))
    for cp in list(range(0x03B1, 0x03C2)) + list(range(0x03C3, 0x03CA)):
        put(cp, LETTER, COPY)
    symbol_forms = {"ς": "σ", "ϐ": "β", "ϑ": "θ", "ϴ": "θ", "ϒ": "υ", "ϓ": "υ", "ϔ": "υ", "ϕ": "φ",
                    "ϖ": "π", "ϰ": "κ", "ϱ": "ρ", "ϲ": "σ", "Ϲ": "σ", "ϵ": "ε", "϶": "ε",
                    "Ϝ": "ϝ", "Ϟ": "ϟ", "Ϡ": "ϡ", "Ϸ": "ϸ", "Ϻ": "ϻ", "Ϙ": "ϟ", "ϙ": "ϟ", "Ϛ": "σ", "ϛ": "σ"}
    for cp in range(0x03E2, 0x03F0, 2):
        symbol_forms[chr(cp)] = chr(cp + 1)
    for c, t in symbol_forms.items():
        put(ord(c), LETTER, REPLACE, t)
    for c in "ϝϟϡϸϻ":
        put(ord(c), LETTER, COPY)
    for cp in range(0x03E3, 0x03F0, 2):
        put(cp, LETTER, COPY)
    put(0x03D7, SYMBOL, WORD, "και")
    for cp in (0x0374, 0x0375, 0x037A, 0x037E, 0x0384, 0x0385, 0x0387):
        put(cp, SYMBOL, SEPARATE)


# ---- Block 5: Cyrillic U+0400-U+050F -----------------------------------------------------------------
CYRILLIC_FOLDS = {
    "е": "Ѐ Є ѐ ё є Ӕ ӕ Ӗ ӗ", "и": "І Ѝ Й й і ї ѝ Ҋ ҋ Ӣ ӣ Ӥ ӥ", "у": "Ў ў Ү ү Ұ ұ Ӯ ӯ Ӱ ӱ Ӳ ӳ",
    "г": "ѓ Ґ ґ Ғ ғ Ҕ ҕ Ҥ ҥ", "к": "ќ Қ қ Ҝ ҝ Ҟ ҟ Ҡ ҡ Ӄ ӄ", "э": "Ѥ ѥ Ӭ ӭ", "ѧ": "Ѩ ѩ Ѫ ѫ Ѭ ѭ",
    "ѵ": "Ѷ ѷ", "ѡ": "Ѻ ѻ Ѽ ѽ", "р": "Ҏ ҏ", "ж": "Җ җ Ӂ ӂ Ӝ ӝ", "з": "Ҙ ҙ Ӟ ӟ", "н": "Ң ң Ӈ ӈ Ӊ ӊ",
    "п": "Ҧ ҧ", "х": "Ҩ ҩ Ҳ ҳ", "с": "Ҫ ҫ", "т": "Ҭ ҭ", "ц": "Ҵ ҵ", "ч": "Ҷ ҷ Ҹ ҹ Ҽ ҽ Ҿ ҿ Ӌ ӌ Ӵ ӵ",
    "л": "Ӆ ӆ", "м": "Ӎ ӎ", "а": "Ӑ ӑ Ӓ ӓ", "ә": "Ӛ ӛ", "о": "Ӧ ӧ Ө ө Ӫ ӫ", "ы": "Ӹ ӹ",
}


def block_cyrillic():
    # The letters of the range up to Unicode 4.1: those of 3.2 and the ghe with descender.
    ucd = unicodedata.ucd_3_2_0
    for cp in range(0x0400, 0x0510):
        c = chr(cp)
        cat = unicodedata.category(c) if cp in (0x04F6, 0x04F7) else ucd.category(c)
        if cat == "Lu":
            put(cp, LETTER, REPLACE, c.lower())
        elif cat == "Ll":
            put(cp, LETTER, COPY)
    for target, sources in CYRILLIC_FOLDS.items():
        for s in sources.split():
            put(ord(s), LETTER, REPLACE, target)
    put(ord("Ӡ"), LETTER, REPLACE, "Ѕ")
    put(ord("ӡ"), LETTER, REPLACE, "ѕ")
    for c, t in (("Ё", "ё"), ("Ѓ", "ѓ"), ("Ї", "ї"), ("Ќ", "ќ")):
        put(ord(c), LETTER, REPLACE, t)
    put_range(0x0483, 0x0486, LETTER, SEPARATE)
    put_range(0x0488, 0x0489, LETTER, COPY)
    put(0x04C0, LETTER, COPY)


# ---- Block 6: Armenian -------------------------------------------------------------------------------
def block_armenian():
    for cp in range(0x0531, 0x0557):
        put(cp, LETTER, REPLACE, chr(cp + 0x30))
    put_range(0x0561, 0x0586, LETTER, COPY)
    put(0x0587, LETTER, REPLACE, "ե")
    put_range(0x055A, 0x055F, SYMBOL, SEPARATE)
    put(0x0589, SYMBOL, SEPARATE)
    put(0x058A, SYMBOL, SEPARATE)
    put(0x0559, SYMBOL, DROP)


# ---- Block 7: general punctuation and currency -------------------------------------------------------
def block_punctuation():
    for first, last in ((0x2000, 0x200D), (0x200F, 0x2017), (0x201A, 0x2029), (0x202F, 0x2037),
                        (0x2039, 0x2046), (0x2049, 0x204D)):
        put_range(first, last, SEP, SEPARATE)
    put(0x2019, SEP, DROP)
    put_range(0x202A, 0x202E, SEP, COPY)
    put(0x20A0, SYMBOL, NEXT_TO_LETTER, "e")
    put_range(0x20A1, 0x20AB, SYMBOL, DROP)


# ---- Block 8: CJK symbols and kana -------------------------------------------------------------------
def block_kana():
    put(0x3000, SEP, SEPARATE)
    put(0x303F, SEP, SEPARATE)
    for cp in [0x3001, 0x3002] + list(range(0x3008, 0x3012)) + list(range(0x3014, 0x3020)) + \
            [0x3030, 0x30A0, 0x30FB]:
        put(cp, SYMBOL, SEPARATE)
    for cp in [0x3003, 0x3004, 0x3007, 0x3012, 0x3013, 0x3020] + list(range(0x3031, 0x3037)) + \
            [0x303D, 0x309B, 0x309C, 0x309F, 0x30FC]:
        put(cp, SYMBOL, DROP)
    for cp in (0x3005, 0x303B, 0x309D, 0x309E, 0x30FD, 0x30FE, 0x3099, 0x309A):
        put(cp, SYMBOL, COPY)
    put(0x3006, LETTER, REPLACE, "シメ")
    put(0x303C, LETTER, REPLACE, "マス")
    hira_special = {"っ": "ツ", "ゎ": "ワ", "ゐ": "イ", "ゑ": "エ", "ゔ": "ブ", "ゕ": "カ", "ゖ": "ケ"}
    small_hira = "ぁぃぅぇぉゃゅょ"
    for cp in range(0x3042, 0x3097):
        c = chr(cp)
        if c in small_hira:
            continue
        put(cp, LETTER, REPLACE, hira_special.get(c, chr(cp + 0x60)))
    for c in small_hira:
        put(ord(c), LETTER, COPY)
    kata_special = {"ヰ": "イ", "ヱ": "エ", "ヴ": "ブ", "ヵ": "カ", "ヶ": "ケ"}
    for cp in range(0x30A1, 0x30FB):
        c = chr(cp)
        if c in kata_special:
            put(cp, LETTER, REPLACE, kata_special[c])
        else:
            put(cp, LETTER, COPY)


# ---- Block 9: ideographs -----------------------------------------------------------------------------
IDEOGRAPH_ROWS = {"國": "国", "學": "学", "體": "体", "門": "门", "個": "个", "們": "们", "來": "来",
                  "係": "系", "乾": "干", "丼": "井", "偪": "逼"}
NUMERALS = "一二三四五六七八九"


def traditional_to_simplified(cps):
    text = "\n".join(chr(cp) for cp in cps) + "\n"
    out = subprocess.run(["uconv", "-f", "utf-8", "-t", "utf-8", "-x", "Traditional-Simplified"],
                         input=text.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    lines = out.split("\n")
    assert len(lines) >= len(cps), "uconv changed the line count"
    return dict(zip(cps, lines))


def block_ideographs():
    sources = list(range(0x4E00, 0xA000)) + [0xFA0C, 0xFA0D]
    canonical = {cp: unicodedata.normalize("NFC", chr(cp)) for cp in sources}
    mapped = traditional_to_simplified([ord(canonical[cp]) for cp in sources])
    for cp in sources:
        simple = mapped[ord(canonical[cp])]
        if len(simple) != 1 or ord(simple) > 0xFFFF:
            continue
        if simple != chr(cp):
            put(cp, LETTER, REPLACE, simple)
    for c, t in IDEOGRAPH_ROWS.items():
        put(ord(c), LETTER, REPLACE, t)
    for i, c in enumerate(NUMERALS):
        put(ord(c), DIGIT, REPLACE, str(i + 1))


# ---- Blocks 10-12 ------------------------------------------------------------------------------------
def block_forms():
    for cp, t in zip(range(0xFB00, 0xFB07), ["ff", "fi", "fl", "ffi", "ffl", "st", "st"]):
        put(cp, LETTER, REPLACE, t)
    put(0xFEFF, SEP, DROP)
    put(0xFFFE, SEP, DROP)
    # Full-width ASCII behaves as its counterpart.
    for cp in range(0xFF01, 0xFF5F):
        a = chr(cp - 0xFEE0)
        if a.isalpha():
            put(cp, LETTER, REPLACE, a.lower())
        elif a.isdigit():
            put(cp, DIGIT, REPLACE, a)
    put(0xFF04, SYMBOL, NEXT_TO_LETTER, "s")
    put(0xFF05, SYMBOL, WORD, "percent")
    put(0xFF06, SYMBOL, WORD, "and")
    put(0xFFE1, SYMBOL, NEXT_TO_LETTER, "l")
    put(0xFF07, SYMBOL, DROP)
    put(0xFF40, SYMBOL, DROP)
    put(0xFF0C, SYMBOL, DROP_BETWEEN_DIGITS)
    put(0xFF0E, SYMBOL, DROP_BETWEEN_DIGITS)
    for first, last in ((0xFF01, 0xFF03), (0xFF08, 0xFF0B), (0xFF0D, 0xFF0D), (0xFF0F, 0xFF0F),
                        (0xFF1A, 0xFF20), (0xFF3B, 0xFF3F), (0xFF5B, 0xFF65), (0xFFE0, 0xFFE0),
                        (0xFFE5, 0xFFE5)):
        put_range(first, last, SYMBOL, SEPARATE)
    for cp in [0xFF66] + list(range(0xFF71, 0xFF9E)):
        put(cp, LETTER, REPLACE, unicodedata.normalize("NFKC", chr(cp)))
    put_range(0xFF67, 0xFF6F, LETTER, COPY)
    for cp in (0xFF70, 0xFF9E, 0xFF9F):
        put(cp, LETTER, DROP)


# ---- Pair table --------------------------------------------------------------------------------------
def pair_table():
    pairs = []
    for cp in list(range(0xFF76, 0xFF85)) + list(range(0xFF8A, 0xFF8F)):
        pairs.append((cp, 0xFF9E))
    for cp in range(0xFF8A, 0xFF8F):
        pairs.append((cp, 0xFF9F))
    out = []
    for a, b in pairs:
        composed = unicodedata.normalize("NFKC", chr(a) + chr(b))
        assert len(composed) == 1, (hex(a), hex(b))
        out.append((a, b, composed))
    return out


# ---- Word tables -------------------------------------------------------------------------------------
ELISIONS = ["d'", "l'"]
ROMAN = [("i", "one"), ("ii", "two"), ("iii", "three"), ("iv", "four"), ("v", "five"), ("vi", "six"),
         ("vii", "seven"), ("viii", "eight"), ("ix", "nine"), ("x", "ten"), ("xi", "eleven"),
         ("xii", "twelve"), ("xiii", "thirteen"), ("xiv", "fourteen"), ("xv", "fifteen"),
         ("xvi", "sixteen"), ("xvii", "seventeen"), ("xviii", "eighteen"), ("xix", "nineteen"),
         ("xx", "twenty"), ("xxi", "twenty one"), ("xxii", "twenty two"), ("xxiii", "twenty three"),
         ("xxiv", "twenty four"), ("xxv", "twenty five"), ("xxvi", "twenty six"), ("xxvii", "twenty seven"),
         ("xxviii", "twenty eight"), ("xxix", "twenty nine"), ("xxx", "thirty")]
STOP_WORDS = ["a", "an", "and", "of", "or", "the", "de", "el", "en", "la", "las", "los", "o", "un", "y",
              "agli", "da", "dagli", "dallo", "degli", "delle", "di", "e", "gli", "il", "le", "les", "negli",
              "sugli", "sulla", "sullo", "das", "het", "und"]


def special_sequences():
    seq = [("the the", "thethe")]
    voiced = "ヲウカキクケコサシスセソタチツテトハヒフヘホワ"
    voiced_to = "ヺブガギグゲゴザジズゼゾダヂヅデドバビブベボヷ"
    semi = {"ハ": "パ", "ヒ": "ピ", "フ": "プ", "ヘ": "ペ", "ホ": "ポ"}
    for voiced_mark, semi_mark in (("\uFF9E", "\uFF9F"), ("\u3099", "\u309A")):
        for c, t in zip(voiced, voiced_to):
            seq.append((c + voiced_mark, t))
            if c in semi:
                seq.append((c + semi_mark, semi[c]))
    seq += [("スゝ", "スス"), ("スゞ", "スズ"), ("スヽ", "スス"), ("スヾ", "スズ")]
    seq += [("ブア", "バ"), ("ブイ", "ビ"), ("ブウ", "ブ"), ("ブエ", "ベ"), ("ブオ", "ボ"), ("フイ", "ヒ")]
    return seq


# ---- Emission ----------------------------------------------------------------------------------------
class Texts:
    def __init__(self):
        self.names = {}
        self.lines = []

    def ref(self, text):
        if text is None:
            return "nullptr"
        if text not in self.names:
            name = "kT%d" % len(self.names)
            self.names[text] = name
            units = [ord(c) for c in text]
            assert all(u <= 0xFFFF for u in units)
            be = ", ".join("0x%04X" % (((u & 0xFF) << 8) | (u >> 8)) for u in units)
            comment = "".join(c if c.isprintable() and c not in "\\" else "?" for c in text)
            self.lines.append("static const char16_t %s[] = {%s, 0};  // %s" % (name, be, comment))
        return self.names[text]


def be(u):
    return "0x%04X" % (((u & 0xFF) << 8) | (u >> 8))


def record(texts, entry):
    cls, act, text = entry
    return "{%d, %d, {0, 0}, %s, %d}" % (cls, act, texts.ref(text), len(text) if text else 0)


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "matching", "norm_tables_data.cpp")
    for block in (block_latin1, block_latin_ext, block_marks, block_greek, block_cyrillic, block_armenian,
                  block_punctuation, block_kana, block_ideographs, block_forms):
        block()
    assert all((cp >> 8) in PAGES for cp in table), "a record outside the present pages"
    assert len(PAGES) == 94
    pairs = pair_table()
    assert len(pairs) == 25
    specials = special_sequences()
    assert len(specials) == 67 and len(ROMAN) == 30 and len(STOP_WORDS) == 34 and len(ELISIONS) == 2

    default = (OTHER, COPY, None)
    texts = Texts()
    body = []
    defaults = 0
    folds = sum(1 for cp, e in table.items() if cp >= 0x4E00 and cp < 0xFB00 and e[2] and e[0] == LETTER)
    for page in PAGES:
        body.append("static const CharRecord kPage%02X[256] = {" % page)
        for low in range(256):
            entry = table.get((page << 8) | low, default)
            if entry == default:
                defaults += 1
            body.append("    %s,  // U+%04X" % (record(texts, entry), (page << 8) | low))
        body.append("};")
    body.append("")
    body.append("const CharRecord* const kCharPages[256] = {")
    for page in range(256):
        body.append("    %s," % ("kPage%02X" % page if page in PAGES else "nullptr"))
    body.append("};")
    body.append("")
    body.append("const CharPairRecord kCharPairs[] = {")
    for a, b, t in pairs:
        body.append("    {%s, %s, %s}," % (be(a), be(b), record(texts, (LETTER, REPLACE, t))))
    body.append("};")
    body.append("const size_t kCharPairCount = sizeof(kCharPairs) / sizeof(kCharPairs[0]);")
    body.append("")
    body.append("const WordEntry kElisions[] = {")
    for w in ELISIONS:
        body.append("    {%s, %d}," % (texts.ref(w), len(w)))
    body.append("    {nullptr, 0},\n};")
    for name, rows in (("kRomanNumerals", ROMAN), ("kSpecialSequences", specials)):
        body.append("const WordReplacement %s[] = {" % name)
        for w, r in rows:
            body.append("    {%s, %d, %s, %d}," % (texts.ref(w), len(w), texts.ref(r), len(r)))
        body.append("    {nullptr, 0, nullptr, 0},\n};")
    body.append("const WordEntry kStopWords[] = {")
    for w in STOP_WORDS:
        body.append("    {%s, %d}," % (texts.ref(w), len(w)))
    body.append("    {nullptr, 0},\n};")
    body.append("")
    body.append("// The range pass has no entries.")
    body.append("const RangeEntry kRanges[] = {{0, 0, 0}};")
    body.append("const size_t kRangeCount = 0;")

    header = [
        "// Generated by scripts/gen_norm_tables.py -- do not edit.",
        "// Regenerate: python3 scripts/gen_norm_tables.py   (needs Python's unicodedata and ICU's uconv).",
        "// %d pages, %d records, %d of them the default record; %d ideograph folds; %d pairs." % (
            len(PAGES), len(PAGES) * 256, defaults, folds, len(pairs)),
        "#include \"matching/norm_tables.h\"",
        "",
        "// clang-format off",
    ]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(header + texts.lines + [""] + body) + "\n")
    print("pages %d, default records %d, non-default %d, ideograph folds %d" % (
        len(PAGES), defaults, len(PAGES) * 256 - defaults, folds))


if __name__ == "__main__":
    main()
