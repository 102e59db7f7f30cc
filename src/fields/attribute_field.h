// CSdpAttributeField: one session-level attribute line as a list of pairs,
// the full field: hooks of its own and the growth state of its pairs, derived
// from the compact CSdpAttributeLine (attribute_line.h) that a document's
// parse makes for every line. The document's setter adds its pairs to one of
// these.
//
//   a=<attribute>
//   a=<attribute>:<value>          (':' or '=' separates; only the first does)
//   a=fmtp:<fmt> <p1>=<v1>;<p2>=<v2>...   (split into pairs at ';')
//
// No value runs past the end of its line. A value that opens with a double
// quote right after the colon (or after the colon and a space) and closes
// with one right at the line end is quoted: in an fmtp line it keeps its
// ';'s. A quote that does not close there, or that follows '=', is text.
#pragma once

#include "fields/attribute_line.h"
#include "fields/pair_list.h"
#include "scan/field_base.h"

#include <cstdint>

class CSdpAttributeField : public CSdpFieldBase, public CSdpAttributeLine {
public:
  explicit CSdpAttributeField(px::SdpResourceCallback getRc);
  explicit CSdpAttributeField(const px::SdpAllocHooks& hooks);
  ~CSdpAttributeField() override;
  CSdpAttributeField(const CSdpAttributeField&) = delete;
  CSdpAttributeField& operator=(const CSdpAttributeField&) = delete;

  // The arena flag DestroyObject and the arena factories go by is the
  // field base's; the line's own is for parsed lines.
  using CSdpFieldBase::m_sharedStorage;

  // The field, its pairs and the copy of the line they point into take one
  // block.
  static CSdpAttributeField* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpAttributeField* Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                                    px::SdpArena* arena = nullptr);
  // 1 parsed (also without pairs); -1 empty cursor; -2 out of memory. On
  // failure the cursor and the field are unchanged; on success the line's
  // pairs replace those the field had.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  // Appends a pair made from the first nameLen / valueLen bytes of the texts
  // (each stopping at a NUL; value null or valueLen below 1: no value), in
  // constant time. Nothing changes for nameLen below 1 or when storage runs
  // out.
  void SetPair(const char* name, const char* value, int32_t nameLen, int32_t valueLen);
  // Removes the first pair of exactly that name (case counts).
  void RemovePair(const char* name) { CSdpAttributeLine::RemovePair(*this, name); }
  // Removes every pair of exactly that name (case counts), in one pass.
  void RemoveEveryPair(const char* name) { CSdpAttributeLine::RemoveEveryPair(*this, name); }
  using CSdpAttributeLine::RemoveEveryPair;
  using CSdpAttributeLine::RemovePair;

private:
  friend class CSdpAttributeLine; // its factories make fields too
  void MarkParsed() { m_parsed = true; }

  px::SdpPairStore m_store;
};
