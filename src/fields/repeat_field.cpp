/*
 * Reads one r= line into an interval, a duration and a list of offsets. The factories leave
 * creation to px::CreateField, and Parse works on local copies that it stores only once the whole
 * line is read.
 */
#include "fields/repeat_field.h"

#include "scan/sdp_cursor.h"

#include <utility>

CSdpRepeatField::CSdpRepeatField(px::SdpResourceCallback getRc)
    : CSdpRepeatField(px::ResolveAllocHooks(getRc)) {}

// The base is built before m_offsets, so the list's allocator can be made from *this.
CSdpRepeatField::CSdpRepeatField(const px::SdpAllocHooks& hooks)
    : CSdpFieldBase(hooks), m_offsets(px::SdpAllocator<int64_t>(*this)) {}

CSdpRepeatField::~CSdpRepeatField() = default;

CSdpRepeatField* CSdpRepeatField::Create(px::SdpResourceCallback getRc, char** pos,
                                         uint32_t* bytesLeft) {
  return px::CreateField<CSdpRepeatField>(getRc, pos, bytesLeft);
}

CSdpRepeatField* CSdpRepeatField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                         uint32_t* bytesLeft, px::SdpArena* arena) {
  return px::CreateField<CSdpRepeatField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpRepeatField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  char* value = nullptr;
  uint32_t valueLen = 0;
  px::ReadLineValue(&p, &n, &value, &valueLen);
  // *pos has not moved yet, so CSdpTimeField::ParseFollowOn can still report or step over this
  // line.
  if (valueLen == 0) return px::kSdpMalformed;

  const char* rest = value;
  size_t restLen = valueLen;
  const char* tok = nullptr;
  size_t len = 0;
  // Each call moves rest on, so the order matters: "7d 1h 0 25h" gives interval 7d, duration 1h
  // and leaves two offsets.
  px::NextBlankToken(&rest, &restLen, &tok, &len);
  const int64_t interval = px::ParseTypedTime(tok, len);
  px::NextBlankToken(&rest, &restLen, &tok, &len);
  const int64_t duration = px::ParseTypedTime(tok, len);
  px::SdpList<int64_t> offsets(m_offsets.get_allocator());
  // Room for all the offsets at once, rather than growing the list by each.
  px::ReserveFirst(offsets, px::CountBlankTokens(rest, restLen));
  while (restLen > 0) {
    px::NextBlankToken(&rest, &restLen, &tok, &len);
    if (!px::TryAppend(offsets, px::ParseTypedTime(tok, len))) return px::kSdpOutOfMemory;
  }

  // No step can fail from here on; the swap replaces offsets of an earlier parse instead of adding
  // to them.
  m_offsets.swap(offsets);
  m_repeatInterval = interval;
  m_activeDuration = duration;
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}
