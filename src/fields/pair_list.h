// SdpPairList: the name and value pairs of an attribute line, as the two
// attribute fields keep them.
//
// A parsed line costs no block of its own: its pair records lie in its
// owner's tail (or the arena), its texts in the document's parse copy or in
// one copy of the line after the records, in which the byte that ended each
// name and each value (a separator, or the line end) is overwritten by a
// NUL.
#pragma once

#include "frame/alloc_hooks.h"
#include "scan/copy_bytes.h"
#include "scan/text_util.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace px {

// One pair as its readers see it.
struct SdpPair {
  char* name;
  char* value;      // null when the pair has no value
  uint32_t nameLen; // the length of name as a C string
  // A parsed pair without value whose name a separator ended ("x=" of an
  // fmtp line, a=label:): written back with that separator.
  bool emptyValue = false;
};

// One pair as a list stores it: 16 bytes instead of SdpPair's 24 (a parsed
// tree holds one per pair of every a= line). A value always follows its name
// in the same text (the line, its copy, or the pair's own block), so it is
// kept as its distance from the name.
struct SdpPairRecord {
  static constexpr uint32_t kNoValue = 0;
  // No value, but a separator after the name (SdpPair::emptyValue). No value
  // lies that far from its name: a line is shorter than 4 GB.
  static constexpr uint32_t kBareSeparator = UINT32_MAX;

  char* name;
  uint32_t nameLen;
  uint32_t valueAt; // value - name, or one of the two marks above

  // value is null or lies after name, less than 4 GB - 1 from it.
  static SdpPairRecord Of(char* name, char* value, uint32_t nameLen, bool emptyValue) {
    return SdpPairRecord{name, nameLen,
                         value ? static_cast<uint32_t>(value - name)
                               : (emptyValue ? kBareSeparator : kNoValue)};
  }
  bool HasValue() const { return valueAt != kNoValue && valueAt != kBareSeparator; }
  SdpPair View() const {
    return SdpPair{name, HasValue() ? name + valueAt : nullptr, nameLen, valueAt == kBareSeparator};
  }
};

// One pair found by a line scan: spans of the shared text. value is null for
// a pair without value.
struct SdpPairSpan {
  const char* name;
  size_t nameLen;
  const char* value;
  size_t valueLen;
  bool emptyValue = false; // no value, but a separator after the name
};

// The pairs of one line, in line order: a view over their records, which
// lie in the owner's tail, in a line block or in a block of their own. It
// holds no hooks: a parsed line never allocates, and the few operations that
// free a pair take the hooks of the list's owner. Growth (SetPair and the
// like) is SdpPairStore's, which only a field that can be added to carries.
class SdpPairList {
public:
  // Walks the records, handing out each pair's SdpPair by value.
  class Iterator {
  public:
    explicit Iterator(const SdpPairRecord* at) : m_at(at) {}
    SdpPair operator*() const { return m_at->View(); }
    Iterator& operator++() {
      ++m_at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

  private:
    const SdpPairRecord* m_at;
  };

  size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  SdpPair operator[](size_t i) const { return m_items[i].View(); }
  Iterator begin() const { return Iterator(m_items); }
  Iterator end() const { return Iterator(m_items + m_count); }
  // The records themselves, for a walk that reads a name before its value.
  const SdpPairRecord* RecordsBegin() const { return m_items; }
  const SdpPairRecord* RecordsEnd() const { return m_items + m_count; }

  // The value of the first pair whose name is a prefix of query (case
  // ignored, over the name's length; an empty name answers every query);
  // null when none answers, or when the pair that does has no value.
  // Only a pair without a name or one whose first byte agrees with the
  // query's once bit 5 is set in both (a letter in either case) needs the
  // full compare, so a lookup that asks every line reads little more than
  // the first byte of each name; the value is made only for the pair that
  // answers.
  const char* FindValue(const char* query) const {
    if (!query) return nullptr;
    const unsigned first = static_cast<unsigned char>(query[0]) | 0x20u;
    for (const SdpPairRecord* r = m_items; r != m_items + m_count; ++r) {
      if (r->nameLen != 0 && (static_cast<unsigned char>(r->name[0]) | 0x20u) != first) continue;
      if (TextStartsWithNoCase(query, r->name, r->nameLen))
        return r->HasValue() ? r->name + r->valueAt : nullptr;
    }
    return nullptr;
  }

