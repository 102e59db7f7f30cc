#include "fields/repeat_field.h"

#include "parse/sdp_cursor.h"

#include <utility>

namespace {
// The next blank-separated token of the value: it ends at a space or a TAB,
// which is consumed with it, or at the end of the value (a CR belongs to the
// token it ends and converts like white space).
void NextToken(const char** p, size_t* n, const char** token, size_t* len) {
  size_t i = 0;
  while (i < *n && (*p)[i] != ' ' && (*p)[i] != '\t')
    ++i;
  *token = *p;
  *len = i;
  const size_t step = i < *n ? i + 1 : i;
  *p += step;
  *n -= step;
}
} // namespace

CSdpRepeatField::CSdpRepeatField(px::SdpResourceCallback getRc)
    : CSdpFieldBase(getRc), m_offsets(px::SdpAllocator<int64_t>(getRc)) {}

CSdpRepeatField::~CSdpRepeatField() = default;

CSdpRepeatField* CSdpRepeatField::Create(px::SdpResourceCallback getRc, char** pos,
                                         uint32_t* bytesLeft) {
  return px::CreateField<CSdpRepeatField>(getRc, pos, bytesLeft);
}

int32_t CSdpRepeatField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);
  char* value = nullptr;
  uint32_t valueLen = 0;
  px::ReadToken(&p, &n, '\n', &value, &valueLen);
  if (valueLen == 0) return px::kSdpMalformed;

  const char* rest = value;
  size_t restLen = valueLen;
  const char* tok = nullptr;
  size_t len = 0;
  NextToken(&rest, &restLen, &tok, &len);
  const int64_t interval = px::ParseTypedTime(tok, len);
  NextToken(&rest, &restLen, &tok, &len);
  const int64_t duration = px::ParseTypedTime(tok, len);
  px::SdpList<int64_t> offsets(m_offsets.get_allocator());
  while (restLen > 0) {
    NextToken(&rest, &restLen, &tok, &len);
    if (!px::TryAppend(offsets, px::ParseTypedTime(tok, len))) return px::kSdpOutOfMemory;
  }

  m_offsets.swap(offsets);
  m_repeatInterval = interval;
  m_activeDuration = duration;
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}
