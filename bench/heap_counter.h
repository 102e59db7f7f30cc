// Counts every heap call of the process (malloc, calloc, realloc and the
// aligned variants) through wrappers that replace the C library's entry
// points in the benchmark binary. The peers allocate through malloc, so this
// is the only way to see their allocations; for our library the same counts
// also catch any allocation that bypasses the host's hooks.
//
// Counting is off by default, so the timed loops pay one predictable branch
// per call and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxbench {

struct HeapCounts {
  uint64_t calls = 0; // malloc, calloc, realloc and aligned allocations that returned a block
  uint64_t bytes = 0; // bytes asked for by those calls
  uint64_t frees = 0; // frees of non-null blocks
  int64_t live = 0;   // usable bytes held now (counted while tracking only)
  int64_t peak = 0;   // highest value of live since HeapResetPeak
};

// Turns counting on or off.
void HeapTrack(bool on);
// The counters now.
HeapCounts HeapSnapshot();
// Starts a new peak at the current live count.
void HeapResetPeak();

} // namespace pxbench
