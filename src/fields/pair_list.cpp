#include "fields/pair_list.h"

#include <cstring>
#include <limits>

namespace px {

namespace {
constexpr size_t kSizeMax = std::numeric_limits<size_t>::max();

// The length of the text of at most n bytes at p, up to a NUL in it.
size_t BoundedLength(const char* p, size_t n) {
  const void* nul = std::memchr(p, '\0', n);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n;
}

} // namespace

bool SdpPairList::MakeOwnedPair(const char* name, size_t nameLen, const char* value,
                                size_t valueLen, SdpPair* out) const {
  const size_t n = BoundedLength(name, nameLen);
  const size_t v = value ? BoundedLength(value, valueLen) : 0;
  const bool hasValue = value && valueLen > 0;
  // A name longer than a uint32 cannot come from a host (its lengths are
  // int32) nor from a line (bytesLeft is a uint32).
  if (n > std::numeric_limits<uint32_t>::max() || v > kSizeMax - n - 2) return false;
  char* block = static_cast<char*>(m_hooks.Alloc(n + 1 + (hasValue ? v + 1 : 0)));
  if (!block) return false;
  if (n) std::memcpy(block, name, n);
  block[n] = '\0';
  char* valueCopy = nullptr;
  if (hasValue) {
    valueCopy = block + n + 1;
    if (v) std::memcpy(valueCopy, value, v);
    valueCopy[v] = '\0';
  }
  *out = SdpPair{block, valueCopy, static_cast<uint32_t>(n), true};
  return true;
}

void SdpPairList::FreePair(const SdpPair& pair) const {
  if (pair.ownsBlock) m_hooks.Free(pair.name);
}

bool SdpPairList::Append(const SdpPair& pair) {
  // A parsed line's records sit in its block, which has no room to spare:
  // the first append moves them into a block of their own.
  if (!m_itemsOwned || m_count == m_capacity) {
    constexpr size_t kCountMax = std::numeric_limits<uint32_t>::max();
    if (m_count == kCountMax) return false;
    size_t capacity = m_count < 2 ? 4 : 2 * static_cast<size_t>(m_count);
    if (capacity > kCountMax) capacity = kCountMax;
    if (capacity > kSizeMax / sizeof(SdpPair)) return false;
    SdpPair* grown = static_cast<SdpPair*>(m_hooks.Alloc(capacity * sizeof(SdpPair)));
    if (!grown) return false;
    if (m_count) std::memcpy(grown, m_items, m_count * sizeof(SdpPair));
    if (m_itemsOwned) m_hooks.Free(m_items);
    m_items = grown;
    m_capacity = static_cast<uint32_t>(capacity);
    m_itemsOwned = true;
  }
  m_items[m_count++] = pair;
  m_anyOwnsBlock = m_anyOwnsBlock || pair.ownsBlock;
  return true;
}

void SdpPairList::Erase(size_t i) {
  FreePair(m_items[i]);
  std::memmove(m_items + i, m_items + i + 1, (m_count - i - 1) * sizeof(SdpPair));
  --m_count;
}

void SdpPairList::Clear() {
  // Only pairs set later own blocks; a parsed line's pairs have none.
  if (m_anyOwnsBlock) {
    for (uint32_t i = 0; i < m_count; ++i)
      FreePair(m_items[i]);
  }
  if (m_itemsOwned) m_hooks.Free(m_items);
  m_hooks.Free(m_lineBlock);
  m_items = nullptr;
  m_count = m_capacity = 0;
  m_itemsOwned = false;
  m_anyOwnsBlock = false;
  m_lineBlock = nullptr;
}

} // namespace px
