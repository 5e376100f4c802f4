/*
 * Measures likeness in two ways: by Levenshtein distance, raw or as a percentage, and by how much
 * of two texts is covered by shared runs. One template serves both bytes and UTF-16 units. The
 * percentages divide by the longer length for difference and by the mean length for similarity.
 * The run score works on UTF-16, so its UTF-8 forms convert first.
 */
#include "matching/similarity.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/unicode.h"
#include "platform/text.h"

namespace {

// Levenshtein distance over any unit type, with the full (m + 1) x (n + 1) matrix from the memory layer.
template <class Unit>
uint32_t Levenshtein(const Unit* a, size_t m, const Unit* b, size_t n) {
    if (m == 0) return static_cast<uint32_t>(n);
    if (n == 0) return static_cast<uint32_t>(m);
    const size_t cols = n + 1;
    auto* d = static_cast<uint32_t*>(MemAlloc((m + 1) * cols * sizeof(uint32_t)));
    if (!d) return kEditDistanceNoMemory;
    // d[i * cols + j] is the distance between the first i units of a and the first j of b, so row
    // 0 and column 0 count pure insertions and deletions.
    for (size_t j = 0; j <= n; ++j) d[j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= m; ++i) {
        uint32_t* row = d + i * cols;
        const uint32_t* up = row - cols;
        row[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= n; ++j) {
            const uint32_t cost = a[i - 1] != b[j - 1] ? 1u : 0u;
            row[j] = std::min({up[j] + 1, row[j - 1] + 1, up[j - 1] + cost});
        }
    }
    const uint32_t result = d[m * cols + n];
    MemFree(d);
    return result;
}

uint32_t Percent(uint32_t distance, size_t m, size_t n) {
    const size_t longer = std::max(m, n);
    if (longer == 0) return 0;
    // One edit between lengths 3 and 4 gives 100 / 4 = 25. Nothing is capped here:
    // kEditDistanceNoMemory over a length of 4 gives 250000000, far above the 100 that a real
    // distance can reach.
    return static_cast<uint32_t>(static_cast<uint64_t>(distance) * 100 / longer);
}

}  // namespace

uint32_t EditDistance(const uint8_t* a, size_t m, const uint8_t* b, size_t n) { return Levenshtein(a, m, b, n); }

uint32_t EditDistancePercent(const uint8_t* a, size_t m, const uint8_t* b, size_t n) {
    return Percent(EditDistance(a, m, b, n), m, n);
}

uint32_t EditSimilarityPercent(const uint8_t* a, size_t m, const uint8_t* b, size_t n) {
    const uint32_t distance = EditDistance(a, m, b, n);
    // Two empty texts leave here as 100, before their mean of 0 could become a divisor.
    if (distance == 0) return 100;
    const size_t mean = (m + n) / 2;
    if (mean == 0) return 0;
    // "cat" and "cart" give 1 * 100 / 3 = 33, hence 67. Unequal lengths cost more than in Percent:
    // 2 and 6 units need at least 4 edits against a mean of 4, so the result is 0.
    const uint64_t p = static_cast<uint64_t>(distance) * 100 / mean;
    return p >= 100 ? 0 : static_cast<uint32_t>(100 - p);
}

// Neither text may be null here, whereas StrEditDistancePercentW reads null as empty.
uint32_t StrEditDistance(const char* a, const char* b) {
    return EditDistance(reinterpret_cast<const uint8_t*>(a), std::strlen(a), reinterpret_cast<const uint8_t*>(b),
                        std::strlen(b));
}

uint32_t StrEditDistancePercent(const char* a, const char* b) {
    return EditDistancePercent(reinterpret_cast<const uint8_t*>(a), std::strlen(a),
                               reinterpret_cast<const uint8_t*>(b), std::strlen(b));
}

uint32_t StrEditSimilarityPercent(const char* a, const char* b) {
    return EditSimilarityPercent(reinterpret_cast<const uint8_t*>(a), std::strlen(a),
                                 reinterpret_cast<const uint8_t*>(b), std::strlen(b));
}

uint32_t EditDistanceW(const char16_t* a, size_t m, const char16_t* b, size_t n) { return Levenshtein(a, m, b, n); }

uint32_t EditDistancePercentW(const char16_t* a, size_t m, const char16_t* b, size_t n) {
    return Percent(EditDistanceW(a, m, b, n), m, n);
}

uint32_t StrEditDistancePercentW(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    return EditDistancePercentW(a, WcsLen(a), b, WcsLen(b));
}

size_t Utf16Length(const char16_t* text) { return WcsLen(text); }

