// Allocation hooks taken from the host's resource callback.
//
// Every object, list and factory resolves its own pair of hooks from the same
// callback: the host's "malloc"/"free" when both are answered, otherwise the
// standard pair (a host function is never paired with a standard one).
#pragma once

#include <px_parser_sdp/sdp_types.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace px {

using Plexwood::NetworkStreaming::SdpFreeFn;
using Plexwood::NetworkStreaming::SdpMallocFn;
using Plexwood::NetworkStreaming::SdpResourceCallback;

// Called when a hook refuses a block, so that the parse that runs on this
// thread (if any) can tell a text it could not hold from a malformed one
// (defined with the parse report, scan/parse_report.cpp).
void NoteRefusedAllocation();

// The hook triple carried by every object that allocates, in the order the
// object model keeps it.
struct SdpAllocHooks {
  SdpMallocFn m_malloc = nullptr;
  SdpFreeFn m_free = nullptr;
  SdpResourceCallback m_getRc = nullptr;

  SdpAllocHooks() = default;
  explicit SdpAllocHooks(SdpResourceCallback getRc);

  void* Alloc(size_t bytes) const {
    void* block = m_malloc(bytes);
    if (!block) NoteRefusedAllocation();
    return block;
  }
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

// Constructs T in mem from an existing hook holder: with the hooks themselves
// when T takes them (a tree made during one parse resolves the host's pair
// once), otherwise with their callback.
template <class T, class... Args>
T* ConstructWith(void* mem, const SdpAllocHooks& hooks, Args&&... args) {
  if constexpr (std::is_constructible<T, const SdpAllocHooks&, Args&&...>::value) {
    return new (mem) T(hooks, std::forward<Args>(args)...);
  } else {
    return new (mem) T(hooks.m_getRc, std::forward<Args>(args)...);
  }
}

// Same as CreateObject, with storage from an existing hook holder (a
// document's setter allocates with the document's m_malloc; the object later
// frees itself with its own m_free, the same function).
template <class T, class... Args> T* CreateObjectWith(const SdpAllocHooks& hooks, Args&&... args) {
  void* mem = hooks.Alloc(sizeof(T));
  if (!mem) return nullptr;
  try {
    return ConstructWith<T>(mem, hooks, std::forward<Args>(args)...);
  } catch (...) {
    hooks.Free(mem);
    throw;
  }
}

// The alignment that the model's objects and records need: they hold
// pointers, 32- and 64-bit numbers and texts, never a type aligned beyond
// those. Storage that a parse places several objects in (an object's tail,
// the arena) aligns them to this rather than to malloc's 16 bytes, which
// would round each of the many small objects of a tree up by 8 bytes on
// average.
constexpr size_t kRecordAlign = alignof(void*) > alignof(uint64_t) ? alignof(void*)
                                                                   : alignof(uint64_t);

// The offset of an object's tail: the first byte after T aligned for any
// record of the model.
template <class T> constexpr size_t TailOffset() {
  static_assert(alignof(T) <= kRecordAlign, "T is aligned like the model's records");
  return (sizeof(T) + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

// CreateObjectWith for an object that keeps tailBytes of its own data right
// behind it, in the same block (*tail is set to the tail's first byte, aligned
// like malloc's blocks). The tail goes with the object's storage when the
// object is destroyed, so the object never frees it. Null when the hook is
// exhausted or the size does not fit a size_t.
template <class T, class... Args>
T* CreateObjectWithTail(const SdpAllocHooks& hooks, size_t tailBytes, void** tail, Args&&... args) {
  constexpr size_t offset = TailOffset<T>();
  if (tailBytes > static_cast<size_t>(-1) - offset) return nullptr;
  char* mem = static_cast<char*>(hooks.Alloc(offset + tailBytes));
  if (!mem) return nullptr;
  try {
    T* obj = ConstructWith<T>(mem, hooks, std::forward<Args>(args)...);
    *tail = mem + offset;
    return obj;
  } catch (...) {
    hooks.Free(mem);
    throw;
  }
}

// True for the object classes that can live in an arena (a public
// bool m_sharedStorage, set when the object's storage is part of a larger
// block that its owner hands back).
template <class T, class = void> struct CanShareStorage : std::false_type {};
template <class T>
struct CanShareStorage<T, std::void_t<decltype(std::declval<const T&>().m_sharedStorage)>>
    : std::true_type {};

template <class T> bool HasSharedStorage(const T* obj) {
  if constexpr (CanShareStorage<T>::value) {
    return obj->m_sharedStorage;
  } else {
    (void)obj;
    return false;
  }
}

// Deletes an object made by CreateObject: runs its virtual destructor and
// hands the complete object's storage (not a base sub-object's address) to the
// object's own free hook - unless that storage belongs to an arena, which
// hands it back itself. T must be polymorphic and expose m_free.
template <class T> void DestroyObject(T* obj) {
  if (!obj) return;
  static_assert(std::is_polymorphic<T>::value, "objects are deleted through a virtual destructor");
  void* whole = dynamic_cast<void*>(obj);
  SdpFreeFn freeFn = obj->m_free;
  const bool shared = HasSharedStorage(obj);
  obj->~T();
  if (!shared) freeFn(whole);
}

} // namespace px
