// CSdpAttributeLine: one session-level a= line as a list of pairs, in the
// compact form a document's parse keeps it (see CSdpAttributeField for how a
// line is read).
//
// A parsed line is a small record (the pair list, the fmtp count, two flags:
// 24 bytes) followed by its pair records; its texts stay in the document's
// parse copy or in a copy of the line after the records. It holds no hooks,
// no vtable and no growth state: nothing can add a pair to it, so a line
// never allocates after its parse. Pairs can only be added to a
// CSdpAttributeField (attribute_field.h), the full field derived from this
// class, which the document's list holds beside parsed lines (the pairs its
// setter adds). Removing pairs works on either and frees only what a full
// field owns, with the hooks of the document that holds the line. The
// factories of both kinds live with the line scanner, in attribute_field.cpp.
#pragma once

#include "fields/pair_list.h"
#include "frame/sdp_arena.h"

#include <cstdint>
#include <cstring>

class CSdpAttributeLine {
public:
  CSdpAttributeLine() = default;
  // For the factories, which construct every line kind from the owner's
  // hooks; a parsed line keeps none.
  explicit CSdpAttributeLine(const px::SdpAllocHooks& /*owner*/) {}
  CSdpAttributeLine(const CSdpAttributeLine&) = delete;
  CSdpAttributeLine& operator=(const CSdpAttributeLine&) = delete;

  // The line at the cursor, made with owner's hooks, in arena when it is
  // given; null when the cursor is empty or storage runs out.
  static CSdpAttributeLine* Create(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                                   px::SdpArena* arena);
  // Destroys a line that a document holds (either kind), made with owner's
  // hooks: a full field through its destructor; a parsed line's block, when
  // it is not the arena's, goes back to owner.
  static void Destroy(const px::SdpAllocHooks& owner, CSdpAttributeLine* line);

  // The value of the first pair whose name is a prefix of query (letter case
  // ignored); null when none (or when that pair has no value).
  const char* FindValue(const char* query) const;
  // 0 and the pair's pointers, or -1 when index is out of range.
  int32_t GetPair(uint32_t index, const char** name, const char** value) const;
  int32_t GetPairCount() const { return static_cast<int32_t>(m_pairs.size()); }
  // The pairs in line order, with their name lengths.
  const px::SdpPairList& Pairs() const { return m_pairs; }
  // For a line read from an fmtp line, the number of its leading pairs that
  // the line gave (written back as that one line); 0 for any other line.
  // Pairs set later are lines of their own.
  uint32_t FmtpPairCount() const { return m_fmtpPairs; }
  // True for a line read from an fmtp line whose first pair (its format) is
  // named exactly name: removing that name removes the whole line.
  bool HeadsFmtpLine(const char* name) const {
    return m_fmtpPairs != 0 && name && std::strcmp(m_pairs[0].name, name) == 0;
  }

  // Removes the first pair of exactly that name (case counts); owner: the
  // hooks of the document that holds the line (those it was made with),
  // which free a pair a full field owns.
  void RemovePair(const px::SdpAllocHooks& owner, const char* name);
  // Removes every pair of exactly that name (case counts), in one pass.
  void RemoveEveryPair(const px::SdpAllocHooks& owner, const char* name);

  // True for a CSdpAttributeField (which pairs can be added to).
  bool IsField() const { return m_isField; }

  // Set when the line's storage belongs to its document's arena (see
  // px::SdpArena); Destroy then leaves the storage to the arena.
  bool m_sharedStorage = false;

protected:
  // The factories, for the parsed line and for the full field alike (T is
  // this class or CSdpAttributeField).
  template <class T>
  static T* CreateAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                     px::SdpArena* arena);
  // Create for a line of one pair whose name and line lengths (from the name
  // on) are known, with storage from the hooks or a new block of arena.
  template <class T>
  static T* CreateOnePairAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                            px::SdpArena* arena, uint32_t nameLen, uint32_t lineLen);
  // Create for any line, through the general scanner.
  template <class T>
  static T* CreateFromScanAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                             px::SdpArena* arena);

  // What a factory marks once the line is read (the full field notes that
  // it was parsed).
  void MarkParsed() {}

  px::SdpPairList m_pairs;
  uint32_t m_fmtpPairs = 0;
  bool m_isField = false;
};
