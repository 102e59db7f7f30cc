/*
 * Chooses the allocation pair that an object carries and hands out zeroed blocks from it.
 */
#include "frame/alloc_hooks.h"

#include <cstring>

namespace px {

SdpAllocHooks ResolveAllocHooks(SdpResourceCallback getRc) {
  SdpAllocHooks hooks;
  hooks.m_getRc = getRc;
  hooks.m_malloc = &std::malloc;
  hooks.m_free = &std::free;
  if (getRc) {
    void* m = getRc("malloc");
    void* f = getRc("free");
    if (m && f) {
      hooks.m_malloc = reinterpret_cast<SdpMallocFn>(m);
      hooks.m_free = reinterpret_cast<SdpFreeFn>(f);
    }
  }
  return hooks;
}

// Goes on to the copy constructor; ResolveAllocHooks starts from the default constructor, so the
// two do not recurse.
SdpAllocHooks::SdpAllocHooks(SdpResourceCallback getRc) : SdpAllocHooks(ResolveAllocHooks(getRc)) {}

void* SdpAllocHooks::AllocZero(size_t bytes) const {
  void* p = Alloc(bytes);
  if (p) std::memset(p, 0, bytes);
  return p;
}

} // namespace px
