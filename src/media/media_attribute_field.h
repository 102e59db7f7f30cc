// CSdpMediaAttributeField: one a= line of a media section as a list of name
// and value pairs.
//
//   a=<name>[:<value>]                     one pair, the value runs to the line end
//   a=fmtp:<format> <param>=<value>;...    (fmtp, format) and one pair per parameter
//
// Names and values keep their letter case and every character between their
// delimiters; a quoted value (a=label:"text") keeps its quotes. The field
// keeps no raw line, so GetRawLine reports that there is no copy.
#pragma once

#include "fields/pair_list.h"
#include "scan/field_base.h"
#include "scan/text_util.h"

#include <cstdint>

class CSdpMediaAttributeField : public CSdpFieldBase {
public:
  explicit CSdpMediaAttributeField(px::SdpResourceCallback getRc);
  // Inline: the section parser makes one field per a= line.
  explicit CSdpMediaAttributeField(const px::SdpAllocHooks& hooks)
      : CSdpFieldBase(hooks), m_pairs(*this) {}
  ~CSdpMediaAttributeField() override;

  // The field of the a= line at the cursor (which stands on its 'a'); null
  // when the cursor is empty or storage runs out. The field, its pairs and
  // the copy of the line they point into take one block.
  static CSdpMediaAttributeField* Create(px::SdpResourceCallback getRc, char** pos,
                                         uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  // The common lines are read on quicker paths; any other line by the
  // general scanner, with the same pairs and cursor.
  static CSdpMediaAttributeField* Create(const px::SdpAllocHooks& hooks, char** pos,
                                         uint32_t* bytesLeft, px::SdpArena* arena = nullptr);
  // Create for a parser that has checked the cursor already: *pos is not
  // null, *bytesLeft is at least 2, and the text begins with a line type
  // other than NUL or '=' and then '=' (a section's "a=").
  static CSdpMediaAttributeField* CreateAtLine(const px::SdpAllocHooks& hooks, char** pos,
                                               uint32_t* bytesLeft, px::SdpArena* arena);
  // The quick part of CreateAtLine, inline for the section parser (defined in
  // media_attribute_fast.h), with the same precondition: the field of a
  // one-pair line when it fits the arena's current block, the cursor moved as
  // CreateAtLine moves it; otherwise null with nothing changed, and
  // CreateAtLine reads the line.
  static inline CSdpMediaAttributeField* TryCreateOnePair(const px::SdpAllocHooks& hooks,
                                                          px::SdpArena* arena, char*& pos,
                                                          uint32_t& bytesLeft);

  // 1 parsed (also for a line without pairs), -1 empty cursor, -2 a copy or
  // the list could not be allocated. On success the cursor rests on the CR or
  // LF that ended the line, or at the end of the text; otherwise it is
  // unchanged. The pairs are appended to those the field already has.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  // The value of the first pair whose name is a prefix of query (case
  // ignored, over the name's length): a pair named "profile-level-id" answers
  // "profile-level-id-x", and a pair with an empty name answers every query.
  // Null when query is null or nothing matches - or when the pair found has no
  // value.
  // Inline (below): a section's lookup asks every field in turn.
  const char* FindValue(const char* query) const;
  // Position of the first pair whose whole name equals name (case ignored);
  // -1 when name is null or no pair matches.
  int32_t FindPair(const char* name) const;
  // 0 and the pair's pointers (still owned by the field); -1 and nothing
  // written when index is out of range.
  int32_t GetPair(uint32_t index, const char** name, const char** value) const;
  int32_t GetPairCount() const;
  // The pairs in line order, with their name lengths.
  const px::SdpPairList& Pairs() const { return m_pairs; }
  // For a field read from an fmtp line (its first name begins with "fmtp",
  // any case), the number of its leading pairs that the line gave: the format
  // and its parameters, written back as that one line. 0 for any other field,
  // and for one made empty and filled through SetPair (the media encoder's),
  // each of whose pairs is a line of its own; so are pairs appended to an
  // fmtp line's field later.
  uint32_t FmtpPairCount() const { return m_fmtpPairs; }
  bool IsFmtpLine() const { return m_fmtpPairs != 0; }

  // Appends a pair made from the first nameLen / valueLen bytes of the texts
  // (value may be null; valueLen below 1 gives a pair without value), in
  // constant time: repeated names (one rtpmap or fmtp pair per payload type)
  // each add a pair. Nothing changes for nameLen below 1 or when a copy
  // cannot be allocated; the result says whether the pair was stored.
  virtual bool SetPair(const char* name, const char* value, int32_t nameLen, int32_t valueLen);
  // Removes the first pair whose whole name equals name (case ignored).
  virtual void RemovePair(const char* name);
  // Removes every pair whose whole name equals name (case ignored), in one
  // pass.
  void RemoveEveryPair(const char* name);

protected:
  px::SdpPairList m_pairs;
  uint32_t m_fmtpPairs = 0;

private:
  // Create for a line that the quicker paths leave to the general scanner.
  static CSdpMediaAttributeField* CreateFromScan(const px::SdpAllocHooks& hooks, char** pos,
                                                 uint32_t* bytesLeft, px::SdpArena* arena);
  // The field of a one-pair line, its name and line nameLen and lineLen
  // bytes from the cursor's "a=" on, in a block of its own or a new block of
  // arena's.
  static CSdpMediaAttributeField* CreateOne(const px::SdpAllocHooks& hooks, char** pos,
                                            uint32_t* bytesLeft, px::SdpArena* arena,
                                            uint32_t nameLen, uint32_t lineLen);
  // Records that pair and the copy of its text in the field's tail
  // (media_attribute_fast.h).
  inline void FillOne(void* tail, const char* name, uint32_t nameLen, uint32_t lineLen);
  // Create for a line whose first name begins with "fmtp" (the cursor is
  // valid and stands on "a=" and that name).
  static CSdpMediaAttributeField* CreateFmtp(const px::SdpAllocHooks& hooks, char** pos,
                                             uint32_t* bytesLeft, px::SdpArena* arena);
};

inline const char* CSdpMediaAttributeField::FindValue(const char* query) const {
  if (!query) return nullptr;
  // Only a pair without a name or one that begins with the query's first
  // letter can be a prefix of it: that one compare rules most pairs out, so
  // a section's lookup (which asks every field) reads little more than the
  // first byte of each name.
  const char first = px::AsciiLower(query[0]);
  for (const px::SdpPair& pair : m_pairs) {
    if (pair.nameLen != 0 && px::AsciiLower(pair.name[0]) != first) continue;
    if (px::TextStartsWithNoCase(query, pair.name, pair.nameLen)) return pair.value;
  }
  return nullptr;
}
