// CSdpBandwidthField: one bandwidth line, at session or media level.
//
//   b=<bwtype>:<bandwidth>
//
// Types are recognised by their first two characters (AS, CT, X-, RS, RR); an
// experimental type and any other (TIAS, ...; type SDP_BW_UNKNOWN) keep their
// whole name so that they can be written back.
#pragma once

#include "scan/field_base.h"

#include <cstdint>

class CSdpBandwidthField : public CSdpFieldBase {
public:
  explicit CSdpBandwidthField(px::SdpResourceCallback getRc);
  explicit CSdpBandwidthField(const px::SdpAllocHooks& hooks);
  ~CSdpBandwidthField() override;
  CSdpBandwidthField(const CSdpBandwidthField&) = delete;
  CSdpBandwidthField& operator=(const CSdpBandwidthField&) = delete;

  static CSdpBandwidthField* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpBandwidthField* Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                                    px::SdpArena* arena = nullptr);
  // 1 parsed (also for an unknown type); -1 empty cursor; -2 out of memory.
  // On failure the cursor and the field are unchanged.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  int32_t GetType() const { return m_type; }
  int32_t GetValue() const { return m_value; }
  // The whole name of an experimental or unknown type; null for the others
  // (and for an unknown line without name).
  const char* GetTypeName() const { return m_typeName; }

  // name is NUL-terminated; len bounds the copy kept for an experimental or
  // unknown type (a registered type leaves the name as it was, unwritten).
  // The copy is made before anything changes: false, with the field
  // unchanged, when such a name cannot be copied (see px::CopyHostText); a
  // negative length keeps the old name.
  bool SetTypeByName(const char* name, int32_t len);
  void SetValue(int32_t v) { m_value = v; }

private:
  int32_t m_type = 0; // SDP_BW_UNKNOWN
  int32_t m_value = 0;
  char* m_typeName = nullptr;
};
