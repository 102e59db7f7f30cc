/*
 * Turns the value of one line into records of a time, an offset and their sum. Both Create
 * overloads hand over to px::CreateField. Parse works on copies of the cursor and on a local list,
 * and publishes the list, m_parsed and the new cursor together once every pair is stored.
 */
#include "fields/time_zone_adjust_field.h"

#include "scan/sdp_cursor.h"

using Plexwood::NetworkStreaming::SdpZoneAdjustment;

CSdpTimeZoneAdjustField::CSdpTimeZoneAdjustField(px::SdpResourceCallback getRc)
    : CSdpTimeZoneAdjustField(px::ResolveAllocHooks(getRc)) {}

CSdpTimeZoneAdjustField::CSdpTimeZoneAdjustField(const px::SdpAllocHooks& hooks)
    : CSdpFieldBase(hooks), m_adjustments(px::SdpAllocator<SdpZoneAdjustment>(*this)) {}

CSdpTimeZoneAdjustField::~CSdpTimeZoneAdjustField() = default;

CSdpTimeZoneAdjustField* CSdpTimeZoneAdjustField::Create(px::SdpResourceCallback getRc, char** pos,
                                                         uint32_t* bytesLeft) {
  return px::CreateField<CSdpTimeZoneAdjustField>(getRc, pos, bytesLeft);
}

CSdpTimeZoneAdjustField* CSdpTimeZoneAdjustField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                                         uint32_t* bytesLeft, px::SdpArena* arena) {
  return px::CreateField<CSdpTimeZoneAdjustField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpTimeZoneAdjustField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  char* value = nullptr;
  uint32_t valueLen = 0;
  px::ReadLineValue(&p, &n, &value, &valueLen);
  if (valueLen == 0) return px::kSdpMalformed;

  // Built with the member's allocator because the swap below needs equal allocators: SdpAllocator
  // does not propagate on swap.
  px::SdpList<SdpZoneAdjustment> adjustments(m_adjustments.get_allocator());
  const char* rest = value;
  size_t restLen = valueLen;
  // Room for all the pairs at once, rather than growing the list by each.
  px::ReserveFirst(adjustments, (px::CountBlankTokens(rest, restLen) + 1) / 2);
  // Each pass takes two tokens: "10 5 20" reserves (3 + 1) / 2 = 2 records and gives 10, 5, 15 and
  // then 20, 0, 20.
  while (restLen > 0) {
    const char* tok = nullptr;
    size_t len = 0;
    px::NextBlankToken(&rest, &restLen, &tok, &len);
    m_pending.time = px::ParseTypedTime(tok, len);
    // A missing last offset reads as an empty token, that is 0.
    px::NextBlankToken(&rest, &restLen, &tok, &len);
    m_pending.offset = px::ParseTypedTime(tok, len);
    // The sum saturates at the 64-bit limits, like the times themselves.
    m_pending.adjustedTime = px::SaturatedSum(m_pending.time, m_pending.offset);
    const bool stored = px::TryAppend(adjustments, m_pending);
    // Cleared before the result is checked, so that a refused append leaves no pair behind in the
    // field.
    m_pending = SdpZoneAdjustment{0, 0, 0};
    if (!stored) return px::kSdpOutOfMemory;
  }

  // The records of an earlier parse move to the local list and are freed on return.
  m_adjustments.swap(adjustments);
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}
