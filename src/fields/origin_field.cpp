#include "fields/origin_field.h"

#include "scan/copy_bytes.h"
#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <charconv>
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

#if defined(__SSE2__)
// The line feeds and the separators among the 16 bytes at p, a bit per byte.
inline void OriginBits16(const char* p, unsigned* lf, unsigned* seps) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  *lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  // TAB (9) and CR (13) are the two bytes that setting bit 2 turns into 13.
  const __m128i tabOrCr = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(4)), _mm_set1_epi8('\r'));
  *seps = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), tabOrCr)));
}
#endif

} // namespace

// The value of an origin line and the six tokens it is read from, by name.
struct CSdpOriginField::ScannedLine {
  const char* value;
  uint32_t valueLen;
  uint32_t userLen; // the user name opens the value
  const char* id;
  uint32_t idLen;
  const char* version;
  uint32_t versionLen;
  const char* net;
  uint32_t netLen;
  const char* type;
  uint32_t typeLen;
  const char* address;
  uint32_t addressLen;
  const char* textEnd; // the end of the text the line lies in
};

namespace {
using OriginLine = CSdpOriginField::ScannedLine;

// The scan of the usual line, whose line feed lies within the first 64 bytes
// and within the whole sixteen-byte blocks of the text, and which has all
// six tokens: the compares of those blocks give the line feed and every
// separator, and the tokens are read off the bits, as ScanOriginValue would
// find them. False for any other line.
[[gnu::always_inline]] inline bool ScanOriginLineFast(const char* value, uint32_t n,
                                                      OriginLine* out) {
#if defined(__SSE2__)
  uint64_t lf = 0;
  uint64_t seps = 0;
  // Sixteen bytes at a time up to the line feed, as long as the text has
  // them.
  for (unsigned k = 0; k < 4; ++k) {
    if (16 * k + 16 > n) return false;
    unsigned l;
    unsigned s;
    OriginBits16(value + 16 * k, &l, &s);
    seps |= static_cast<uint64_t>(s) << (16 * k);
    if (l != 0) {
      lf = static_cast<uint64_t>(l) << (16 * k);
      break;
    }
  }
  if (lf == 0) return false;
  seps &= (lf & (0 - lf)) - 1; // only those before the LF
  // Each of the first five tokens ends at the next separator.
  const auto next = [&seps](uint32_t* at) {
    if (seps == 0) return false;
    *at = static_cast<uint32_t>(__builtin_ctzll(seps));
    seps &= seps - 1;
    return true;
  };
  uint32_t s0, s1, s2, s3, s4;
  if (!next(&s0) || !next(&s1) || !next(&s2) || !next(&s3) || !next(&s4)) return false;
  const uint32_t end = static_cast<uint32_t>(__builtin_ctzll(lf));
  const uint32_t stop = seps != 0 ? static_cast<uint32_t>(__builtin_ctzll(seps)) : end;
  *out = OriginLine{value,
                    end,
                    s0,
                    value + s0 + 1,
                    s1 - s0 - 1,
                    value + s1 + 1,
                    s2 - s1 - 1,
                    value + s2 + 1,
                    s3 - s2 - 1,
                    value + s3 + 1,
                    s4 - s3 - 1,
                    value + s4 + 1,
                    stop - s4 - 1,
                    value + n};
  return true;
#else
  (void)value;
  (void)n;
  (void)out;
  return false;
#endif
}

// Whether the n bytes at p make a token the writer can put out as read: one
// or more bytes (no separator can be among them), none a NUL.
inline bool WritableToken(const char* p, uint32_t n) {
  return n != 0 && std::memchr(p, '\0', n) == nullptr;
}

// Any line, through ScanOriginValue.
[[gnu::noinline]] OriginLine ScanOriginLineGeneral(const char* value, uint32_t n) {
  OriginValue v;
  ScanOriginValue(value, n, &v);
  const auto len = [&v](int k) { return static_cast<uint32_t>(v.len[k]); };
  return OriginLine{value,    v.valueLen, len(0),   v.tok[1], len(1),   v.tok[2], len(2),
                    v.tok[3], len(3),     v.tok[4], len(4),   v.tok[5], len(5),   value + n};
}

// Steps over the line's "o=" and scans its value; *next and *nextLeft are the
// cursor after the value and its line feed. False for an empty value.
[[gnu::always_inline]] inline bool ScanOriginLine(char* p, uint32_t n, OriginLine* line,
                                                  char** next, uint32_t* nextLeft) {
  px::SkipPastEquals(&p, &n);
  if (!ScanOriginLineFast(p, n, line)) *line = ScanOriginLineGeneral(p, n);
  const uint32_t valueLen = line->valueLen;
  if (valueLen == 0) return false;
  // The line feed, when one ended the value, is consumed with it.
  const uint32_t step = valueLen < n ? valueLen + 1 : valueLen;
  *next = p + step;
  *nextLeft = n - step;
  return true;
}

// The size of the block that holds the raw line, the user name and the
// address, each with a terminator; 0 when it does not fit a size_t. The two
// tokens lie inside the value, so the block is at most about twice its
// length; the sum is checked anyway where a size_t is narrow.
inline size_t OriginBlockBytes(const OriginLine& line) {
  const size_t textBytes = static_cast<size_t>(line.valueLen) + line.userLen;
  const size_t blockBytes = textBytes + line.addressLen + 3;
  if (textBytes < line.userLen || blockBytes < textBytes) return 0;
  return blockBytes;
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

[[gnu::always_inline]] inline CSdpOriginField*
CSdpOriginField::CreateFromLine(const px::SdpAllocHooks& hooks, px::SdpArena* arena,
                                const ScannedLine& line, uint32_t n, char** pos,
                                uint32_t* bytesLeft) {
  const uint32_t valueLen = line.valueLen;
  if (valueLen == 0) return nullptr;
  const size_t blockBytes = OriginBlockBytes(line);
  if (blockBytes == 0) return nullptr;
  void* tail = nullptr;
  CSdpOriginField* field =
      px::CreateObjectWithTailIn<CSdpOriginField>(arena, hooks, blockBytes, &tail);
  if (!field) return nullptr;
  field->Fill(static_cast<char*>(tail), line, true);
  // The line feed, when one ended the value, is consumed with it.
  const uint32_t step = valueLen < n ? valueLen + 1 : valueLen;
  *pos = const_cast<char*>(line.value) + step;
  *bytesLeft = n - step;
  return field;
}

CSdpOriginField* CSdpOriginField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                         uint32_t* bytesLeft, px::SdpArena* arena) {
  if (!arena) return px::CreateField<CSdpOriginField>(hooks, pos, bytesLeft, arena);
  // In an arena the field and its texts take one block: the line is scanned
  // first, so that the block can be sized for both.
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return nullptr;
  char* p = *pos;
  uint32_t n = *bytesLeft;
  px::SkipPastEquals(&p, &n);
  // The usual line and any other each have their own copy of the rest, so
  // that the parts of the usual one never leave the registers.
  OriginLine line;
  if (ScanOriginLineFast(p, n, &line)) return CreateFromLine(hooks, arena, line, n, pos, bytesLeft);
  return CreateFromLine(hooks, arena, ScanOriginLineGeneral(p, n), n, pos, bytesLeft);
}

int32_t CSdpOriginField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  OriginLine line;
  char* next = nullptr;
  uint32_t nextLeft = 0;
  if (!ScanOriginLine(*pos, *bytesLeft, &line, &next, &nextLeft)) return px::kSdpMalformed;

