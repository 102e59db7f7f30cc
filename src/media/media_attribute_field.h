// CSdpMediaAttributeField: a media a= line that pairs can be added to - the
// full field, with hooks of its own and the growth state of its pairs,
// derived from the compact CSdpMediaAttributeLine (media_attribute_line.h)
// that a section's parse makes for every line. The media encoder adds its
// attributes to one of these; a host or a test can make one from a line on
// its own. The field keeps no raw line, so GetRawLine reports that there is
// no copy.
#pragma once

#include "media/media_attribute_line.h"
#include "scan/field_base.h"

#include <cstdint>

class CSdpMediaAttributeField : public CSdpFieldBase, public CSdpMediaAttributeLine {
public:
  explicit CSdpMediaAttributeField(px::SdpResourceCallback getRc);
  explicit CSdpMediaAttributeField(const px::SdpAllocHooks& hooks) : CSdpFieldBase(hooks) {
    m_isField = true;
  }
  ~CSdpMediaAttributeField() override;

  // The arena flag DestroyObject and the arena factories go by is the
  // field base's; the line's own is for parsed lines.
  using CSdpFieldBase::m_sharedStorage;

  // The field of the a= line at the cursor (which stands on its 'a'); null
  // when the cursor is empty or storage runs out. The field, its pairs and
  // the copy of the line they point into take one block.
  static CSdpMediaAttributeField* Create(px::SdpResourceCallback getRc, char** pos,
                                         uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  // The common lines are read on quicker paths; any other line by the
  // general scanner, with the same pairs and cursor (those of a section's
  // parsed line).
  static CSdpMediaAttributeField* Create(const px::SdpAllocHooks& hooks, char** pos,
                                         uint32_t* bytesLeft, px::SdpArena* arena = nullptr);

  // 1 parsed (also for a line without pairs), -1 empty cursor, -2 a copy or
  // the list could not be allocated. On success the cursor rests on the CR or
  // LF that ended the line, or at the end of the text; otherwise it is
  // unchanged. The pairs are appended to those the field already has.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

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
  using CSdpMediaAttributeLine::RemoveEveryPair;
  using CSdpMediaAttributeLine::RemovePair;

private:
  friend class CSdpMediaAttributeLine; // its factories make fields too
  void MarkParsed() { m_parsed = true; }

  px::SdpPairStore m_store;
};
