// CSdpTimeZoneAdjustField: one time-zone adjustment line, taken by the time
// field it follows.
//
//   z=<adjustment time> <offset> <adjustment time> <offset> ...
//
// Each pair becomes one record; a missing last offset counts as 0.
#pragma once

#include <stdexcept> // before the list header, which catches std::length_error

#include "frame/sdp_allocator.h"
#include "scan/field_base.h"

#include <px_parser_sdp/sdp_types.h>

#include <cstdint>

class CSdpTimeZoneAdjustField : public CSdpFieldBase {
public:
  explicit CSdpTimeZoneAdjustField(px::SdpResourceCallback getRc);
  explicit CSdpTimeZoneAdjustField(const px::SdpAllocHooks& hooks);
  ~CSdpTimeZoneAdjustField() override;
  CSdpTimeZoneAdjustField(const CSdpTimeZoneAdjustField&) = delete;
  CSdpTimeZoneAdjustField& operator=(const CSdpTimeZoneAdjustField&) = delete;

  static CSdpTimeZoneAdjustField* Create(px::SdpResourceCallback getRc, char** pos,
                                         uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpTimeZoneAdjustField* Create(const px::SdpAllocHooks& hooks, char** pos,
                                         uint32_t* bytesLeft, px::SdpArena* arena = nullptr);
  // 1 parsed; 0 no value; -1 empty cursor; -2 out of memory. On failure the
  // cursor and the field are unchanged.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  const px::SdpList<Plexwood::NetworkStreaming::SdpZoneAdjustment>& GetAdjustments() const {
    return m_adjustments;
  }

private:
  px::SdpList<Plexwood::NetworkStreaming::SdpZoneAdjustment> m_adjustments;
  Plexwood::NetworkStreaming::SdpZoneAdjustment m_pending = {0, 0, 0};
};
