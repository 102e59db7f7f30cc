// CSdpRepeatField: one repeat line, taken by the time field it follows.
//
//   r=<repeat interval> <active duration> <offsets from start-time>...
//
// Every value is a typed time (a number with an optional d/h/m/s unit).
#pragma once

#include <stdexcept> // before the list header, which catches std::length_error

#include "frame/sdp_allocator.h"
#include "scan/field_base.h"

#include <cstdint>

class CSdpRepeatField : public CSdpFieldBase {
public:
  explicit CSdpRepeatField(px::SdpResourceCallback getRc);
  explicit CSdpRepeatField(const px::SdpAllocHooks& hooks);
  ~CSdpRepeatField() override;
  CSdpRepeatField(const CSdpRepeatField&) = delete;
  CSdpRepeatField& operator=(const CSdpRepeatField&) = delete;

  static CSdpRepeatField* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpRepeatField* Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                                 px::SdpArena* arena = nullptr);
  // 1 parsed; 0 no value; -1 empty cursor; -2 out of memory. On failure the
  // cursor and the field are unchanged.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  int64_t GetRepeatInterval() const { return m_repeatInterval; }
  int64_t GetActiveDuration() const { return m_activeDuration; }
  const px::SdpList<int64_t>& GetOffsets() const { return m_offsets; }

private:
  px::SdpList<int64_t> m_offsets;
  int64_t m_activeDuration = 0;
  int64_t m_repeatInterval = 0;
};
