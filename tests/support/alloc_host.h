// A test host for the allocation hooks: a resource callback whose "malloc"
// and "free" count every call and can fail the N-th allocation, so that every
// out-of-memory path can be reached and the balance of allocations and frees
// checked after Release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pxtest {

// Clears the counters; failAt = N makes the N-th allocation from now on
// (1-based) return null, 0 never fails. failAll makes every allocation from
// the N-th on fail.
void ResetAllocHost(uint64_t failAt = 0, bool failAll = false);
// The resource callback to hand to the factories.
void* CountingGetRc(const char* name);
// Answers "malloc" but null for "free" (the library must then use the
// standard pair for the whole tree).
void* HalfGetRc(const char* name);

uint64_t Allocations();       // successful allocations since the reset
uint64_t FailedAllocations(); // allocations refused since the reset
uint64_t Frees();             // frees of non-null blocks since the reset
uint64_t BytesAllocated();    // bytes of the successful allocations
int64_t LiveBlocks();         // Allocations() - Frees()
void* LastFreed();            // the block of the latest free

// Runs op once without failures to learn how many allocations it makes, then
// once for every N up to that count with the N-th allocation failing (and
// once more with every allocation from the N-th on failing). After every run
// the host's blocks must balance. op must release everything it creates.
// Returns the number of allocations of the clean run.
uint64_t SweepAllocationFailures(const std::function<void()>& op);

} // namespace pxtest