// Claims the longest shared runs first, then shorter ones down to minRun, and uses no unit twice.
// "abcd" and "abxcd" with minRun 2 share "ab" and "cd", so matched is 4 and the score 200 * 4 / 9
// = 88.
int CommonSubstringScoreW(const char16_t* a, const char16_t* b, int minRun) {
    if (!a || !b || !a[0] || !b[0]) return -1;
    const size_t fullA = WcsLen(a);
    const size_t fullB = WcsLen(b);
    if (minRun < 0) minRun = 0;
    if (fullA < static_cast<size_t>(minRun) || fullB < static_cast<size_t>(minRun)) return 0;

    const bool bShorter = fullB <= fullA;  // equal lengths: S = b
    const char16_t* s = bShorter ? b : a;
    const char16_t* l = bShorter ? a : b;
    // At most 1023 units of each text are matched, which bounds the nested search; the score still
    // divides by the full lengths.
    const size_t sLen = std::min<size_t>(bShorter ? fullB : fullA, 1023);
    const size_t lLen = std::min<size_t>(bShorter ? fullA : fullB, 1023);

    struct Candidate {
        size_t i, j, run;
    };
    auto* sUsed = static_cast<uint8_t*>(MemAlloc(sLen));
    auto* lUsed = static_cast<uint8_t*>(MemAlloc(lLen));
    const size_t maxCandidates = lLen + 1;
    auto* list = static_cast<Candidate*>(MemAlloc(maxCandidates * sizeof(Candidate)));
    if (!sUsed || !lUsed || !list) {
        if (sUsed) MemFree(sUsed);
        if (lUsed) MemFree(lUsed);
        if (list) MemFree(list);
        return -1;
    }
    std::memset(sUsed, 0, sLen);
    std::memset(lUsed, 0, lLen);

    size_t matched = 0;
    const size_t min = static_cast<size_t>(minRun);
    size_t best;
    do {
        // Each round starts again from min and raises best to the longest run still free. A round
        // that leaves best at min is the last. Any other claims at least one run, so the free
        // units shrink and the loop must end.
        best = min;
        size_t count = 0;
        size_t s0 = 0;
        while (s0 < sLen && sUsed[s0]) ++s0;
        if (s0 >= sLen) break;
        size_t l0 = 0;
        while (l0 < lLen && lUsed[l0]) ++l0;
        for (size_t i = s0; i < sLen; ++i) {
            for (size_t j = l0; j < lLen; ++j) {
                size_t run = 0;
                while (i + run < sLen && j + run < lLen && s[i + run] == l[j + run] && !sUsed[i + run] &&
                       !lUsed[j + run])
                    ++run;
                // The test for 0 keeps empty runs out of the list when minRun is 0.
                if (run == 0 || run < best) continue;
                if (run > best) {
                    best = run;
                    count = 0;
                }
                // Runs beyond the list's capacity are dropped for this round; if best is above
                // min, the next round can find them again.
                if (count < maxCandidates) list[count++] = {i, j, run};
            }
        }
        for (size_t c = 0; c < count; ++c) {
            const Candidate& k = list[c];
            bool free = true;
            // Candidates of one round can overlap: in "aa" against "aaa" both runs of 2 need the
            // same units of s, so the first one found wins.
            for (size_t x = 0; x < k.run && free; ++x) free = !sUsed[k.i + x] && !lUsed[k.j + x];
            if (!free) continue;
            std::memset(sUsed + k.i, 1, k.run);
            std::memset(lUsed + k.j, 1, k.run);
            matched += k.run;
        }
    } while (best > min);

    MemFree(sUsed);
    MemFree(lUsed);
    MemFree(list);
    // matched counts each shared unit once although it covers one in both texts, hence 200 and not
    // 100.
    return static_cast<int>(200 * matched / (fullA + fullB));
}

int CommonSubstringScoreUtf8(const char* a, size_t aLength, const char* b, size_t bLength, int minRun) {
    if (!a || !b) return -1;
    auto convert = [](const char* text, size_t length) -> char16_t* {
        // A UTF-8 byte yields at most one UTF-16 unit, so 2 * length bytes hold the text and the
        // zeroed remainder terminates it.
        const size_t bytes = 2 * length + 4;
        auto* out = static_cast<char16_t*>(MemAlloc(bytes));
        if (!out) return nullptr;
        std::memset(out, 0, bytes);
        if (length == 0) return out;
        size_t size = bytes - 2;  // room for the zero unit after the text
        if (Utf8ToUtf16(text, length, out, &size, 0, UNI_ORDER_HOST) != 0) {
            MemFree(out);
            return nullptr;
        }
        return out;
    };
    char16_t* wa = convert(a, aLength);
    char16_t* wb = wa ? convert(b, bLength) : nullptr;
    int result = -1;
    if (wa && wb) result = CommonSubstringScoreW(wa, wb, minRun);
    if (wa) MemFree(wa);
    if (wb) MemFree(wb);
    return result;
}

int StrCommonSubstringScore(const char* a, const char* b, int minRun) {
    if (!a || !b) return -1;
    return CommonSubstringScoreUtf8(a, std::strlen(a), b, std::strlen(b), minRun);
}
