/*
 * Replaces the malloc family with wrappers that forward to glibc's __libc_ functions and keep one
 * set of process-wide counters. Allocations reach Added once they have returned, and releases
 * reach Removed while the block still exists, because both ask malloc_usable_size about it.
 * Neither counts until HeapTrack turns counting on.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <cerrno>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void __libc_free(void* block);
}

namespace {
bool g_on = false;
pxbench::HeapCounts g_counts;

inline void Added(void* block, size_t bytes) {
  if (!g_on || !block) return;
  ++g_counts.calls;
  g_counts.bytes += bytes;
  g_counts.live += static_cast<int64_t>(malloc_usable_size(block));
  if (g_counts.live > g_counts.peak) g_counts.peak = g_counts.live;
}

inline void Removed(void* block) {
  if (!g_on || !block) return;
  ++g_counts.frees;
  // live is signed because freeing a block allocated before tracking began can take it below zero.
  g_counts.live -= static_cast<int64_t>(malloc_usable_size(block));
}
} // namespace

namespace pxbench {
void HeapTrack(bool on) { g_on = on; }
HeapCounts HeapSnapshot() { return g_counts; }
void HeapResetPeak() { g_counts.peak = g_counts.live; }
} // namespace pxbench

// The replacements. Every other allocation function of glibc either ends in
// these or hands out blocks that free accepts, so the pair stays consistent.
extern "C" {
void* malloc(size_t bytes) {
  void* p = __libc_malloc(bytes);
  Added(p, bytes);
  return p;
}

void* calloc(size_t count, size_t bytes) {
  void* p = __libc_calloc(count, bytes);
  // When the product overflows, calloc returns null, so Added never uses the wrapped size.
  Added(p, count * bytes);
  return p;
}

void* realloc(void* block, size_t bytes) {
  Removed(block);
  void* p = __libc_realloc(block, bytes);
  // A null result for size 0 means glibc freed the block, so the count made by Removed stands.
  if (p) {
    Added(p, bytes);
  } else if (block && bytes != 0) {
    // the old block survives a failed realloc: count it back in
    if (g_on) {
      --g_counts.frees;
      g_counts.live += static_cast<int64_t>(malloc_usable_size(block));
    }
  }
  return p;
}

void free(void* block) {
  Removed(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t bytes) {
  void* p = __libc_memalign(alignment, bytes);
  Added(p, bytes);
  return p;
}

void* aligned_alloc(size_t alignment, size_t bytes) { return memalign(alignment, bytes); }

int posix_memalign(void** out, size_t alignment, size_t bytes) {
  // The second test demands a power of two: 24 is a multiple of 8, but 24 & 23 is 16, so it is
  // refused.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, bytes);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
