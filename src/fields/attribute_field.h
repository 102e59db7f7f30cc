// CSdpAttributeField: one session-level attribute line as a list of pairs.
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

#include "fields/pair_list.h"
#include "scan/field_base.h"

#include <cstdint>
#include <cstring>

class CSdpAttributeField : public CSdpFieldBase {
public:
  explicit CSdpAttributeField(px::SdpResourceCallback getRc);
  explicit CSdpAttributeField(const px::SdpAllocHooks& hooks);
  ~CSdpAttributeField() override;
  CSdpAttributeField(const CSdpAttributeField&) = delete;
  CSdpAttributeField& operator=(const CSdpAttributeField&) = delete;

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

  // The value of the first pair whose name is a prefix of query (letter case
  // ignored); null when none (or when that pair has no value).
  const char* FindValue(const char* query) const;
  // 0 and the pair's pointers, or -1 when index is out of range.
  int32_t GetPair(uint32_t index, const char** name, const char** value) const;
  int32_t GetPairCount() const { return static_cast<int32_t>(m_pairs.size()); }
  // The pairs in line order, with their name lengths.
  const px::SdpPairList& Pairs() const { return m_pairs; }
  // Appends a pair made from the first nameLen / valueLen bytes of the texts
  // (each stopping at a NUL; value null or valueLen below 1: no value), in
  // constant time. Nothing changes for nameLen below 1 or when storage runs
  // out.
  void SetPair(const char* name, const char* value, int32_t nameLen, int32_t valueLen);
  // Removes the first pair of exactly that name (case counts).
  void RemovePair(const char* name);
  // Removes every pair of exactly that name (case counts), in one pass.
  void RemoveEveryPair(const char* name);
  // For a field read from an fmtp line, the number of its leading pairs that
  // the line gave (written back as that one line); 0 for any other field.
  // Pairs set later are lines of their own.
  uint32_t FmtpPairCount() const { return m_fmtpPairs; }
  // True for a field read from an fmtp line whose first pair (its format) is
  // named exactly name: removing that name removes the whole line.
  bool HeadsFmtpLine(const char* name) const {
    return m_fmtpPairs != 0 && name && std::strcmp(m_pairs[0].name, name) == 0;
  }

private:
  // Create for a line of one pair whose name and line lengths (from the name
  // on) are known, with storage from the hooks or a new block of arena.
  [[gnu::noinline]] static CSdpAttributeField* CreateOnePair(const px::SdpAllocHooks& hooks,
                                                             char** pos, uint32_t* bytesLeft,
                                                             px::SdpArena* arena, uint32_t nameLen,
                                                             uint32_t lineLen);
  // Writes the one pair's record and text into tail, the field's own block.
  void FillOnePair(void* tail, const char* name, uint32_t nameLen, uint32_t lineLen);
  // Create for any line, through the general scanner.
  [[gnu::noinline]] static CSdpAttributeField* CreateFromScan(const px::SdpAllocHooks& hooks,
                                                              char** pos, uint32_t* bytesLeft,
                                                              px::SdpArena* arena);

  px::SdpPairList m_pairs;
  px::SdpPairStore m_store;
  uint32_t m_fmtpPairs = 0;
};