  // The raw line, the user name and the address share one block (in the
  // parse's arena when it has one), made before anything is replaced so that
  // a failure leaves the field as it was.
  const size_t blockBytes = OriginBlockBytes(line);
  if (blockBytes == 0) return px::kSdpOutOfMemory;
  char* raw =
      static_cast<char*>(m_parseArena ? m_parseArena->Allocate(blockBytes) : Alloc(blockBytes));
  if (!raw) return px::kSdpOutOfMemory;
  FreeTexts();
  if (!m_rawLineShared) Free(m_rawLine);
  Fill(raw, line, m_parseArena != nullptr);
  *pos = next;
  *bytesLeft = nextLeft;
  return px::kSdpOk;
}

[[gnu::always_inline]] inline void CSdpOriginField::Fill(char* raw, const ScannedLine& line,
                                                         bool rawShared) {
  const uint32_t valueLen = line.valueLen;
  const uint32_t userLen = line.userLen;
  const uint32_t addressLen = line.addressLen;
  px::CopyBytesInline(raw, line.value, valueLen);
  raw[valueLen] = '\0';
  char* user = raw + valueLen + 1;
  px::CopyBytesInline(user, line.value, userLen);
  user[userLen] = '\0';
  char* address = user + userLen + 1;
  px::CopyBytesInline(address, line.address, addressLen);
  address[addressLen] = '\0';

  m_rawLine = raw;
  m_rawLen = valueLen;
  m_rawLineShared = rawShared;
  m_userName = user;
  m_userInRaw = true;
  m_address = address;
  m_addressInRaw = true;
  m_sessionId = px::ParseDecimal64Wide(line.id, line.idLen, line.textEnd);
  m_sessionVersion = px::ParseDecimal64Wide(line.version, line.versionLen, line.textEnd);
  // Both tokens lie in the value, whose copy heads raw.
  m_idText = WritableToken(line.id, line.idLen) ? raw + (line.id - line.value) : nullptr;
  m_idTextLen = m_idText ? line.idLen : 0;
  m_versionText =
      WritableToken(line.version, line.versionLen) ? raw + (line.version - line.value) : nullptr;
  m_versionTextLen = m_versionText ? line.versionLen : 0;
  // The whole line can go out as read while nothing changes it, unless a CR
  // (but the one that ends it) or a NUL in it would make other lines of it.
  const uint32_t lineLen = valueLen != 0 && raw[valueLen - 1] == '\r' ? valueLen - 1 : valueLen;
  m_asRead = !std::memchr(raw, '\r', lineLen) && !std::memchr(raw, '\0', lineLen);
  m_asReadLen = lineLen;
  // The type token follows the net token and its separator.
  const int types = line.netLen == 2 && line.typeLen == 3 && line.textEnd - line.net >= 8
                        ? px::InternetTypesAt(line.net)
                        : 0;
  if (types != 0) {
    m_netType = SDP_NET_IN;
    m_addrType = types == 4 ? SDP_ADDR_IP4 : SDP_ADDR_IP6;
  } else {
    if (px::StartsWithNoCase(line.net, line.netLen, "IN")) m_netType = SDP_NET_IN;
    if (px::StartsWithNoCase(line.type, line.typeLen, "IP4")) {
      m_addrType = SDP_ADDR_IP4;
    } else if (px::StartsWithNoCase(line.type, line.typeLen, "IP6")) {
      m_addrType = SDP_ADDR_IP6;
    }
  }
  m_parsed = true;
}

