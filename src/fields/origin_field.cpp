#include "fields/origin_field.h"

#include "parse/sdp_cursor.h"
#include "parse/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <cstring>

using Plexwood::NetworkStreaming::SDP_ADDR_IP4;
using Plexwood::NetworkStreaming::SDP_ADDR_IP6;
using Plexwood::NetworkStreaming::SDP_NET_IN;

namespace {
// One token of the value: it ends at the first space, TAB or CR, and that one
// separator is consumed with it.
struct TokenReader {
  const char* p;
  size_t n;

  void Next(const char** token, size_t* len) {
    const size_t i = px::FindFirstOf<' ', '\t', '\r', '\n'>(p, n);
    *token = p;
    *len = i;
    const size_t step = i < n ? i + 1 : i;
    p += step;
    n -= step;
  }
};
} // namespace

CSdpOriginField::CSdpOriginField(px::SdpResourceCallback getRc)
    : CSdpOriginField(px::ResolveAllocHooks(getRc)) {}

CSdpOriginField::CSdpOriginField(const px::SdpAllocHooks& hooks) : CSdpFieldBase(hooks) {}

CSdpOriginField::~CSdpOriginField() { FreeTexts(); }

void CSdpOriginField::FreeTexts() {
  if (!m_addressInRaw) Free(m_address);
  if (!m_userInRaw) Free(m_userName);
  m_address = m_userName = nullptr;
  m_addressInRaw = m_userInRaw = false;
}

CSdpOriginField* CSdpOriginField::Create(px::SdpResourceCallback getRc, char** pos,
                                         uint32_t* bytesLeft) {
  return px::CreateField<CSdpOriginField>(getRc, pos, bytesLeft);
}

CSdpOriginField* CSdpOriginField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                         uint32_t* bytesLeft, px::SdpArena* arena) {
  return px::CreateField<CSdpOriginField>(hooks, pos, bytesLeft, arena);
}

int32_t CSdpOriginField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  char* value = nullptr;
  uint32_t valueLen = 0;
  px::ReadLineValue(&p, &n, &value, &valueLen);
  if (valueLen == 0) return px::kSdpMalformed;
  if (n > 0) px::Advance(&p, &n, 1); // the line feed

  TokenReader tokens{value, valueLen};
  const char* tok[6];
  size_t len[6];
  for (int i = 0; i < 6; ++i)
    tokens.Next(&tok[i], &len[i]);

  // The raw line, the user name and the address share one block (in the
  // parse's arena when it has one), made before anything is replaced so that
  // a failure leaves the field as it was.
  // The two tokens lie inside the value, so the block is at most about twice
  // its length; the sum is checked anyway where a size_t is narrow.
  const size_t textBytes = static_cast<size_t>(valueLen) + len[0];
  const size_t blockBytes = textBytes + len[5] + 3;
  if (textBytes < len[0] || blockBytes < textBytes) return px::kSdpOutOfMemory;
  char* raw =
      static_cast<char*>(m_parseArena ? m_parseArena->Allocate(blockBytes) : Alloc(blockBytes));
  if (!raw) return px::kSdpOutOfMemory;
  std::memcpy(raw, value, valueLen);
  raw[valueLen] = '\0';
  char* user = raw + valueLen + 1;
  if (len[0]) std::memcpy(user, tok[0], len[0]);
  user[len[0]] = '\0';
  char* address = user + len[0] + 1;
  if (len[5]) std::memcpy(address, tok[5], len[5]);
  address[len[5]] = '\0';

  FreeTexts();
  if (!m_rawLineShared) Free(m_rawLine);
  m_rawLine = raw;
  m_rawLen = valueLen;
  m_rawLineShared = m_parseArena != nullptr;
  m_userName = user;
  m_userInRaw = true;
  m_address = address;
  m_addressInRaw = true;
  m_sessionId = px::ParseDecimal64(tok[1], len[1]);
  m_sessionVersion = px::ParseDecimal64(tok[2], len[2]);
  if (px::StartsWithNoCase(tok[3], len[3], "IN")) m_netType = SDP_NET_IN;
  if (px::StartsWithNoCase(tok[4], len[4], "IP4")) {
    m_addrType = SDP_ADDR_IP4;
  } else if (px::StartsWithNoCase(tok[4], len[4], "IP6")) {
    m_addrType = SDP_ADDR_IP6;
  }
  m_parsed = true;
  *pos = p;
  *bytesLeft = n;
  return px::kSdpOk;
}

void CSdpOriginField::SetUserName(const char* text, int32_t len) {
  if (!m_userInRaw) Free(m_userName);
  m_userInRaw = false;
  m_userName = px::CopyHostText(*this, text, len);
  if (!m_userName) return;
  for (char* c = m_userName; *c; ++c) {
    if (*c == ' ') *c = '_';
  }
}

void CSdpOriginField::SetAddress(const char* text, int32_t len) {
  if (!m_addressInRaw) Free(m_address);
  m_addressInRaw = false;
  m_address = px::CopyHostText(*this, text, len);
}
