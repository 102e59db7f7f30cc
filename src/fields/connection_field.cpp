#include "fields/connection_field.h"

#include "scan/byte_scan.h"
#include "scan/copy_bytes.h"
#include "scan/parse_report.h"
#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <cstring>

using Plexwood::NetworkStreaming::SDP_ADDR_IP4;
using Plexwood::NetworkStreaming::SDP_ADDR_IP6;
using Plexwood::NetworkStreaming::SDP_ADDR_NONE;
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
  if (n < 16) return Scan::kUndecided;
  const px::ByteBlock v = px::ByteBlock::Load(p);
  const unsigned lf = v.Of<'\n'>();
  const unsigned blankOrLf = v.Of<' '>() | lf;
  const unsigned slash = v.Of<'/'>();
  // The stop of a token that begins at "at": the lowest bit of mask there or
  // above (at is at most 16).
  const auto stop = [](unsigned mask, uint32_t at) { return mask & (~0u << at); };
  unsigned m = blankOrLf;
  if (m == 0) return Scan::kUndecided;
  const uint32_t netEnd = px::LowestBit(m);
  if (((lf >> netEnd) & 1) != 0 || netEnd == 0) return Scan::kMalformed;
  m = stop(blankOrLf, netEnd + 1);
  if (m == 0) return Scan::kUndecided;
  const uint32_t typeEnd = px::LowestBit(m);
  if (((lf >> typeEnd) & 1) != 0 || typeEnd == netEnd + 1) return Scan::kMalformed;
  // The address and its token may run past the 16 bytes: their search goes
  // on from there.
  m = stop(blankOrLf | slash | v.Of<'\r'>(), typeEnd + 1);
  const uint32_t addrEnd =
      m != 0 ? px::LowestBit(m)
             : 16 + static_cast<uint32_t>(px::FindFirstOf<'\n', '/', ' ', '\r'>(p + 16, n - 16));
  m = addrEnd < 16 ? stop(slash | lf, addrEnd) : 0;
  uint32_t tokenEnd;
  if (m != 0) {
    tokenEnd = px::LowestBit(m);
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
}

// The usual line, "IN IP4 <address>" or "IN IP6 <address>" (types in any
// letter case) with an address of at most 15 bytes that a '/', a line feed
// or a CR and a line feed follow: one compare of the first seven bytes and
// one of the sixteen after them find its tokens, as ScanTokens would. False
// for any other line; else *addrType is the type's.
inline bool ScanUsualLine(const char* p, uint32_t n, LineTokens* t, int32_t* addrType) {
  // The sixteen bytes after the types and one more, for the line feed after
  // a CR that the last of them may hold.
  if (n < 24) return false;
  const int types = px::InternetTypesAt<true>(p);
  if (types == 0) return false;
  *addrType = types == 4 ? SDP_ADDR_IP4 : SDP_ADDR_IP6;
  const unsigned stops = px::ByteBlock::Load(p + 7).Of<'\n', '\r', '/', ' '>();
  if (stops == 0) return false;
  const uint32_t addrLen = px::LowestBit(stops);
  const uint32_t end = 7 + addrLen; // at most 22
  // The address token runs on to the first '/' or line feed.
  if (p[end] == '/' || p[end] == '\n') {
    t->tokenLen = addrLen;
    t->endedLine = p[end] == '\n';
    t->next = end + 1;
  } else if (p[end] == '\r' && p[end + 1] == '\n') {
    t->tokenLen = addrLen + 1;
    t->endedLine = true;
    t->next = end + 2;
  } else {
    return false;
  }
  t->netLen = 2;
  t->typeStart = 3;
  t->typeLen = 3;
  t->addrStart = 7;
  t->addrLen = addrLen;
  return true;
}

// The numbers after an address's '/': the digits up to the first other
// character are the TTL, and any one character then separates the number of
// addresses (an all-digit part has no separator: the number of addresses
// stays unset). Each keeps its low 8 bits. Shared by the usual reading and
// the reading of a faulty line, whose results have the same members.
template <class Out> void ReadTtlAndCount(const char* part, size_t partLen, Out* out) {
  size_t split = 0;
  while (split < partLen && px::IsAsciiDigit(part[split]))
    ++split;
  out->hasTtl = true;
  out->ttl = static_cast<uint8_t>(px::ParseDecimal32(part, split));
  if (split + 1 < partLen) {
    out->hasNumAddresses = true;
    out->numAddresses =
        static_cast<uint8_t>(px::ParseDecimal32(part + split + 1, partLen - split - 1));
  }
}

