// SdpAllocator: a stateful standard allocator on the host's hooks, so that the
// model's lists are std::vectors whose storage comes from the host.
//
// An exhausted hook throws std::bad_alloc inside the library only; every
// append that can grow a list goes through TryAppend, which turns it into a
// false result. No exception of this kind leaves the library.
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace px {

template <class T> class SdpAllocator {
  static_assert(alignof(T) <= kRecordAlign, "list entries fit the arena's alignment");

public:
  using value_type = T;

  // Storage from the hooks of the list's owner: the object that holds the
  // list as a member (and so outlives it). A temporary cannot be an owner.
  explicit SdpAllocator(const SdpAllocHooks& owner)
      : m_source(reinterpret_cast<uintptr_t>(&owner)) {}
  explicit SdpAllocator(const SdpAllocHooks&& owner) = delete;
  // Storage from arena when it is given: a list that is filled once, while
  // its owner is parsed, and lives as long as the arena's document. Storage
  // it grows out of stays with the arena, which serves later allocations
  // from it (SdpArena::Recycle). Without an arena, owner's hooks serve.
  SdpAllocator(const SdpAllocHooks& owner, SdpArena* arena)
      : m_source(arena ? reinterpret_cast<uintptr_t>(arena) | kArenaBit
                       : reinterpret_cast<uintptr_t>(&owner)) {}
  SdpAllocator(const SdpAllocHooks&& owner, SdpArena* arena) = delete;
  template <class U> SdpAllocator(const SdpAllocator<U>& other) : m_source(other.Source()) {}

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
    SdpArena* arena = Arena();
    void* p = arena ? arena->Allocate(n * sizeof(T)) : OwnerHooks().Alloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (SdpArena* arena = Arena()) {
      arena->Recycle(p, n * sizeof(T));
    } else {
      OwnerHooks().Free(p);
    }
  }

  const SdpAllocHooks& Hooks() const {
    const SdpArena* arena = Arena();
    return arena ? arena->Hooks() : OwnerHooks();
  }
  SdpArena* Arena() const {
    return (m_source & kArenaBit) ? reinterpret_cast<SdpArena*>(m_source & ~kArenaBit) : nullptr;
  }
  uintptr_t Source() const { return m_source; }

  // Storage of one can be freed by the other: the same arena, or hooks
  // with the same pair of functions.
  template <class U> bool operator==(const SdpAllocator<U>& o) const {
    if (m_source == o.Source()) return true;
    if (Arena() || o.Arena()) return false;
    return Hooks().m_malloc == o.Hooks().m_malloc && Hooks().m_free == o.Hooks().m_free;
  }
  template <class U> bool operator!=(const SdpAllocator<U>& o) const { return !(*this == o); }

private:
  // One word for every list: the owner's hooks, or the arena with its low
  // bit set (both are aligned to at least 8 bytes). A copy of the hooks and
  // an arena pointer took 32 bytes, and a parsed tree holds several lists
  // per section and per time field.
  static constexpr uintptr_t kArenaBit = 1;
  static_assert(alignof(SdpArena) > kArenaBit && alignof(SdpAllocHooks) > kArenaBit,
                "the low bit of either address is free");

  const SdpAllocHooks& OwnerHooks() const {
    return *reinterpret_cast<const SdpAllocHooks*>(m_source);
  }

  uintptr_t m_source;
};

// A list of the model: a vector whose storage comes from the owner's hooks.
template <class T> using SdpList = std::vector<T, SdpAllocator<T>>;

// Appends value; false (list unchanged) when the storage cannot grow.
template <class T, class U> bool TryAppend(SdpList<T>& list, U&& value) {
  try {
    list.push_back(std::forward<U>(value));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Gives an empty list room for capacity entries, so that a list that usually
// grows to a few entries is allocated once. Only a hint: when the storage
// cannot be had the list stays as it is, and the append that follows meets
// the same shortage (or succeeds with less).
template <class T> void ReserveFirst(SdpList<T>& list, size_t capacity) {
  if (list.capacity() != 0) return;
  try {
    list.reserve(capacity);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

// TryAppend that, for the first entry, first reserves room for capacity.
template <class T, class U> bool TryAppendReserving(SdpList<T>& list, U&& value, size_t capacity) {
  ReserveFirst(list, capacity);
  return TryAppend(list, std::forward<U>(value));
}

} // namespace px
