// CSdpMediaAttributeLine: one a= line of a media section as a list of name
// and value pairs, in the compact form a section's parse keeps it.
//
//   a=<name>[:<value>]                     one pair, the value runs to the line end
//   a=fmtp:<format> <param>=<value>;...    (fmtp, format) and one pair per parameter
//
// Names and values keep their letter case and every character between their
// delimiters; a quoted value (a=label:"text") keeps its quotes.
//
// A parsed line is a small record (the pair list, the fmtp count, two flags:
// 24 bytes) followed by its pair records; its texts stay in the document's
// parse copy or in a copy of the line after the records. It holds no hooks,
// no vtable and no growth state: nothing can add a pair to it, so a line
// never allocates after its parse. Pairs can only be added to a
// CSdpMediaAttributeField (media_attribute_field.h), the full field derived
// from this class, which a section's list holds beside parsed lines (the
// media encoder's added attributes). Removing pairs works on either and
// frees only what a full field owns, with the hooks of the section that
// holds the line.
#pragma once

#include "fields/pair_list.h"
#include "frame/sdp_arena.h"
#include "scan/text_util.h"

#include <cstdint>

class CSdpMediaAttributeLine {
public:
  CSdpMediaAttributeLine() = default;
  // For the factories, which construct every line kind from the owner's
  // hooks; a parsed line keeps none.
  explicit CSdpMediaAttributeLine(const px::SdpAllocHooks& /*owner*/) {}
  CSdpMediaAttributeLine(const CSdpMediaAttributeLine&) = delete;
  CSdpMediaAttributeLine& operator=(const CSdpMediaAttributeLine&) = delete;

  // The line at the cursor (which stands on "a=": *pos is not null,
  // *bytesLeft is at least 2, and the text begins with a line type other
  // than NUL or '=' and then '='), made with owner's hooks, in arena when it
  // is given; null when storage runs out. The common lines are read on
  // quicker paths; any other line by the general scanner, with the same
  // pairs and cursor.
  static CSdpMediaAttributeLine* CreateAtLine(const px::SdpAllocHooks& owner, char** pos,
                                              uint32_t* bytesLeft, px::SdpArena* arena);
  // The quick part of CreateAtLine, inline for the section parser (defined in
  // media_attribute_fast.h), with the same precondition: the line of a
  // one-pair line when it fits the arena's current block, the cursor moved as
  // CreateAtLine moves it; otherwise null with nothing changed, and
  // CreateAtLine reads the line.
  static inline CSdpMediaAttributeLine* TryCreateOnePair(const px::SdpAllocHooks& owner,
                                                         px::SdpArena* arena, char*& pos,
                                                         uint32_t& bytesLeft);
  // Destroys a line that a section holds (either kind), made with owner's
  // hooks: a full field through its destructor; a parsed line's block, when
  // it is not the arena's, goes back to owner.
  static void Destroy(const px::SdpAllocHooks& owner, CSdpMediaAttributeLine* line);

  // The value of the first pair whose name is a prefix of query (case
  // ignored, over the name's length): a pair named "profile-level-id" answers
  // "profile-level-id-x", and a pair with an empty name answers every query.
  // Null when query is null or nothing matches - or when the pair found has no
  // value.
  // Inline (below): a section's lookup asks every line in turn.
  const char* FindValue(const char* query) const;
  // Position of the first pair whose whole name equals name (case ignored);
  // -1 when name is null or no pair matches.
  int32_t FindPair(const char* name) const;
  // 0 and the pair's pointers (still owned by the line); -1 and nothing
  // written when index is out of range.
  int32_t GetPair(uint32_t index, const char** name, const char** value) const;
  int32_t GetPairCount() const { return static_cast<int32_t>(m_pairs.size()); }
  // The pairs in line order, with their name lengths.
  const px::SdpPairList& Pairs() const { return m_pairs; }
  // For a line read from an fmtp line (its first name begins with "fmtp",
  // any case), the number of its leading pairs that the line gave: the format
  // and its parameters, written back as that one line. 0 for any other line,
  // and for a full field made empty and filled through SetPair (the media
  // encoder's), each of whose pairs is a line of its own; so are pairs
  // appended to an fmtp line's field later.
  uint32_t FmtpPairCount() const { return m_fmtpPairs; }
  bool IsFmtpLine() const { return m_fmtpPairs != 0; }

  // Removes the first pair whose whole name equals name (case ignored);
  // owner: the hooks of the section that holds the line (those it was made
  // with), which free a pair a full field owns.
  void RemovePair(const px::SdpAllocHooks& owner, const char* name);
  // Removes every pair whose whole name equals name (case ignored), in one
  // pass.
  void RemoveEveryPair(const px::SdpAllocHooks& owner, const char* name);

  // True for a CSdpMediaAttributeField (which pairs can be added to).
  bool IsField() const { return m_isField; }

  // Set when the line's storage belongs to its document's arena (see
  // px::SdpArena); Destroy then leaves the storage to the arena.
  bool m_sharedStorage = false;

protected:
  // The factories, for the parsed line and for the full field alike (T is
  // this class or CSdpMediaAttributeField; media_attribute_create.cpp and
  // media_attribute_fast.h).
  template <class T>
  static inline T* TryCreateOnePairAs(const px::SdpAllocHooks& owner, px::SdpArena* arena,
                                      char*& pos, uint32_t& bytesLeft);
  template <class T>
  static T* CreateAtLineAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                           px::SdpArena* arena);
  // Create for a line that the quicker paths leave to the general scanner.
  template <class T>
  static T* CreateFromScanAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                             px::SdpArena* arena);
  // CreateFromScanAs for a line of the document's parse copy that ends in an
  // LF or a CR LF at after (spans: the first scan's): the pairs' texts stay
  // in the copy, NULs over their separators, and the cursor steps over the
  // line end.
  template <class T>
  static T* CreateInPlaceAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                            px::SdpArena* arena, const px::SdpPairSpans& spans, bool fmtp,
                            char* after);
  // The line of a one-pair line, its name and line nameLen and lineLen
  // bytes from the cursor's "a=" on, in a block of its own or a new block of
  // arena's.
  template <class T>
  static T* CreateOneAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                        px::SdpArena* arena, uint32_t nameLen, uint32_t lineLen);
  // Create for a line whose first name begins with "fmtp" (the cursor is
  // valid and stands on "a=" and that name).
  template <class T>
  static T* CreateFmtpAs(const px::SdpAllocHooks& owner, char** pos, uint32_t* bytesLeft,
                         px::SdpArena* arena);

  // What a factory marks once the line is read (the full field notes that
  // it was parsed).
  void MarkParsed() {}

  px::SdpPairList m_pairs;
  uint32_t m_fmtpPairs = 0;
  bool m_isField = false;
};

inline const char* CSdpMediaAttributeLine::FindValue(const char* query) const {
  return m_pairs.FindValue(query);
}
