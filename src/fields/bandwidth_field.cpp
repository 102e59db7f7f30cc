#include "fields/bandwidth_field.h"

#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <cstring>

using Plexwood::NetworkStreaming::SDP_BW_AS;
using Plexwood::NetworkStreaming::SDP_BW_CT;
using Plexwood::NetworkStreaming::SDP_BW_EXPERIMENTAL;
using Plexwood::NetworkStreaming::SDP_BW_RR;
using Plexwood::NetworkStreaming::SDP_BW_RS;
using Plexwood::NetworkStreaming::SDP_BW_UNKNOWN;

CSdpBandwidthField::CSdpBandwidthField(px::SdpResourceCallback getRc)
    : CSdpBandwidthField(px::ResolveAllocHooks(getRc)) {}

CSdpBandwidthField::CSdpBandwidthField(const px::SdpAllocHooks& hooks) : CSdpFieldBase(hooks) {}

CSdpBandwidthField::~CSdpBandwidthField() { Free(m_typeName); }

CSdpBandwidthField* CSdpBandwidthField::Create(px::SdpResourceCallback getRc, char** pos,
                                               uint32_t* bytesLeft) {
  return px::CreateField<CSdpBandwidthField>(getRc, pos, bytesLeft);
}

CSdpBandwidthField* CSdpBandwidthField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                               uint32_t* bytesLeft, px::SdpArena* arena) {
  return px::CreateField<CSdpBandwidthField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpBandwidthField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);

  int32_t type = SDP_BW_UNKNOWN;
  if (px::StartsWithNoCase(p, n, "AS")) {
    type = SDP_BW_AS;
  } else if (px::StartsWithNoCase(p, n, "CT")) {
    type = SDP_BW_CT;
  } else if (px::StartsWithNoCase(p, n, "X-")) {
    type = SDP_BW_EXPERIMENTAL;
  } else if (px::StartsWithNoCase(p, n, "RS")) {
    type = SDP_BW_RS;
  } else if (px::StartsWithNoCase(p, n, "RR")) {
    type = SDP_BW_RR;
  }
  // A type without a number of its own (TIAS of RFC 3890, and any other
  // name) is kept by its whole name, with its value, like an experimental
  // one: the writers put it out again as it came.
  const bool named = type == SDP_BW_EXPERIMENTAL || type == SDP_BW_UNKNOWN;
  const char* typeStart = p;
  if (type != SDP_BW_UNKNOWN) px::Advance(&p, &n, 2);

  char* rest = nullptr;
  uint32_t restLen = 0;
  char* afterType = p;
  const uint32_t leftAfterType = n;
  px::ReadToken(&p, &n, '\n', &rest, &restLen);
  int32_t value = 0;
  size_t nameEnd = 0;
  if (restLen == 0) {
    p = afterType;
    n = leftAfterType;
  } else if (const char* colon = static_cast<const char*>(std::memchr(rest, ':', restLen))) {
    nameEnd = static_cast<size_t>(colon - rest);
    const size_t valueOffset = nameEnd + 1;
    value = px::ParseDecimal32(rest + valueOffset, restLen - valueOffset);
  } else {
    // Without a colon there is no value; the name ends at the first blank
    // so that it can be written back as a well-formed line.
    while (nameEnd < restLen && rest[nameEnd] != ' ' && rest[nameEnd] != '\t' &&
           rest[nameEnd] != '\r')
      ++nameEnd;
  }
  // Every line of a type without a number of its own keeps a name, an empty
  // one when the line gives none ("b=", "b=:64"), so that it is written back
  // ("b=:0", "b=:64") and reads back the same.
  char* name = nullptr;
  if (named) {
    const size_t nameLen = static_cast<size_t>(afterType - typeStart) + nameEnd;
    name = px::CopyText(*this, typeStart, nameLen);
    if (!name) return px::kSdpOutOfMemory;
  }
  if (name) {
    Free(m_typeName);
    m_typeName = name;
  }
  m_type = type;
  m_value = value;
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}

bool CSdpBandwidthField::SetTypeByName(const char* name, int32_t len) {
  if (!name) {
    m_type = SDP_BW_UNKNOWN;
    return true;
  }
  int32_t registered = SDP_BW_UNKNOWN;
  if (px::EqualsNoCase(name, "AS")) {
    registered = SDP_BW_AS;
  } else if (px::EqualsNoCase(name, "CT")) {
    registered = SDP_BW_CT;
  } else if (px::EqualsNoCase(name, "RS")) {
    registered = SDP_BW_RS;
  } else if (px::EqualsNoCase(name, "RR")) {
    registered = SDP_BW_RR;
  }
  if (registered != SDP_BW_UNKNOWN) {
    // A registered type is written under its own name: an earlier name
    // would only be reported with it, as if the line still carried it.
    Free(m_typeName);
    m_typeName = nullptr;
    m_type = registered;
  } else {
    // An experimental name and any other (TIAS, ...) are kept whole, so
    // that the line is written with them. A negative length copies
    // nothing: the name stays as it was.
    if (len >= 0) {
      char* copy = px::CopyHostText(*this, name, len);
      if (!copy) return false;
      Free(m_typeName);
      m_typeName = copy;
    }
    m_type = px::TextStartsWithNoCase(name, "X-", 2) ? SDP_BW_EXPERIMENTAL : SDP_BW_UNKNOWN;
  }
  return true;
}
