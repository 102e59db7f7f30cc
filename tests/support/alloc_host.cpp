/*
 * Hands out a malloc/free pair by name that tallies its use in shared global counters and refuses
 * chosen allocations. A reset arms the failure point and zeroes the tallies, so it must come
 * before each measured run. The sweep counts the calls of a clean run, then replays the operation
 * against each failure point.
 */
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace pxtest {
namespace {
std::atomic<uint64_t> g_calls{0};
std::atomic<uint64_t> g_failAt{0};
std::atomic<bool> g_failAll{false};
std::atomic<uint64_t> g_allocs{0};
std::atomic<uint64_t> g_failed{0};
std::atomic<uint64_t> g_frees{0};
std::atomic<uint64_t> g_bytes{0};
std::atomic<void*> g_lastFreed{nullptr};

void* HostMalloc(size_t bytes) {
  const uint64_t n = ++g_calls;
  const uint64_t failAt = g_failAt.load();
  // With failAt 3, call 3 is refused and call 4 succeeds, unless failAll is set.
  if (failAt != 0 && (n == failAt || (g_failAll.load() && n > failAt))) {
    ++g_failed;
    return nullptr;
  }
  // malloc(0) may return null, which would look like a failure; g_bytes still grows by 0.
  void* p = std::malloc(bytes ? bytes : 1);
  if (p) {
    ++g_allocs;
    g_bytes += bytes;
  }
  return p;
}

void HostFree(void* block) {
  if (!block) return;
  ++g_frees;
  g_lastFreed = block;
  std::free(block);
}
} // namespace

void ResetAllocHost(uint64_t failAt, bool failAll) {
  g_calls = 0;
  g_failAt = failAt;
  g_failAll = failAll;
  g_allocs = 0;
  g_failed = 0;
  g_frees = 0;
  g_bytes = 0;
  g_lastFreed = nullptr;
}

void* CountingGetRc(const char* name) {
  const std::string n(name);
  if (n == "malloc") return reinterpret_cast<void*>(&HostMalloc);
  if (n == "free") return reinterpret_cast<void*>(&HostFree);
  return nullptr;
}

void* HalfGetRc(const char* name) {
  if (std::string(name) == "malloc") return reinterpret_cast<void*>(&HostMalloc);
  return nullptr;
}

uint64_t Allocations() { return g_allocs; }
uint64_t FailedAllocations() { return g_failed; }
uint64_t Frees() { return g_frees; }
uint64_t BytesAllocated() { return g_bytes; }
// Signed, so freeing a block from before the reset gives -1, not a huge count.
int64_t LiveBlocks() { return static_cast<int64_t>(g_allocs) - static_cast<int64_t>(g_frees); }
void* LastFreed() { return g_lastFreed; }

uint64_t SweepAllocationFailures(const std::function<void()>& op) {
  ResetAllocHost();
  op();
  // Includes refused calls; read before the next reset clears it.
  const uint64_t total = g_calls;
  EXPECT_EQ(0, LiveBlocks()) << "clean run leaks";
  for (uint64_t n = 1; n <= total; ++n) {
    for (bool all : {false, true}) {
      ResetAllocHost(n, all);
      op();
      EXPECT_EQ(0, LiveBlocks()) << "leak when allocation " << n << (all ? " and later" : "")
                                 << " fails";
      // Also true for failures earlier in the same test.
      if (::testing::Test::HasFailure()) {
        ResetAllocHost();
        return total;
      }
    }
  }
  ResetAllocHost();
  return total;
}

} // namespace pxtest