  // Removes the i-th pair and frees its own block.
  void Erase(const SdpAllocHooks& hooks, size_t i) {
    FreeIfOwned(hooks, i);
    std::memmove(m_items + i, m_items + i + 1, (m_count - i - 1) * sizeof(SdpPairRecord));
    if (i < m_parsed) --m_parsed;
    --m_count;
  }
  // Removes every pair for which drop(pair) is true, in one pass (the later
  // pairs move up, in order), and frees their own blocks. Returns how many
  // of the first `before` pairs went, so that a count of leading pairs can
  // follow.
  template <class Drop> size_t EraseWhere(const SdpAllocHooks& hooks, Drop&& drop, size_t before) {
    size_t kept = 0;
    size_t leadingGone = 0;
    size_t parsedGone = 0;
    for (size_t i = 0; i < m_count; ++i) {
      if (drop(m_items[i].View())) {
        FreeIfOwned(hooks, i);
        if (i < before) ++leadingGone;
        if (i < m_parsed) ++parsedGone;
        continue;
      }
      m_items[kept++] = m_items[i];
    }
    m_count = static_cast<uint32_t>(kept);
    m_parsed -= static_cast<uint32_t>(parsedGone);
    return leadingGone;
  }

  // For a list that has never held a pair: the records of a parsed line,
  // which lie in storage the owner keeps (its tail, or the arena).
  void AdoptIntoEmpty(SdpPairRecord* items, size_t count) {
    m_items = items;
    m_count = m_parsed = static_cast<uint32_t>(count);
  }
  // For a list that has never held a pair: the one pair of a line, written
  // into tail (its owner's, room for the record and lineLen + 1 bytes) as
  // SdpPairBlock lays one pair out: the record, then the copy of the line
  // from the name (nameLen bytes) to the end of the value after its
  // separator, each ended by a NUL. A line of nameLen + 1 bytes or fewer
  // gives a pair without value.
  void AdoptOnePairLine(void* tail, const char* name, uint32_t nameLen, uint32_t lineLen) {
    const bool hasValue = lineLen > nameLen + 1;
    const uint32_t textLen = hasValue ? lineLen : nameLen;
    SdpPairRecord* pair = static_cast<SdpPairRecord*>(tail);
    char* text = static_cast<char*>(tail) + sizeof(SdpPairRecord);
    AdoptIntoEmpty(pair, 1);
    *pair = SdpPairRecord::Of(text, hasValue ? text + nameLen + 1 : nullptr, nameLen,
                              lineLen == nameLen + 1);
    CopyBytesInline(text, name, textLen);
    text[textLen] = '\0';
    text[nameLen] = '\0'; // over the separator, when there is a value
  }

  // The same for a line whose bytes stay where they are, for as long as the
  // list (its document's parse copy): the pair's texts are name itself, and
  // the NULs go over the separator and over the byte at lineLen, the line's
  // end. Only the record takes room in tail.
  void AdoptOnePairInPlace(void* tail, char* name, uint32_t nameLen, uint32_t lineLen) {
    const bool hasValue = lineLen > nameLen + 1;
    SdpPairRecord* pair = static_cast<SdpPairRecord*>(tail);
    AdoptIntoEmpty(pair, 1);
    *pair = SdpPairRecord::Of(name, hasValue ? name + nameLen + 1 : nullptr, nameLen,
                              lineLen == nameLen + 1);
    name[lineLen] = '\0';
    name[nameLen] = '\0'; // over the separator, when there is one
  }

private:
  friend class SdpPairStore;
  // A pair appended after the parsed ones heads a block of its own.
  void FreeIfOwned(const SdpAllocHooks& hooks, size_t i) const {
    if (i >= m_parsed) hooks.Free(m_items[i].name);
  }

  SdpPairRecord* m_items = nullptr;
  uint32_t m_count = 0;
  // The leading pairs that a parse gave, whose texts belong to the line; every
  // pair after them was made by SdpPairStore::MakeOwnedPair and heads a block
  // of its own ("name\0value\0").
  uint32_t m_parsed = 0;
};

// What a field that pairs can be added to keeps beside its SdpPairList: the
// capacity of records in a block of their own, and the line block it owns.
// The records move into a block of their own once a pair is appended to a
// parsed line.
class SdpPairStore {
public:
  // A pair in a block of its own from at most nameLen / valueLen bytes of the
  // texts, each stopping at a NUL (value null or valueLen 0: no value).
  // False when the block cannot be allocated. Only Append takes such a pair
  // into a list; Free hands back one it did not take.
  static bool MakeOwnedPair(const SdpAllocHooks& hooks, const char* name, size_t nameLen,
                            const char* value, size_t valueLen, SdpPairRecord* out);
  static void Free(const SdpAllocHooks& hooks, const SdpPairRecord& pair) { hooks.Free(pair.name); }

