// SdpTextKeyCounts: how many entries of a list of texts have each key (the
// text with its ASCII letters folded to lower case, as a 64-bit hash), so
// that a setter that must find an entry equal to a text without regard to
// case learns in constant time, on average, whether the list holds one.
// Equal hashes may still belong to different texts, so a "maybe" is checked
// against the list itself; a "no" is certain.
//
// The counts live in one block from the owner's hooks. When it cannot be
// had (or grown), the counts are dropped and the owner falls back to
// walking its list, so a refused allocation changes no answer.
#pragma once

#include "frame/alloc_hooks.h"

#include <cstddef>
#include <cstdint>

namespace px {

class SdpTextKeyCounts {
public:
  explicit SdpTextKeyCounts(const SdpAllocHooks& hooks) : m_hooks(hooks) {}
  ~SdpTextKeyCounts() { Drop(); }
  SdpTextKeyCounts(const SdpTextKeyCounts&) = delete;
  SdpTextKeyCounts& operator=(const SdpTextKeyCounts&) = delete;

  // The key of text (NUL-terminated).
  static uint64_t KeyOf(const char* text);

  // True once built (and not dropped since).
  bool Ready() const { return m_slots != nullptr; }
  // The entries counted: while the counts serve a list, its size.
  size_t Total() const { return m_total; }
  // Counts the count texts at texts; false, with nothing kept, when the
  // storage cannot be had.
  bool Build(char* const* texts, size_t count);
  // Whether an entry of this key may be held (Ready only).
  bool MayHold(uint64_t key) const;
  // One more entry of key; false, and the counts dropped, when they cannot
  // grow.
  bool Add(uint64_t key);
  // One entry of key fewer (it must have been counted).
  void Remove(uint64_t key);
  // Frees the counts; not Ready afterwards.
  void Drop();

private:
  struct Slot {
    uint64_t key;
    uint32_t count;
    bool used; // a slot once used keeps its key until the next growth
  };
  size_t Find(uint64_t key) const; // the key's slot, or the free slot it would take
  bool Grow(size_t capacity);

  const SdpAllocHooks& m_hooks;
  Slot* m_slots = nullptr;
  size_t m_capacity = 0; // a power of two
  size_t m_used = 0;     // slots with a key, counted or not
  size_t m_live = 0;     // slots with a count above 0
  size_t m_total = 0;    // the sum of the counts
};

} // namespace px
