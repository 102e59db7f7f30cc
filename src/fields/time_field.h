// CSdpTimeField: one time line with the repeat and zone lines that follow it.
//
//   t=<start-time> <stop-time>
//   r=... / z=...   (any number, in any order, directly after the t= line)
//
// The times are kept as written (NTP seconds); the parse takes the r= and z=
// lines that follow and owns the fields made of them.
#pragma once

#include "fields/repeat_field.h"
#include "fields/time_zone_adjust_field.h"
#include <stdexcept> // before the list header, which catches std::length_error

#include "frame/sdp_allocator.h"
#include "scan/field_base.h"

#include <cstdint>

class CSdpTimeField : public CSdpFieldBase {
public:
  explicit CSdpTimeField(px::SdpResourceCallback getRc);
  explicit CSdpTimeField(const px::SdpAllocHooks& hooks);
  ~CSdpTimeField() override;
  CSdpTimeField(const CSdpTimeField&) = delete;
  CSdpTimeField& operator=(const CSdpTimeField&) = delete;

  static CSdpTimeField* Create(px::SdpResourceCallback getRc, char** pos, uint32_t* bytesLeft);
  // With the owner's hooks; the field is placed in arena when it is given.
  static CSdpTimeField* Create(const px::SdpAllocHooks& hooks, char** pos, uint32_t* bytesLeft,
                               px::SdpArena* arena = nullptr);
  // 1 parsed; 0 malformed; -1 empty cursor; -2 out of memory. On failure the
  // cursor and the field are unchanged.
  int32_t Parse(char** pos, uint32_t* bytesLeft);

  int64_t GetStartTime() const { return m_startTime; }
  int64_t GetStopTime() const { return m_stopTime; }
  const px::SdpList<CSdpRepeatField*>& GetRepeats() const { return m_repeats; }
  const px::SdpList<CSdpTimeZoneAdjustField*>& GetZoneAdjusts() const { return m_zoneAdjusts; }

  // The leading decimal integer of a NUL-terminated text (saturating); a null
  // text counts as one without digits.
  void SetStartTime(const char* text);
  void SetStopTime(const char* text);

private:
  // Create in arena once the t= line is read (start and stop, the cursor p,
  // n after it), for a field that has r= or z= lines or needs a new block.
  [[gnu::noinline]] static CSdpTimeField* CreateOther(const px::SdpAllocHooks& hooks,
                                                      px::SdpArena* arena, int64_t start,
                                                      int64_t stop, char* p, uint32_t n, char** pos,
                                                      uint32_t* bytesLeft);
  // The rest of Parse once the t= line (start and stop, the cursor p, n after
  // it) is read: the r= and z= lines that follow (their fields in arena when
  // it is given), or the lists of an earlier parse to let go.
  [[gnu::noinline]] int32_t ParseFollowOn(int64_t start, int64_t stop, char* p, uint32_t n,
                                          px::SdpArena* arena, char** pos, uint32_t* bytesLeft);

  px::SdpList<CSdpRepeatField*> m_repeats;
  px::SdpList<CSdpTimeZoneAdjustField*> m_zoneAdjusts;
  int64_t m_startTime = -1;
  int64_t m_stopTime = -1;
};
