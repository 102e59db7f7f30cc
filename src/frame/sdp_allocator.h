// SdpAllocator: a stateful standard allocator on the host's hooks, so that the
// model's lists are std::vectors whose storage comes from the host.
//
// An exhausted hook throws std::bad_alloc inside the library only; every
// append that can grow a list goes through TryAppend, which turns it into a
// false result. No exception of this kind leaves the library.
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace px {

template <class T> class SdpAllocator {
public:
  using value_type = T;

  explicit SdpAllocator(SdpResourceCallback getRc) : m_hooks(ResolveAllocHooks(getRc)) {}
  explicit SdpAllocator(const SdpAllocHooks& hooks) : m_hooks(hooks) {}
  // Storage from arena when it is given: a list that is filled once, while
  // its owner is parsed, and lives as long as the arena's document. Storage
  // it grows out of stays with the arena, which serves later allocations
  // from it (SdpArena::Recycle).
  SdpAllocator(const SdpAllocHooks& hooks, SdpArena* arena) : m_hooks(hooks), m_arena(arena) {}
  template <class U>
  SdpAllocator(const SdpAllocator<U>& other) : m_hooks(other.Hooks()), m_arena(other.Arena()) {}

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* p = m_arena ? m_arena->Allocate(n * sizeof(T)) : m_hooks.Alloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (m_arena) {
      m_arena->Recycle(p, n * sizeof(T));
    } else {
      m_hooks.Free(p);
    }
  }

  const SdpAllocHooks& Hooks() const { return m_hooks; }
  SdpArena* Arena() const { return m_arena; }

  template <class U> bool operator==(const SdpAllocator<U>& o) const {
    return m_hooks.m_malloc == o.Hooks().m_malloc && m_hooks.m_free == o.Hooks().m_free &&
           m_arena == o.Arena();
  }
  template <class U> bool operator!=(const SdpAllocator<U>& o) const { return !(*this == o); }

private:
  SdpAllocHooks m_hooks;
  SdpArena* m_arena = nullptr;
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
