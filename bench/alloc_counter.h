// Counts every allocation of the benchmark process and the heap bytes it holds, by taking the place of
// malloc, calloc, realloc and free (glibc's own functions do the work).
#pragma once

long AllocationCount();  // allocations since the start
long HeapInUse();        // bytes held now (usable sizes)
long HeapPeak();         // most bytes held since the last ResetHeapPeak
void ResetHeapPeak();
