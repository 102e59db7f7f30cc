#include "fields/connection_field.h"

#include "parse/sdp_cursor.h"
#include "parse/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first three tokens of the value, as offsets from its start: the net
// type [0, netLen), the address type [typeStart, typeStart + typeLen), and
// the address token [addrStart, addrStart + tokenLen) that runs to the '/'
// or the LF, of which the address proper is the first addrLen bytes (up to a
// blank or CR). next is where the cursor goes on after the token's stop.
struct LineTokens {
  uint32_t netLen;
  uint32_t typeStart;
  uint32_t typeLen;
  uint32_t addrStart;
  uint32_t addrLen;
  uint32_t tokenLen;
  uint32_t next;
  bool endedLine; // the address token ended the line
};

enum class Scan { kTokens, kMalformed, kUndecided };

// A token that ended the line leaves the rest of the line empty: the next
// line is never read as an address type or an address. Both scans below
// find the same tokens; the fast one needs the two types within the first
// 16 bytes of a text at least that long.
Scan ScanTokens(char* p, uint32_t n, LineTokens* t) {
  char* const start = p;
  char* tok = nullptr;
  uint32_t len = 0;
  if (ReadAndCommit(&p, &n, ' ', &tok, &len) || len == 0) return Scan::kMalformed;
  t->netLen = len;
  if (ReadAndCommit(&p, &n, ' ', &tok, &len) || len == 0) return Scan::kMalformed;
  t->typeStart = static_cast<uint32_t>(tok - start);
  t->typeLen = len;
  // One search finds the end of the address or of its token, whichever
  // comes first, and the token's rest is read from there.
  t->addrStart = static_cast<uint32_t>(p - start);
  t->addrLen = static_cast<uint32_t>(px::FindFirstOf<'\n', '/', ' ', '\r'>(p, n));
  px::Advance(&p, &n, t->addrLen);
  t->endedLine = ReadAndCommit(&p, &n, '/', &tok, &len);
  t->tokenLen = t->addrLen + len;
  t->next = static_cast<uint32_t>(p - start);
  return Scan::kTokens;
}

Scan ScanTokensFast(const char* p, uint32_t n, LineTokens* t) {
#if defined(__SSE2__)
  if (n < 16) return Scan::kUndecided;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto bytes = [&v](char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  };
  const unsigned lf = bytes('\n');
  const unsigned blankOrLf = bytes(' ') | lf;
  const unsigned slash = bytes('/');
  // The stop of a token that begins at "at": the lowest bit of mask there or
  // above (at is at most 16).
  const auto stop = [](unsigned mask, uint32_t at) { return mask & (~0u << at); };
  unsigned m = blankOrLf;
  if (m == 0) return Scan::kUndecided;
  const uint32_t netEnd = static_cast<uint32_t>(__builtin_ctz(m));
  if (((lf >> netEnd) & 1) != 0 || netEnd == 0) return Scan::kMalformed;
  m = stop(blankOrLf, netEnd + 1);
  if (m == 0) return Scan::kUndecided;
  const uint32_t typeEnd = static_cast<uint32_t>(__builtin_ctz(m));
  if (((lf >> typeEnd) & 1) != 0 || typeEnd == netEnd + 1) return Scan::kMalformed;
  // The address and its token may run past the 16 bytes: their search goes
  // on from there.
  m = stop(blankOrLf | slash | bytes('\r'), typeEnd + 1);
  const uint32_t addrEnd =
      m != 0 ? static_cast<uint32_t>(__builtin_ctz(m))
             : 16 + static_cast<uint32_t>(px::FindFirstOf<'\n', '/', ' ', '\r'>(p + 16, n - 16));
  m = addrEnd < 16 ? stop(slash | lf, addrEnd) : 0;
  uint32_t tokenEnd;
  if (m != 0) {
    tokenEnd = static_cast<uint32_t>(__builtin_ctz(m));
  } else {
    tokenEnd =
        addrEnd + static_cast<uint32_t>(px::FindFirstOf<'\n', '/'>(p + addrEnd, n - addrEnd));
  }
  t->netLen = netEnd;
  t->typeStart = netEnd + 1;
  t->typeLen = typeEnd - netEnd - 1;
  t->addrStart = typeEnd + 1;
  t->addrLen = addrEnd - typeEnd - 1;
  t->tokenLen = tokenEnd - typeEnd - 1;
  // A token that runs to the text's end ended the line; else its stop is
  // stepped over.
  t->endedLine = tokenEnd == n || p[tokenEnd] == '\n';
  t->next = tokenEnd == n ? n : tokenEnd + 1;
  return Scan::kTokens;
#else
  (void)p;
  (void)n;
  (void)t;
  return Scan::kUndecided;
#endif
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

  LineTokens t;
  Scan scan = ScanTokensFast(p, n, &t);
  if (scan == Scan::kUndecided) scan = ScanTokens(p, n, &t);
  if (scan != Scan::kTokens) return px::kSdpMalformed;
  const int32_t netType = px::StartsWithNoCase(p, t.netLen, "IN") ? SDP_NET_IN : m_netType;
  const char* const type = p + t.typeStart;
  int32_t addrType;
  if (px::StartsWithNoCase(type, t.typeLen, "IP4")) {
    addrType = SDP_ADDR_IP4;
  } else if (px::StartsWithNoCase(type, t.typeLen, "IP6")) {
    addrType = SDP_ADDR_IP6;
  } else {
    return px::kSdpMalformed; // only IP addresses are understood
  }
  if (t.tokenLen == 0) return px::kSdpMalformed;
  const char* const tok = p + t.addrStart;
  const uint32_t addrLen = t.addrLen;
  const bool addressEndedLine = t.endedLine;
  px::Advance(&p, &n, t.next);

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
