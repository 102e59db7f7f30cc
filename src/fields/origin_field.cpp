#include "fields/origin_field.h"

#include "scan/byte_scan.h"
#include "scan/copy_bytes.h"
#include "scan/parse_report.h"
#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <charconv>
#include <cstring>

using Plexwood::NetworkStreaming::SDP_ADDR_IP4;
using Plexwood::NetworkStreaming::SDP_ADDR_IP6;
using Plexwood::NetworkStreaming::SDP_NET_IN;

namespace {
bool IsTokenSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line feeds and the separators among the 16 bytes at p, a bit per byte.
inline void OriginBits16(const char* p, unsigned* lf, unsigned* seps) {
  const px::ByteBlock v = px::ByteBlock::Load(p);
  *lf = v.Of<'\n'>();
  *seps = v.Of<' ', '\t', '\r'>();
}

} // namespace

// The value of an origin line and the six tokens it is read from, by name.
struct CSdpOriginField::ScannedLine {
  const char* value;
  uint32_t valueLen;
  uint32_t userLen;
  const char* user;    // within the value; its first byte but for a faulty line
  const char* warning; // what was wrong with the line's fields, or null
  bool userJoined;     // the user name spans several words (blanks become '_')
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
// separator, and the tokens are read off the bits, as ScanOriginLineGeneral
// would find them. False for any other line.
[[gnu::always_inline]] inline bool ScanOriginLineFast(const char* value, uint32_t n,
                                                      OriginLine* out) {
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
    *at = px::LowestBit64(seps);
    seps &= seps - 1;
    return true;
  };
  uint32_t s0, s1, s2, s3, s4;
  if (!next(&s0) || !next(&s1) || !next(&s2) || !next(&s3) || !next(&s4)) return false;
  const uint32_t end = px::LowestBit64(lf);
  const uint32_t stop = seps != 0 ? px::LowestBit64(seps) : end;
  // Six words, one separator between each two, and nothing but separators
  // after the sixth; any other line (a doubled blank, a missing or a
  // seventh field) is the general scan's.
  if (s0 == 0 || s1 == s0 + 1 || s2 == s1 + 1 || s3 == s2 + 1 || s4 == s3 + 1 || stop == s4 + 1 ||
      seps != (((1ull << end) - 1) ^ ((1ull << stop) - 1))) {
    return false;
  }
  *out = OriginLine{value,
                    end,
                    s0,
                    value,
                    nullptr,
                    false,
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
}

// Whether the n bytes at p make a token the writer can put out as read: one
// or more bytes (no separator can be among them), none a NUL.
inline bool WritableToken(const char* p, uint32_t n) {
  return n != 0 && std::memchr(p, '\0', n) == nullptr;
}

// The warning for a line of n words (n below six).
const char* FewFieldsWarning(uint32_t n) {
  switch (n) {
  case 0:
    return "o=: no fields, 6 needed";
  case 1:
    return "o=: 1 field, 6 needed";
  case 2:
    return "o=: 2 fields, 6 needed";
  case 3:
    return "o=: 3 fields, 6 needed";
  case 4:
    return "o=: 4 fields, 6 needed";
  default:
    return "o=: 5 fields, 6 needed";
  }
}

// Whether a word names an address type as the general scan takes one: it
// begins with IP4 or IP6, or is IPV4 or IPV6 (any letter case).
bool IsAddressTypeWord(const char* p, size_t n) {
  return px::StartsWithNoCase(p, n, "IP4") || px::StartsWithNoCase(p, n, "IP6") ||
         (n == 4 && (px::StartsWithNoCase(p, n, "IPV4") || px::StartsWithNoCase(p, n, "IPV6")));
}

// Any line. Runs of separators count as one, as every common reader takes
// them: a doubled blank ("o=- 1 2  IN IP4 192.168.0.175") must not shift the
// address type into the address. In a line of other than six words the
// fields are found from the first "IN" that an address type (or the line's
// end) follows: the session version is
// the word before it, the session id the one before that, and the words
// before those are the user name (cameras that put a name of two or three
// words there, "o=RTSP Session 1 2 IN IP4 0.0.0.0", or that send one field
// too many or too few). A line without such an "IN" is read word by word.
[[gnu::noinline]] OriginLine ScanOriginLineGeneral(const char* value, uint32_t n) {
  constexpr uint32_t kKept = 16; // the anchor is looked for among the first words
  const uint32_t end = static_cast<uint32_t>(px::FindFirstOf<'\n'>(value, n));
  const char* word[kKept];
  uint32_t wordLen[kKept];
  uint32_t words = 0;
  uint32_t doubledAt = end; // where the first run of separators ends, if any
  for (uint32_t i = 0; i < end;) {
    const uint32_t runStart = i;
    while (i < end && IsTokenSeparator(value[i]))
      ++i;
    if (i == end) break;
    if ((i - runStart > 1 || (runStart == 0 && i > 0)) && doubledAt == end) doubledAt = i;
    const uint32_t start = i;
    i += static_cast<uint32_t>(px::FindFirstOf<' ', '\t', '\r'>(value + i, end - i));
    if (words < kKept) {
      word[words] = value + start;
      wordLen[words] = i - start;
    }
    ++words;
  }
  const uint32_t kept = words < kKept ? words : kKept;
  // Six words are the six fields in their order (as the usual scan reads
  // them); only a line of another count is read from its network type.
  int anchor = -1;
  for (uint32_t k = 0; k < kept && words != 6; ++k) {
    if (wordLen[k] == 2 && px::StartsWithNoCase(word[k], 2, "IN") &&
        (k + 1 == words || (k + 1 < kept && IsAddressTypeWord(word[k + 1], wordLen[k + 1])))) {
      anchor = static_cast<int>(k);
      break;
    }
  }
  OriginLine line{};
  line.value = value;
  line.valueLen = end;
  line.textEnd = value + n;
  const auto take = [&](uint32_t k, const char** p, uint32_t* len) {
    if (k < kept) {
      *p = word[k];
      *len = wordLen[k];
    } else {
      *p = value + end;
      *len = 0;
    }
  };
  const auto none = [&](const char** p, uint32_t* len) {
    *p = value + end;
    *len = 0;
  };
  if (anchor < 0) {
    // Word by word.
    take(0, &line.user, &line.userLen);
    take(1, &line.id, &line.idLen);
    take(2, &line.version, &line.versionLen);
    take(3, &line.net, &line.netLen);
    take(4, &line.type, &line.typeLen);
    take(5, &line.address, &line.addressLen);
  } else {
    const uint32_t k = static_cast<uint32_t>(anchor);
    take(k, &line.net, &line.netLen);
    take(k + 1, &line.type, &line.typeLen);
    take(k + 2, &line.address, &line.addressLen);
    // Before the network type: three fields, one separator after each but
    // the last, are read in place, an empty one too ("o=-  1 IN IP4 h" has
    // no session id); else the words are read from the network type back.
    const char* const prefixEnd = word[k];
    const char* q = value;
    uint32_t prefixLen = static_cast<uint32_t>(prefixEnd - value);
    while (prefixLen != 0 && IsTokenSeparator(value[prefixLen - 1]))
      --prefixLen;
    uint32_t separators = 0;
    for (uint32_t i = 0; i < prefixLen; ++i)
      separators += IsTokenSeparator(q[i]) ? 1u : 0u;
    if (separators == 2) {
      const char* f[3];
      uint32_t fl[3];
      uint32_t at = 0;
      for (int j = 0; j < 3; ++j) {
        const uint32_t start = at;
        while (at < prefixLen && !IsTokenSeparator(q[at]))
          ++at;
        f[j] = q + start;
        fl[j] = at - start;
        ++at;
      }
      line.user = f[0];
      line.userLen = fl[0];
      line.id = f[1];
      line.idLen = fl[1];
      line.version = f[2];
      line.versionLen = fl[2];
    } else if (k >= 3) {
      take(k - 2, &line.id, &line.idLen);
      take(k - 1, &line.version, &line.versionLen);
      line.user = word[0];
      line.userLen = static_cast<uint32_t>(word[k - 3] + wordLen[k - 3] - word[0]);
      line.userJoined = k > 3;
    } else {
      none(&line.user, &line.userLen);
      none(&line.id, &line.idLen);
      none(&line.version, &line.versionLen);
      // One word too few: a number before the version is the id, any other
      // word the user name; a single word is the version when a number.
      if (k == 2) {
        if (px::IsAsciiDigit(word[0][0])) {
          take(0, &line.id, &line.idLen);
        } else {
          take(0, &line.user, &line.userLen);
        }
        take(1, &line.version, &line.versionLen);
      } else if (k == 1) {
        if (px::IsAsciiDigit(word[0][0])) {
          take(0, &line.version, &line.versionLen);
        } else {
          take(0, &line.user, &line.userLen);
        }
      }
    }
  }
  // The fields a writer would put out, read as the line meant them.
  const uint32_t used = anchor >= 0 ? static_cast<uint32_t>(anchor) + 3 : 6;
  const char* const lastUsed = line.addressLen != 0 ? line.address + line.addressLen : value + end;
  if (anchor >= 0 && anchor < 3) {
    const uint32_t meant = static_cast<uint32_t>(anchor) + 3;
    line.warning = FewFieldsWarning(words < meant ? words : meant);
  } else if (words < 6) {
    line.warning = FewFieldsWarning(words);
  } else if (words > used || anchor > 3) {
    line.warning = "o=: more than 6 fields";
  } else if (value + doubledAt < lastUsed) {
    line.warning = "o=: fields separated by more than one blank";
  }
  return line;
}

// Whether a field that is there opens with a number: a digit, or a sign and
// a digit (a missing field is told about by the line's warning).
inline bool StartsNumber(const char* p, uint32_t n) {
  if (n == 0 || px::IsAsciiDigit(p[0])) return true;
  return n >= 2 && (p[0] == '-' || p[0] == '+') && px::IsAsciiDigit(p[1]);
}

// A user name holds no blank (they separate the fields, and a writer puts
// the name out as it is): those between the words of one read from several
// become '_', as SetUserName makes them.
[[gnu::noinline, gnu::cold]] void JoinWords(char* user, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    if (IsTokenSeparator(user[i])) user[i] = '_';
  }
}