// A connection line that the usual scan found malformed, read again the way
// the common RTSP clients read the lines that cameras send. What a reading
// gives, with the reason the line is no line of the grammar (the rejection
// of a strict parse) and the warning that a tolerant one adds.
struct FaultyLine {
  const char* reason;
  const char* warning;
  bool skip; // passed over: the connection already held stays
  bool isIn;
  int32_t addrType; // SDP_ADDR_NONE when the line names none
  const char* address;
  size_t addrLen;
  bool hasAddress;
  bool hasTtl;
  bool hasNumAddresses;
  uint8_t ttl;
  uint8_t numAddresses;
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated token of [*p, end): blanks before it are passed
// over; false when none is left.
bool NextToken(const char** p, const char* end, const char** token, size_t* len) {
  const char* q = *p;
  while (q < end && IsBlank(*q))
    ++q;
  const char* start = q;
  while (q < end && !IsBlank(*q))
    ++q;
  *p = q;
  *token = start;
  *len = static_cast<size_t>(q - start);
  return *len != 0;
}

bool SameNoCase(const char* p, size_t n, const char* word) {
  return n == std::strlen(word) && px::StartsWithNoCase(p, n, word, n);
}

// Whether a token where the address type belongs is an address instead
// ("c=IN 2001:db8::2", "c=IN 0"): it has a ':' or a '.', or opens with a
// digit, which no address type does.
bool LooksLikeAddress(const char* p, size_t n) {
  if (n == 0) return false;
  if (px::IsAsciiDigit(p[0])) return true;
  return std::memchr(p, ':', n) != nullptr || std::memchr(p, '.', n) != nullptr;
}

// Reads the value [v, end) (after "c=", without the line end).
void ReadFaultyValue(const char* v, const char* end, FaultyLine* out) {
  *out = FaultyLine{};
  out->addrType = SDP_ADDR_NONE;
  const char* p = v;
  const char* net = nullptr;
  size_t netLen = 0;
  if (!NextToken(&p, end, &net, &netLen)) {
    out->reason = "c=: empty";
    out->warning = "c=: empty, line skipped";
    out->skip = true;
    return;
  }
  const char* type = nullptr;
  size_t typeLen = 0;
  bool hasType = NextToken(&p, end, &type, &typeLen);
  // Some cameras write the line's opening twice ("c=IN c=IN IP4 0.0.0.0"):
  // the line is read from the second one on.
  bool repeated = false;
  while (hasType && typeLen >= 2 && (type[0] | 0x20) == 'c' && type[1] == '=') {
    repeated = true;
    net = type + 2;
    netLen = typeLen - 2;
    hasType = NextToken(&p, end, &type, &typeLen);
  }
  out->isIn = px::StartsWithNoCase(net, netLen, "IN");
  const char* address = nullptr;
  size_t addrLen = 0;
  const char* spelling = nullptr; // the warning of a type spelled IPV4 or IPV6
  if (!hasType) {
    out->reason = "c=: no address type";
    out->warning = "c=: no address type or address";
  } else if (px::StartsWithNoCase(type, typeLen, "IP4")) {
    out->addrType = SDP_ADDR_IP4;
  } else if (px::StartsWithNoCase(type, typeLen, "IP6")) {
    out->addrType = SDP_ADDR_IP6;
  } else if (SameNoCase(type, typeLen, "IPV4")) {
    out->addrType = SDP_ADDR_IP4;
    spelling = "c=: address type IPV4 read as IP4";
  } else if (SameNoCase(type, typeLen, "IPV6")) {
    out->addrType = SDP_ADDR_IP6;
    spelling = "c=: address type IPV6 read as IP6";
  } else {
    // An address where the type belongs stands for both, when nothing
    // follows it: the type is that of the address's form.
    const char* after = p;
    const char* next = nullptr;
    size_t nextLen = 0;
    if (LooksLikeAddress(type, typeLen) && !NextToken(&after, end, &next, &nextLen)) {
      out->addrType = std::memchr(type, ':', typeLen) ? SDP_ADDR_IP6 : SDP_ADDR_IP4;
      out->reason = "c=: no address type";
      out->warning = "c=: no address type, taken from the address";
      p = type; // the address is read from there
    } else {
      out->reason = "c=: unknown address type";
      out->warning = "c=: unknown address type, line skipped";
      out->skip = true;
      return;
    }
  }
  if (out->addrType != SDP_ADDR_NONE) {
    // The address runs to a '/' or a blank; numbers follow a '/'.
    while (p < end && IsBlank(*p))
      ++p;
    address = p;
    while (p < end && *p != '/' && !IsBlank(*p))
      ++p;
    addrLen = static_cast<size_t>(p - address);
    if (addrLen != 0 && address[0] != '\0') {
      out->hasAddress = true;
      out->address = address;
      out->addrLen = addrLen;
      if (p < end && *p == '/' && p + 1 < end && px::IsAsciiDigit(p[1])) {
        ReadTtlAndCount(p + 1, static_cast<size_t>(end - (p + 1)), out);
      }
    } else if (!out->reason) {
      out->reason = "c=: no address";
      out->warning = "c=: no address";
    }
  }
  if (!out->reason) {
    // The types and the address read: what made the line malformed was the
    // spelling of its address type, or the repeated opening.
    if (repeated) {
      out->reason = "c=: the line's opening repeated";
      out->warning = "c=: the line's opening repeated, read from the second";
    } else {
      out->reason = spelling ? "c=: address type IPV4 or IPV6, not IP4 or IP6" : "c=: malformed";
      out->warning = spelling ? spelling : "c=: malformed, read as it stands";
    }
  }
}
} // namespace

