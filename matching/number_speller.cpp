/*
 * Spells a number by cutting its digits into groups of three from the right and appending the
 * non-zero groups, each with its scale word, to the caller's buffer. Validation and the group
 * count come first, so a return of -1 leaves the buffer untouched. The word tables are indexed
 * directly by digit or group place, and an empty string there adds nothing to the text.
 */
#include "matching/number_speller.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const char* const kOnes[10] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
const char* const kTeens[10] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
// Indexed by group place, counted from 1 at the right, so 2 is thousand; the last index has to
// equal kMaxGroups.
const char* const kScale[23] = {"",           "",           "thousand",          "million",       "billion",
                                "trillion",   "quadrillion", "quintillion",      "sextillion",    "septillion",
                                "octillion",  "nonillion",  "decillion",         "undecillion",   "duodecillion",
                                "tredecillion", "quattuordecillion", "quindecillion", "sexdecillion",
                                "septendecillion", "octodecillion", "novemdecillion", "vigintillion"};
constexpr int kMaxGroups = 22;

}  // namespace

int NumberToWords(const char* digits, char* output, int size, int mode) {
    if (size < 1 || !output) return -1;
    // Null and empty input, like a string of zeros, come out as "zero".
    if (!digits) digits = "";
    for (const char* p = digits; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    while (*digits == '0') ++digits;
    const int n = static_cast<int>(std::strlen(digits));
    if (n == 0) {
        std::snprintf(output, static_cast<size_t>(size), "%s", "zero");
        return static_cast<int>(std::strlen(output));
    }
    const int groups = (n + 2) / 3;
    if (groups > kMaxGroups) return -1;

    output[0] = 0;
    int written = 0;
    int count = 0;  // groups already written
    const char* p = digits;
    // The leading group takes the digits left over: "1234567" has n = 7 and groups = 3, so take
    // runs 1, 3, 3 for 1, 234 and 567.
    int take = n % 3 == 0 ? 3 : n % 3;
    for (int place = groups; place >= 1; --place, p += take, take = 3) {
        int d[3] = {0, 0, 0};
        // Right-aligned, so a short leading group keeps zeros for its missing hundreds and tens.
        for (int k = 0; k < take; ++k) d[3 - take + k] = p[k] - '0';
        const int h = d[0], t = d[1], o = d[2];
        // A zero group gets no scale word and does not raise count, so 1000005 is "one million
        // five" in plain mode; the loop step still moves p past it.
        if (h == 0 && t == 0 && o == 0) continue;
        const char* scaleSep = place == 1 ? "" : " ";
        char group[128];
        if (mode == kNumberWordsPlain) {
            const char* lead = count > 0 ? " " : "";
            if (t == 1)
                std::snprintf(group, sizeof(group), "%s%s%s%s%s%s", lead, kOnes[h], h > 0 ? " hundred " : "",
                              kTeens[o], scaleSep, kScale[place]);
            else
                std::snprintf(group, sizeof(group), "%s%s%s%s%s%s%s%s%s", lead, kOnes[h], h > 0 ? " hundred" : "",
                              h > 0 && (t > 0 || o > 0) ? " " : "", kTens[t], t > 0 && o > 0 ? " " : "", kOnes[o],
                              scaleSep, kScale[place]);
        } else {
            // Prose joins a last group below one hundred with "and" in place of the comma: 1015
            // gives "one thousand and fifteen", 1234 gives "one thousand, two hundred and
            // thirty-four".
            const bool lastAnd = place == 1 && h == 0 && count > 0;
            const char* lead = count > 0 && !lastAnd ? ", " : "";
            const char* andText = lastAnd ? " and " : "";
            if (t == 1)
                std::snprintf(group, sizeof(group), "%s%s%s%s%s%s%s", lead, andText, kOnes[h],
                              h > 0 ? " hundred and " : "", kTeens[o], scaleSep, kScale[place]);
            else
                std::snprintf(group, sizeof(group), "%s%s%s%s%s%s%s%s%s%s", lead, andText, kOnes[h],
                              h > 0 ? " hundred" : "", h > 0 && (t > 0 || o > 0) ? " and " : "", kTens[t],
                              t > 0 && o > 0 ? "-" : "", kOnes[o], scaleSep, kScale[place]);
        }
        const int room = size - written;
        const int len = std::snprintf(output + written, static_cast<size_t>(room), "%s", group);
        // snprintf returns the length it wanted, so len >= room means a cut; the caller then gets
        // the shortened length, not -1.
        if (len < 0 || len >= room) {
            output[size - 1] = 0;  // the groups written so far, cut off and terminated
            return static_cast<int>(std::strlen(output));
        }
        written += len;
        ++count;
    }
    return written;
}

int NumberToWordsProse(const char* digits, char* output, int size) {
    return NumberToWords(digits, output, size, kNumberWordsProse);
}