// The address type of a line whose type field is neither IP4 nor IP6: IPV4
// and IPV6 as those (with a warning), any other leaves held as it is.
[[gnu::noinline, gnu::cold]] int32_t OtherAddressType(const OriginLine& line, int32_t held) {
  if (line.typeLen == 4 && px::StartsWithNoCase(line.type, 4, "IPV4")) {
    px::ReportWarning(line.value, "o=: address type IPV4 read as IP4");
    return SDP_ADDR_IP4;
  }
  if (line.typeLen == 4 && px::StartsWithNoCase(line.type, 4, "IPV6")) {
    px::ReportWarning(line.value, "o=: address type IPV6 read as IP6");
    return SDP_ADDR_IP6;
  }
  return held;
}

// The warnings of a line whose fields are not the usual six: its own, and
// a number that does not begin with a digit (or a sign and a digit), which
// reads as 0.
[[gnu::noinline, gnu::cold]] void WarnOfFields(const char* at, const OriginLine& line) {
  if (line.warning) px::ReportWarning(at, line.warning);
  if (!StartsNumber(line.id, line.idLen)) {
    px::ReportWarning(at, "o=: session id not a number, read as 0");
  }
  if (!StartsNumber(line.version, line.versionLen)) {
    px::ReportWarning(at, "o=: session version not a number, read as 0");
  }
}

