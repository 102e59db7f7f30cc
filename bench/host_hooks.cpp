/*
 * Resolves allocation hooks by name and counts their use in one process-wide struct that
 * HookSnapshot copies out.
 */
#include "host_hooks.h"

#include <cstdlib>
#include <cstring>

namespace pxbench {
namespace {
HookCounts g_hooks;

void* HookMalloc(size_t bytes) {
  // A request for 0 bytes asks for 1, so that null can only mean failure; bytes still grows by 0.
  void* p = std::malloc(bytes ? bytes : 1);
  if (p) {
    ++g_hooks.allocs;
    g_hooks.bytes += bytes;
  }
  return p;
}

void HookFree(void* block) {
  if (!block) return;
  ++g_hooks.frees;
  std::free(block);
}
} // namespace

void* CountingGetRc(const char* name) {
  if (std::strcmp(name, "malloc") == 0) return reinterpret_cast<void*>(&HookMalloc);
  if (std::strcmp(name, "free") == 0) return reinterpret_cast<void*>(&HookFree);
  return nullptr;
}

HookCounts HookSnapshot() { return g_hooks; }

} // namespace pxbench
