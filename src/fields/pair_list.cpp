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

bool SdpPairStore::MakeOwnedPair(const SdpAllocHooks& hooks, const char* name, size_t nameLen,
                                 const char* value, size_t valueLen, SdpPairRecord* out) {
  const size_t n = BoundedLength(name, nameLen);
  const size_t v = value ? BoundedLength(value, valueLen) : 0;
  const bool hasValue = value && valueLen > 0;
  // A name longer than a uint32 cannot come from a host (its lengths are
  // int32) nor from a line (bytesLeft is a uint32); the value's distance from
  // the name must fit the record too.
  if (n >= std::numeric_limits<uint32_t>::max() - 1 || v > kSizeMax - n - 2) return false;
  char* block = static_cast<char*>(hooks.Alloc(n + 1 + (hasValue ? v + 1 : 0)));
  if (!block) return false;
  if (n) std::memcpy(block, name, n);
  block[n] = '\0';
  char* valueCopy = nullptr;
  if (hasValue) {
    valueCopy = block + n + 1;
    if (v) std::memcpy(valueCopy, value, v);
    valueCopy[v] = '\0';
  }
  *out = SdpPairRecord::Of(block, valueCopy, static_cast<uint32_t>(n), false);
  return true;
}

bool SdpPairStore::Append(SdpPairList& list, const SdpAllocHooks& hooks,
                          const SdpPairRecord& pair) {
  // A parsed line's records sit in its block, which has no room to spare:
  // the first append moves them into a block of their own.
  const uint32_t count = list.m_count;
  if (!m_itemsOwned || count == m_capacity) {
    constexpr size_t kCountMax = std::numeric_limits<uint32_t>::max();
    if (count == kCountMax) return false;
    size_t capacity = count < 2 ? 4 : 2 * static_cast<size_t>(count);
    if (capacity > kCountMax) capacity = kCountMax;
    if (capacity > kSizeMax / sizeof(SdpPairRecord)) return false;
    SdpPairRecord* grown =
        static_cast<SdpPairRecord*>(hooks.Alloc(capacity * sizeof(SdpPairRecord)));
    if (!grown) return false;
    if (count) std::memcpy(grown, list.m_items, count * sizeof(SdpPairRecord));
    if (m_itemsOwned) hooks.Free(list.m_items);
    list.m_items = grown;
    m_capacity = static_cast<uint32_t>(capacity);
    m_itemsOwned = true;
  }
  list.m_items[list.m_count++] = pair;
  return true;
}

void SdpPairStore::Clear(SdpPairList& list, const SdpAllocHooks& hooks) {
  // Only pairs set later own blocks; a parsed line's pairs have none.
  for (uint32_t i = list.m_parsed; i < list.m_count; ++i)
    hooks.Free(list.m_items[i].name);
  if (m_itemsOwned) hooks.Free(list.m_items);
  hooks.Free(m_lineBlock);
  list.m_items = nullptr;
  list.m_count = list.m_parsed = m_capacity = 0;
  m_itemsOwned = false;
  m_lineBlock = nullptr;
}

} // namespace px