// An o= line without a value: the rejection of a strict parse; a tolerant
// one passes over the line (its document does).
[[gnu::cold]] inline void RejectEmptyLine(const char* at) {
  if (!px::TolerantParse()) px::ReportRejection(at, "o=: empty");
}

// Steps over the line's "o=" and scans its value; *next and *nextLeft are the
// cursor after the value and its line feed. False for an empty value.
[[gnu::always_inline]] inline bool ScanOriginLine(char* p, uint32_t n, OriginLine* line,
                                                  char** next, uint32_t* nextLeft) {
  px::SkipPastEquals(&p, &n);
  if (!ScanOriginLineFast(p, n, line)) *line = ScanOriginLineGeneral(p, n);
  const uint32_t valueLen = line->valueLen;
  if (valueLen == 0) {
    RejectEmptyLine(p);
    return false;
  }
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

CSdpOriginField::CSdpOriginField(const px::SdpAllocHooks& hooks) : CSdpRawLineField(hooks) {}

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

// One function for every line, so that its helpers (the number conversions,
// the arena's allocation) stay inlined within it.
[[gnu::noinline]] CSdpOriginField* CSdpOriginField::CreateFromLine(const px::SdpAllocHooks& hooks,
                                                                   px::SdpArena* arena,
                                                                   const ScannedLine& line,
                                                                   uint32_t n, char** pos,
                                                                   uint32_t* bytesLeft) {
  const uint32_t valueLen = line.valueLen;
  if (valueLen == 0) {
    RejectEmptyLine(line.value);
    return nullptr;
  }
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
  OriginLine line;
  if (!ScanOriginLineFast(p, n, &line)) line = ScanOriginLineGeneral(p, n);
  return CreateFromLine(hooks, arena, line, n, pos, bytesLeft);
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
  px::CopyBytesInline(user, line.user, userLen);
  user[userLen] = '\0';
  if (line.userJoined) JoinWords(user, userLen);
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
    } else {
      m_addrType = OtherAddressType(line, m_addrType);
    }
  }
  // A line without a warning of its own has all six fields, so the first
  // byte of both numbers lies in the line.
  if (line.warning || !px::IsAsciiDigit(line.id[0]) || !px::IsAsciiDigit(line.version[0])) {
    WarnOfFields(line.value, line);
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
