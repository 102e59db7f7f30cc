#include "parse/text_key_counts.h"

#include "scan/text_util.h"

#include <cstring>
#include <limits>

namespace px {

uint64_t SdpTextKeyCounts::KeyOf(const char* text) {
  // FNV-1a over the folded bytes.
  uint64_t h = 14695981039346656037ull;
  for (const char* p = text; *p; ++p) {
    h ^= static_cast<unsigned char>(AsciiLower(*p));
    h *= 1099511628211ull;
  }
  return h;
}

size_t SdpTextKeyCounts::Find(uint64_t key) const {
  const size_t mask = m_capacity - 1;
  size_t i = static_cast<size_t>(key ^ (key >> 29)) & mask;
  while (m_slots[i].used && m_slots[i].key != key)
    i = (i + 1) & mask;
  return i;
}

bool SdpTextKeyCounts::Grow(size_t capacity) {
  if (capacity > std::numeric_limits<size_t>::max() / sizeof(Slot)) return false;
  Slot* slots = static_cast<Slot*>(m_hooks.AllocZero(capacity * sizeof(Slot)));
  if (!slots) return false;
  Slot* old = m_slots;
  const size_t oldCapacity = m_capacity;
  m_slots = slots;
  m_capacity = capacity;
  m_used = 0; // m_live stays: the counted keys all move
  // Keys no entry has any more are left behind.
  for (size_t i = 0; i < oldCapacity; ++i) {
    if (!old[i].used || old[i].count == 0) continue;
    Slot& s = m_slots[Find(old[i].key)];
    s = old[i];
    ++m_used;
  }
  m_hooks.Free(old);
  return true;
}

bool SdpTextKeyCounts::Build(char* const* texts, size_t count) {
  Drop();
  size_t capacity = 16;
  while (capacity / 2 < count) {
    if (capacity > std::numeric_limits<size_t>::max() / 2) return false;
    capacity *= 2;
  }
  if (!Grow(capacity)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!Add(KeyOf(texts[i]))) return false;
  }
  return true;
}

bool SdpTextKeyCounts::MayHold(uint64_t key) const {
  const Slot& s = m_slots[Find(key)];
  return s.used && s.count != 0;
}

bool SdpTextKeyCounts::Add(uint64_t key) {
  size_t i = Find(key);
  if (!m_slots[i].used) {
    // At most half the slots hold a key, so that a search ends soon.
    if ((m_used + 1) * 2 > m_capacity) {
      // Mostly keys no entry has any more: the same size, rid of them, will do.
      const bool same = m_live * 4 < m_capacity;
      if ((!same && m_capacity > std::numeric_limits<size_t>::max() / 2) ||
          !Grow(same ? m_capacity : 2 * m_capacity)) {
        Drop();
        return false;
      }
      i = Find(key);
    }
    m_slots[i] = Slot{key, 0, true};
    ++m_used;
  }
  if (m_slots[i].count++ == 0) ++m_live;
  ++m_total;
  return true;
}

void SdpTextKeyCounts::Remove(uint64_t key) {
  Slot& s = m_slots[Find(key)];
  if (!s.used || s.count == 0) return;
  --m_total;
  if (--s.count == 0) --m_live;
}

void SdpTextKeyCounts::Drop() {
  m_hooks.Free(m_slots);
  m_slots = nullptr;
  m_capacity = 0;
  m_used = 0;
  m_live = 0;
  m_total = 0;
}

} // namespace px
