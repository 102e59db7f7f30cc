#include "fields/connection_field.h"

#include "parse/sdp_cursor.h"
#include "parse/text_util.h"

#include <px_parser_sdp/sdp_types.h>

using Plexwood::NetworkStreaming::SDP_ADDR_IP4;
using Plexwood::NetworkStreaming::SDP_ADDR_IP6;
using Plexwood::NetworkStreaming::SDP_NET_IN;

namespace {
// Reads one token up to delimiter (or LF) and steps over what ended it, when
// anything is left. Returns true when the token ended the line (at its LF or
// at the end of the text), so that no later token is taken from the next line.
bool ReadAndCommit(char** p, uint32_t* n, char delimiter, char** token, uint32_t* len) {
  px::ReadToken(p, n, delimiter, token, len);
  if (*n == 0) return true;
  const bool lineEnd = **p == '\n';
  px::Advance(p, n, 1);
  return lineEnd;
}
} // namespace

CSdpConnectionField::CSdpConnectionField(px::SdpResourceCallback getRc)
    : CSdpConnectionField(px::ResolveAllocHooks(getRc)) {}

CSdpConnectionField::CSdpConnectionField(const px::SdpAllocHooks& hooks) : CSdpFieldBase(hooks) {}

CSdpConnectionField::~CSdpConnectionField() {
  if (!m_addressShared) Free(m_address);
}

CSdpConnectionField* CSdpConnectionField::Create(px::SdpResourceCallback getRc, char** pos,
                                                 uint32_t* bytesLeft) {
  return px::CreateField<CSdpConnectionField>(getRc, pos, bytesLeft);
}

CSdpConnectionField* CSdpConnectionField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                                 uint32_t* bytesLeft, px::SdpArena* arena) {
  return px::CreateField<CSdpConnectionField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpConnectionField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);

  char* tok = nullptr;
  uint32_t len = 0;
  // A token that ended the line leaves the rest of the line empty: the next
  // line is never read as an address type or an address.
  if (ReadAndCommit(&p, &n, ' ', &tok, &len) || len == 0) return px::kSdpMalformed;
  const int32_t netType = px::StartsWithNoCase(tok, len, "IN") ? SDP_NET_IN : m_netType;

  if (ReadAndCommit(&p, &n, ' ', &tok, &len) || len == 0) return px::kSdpMalformed;
  int32_t addrType;
  if (px::StartsWithNoCase(tok, len, "IP4")) {
    addrType = SDP_ADDR_IP4;
  } else if (px::StartsWithNoCase(tok, len, "IP6")) {
    addrType = SDP_ADDR_IP6;
  } else {
    return px::kSdpMalformed; // only IP addresses are understood
  }

  const bool addressEndedLine = ReadAndCommit(&p, &n, '/', &tok, &len);
  if (len == 0) return px::kSdpMalformed;
  uint32_t addrLen = 0;
  while (addrLen < len && tok[addrLen] != ' ' && tok[addrLen] != '\r')
    ++addrLen;

  uint8_t ttl = m_ttl;
  uint8_t numAddresses = m_numAddresses;
  // Numbers follow only a '/' on the same line; anything other than a digit
  // there is left to the caller's loop.
  if (!addressEndedLine && n > 0 && px::IsAsciiDigit(*p)) {
    char* part = nullptr;
    uint32_t partLen = 0;
    ReadAndCommit(&p, &n, '\n', &part, &partLen);
    uint32_t split = 0;
    while (split < partLen && px::IsAsciiDigit(part[split]))
      ++split;
    ttl = static_cast<uint8_t>(px::ParseDecimal32(part, split));
    // Any one character separates the two numbers. An all-digit part has no
    // separator: nothing more is read and the number of addresses stays.
    if (split + 1 < partLen) {
      numAddresses =
          static_cast<uint8_t>(px::ParseDecimal32(part + split + 1, partLen - split - 1));
    }
  }

  char* address = px::CopyText(m_parseArena, *this, tok, addrLen);
  if (!address) return px::kSdpOutOfMemory;
  if (!m_addressShared) Free(m_address);
  m_address = address;
  m_addressShared = m_parseArena != nullptr;
  m_netType = netType;
  m_addrType = addrType;
  m_ttl = ttl;
  m_numAddresses = numAddresses;
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}

void CSdpConnectionField::SetAddress(const char* text, int32_t len) {
  if (!m_addressShared) Free(m_address);
  m_addressShared = false;
  m_address = px::CopyHostText(*this, text, len);
}