// What a scan of the line found; the address is still to be copied.
struct CSdpConnectionField::ScannedLine {
  const char* address; // null: a tolerant read of a line without an address
  size_t addrLen;
  bool skip; // a tolerant parse passes over the line (set when the scan fails)
  int32_t addrType;
  bool isIn; // the net type is IN; any other leaves the field's
  bool hasTtl;
  bool hasNumAddresses;
  uint8_t ttl;
  uint8_t numAddresses;
  char* next; // the cursor after the line's part that was read
  uint32_t nextLeft;
};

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

[[gnu::always_inline]] inline bool CSdpConnectionField::ScanLine(char* p, uint32_t n,
                                                                 ScannedLine* out) {
  char* const line = p;
  const uint32_t lineLeft = n;
  px::SkipPastEquals(&p, &n);

  LineTokens t;
  if (ScanUsualLine(p, n, &t, &out->addrType)) {
    out->isIn = true;
  } else {
    Scan scan = ScanTokensFast(p, n, &t);
    if (scan == Scan::kUndecided) scan = ScanTokens(p, n, &t);
    if (scan != Scan::kTokens) return ScanFaultyLine(line, lineLeft, out);
    out->isIn = px::StartsWithNoCase(p, t.netLen, "IN");
    const char* const type = p + t.typeStart;
    if (px::StartsWithNoCase(type, t.typeLen, "IP4")) {
      out->addrType = SDP_ADDR_IP4;
    } else if (px::StartsWithNoCase(type, t.typeLen, "IP6")) {
      out->addrType = SDP_ADDR_IP6;
    } else {
      return ScanFaultyLine(line, lineLeft, out); // only IP addresses are understood
    }
  }
  if (t.tokenLen == 0) return ScanFaultyLine(line, lineLeft, out);
  out->address = p + t.addrStart;
  out->addrLen = t.addrLen;
  const bool addressEndedLine = t.endedLine;
  // An address that is empty as a text (a blank or a NUL where it should
  // be) before a '/' is no address either, as an empty token is not: the
  // TTL after it could never be written back ("c=IN IP4 /15" reads as no
  // line).
  if (!addressEndedLine && (out->addrLen == 0 || out->address[0] == '\0')) {
    return ScanFaultyLine(line, lineLeft, out);
  }
  px::Advance(&p, &n, t.next);

  out->hasTtl = false;
  out->hasNumAddresses = false;
  // Numbers follow only a '/' on the same line; anything other than a digit
  // there is left to the caller's loop.
  if (!addressEndedLine && n > 0 && px::IsAsciiDigit(*p)) {
    char* part = nullptr;
    uint32_t partLen = 0;
    ReadAndCommit(&p, &n, '\n', &part, &partLen);
    ReadTtlAndCount(part, partLen, out);
  }
  out->next = p;
  out->nextLeft = n;
  return true;
}

[[gnu::always_inline]] inline void CSdpConnectionField::Take(const ScannedLine& line) {
  if (line.isIn) m_netType = SDP_NET_IN;
  m_addrType = line.addrType;
  if (line.hasTtl) m_ttl = line.ttl;
  if (line.hasNumAddresses) m_numAddresses = line.numAddresses;
  m_parsed = true;
}

