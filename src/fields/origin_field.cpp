#include "fields/origin_field.h"

#include "parse/sdp_cursor.h"
#include "parse/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Plexwood::NetworkStreaming::SDP_ADDR_IP4;
using Plexwood::NetworkStreaming::SDP_ADDR_IP6;
using Plexwood::NetworkStreaming::SDP_NET_IN;

namespace {
constexpr int kTokens = 6;

// The value of an origin line and its first six tokens, found in one pass
// over the line. The value runs to the first LF (not included) or to the end
// of the text; a token ends at the first space, TAB or CR, and that one
// separator is consumed with it. Once the separators run out, the token
// after the last one runs to the value's end and the later ones are empty
// there.
struct OriginValue {
  uint32_t valueLen = 0;
  const char* tok[kTokens];
  size_t len[kTokens];
};

bool IsTokenSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Scans the n bytes at value (the rest of the text), stopping at the first LF.
void ScanOriginValue(const char* value, uint32_t n, OriginValue* out) {
  int count = 0;      // tokens ended by a separator so far
  uint32_t start = 0; // where the next token begins
  uint32_t i = 0;
  uint32_t end = n;
  bool lfFound = false;
  // Each separator before the LF ends the token that began after the last.
  auto separatorAt = [&](uint32_t at) {
    out->tok[count] = value + start;
    out->len[count] = at - start;
    start = at + 1;
    ++count;
  };
#if defined(__SSE2__)
  // Sixteen bytes at a time: one compare pass gives both the line feed and
  // every separator before it.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + i));
    const unsigned lf =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    const __m128i blanks =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
    unsigned seps = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(blanks, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
    if (lf != 0) seps &= (lf & (0u - lf)) - 1; // only those before the LF
    for (; seps != 0 && count < kTokens; seps &= seps - 1)
      separatorAt(i + static_cast<uint32_t>(__builtin_ctz(seps)));
    if (lf != 0) {
      end = i + static_cast<uint32_t>(__builtin_ctz(lf));
      lfFound = true;
      break;
    }
  }
#endif
  for (; !lfFound && i < n; ++i) {
    const char c = value[i];
    if (c == '\n') {
      end = i;
      break;
    }
    if (count < kTokens && IsTokenSeparator(c)) separatorAt(i);
  }
  out->valueLen = end;
  // The token after the last separator runs to the value's end; any later
  // ones are empty there.
  for (; count < kTokens; ++count) {
    out->tok[count] = value + start;
    out->len[count] = end - start;
    start = end;
  }
}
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
  px::SkipPastEquals(&p, &n);
  const char* value = p;
  OriginValue line;
  ScanOriginValue(value, n, &line);
  const uint32_t valueLen = line.valueLen;
  if (valueLen == 0) return px::kSdpMalformed;
  px::Advance(&p, &n, valueLen);
  if (n > 0) px::Advance(&p, &n, 1); // the line feed
  const char* const* tok = line.tok;
  const size_t* len = line.len;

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