bool CSdpOriginField::SetUserName(const char* text, int32_t len) {
  char* copy = px::CopyHostText(*this, text, len);
  if (!copy) return false;
  for (char* c = copy; *c; ++c) {
    if (*c == ' ') *c = '_';
  }
  if (!m_userInRaw) Free(m_userName);
  m_userInRaw = false;
  m_userName = copy;
  m_asRead = false;
  return true;
}

bool CSdpOriginField::SetAddress(const char* text, int32_t len) {
  char* copy = px::CopyHostText(*this, text, len);
  if (!copy) return false;
  if (!m_addressInRaw) Free(m_address);
  m_addressInRaw = false;
  m_address = copy;
  m_asRead = false;
  return true;
}

void CSdpOriginField::RenewSessionVersion(int64_t clock) {
  // The version held, as an unsigned number: its digits as read when they
  // are all digits (they may pass the signed range), else the number.
  uint64_t held = m_sessionVersion > 0 ? static_cast<uint64_t>(m_sessionVersion) : 0;
  if (m_versionText && m_versionTextLen != 0) {
    const char* end = m_versionText + m_versionTextLen;
    uint64_t digits = 0;
    const std::from_chars_result read = std::from_chars(m_versionText, end, digits);
    if (read.ptr == end && read.ec == std::errc()) held = digits;
    if (read.ptr == end && read.ec == std::errc::result_out_of_range) held = UINT64_MAX;
  }
  uint64_t next = held == UINT64_MAX ? held : held + 1;
  if (clock > 0 && static_cast<uint64_t>(clock) > next) next = static_cast<uint64_t>(clock);
  SetSessionVersion(next > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                                            : static_cast<int64_t>(next));
  if (next > static_cast<uint64_t>(INT64_MAX)) {
    // Written from these digits; the query saturates as for a parsed one.
    const std::to_chars_result written =
        std::to_chars(m_renewedDigits, m_renewedDigits + sizeof m_renewedDigits, next);
    m_versionText = m_renewedDigits;
    m_versionTextLen = static_cast<uint32_t>(written.ptr - m_renewedDigits);
  }
}