[[gnu::noinline]] bool CSdpConnectionField::ScanFaultyLine(char* line, uint32_t n,
                                                           ScannedLine* out) {
  out->skip = false;
  char* p = line;
  uint32_t left = n;
  px::SkipPastEquals(&p, &left);
  const uint32_t valueLen = static_cast<uint32_t>(px::FindFirstOf<'\n'>(p, left));
  const uint32_t textLen = valueLen != 0 && p[valueLen - 1] == '\r' ? valueLen - 1 : valueLen;
  FaultyLine read;
  ReadFaultyValue(p, p + textLen, &read);
  if (!px::TolerantParse()) {
    px::ReportRejection(line, read.reason);
    return false;
  }
  px::ReportWarning(line, read.warning);
  out->skip = read.skip;
  if (read.skip) return false;
  out->address = read.hasAddress ? read.address : nullptr;
  out->addrLen = read.hasAddress ? read.addrLen : 0;
  out->addrType = read.addrType;
  out->isIn = read.isIn;
  out->hasTtl = read.hasTtl;
  out->hasNumAddresses = read.hasNumAddresses;
  out->ttl = read.ttl;
  out->numAddresses = read.numAddresses;
  // The whole line is read, and its line feed.
  const uint32_t step = valueLen < left ? valueLen + 1 : valueLen;
  out->next = p + step;
  out->nextLeft = left - step;
  return true;
}

CSdpConnectionField* CSdpConnectionField::Create(const px::SdpAllocHooks& hooks, char** pos,
                                                 uint32_t* bytesLeft, px::SdpArena* arena) {
  CSdpConnectionField* field = nullptr;
  return CreateOrSkip(hooks, pos, bytesLeft, arena, &field) == px::kSdpOk ? field : nullptr;
}

int32_t CSdpConnectionField::CreateOrSkip(const px::SdpAllocHooks& hooks, char** pos,
                                          uint32_t* bytesLeft, px::SdpArena* arena,
                                          CSdpConnectionField** out) {
  *out = nullptr;
  if (!arena) return CreateOnHooks(hooks, pos, bytesLeft, out);
  // In an arena the field and its address take one block: the line is
  // scanned first, so that the block can be sized for both.
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  ScannedLine line;
  if (!ScanLine(*pos, *bytesLeft, &line)) {
    return line.skip ? px::kSdpSkipped : px::kSdpMissingInput;
  }
  if (line.addrLen == static_cast<size_t>(-1)) return px::kSdpMissingInput;
  void* tail = nullptr;
  CSdpConnectionField* field = px::CreateObjectWithTailIn<CSdpConnectionField>(
      arena, hooks, line.address ? line.addrLen + 1 : 0, &tail);
  if (!field) return px::kSdpMissingInput;
  if (line.address) {
    char* address = static_cast<char*>(tail);
    px::CopyBytesInline(address, line.address, line.addrLen);
    address[line.addrLen] = '\0';
    field->m_address = address;
    field->m_addressShared = true;
  }
  field->Take(line);
  *pos = line.next;
  *bytesLeft = line.nextLeft;
  *out = field;
  return px::kSdpOk;
}

[[gnu::noinline]] int32_t CSdpConnectionField::CreateOnHooks(const px::SdpAllocHooks& hooks,
                                                             char** pos, uint32_t* bytesLeft,
                                                             CSdpConnectionField** out) {
  CSdpConnectionField* field = px::CreateObjectIn<CSdpConnectionField>(nullptr, hooks);
  if (!field) return px::kSdpMissingInput;
  const int32_t result = field->Parse(pos, bytesLeft);
  if (result != px::kSdpOk) {
    px::DestroyObject(field);
    return result == px::kSdpSkipped ? result : px::kSdpMissingInput;
  }
  *out = field;
  return px::kSdpOk;
}

int32_t CSdpConnectionField::Parse(char** pos, uint32_t* bytesLeft) {
  if (CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  ScannedLine line;
  if (!ScanLine(*pos, *bytesLeft, &line)) return line.skip ? px::kSdpSkipped : px::kSdpMalformed;
  char* address = nullptr;
  if (line.address) {
    address = px::CopyText(m_parseArena, *this, line.address, line.addrLen);
    if (!address) return px::kSdpOutOfMemory;
  }
  if (!m_addressShared) Free(m_address);
  m_address = address;
  m_addressShared = address && m_parseArena != nullptr;
  Take(line);
  *pos = line.next;
  *bytesLeft = line.nextLeft;
  return px::kSdpOk;
}

bool CSdpConnectionField::SetAddress(const char* text, int32_t len) {
  char* copy = px::CopyHostText(*this, text, len);
  if (!copy) return false;
  if (!m_addressShared) Free(m_address);
  m_addressShared = false;
  m_address = copy;
  return true;
}
