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
  return true;
}

void SdpPairList::Replace(size_t i, const SdpPair& pair) {
  FreePair(m_items[i]);
  m_items[i] = pair;
}

void SdpPairList::Erase(size_t i) {
  FreePair(m_items[i]);
  std::memmove(m_items + i, m_items + i + 1, (m_count - i - 1) * sizeof(SdpPair));
  --m_count;
}

void SdpPairList::Clear() {
  for (uint32_t i = 0; i < m_count; ++i)
    FreePair(m_items[i]);
  if (m_itemsOwned) m_hooks.Free(m_items);
  m_hooks.Free(m_lineBlock);
  m_items = nullptr;
  m_count = m_capacity = 0;
  m_itemsOwned = false;
  m_lineBlock = nullptr;
}

void SdpPairList::Adopt(SdpPair* items, size_t count, void* ownedBlock) {
  Clear();
  m_items = items;
  m_count = static_cast<uint32_t>(count);
  m_capacity = static_cast<uint32_t>(count);
  m_itemsOwned = false;
  m_lineBlock = ownedBlock;
}

size_t SdpPairSpans::BlockBytes() const {
  if (m_count == 0) return 0;
  const size_t text = TextLength();
  if (m_count > kSizeMax / sizeof(SdpPair)) return 0;
  const size_t records = m_count * sizeof(SdpPair);
  if (text > kSizeMax - records - 1) return 0;
  return records + text + 1;
}

SdpPairBlock::SdpPairBlock(void* block, const SdpPairSpans& spans)
    : m_items(static_cast<SdpPair*>(block)),
      m_text(static_cast<char*>(block) + spans.Count() * sizeof(SdpPair)),
      m_base(spans.TextStart()) {
  const size_t n = spans.TextLength();
  if (n) std::memcpy(m_text, m_base, n);
  m_text[n] = '\0';
}

void SdpPairBlock::Add(const SdpPairSpan& span) {
  char* name = m_text + (span.name - m_base);
  // The byte after a name or value is its separator or the line end (or the
  // copy's own terminator); none of them is part of another name or value.
  name[span.nameLen] = '\0';
  char* value = nullptr;
  if (span.value) {
    value = m_text + (span.value - m_base);
    value[span.valueLen] = '\0';
  }
  // A name is a C string: a NUL inside its span ends it.
  m_items[m_next++] = SdpPair{name, value, static_cast<uint32_t>(BoundedLength(name, span.nameLen)), false};
}

} // namespace px
