// Allocation hooks taken from the host's resource callback.
//
// Every object, list and factory resolves its own pair of hooks from the same
// callback: the host's "malloc"/"free" when both are answered, otherwise the
// standard pair (a host function is never paired with a standard one).
#pragma once

#include <px_parser_sdp/sdp_types.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace px {

using Plexwood::NetworkStreaming::SdpFreeFn;
using Plexwood::NetworkStreaming::SdpMallocFn;
using Plexwood::NetworkStreaming::SdpResourceCallback;

// The hook triple carried by every object that allocates, in the order the
// object model keeps it.
struct SdpAllocHooks {
  SdpMallocFn m_malloc = nullptr;
  SdpFreeFn m_free = nullptr;
  SdpResourceCallback m_getRc = nullptr;

  SdpAllocHooks() = default;
  explicit SdpAllocHooks(SdpResourceCallback getRc);

  void* Alloc(size_t bytes) const { return m_malloc(bytes); }
  // Zero-filled block; null when the hook is exhausted.
  void* AllocZero(size_t bytes) const;
  void Free(void* block) const {
    if (block) m_free(block);
  }
};

// Asks getRc for "malloc" and then "free" (both calls always made) and falls
// back to the standard pair when either answer, or getRc itself, is null.
SdpAllocHooks ResolveAllocHooks(SdpResourceCallback getRc);

// Allocates storage with hooks resolved from getRc and constructs T(getRc,
// args...) in it. Returns null when the hook is exhausted. The lock's
// thread_resource_error may escape a constructor; the storage is freed first.
template <class T, class... Args> T* CreateObject(SdpResourceCallback getRc, Args&&... args) {
  SdpAllocHooks hooks = ResolveAllocHooks(getRc);
  void* mem = hooks.Alloc(sizeof(T));
  if (!mem) return nullptr;
  try {
    return new (mem) T(getRc, std::forward<Args>(args)...);
  } catch (...) {
    hooks.Free(mem);
    throw;
  }
}

// Same, with storage from an existing hook holder (a document's setter
// allocates with the document's m_malloc; the object later frees itself with
// its own m_free, which resolves to the same function).
template <class T, class... Args>
T* CreateObjectWith(const SdpAllocHooks& hooks, Args&&... args) {
  void* mem = hooks.Alloc(sizeof(T));
  if (!mem) return nullptr;
  try {
    return new (mem) T(hooks.m_getRc, std::forward<Args>(args)...);
  } catch (...) {
    hooks.Free(mem);
    throw;
  }
}

// Deletes an object made by CreateObject: runs its virtual destructor and
// hands the complete object's storage (not a base sub-object's address) to the
// object's own free hook. T must be polymorphic and expose m_free.
template <class T> void DestroyObject(T* obj) {
  if (!obj) return;
  static_assert(std::is_polymorphic<T>::value, "objects are deleted through a virtual destructor");
  void* whole = dynamic_cast<void*>(obj);
  SdpFreeFn freeFn = obj->m_free;
  obj->~T();
  freeFn(whole);
}

} // namespace px