  // Appends a pair made by MakeOwnedPair to list; false (nothing changed,
  // the pair still the caller's) when the records cannot grow.
  bool Append(SdpPairList& list, const SdpAllocHooks& hooks, const SdpPairRecord& pair);
  // Frees every pair and block of list; the list is then empty.
  void Clear(SdpPairList& list, const SdpAllocHooks& hooks);
  // Replaces every pair of list by the records of a parsed line (made by
  // SdpPairBlock); ownedBlock is the block that holds them when the store
  // is to free it, null when it is the owner's tail.
  void Adopt(SdpPairList& list, const SdpAllocHooks& hooks, SdpPairRecord* items, size_t count,
             void* ownedBlock) {
    if (list.m_items || m_lineBlock) Clear(list, hooks);
    list.AdoptIntoEmpty(items, count);
    m_capacity = static_cast<uint32_t>(count);
    m_lineBlock = ownedBlock;
  }
  // True when list or the store hold a block to free (a destructor then
  // calls Clear).
  bool OwnsAny(const SdpPairList& list) const {
    return m_itemsOwned || m_lineBlock || list.m_count > list.m_parsed;
  }

private:
  uint32_t m_capacity = 0;
  bool m_itemsOwned = false;   // the records are a block of their own
  void* m_lineBlock = nullptr; // a parsed line's block, when the store owns it
};

// Collects the spans of one line scan; the first kInline are kept, so that
// a line of up to that many pairs is scanned once. Count() counts them all.
class SdpPairSpans {
public:
  static constexpr size_t kInline = 16;
  static constexpr size_t kSizeMax = static_cast<size_t>(-1);

  void Add(const SdpPairSpan& span) {
    if (m_count < kInline) m_spans[m_count] = span;
    if (m_count == 0) m_first = span.name;
    m_last = span.value ? span.value + span.valueLen : span.name + span.nameLen;
    ++m_count;
  }
  size_t Count() const { return m_count; }
  bool AllKept() const { return m_count <= kInline; }
  const SdpPairSpan& operator[](size_t i) const { return m_spans[i]; }
  // The bytes of the text from the first name to the end of the last pair.
  const char* TextStart() const { return m_first; }
  size_t TextLength() const { return static_cast<size_t>(m_last - m_first); }
  // The size of the block for these pairs (records and text copy); 0 when
  // it does not fit a size_t.
  size_t BlockBytes() const {
    if (m_count == 0 || m_count > kSizeMax / sizeof(SdpPairRecord)) return 0;
    const size_t records = m_count * sizeof(SdpPairRecord);
    const size_t text = TextLength();
    if (text > kSizeMax - records - 1) return 0;
    return records + text + 1;
  }

private:
  SdpPairSpan m_spans[kInline];
  size_t m_count = 0;
  const char* m_first = nullptr;
  const char* m_last = nullptr;
};

// Writes the block of one parsed line: the records, then the copy of the
// text that the spans point into.
class SdpPairBlock {
public:
  // block holds spans.BlockBytes() bytes; the spans must be non-empty.
  // namesMayHoldNul: a name's span may hold a NUL, which then ends it (a
  // scanner whose names stop at a NUL passes false).
  SdpPairBlock(void* block, const SdpPairSpans& spans, bool namesMayHoldNul)
      : m_items(static_cast<SdpPairRecord*>(block)),
        m_text(static_cast<char*>(block) + spans.Count() * sizeof(SdpPairRecord)),
        m_base(spans.TextStart()), m_namesMayHoldNul(namesMayHoldNul) {
    const size_t n = spans.TextLength();
    if (n) std::memcpy(m_text, m_base, n);
    m_text[n] = '\0';
  }

  // Records the next pair (spans in line order).
  void Add(const SdpPairSpan& span) {
    char* name = m_text + (span.name - m_base);
    // The byte after a name or value is its separator or the line end (or
    // the copy's own terminator); none of them is part of another name or
    // value.
    name[span.nameLen] = '\0';
    char* value = nullptr;
    if (span.value) {
      value = m_text + (span.value - m_base);
      value[span.valueLen] = '\0';
    }
    // A name is a C string: a NUL inside its span ends it.
    const size_t nameLen = m_namesMayHoldNul ? std::strlen(name) : span.nameLen;
    m_items[m_next++] =
        SdpPairRecord::Of(name, value, static_cast<uint32_t>(nameLen), !value && span.emptyValue);
  }
  SdpPairRecord* Items() const { return m_items; }
  size_t Count() const { return m_next; }

private:
  SdpPairRecord* m_items;
  char* m_text;
  const char* m_base;
  bool m_namesMayHoldNul;
  size_t m_next = 0;
};

} // namespace px
