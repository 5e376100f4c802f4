/*
 * Finds the record of a stored character, searching the pair table linearly before falling back to
 * the single-unit pages.
 */
#include "matching/norm_tables.h"

#include "matching/be_string.h"

const CharRecord* LookupCharRecordPair(const char16_t* units, int* consumed) {
    const char16_t first = units[0];
    if (MayStartCharPair(units)) {
        const char16_t second = units[1];
        for (size_t i = 0; i < kCharPairCount; ++i) {
            if (kCharPairs[i].first == first && kCharPairs[i].second == second) {
                *consumed = 2;
                return &kCharPairs[i].record;
            }
        }
    }
    *consumed = 1;
    // A candidate pair absent from the table also ends here, read as its first unit alone.
    return LookupCharRecord(BeToHost(first));
}
