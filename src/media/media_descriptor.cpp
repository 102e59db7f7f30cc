// CSdpMediaDescriptor: construction, destruction and the section parser
// (the m= line itself is read in media_line.cpp).
#include "media/media_descriptor.h"

#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "media/media_attribute_fast.h"
#include "media/media_attribute_line.h"
#include "media/rtpmap_descriptor.h"
#include "scan/field_base.h"
#include "scan/sdp_cursor.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"
#include "scan/parse_report.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The bytes the section loop steps over before a line: tab, LF and blank,
// tested as bits of one word.
inline bool IsLineGap(char c) {
  constexpr uint64_t kGaps = (1ull << '\t') | (1ull << '\n') | (1ull << ' ');
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kGaps >> u) & 1u);
}

// First capacities of the section's lists: enough for many sections, so that
// a list is allocated once rather than regrown from one entry, and small
// enough that a section of few lines does not hold room it never fills (the
// storage a list grows out of in the arena serves later objects). A section
// usually has a few a= lines of its own and a few per format (rtpmap, fmtp,
// rtcp-fb), so the attribute list's first room grows with the formats of its
// m= line, up to a bound.
constexpr size_t kFirstAttributeRoom = 4;
constexpr size_t kAttributeRoomPerFormat = 2;
constexpr size_t kFirstAttributeRoomMax = 128;
constexpr size_t kRtpMapRoomMax = 32;

// Whether a lookup of "control" may stop at a pair of this name: an empty
// name answers every query; any other must begin with c or C and be no
// longer than "control" to be a prefix of it.
inline bool MayAnswerControl(const px::SdpPair& pair) {
  return pair.nameLen == 0 || ((pair.name[0] | 0x20) == 'c' && pair.nameLen <= 7);
}

// The same for a field of several pairs (an fmtp line's, mostly): any of
// them. Out of line, so that the line loop carries only the call.
[[gnu::noinline]] bool AnyPairMayAnswerControl(const px::SdpPairList& pairs) {
  for (const px::SdpPair& pair : pairs) {
    if (MayAnswerControl(pair)) return true;
  }
  return false;
}

// What a field may answer of the lookups that the parse follows: rtpmap and
// the codec configuration's parameters (NoteConfigParams), and "control"
// (the section's track id). A field that may answer none has no pairs, or
// one pair whose name is a prefix of none of those names. Most a= lines are
// of that kind (candidate, rtcp-fb, ssrc, sendrecv, ...). An empty name
// answers every query.
constexpr unsigned kMayAnswerConfig = 1;
constexpr unsigned kMayAnswerControl = 2;
inline unsigned WhatMayAnswer(const CSdpMediaAttributeLine& field) {
  constexpr unsigned kEither = kMayAnswerConfig | kMayAnswerControl;
  const px::SdpPairList& pairs = field.Pairs();
  if (pairs.size() != 1) {
    if (pairs.empty()) return 0;
    return AnyPairMayAnswerControl(pairs) ? kEither : kMayAnswerConfig;
  }
  const px::SdpPair& pair = pairs[0];
  if (pair.nameLen == 0) return kEither;
  // Letters compared with bit 5 set: 'R' and 'r' alike, and no other byte.
  switch (pair.name[0] | 0x20) {
  case 'r': // rtpmap
    return pair.nameLen <= 6 ? kMayAnswerConfig : 0;
  case 'c': // config, control
    return (pair.nameLen <= 6 ? kMayAnswerConfig : 0) | (pair.nameLen <= 7 ? kMayAnswerControl : 0);
  case 's': // sprop-vps ... sprop-scalability-info
    return pair.nameLen <= 22 && (pair.nameLen == 1 || (pair.name[1] | 0x20) == 'p')
               ? kMayAnswerConfig
               : 0;
  default:
    return 0;
  }
}

} // namespace

CSdpMediaDescriptor::CSdpMediaDescriptor(px::SdpResourceCallback getRc)
    : CSdpMediaDescriptor(px::ResolveAllocHooks(getRc)) {}

namespace {
// The lock that GetLock() gives every section that nothing changes (see
// CSdpMediaDescriptor::m_lock).
px::SdpLock& SharedIdleLock() {
  static px::SdpLock lock;
  return lock;
}
} // namespace

CSdpMediaDescriptor::CSdpMediaDescriptor(const px::SdpAllocHooks& hooks, px::SdpArena* arena)
    : CSdpMediaDescriptor(hooks, arena, px::SdpReads::kUnlocked, &SharedIdleLock()) {}

CSdpMediaDescriptor::CSdpMediaDescriptor(const px::SdpAllocHooks& hooks, px::SdpArena* arena,
                                         px::SdpReads reads, px::SdpLock* lock)
    : px::SdpAllocHooks(hooks), m_lock(lock), m_reads(reads),
      m_formats(px::SdpAllocator<SdpMediaFormat>(*this, arena)),
      m_bandwidths(px::SdpAllocator<CSdpBandwidthField*>(*this, arena)),
      m_rtpMaps(px::SdpAllocator<CRtpMapDescriptor*>(*this, arena)),
      m_attributes(px::SdpAllocator<CSdpMediaAttributeLine*>(*this, arena)) {}

CSdpMediaDescriptor::~CSdpMediaDescriptor() {
  if (!m_textsShared) {
    ReleaseParts();
    return;
  }
  // The attribute fields, rtpmap entries and connection field of a section
  // parsed in its document's arena own nothing outside it (a field's pairs
  // are in its own tail, an entry holds numbers only, the connection's
  // address was copied to the arena), and a section of this class is never
  // changed after its parse: their destructors would free nothing, so the
  // arena takes them back with the rest. These are most of a section's
  // objects. The key and bandwidth fields keep texts of their own. (A media
  // encoder has released all of its parts before this runs.)
  px::DestroyObject(m_key);
  m_key = nullptr;
  for (CSdpBandwidthField* field : m_bandwidths)
    px::DestroyObject(field);
  m_bandwidths.clear();
  // Formats appended after the parse own their texts (the parsed tokens'
  // copy is in the arena).
  for (const SdpMediaFormat& format : m_formats) {
    if (format.ownsText) Free(const_cast<char*>(format.text));
  }
  m_formats.clear();
}

void CSdpMediaDescriptor::TakeText(char** member, uint8_t which, char* copy) {
  if (OwnsText(which)) Free(*member);
  *member = copy;
  m_ownTexts = static_cast<uint8_t>(m_ownTexts | which);
}

void CSdpMediaDescriptor::ReleaseParts() {
  if (OwnsText(kOwnProtocolText)) Free(m_protocolText);
  if (OwnsText(kOwnMediaName)) Free(m_mediaName);
  if (OwnsText(kOwnInformation)) Free(m_information);
  m_protocolText = m_mediaName = m_information = nullptr;
  m_ownTexts = 0;
  FreeParsed(m_codecConfig); // made by the parse only, in the arena when it had one
  m_codecConfig = nullptr;
  m_codecConfigLen = 0;
  // DestroyObject runs each destructor and leaves storage in the arena to it.
  px::DestroyObject(m_connection);
  m_connection = nullptr;
  for (const SdpMediaFormat& format : m_formats) {
    if (format.ownsText) Free(const_cast<char*>(format.text));
  }
  FreeParsed(m_formatBlock);
  m_formatBlock = nullptr;
  px::DestroyObject(m_key);
  m_key = nullptr;
  for (CSdpBandwidthField* field : m_bandwidths)
    px::DestroyObject(field);
  for (CSdpMediaAttributeLine* line : m_attributes)
    CSdpMediaAttributeLine::Destroy(*this, line);
  for (CRtpMapDescriptor* entry : m_rtpMaps)
    px::DestroyObject(entry);
  m_bandwidths.clear();
  m_attributes.clear();
  m_rtpMaps.clear();
  m_formats.clear();
}

CSdpMediaDescriptor* CSdpMediaDescriptor::Create(px::SdpResourceCallback getRc, char** pos,
                                                 uint32_t* bytesLeft, const char** nulHint) {
  return Create(px::ResolveAllocHooks(getRc), pos, bytesLeft, nulHint);
}

CSdpMediaDescriptor* CSdpMediaDescriptor::Create(const px::SdpAllocHooks& hooks, char** pos,
                                                 uint32_t* bytesLeft, const char** nulHint,
                                                 px::SdpArena* arena) {
  // A section that never changes takes its lists from the arena as well.
  return ParseNew(px::CreateObjectIn<CSdpMediaDescriptor>(arena, hooks, arena), pos, bytesLeft,
                  nulHint, arena);
}

CSdpMediaDescriptor* CSdpMediaDescriptor::CreateParsed(const px::SdpAllocHooks& hooks, char** pos,
                                                       uint32_t* bytesLeft, const char** nulHint,
                                                       px::SdpArena* arena) {
  return Create(hooks, pos, bytesLeft, nulHint, arena);
}

CSdpMediaDescriptor* CSdpMediaDescriptor::ParseNew(CSdpMediaDescriptor* section, char** pos,
                                                   uint32_t* bytesLeft, const char** nulHint,
                                                   px::SdpArena* arena) {
  if (!section) return nullptr;
  section->m_parseArena = arena;
  section->m_textsShared = arena != nullptr;
  const int32_t result = section->ParseSection(pos, bytesLeft, nulHint);
  section->m_parseArena = nullptr;
  if (result != px::kSdpOk) {
    px::DestroyObject(section);
    return nullptr;
  }
  return section;
}

void CSdpMediaDescriptor::SetTrackIndex(int32_t index) { m_trackIndex = index; }

bool CSdpMediaDescriptor::ReplaceParsedText(char** member, const char* text, size_t n) {
  // In the arena the earlier text, from the same parse, is in it as well.
  char* copy = px::CopyText(m_parseArena, *this, text, n);
  if (!copy) return false;
  if (!m_parseArena) Free(*member);
  *member = copy;
  return true;
}

void* CSdpMediaDescriptor::AllocParsed(size_t bytes) {
  return m_parseArena ? m_parseArena->Allocate(bytes) : Alloc(bytes);
}

void CSdpMediaDescriptor::FreeParsed(void* block) {
  if (!m_textsShared) Free(block);
}

// The field of an a= line, in the attribute list and noted for the codec
// configuration. The list grows now and then only, and seldom fails to: kept
// out of line, the growth (and the field's end when it fails) leaves the
// registers of the line loop alone.
[[gnu::always_inline]] inline int32_t
CSdpMediaDescriptor::AddAttributeField(CSdpMediaAttributeLine* field, const char* line) {
  if (m_attributes.size() != m_attributes.capacity()) {
    m_attributes.push_back(field); // within the capacity: no allocation
  } else if (!AppendAttributeGrowing(field)) {
    return px::kSdpMissingInput;
  }
  const unsigned mayAnswer = WhatMayAnswer(*field);
  if (mayAnswer == 0) return px::kSdpOk;
  if ((mayAnswer & kMayAnswerControl) && m_controlFrom == kNoField) {
    m_controlFrom = static_cast<uint32_t>(m_attributes.size() - 1);
  }
  // A field that can answer no parameter changes nothing ExtractCodecConfig
  // depends on. Only NoteConfigParams makes ConfigMayChange() true, and every
  // line that did was followed by an attempt, after which it is false again
  // (or the section failed): so there is nothing to try after such a field.
  if (!(mayAnswer & kMayAnswerConfig)) return px::kSdpOk;
  return NoteAttributeField(field, line);
}

int32_t CSdpMediaDescriptor::ParseSection(char** pos, uint32_t* bytesLeft, const char** nulHint) {
  if (!pos || !*pos || !bytesLeft || *bytesLeft == 0) return px::kSdpMissingInput;
  ConfigParseState config;
  m_config = &config;

  // Asked once per section: the loop below reads it for every a= line.
  const bool tolerant = px::TolerantParse();
  if (tolerant) TrimTrailingBlanks(*pos, *bytesLeft, "m=: trailing blanks");
  char* const mediaLine = *pos;
  const uint32_t mediaLineLeft = *bytesLeft;
  int32_t result = ParseMediaLine(pos, bytesLeft);

  // Line loop: up to the next m= or v= line or the end of the text. The
  // cursor stays in p and n; it goes through *pos and *bytesLeft only around
  // the line parsers that take it there. A section that fails leaves the
  // cursor at the start of the line that failed, where the document reports
  // it.
  char* p = result == px::kSdpOk ? *pos : mediaLine;
  uint32_t n = result == px::kSdpOk ? *bytesLeft : mediaLineLeft;
  while (result == px::kSdpOk) {
    // A line parser leaves the cursor on the CR of a CRLF; stepping over the
    // pair here does what the loop would do with it as a line of its own.
    if (n >= 2 && p[0] == '\r' && p[1] == '\n') {
      p += 2;
      n -= 2;
    }
    while (n && IsLineGap(*p)) {
      ++p;
      --n;
    }
    if (n == 0) break;
    char* const line = p;
    const char type = n >= 2 && line[1] == '=' ? px::AsciiLower(line[0]) : '\0';
    if (tolerant && type == 'a') TrimTrailingBlanks(p, n, "a=: trailing blanks");
    int32_t handled = 0; // 0: not a line of the section
    // Most lines of a section are one-pair a= lines: made here, ahead of a
    // jump table whose indirect branch the other types would make hard to
    // guess.
    CSdpMediaAttributeLine* field = nullptr;
    if (type == 'a' &&
        (field = CSdpMediaAttributeLine::TryCreateOnePair(*this, m_parseArena, p, n))) {
      handled = AddAttributeField(field, line);
    } else if (type == 'v' || type == 'm') {
      break; // the next section or description
    } else {
      *pos = p;
      *bytesLeft = n;
      switch (type) {
      case 'a':
        handled = ParseAttributeLine(pos, bytesLeft);
        break;
      case 'i':
        handled = ParseInformation(pos, bytesLeft);
        break;
      case 'c':
        handled = ParseConnectionLine(pos, bytesLeft);
        break;
      case 'b':
        handled = ParseBandwidthLine(pos, bytesLeft);
        break;
      case 'k':
        handled = ParseKeyLine(pos, bytesLeft);
        break;
      default:
        break;
      }
      p = *pos;
      n = *bytesLeft;
    }
    if (handled == px::kSdpMissingInput) {
      n += static_cast<uint32_t>(p - line);
      p = line;
      result = px::kSdpMissingInput;
      break;
    }
    // Other lines (session-level types, unknown types, a line that begins
    // with CR) are skipped to their line feed. So is the rest of a handled
    // line whose parser did not move: the loop must always make progress.
    if (handled == 0 || p == line) {
      if (handled == 0) px::ReportLineSkipped(line, n, true);
      const uint32_t skip = static_cast<uint32_t>(px::FindFirstOf<'\n'>(p, n));
      p += skip;
      n -= skip;
    }
  }
  *pos = p;
  *bytesLeft = n;

  // The remaining text counts up to its first NUL: what follows an embedded
  // NUL is not part of the description. A caller's hint holds a point up to
  // which the text is known to have no NUL, found by an earlier section.
  // The hint is usable when it lies ahead of the cursor and is either a NUL
  // or at (or past) the counted end.
  const char* cursor = *pos;
  const char* end = cursor + *bytesLeft;
  const char* clearTo = nulHint ? *nulHint : nullptr;
  if (!clearTo || clearTo < cursor || (clearTo < end && *clearTo != '\0')) {
    const void* nul = std::memchr(cursor, '\0', *bytesLeft);
    clearTo = nul ? static_cast<const char*>(nul) : end;
    if (nulHint) *nulHint = clearTo;
  }
  if (static_cast<size_t>(clearTo - cursor) < *bytesLeft) {
    *bytesLeft = static_cast<uint32_t>(clearTo - cursor);
  }

  // The remembered parameters point into the attribute fields; nothing reads
  // them once the section is parsed, but for the rtpmap value of a section
  // that never changes, which GetRtpMapText answers from then on.
  // Such a section's first GetTrackId (FindMediaByTrackId asks every
  // section) looks "control" up from the first field that can answer it
  // (m_controlFrom): a camera's section has its control line after its
  // rtpmap and fmtp lines, and a browser's has dozens of a= lines and none,
  // which it then knows now.
  if (m_reads == px::SdpReads::kUnlocked) {
    m_fixedRtpMapText = config.params[kParamRtpmap];
    if (m_controlFrom == kNoField) {
      m_knownControlTrackId.store(kNoControlTrackId, std::memory_order_relaxed);
    }
  }
  m_config = nullptr;
  m_parsed = result == px::kSdpOk;
  return result;
}

void CSdpMediaDescriptor::TrimTrailingBlanks(char* line, uint32_t n, const char* reason) {
  const uint32_t end = static_cast<uint32_t>(px::FindFirstOf<'\0', '\r', '\n'>(line, n));
  uint32_t at = end;
  while (at > 2 && (line[at - 1] == ' ' || line[at - 1] == '\t'))
    --at;
  if (at == end) return;
  px::ReportWarning(line, reason);
  // The line ends where its text does: every reader of the line stops at the
  // first CR, and the section loop passes the rest of the line to its LF.
  for (uint32_t i = at; i < end; ++i)
    line[i] = '\r';
}

int32_t CSdpMediaDescriptor::ParseInformation(char** pos, uint32_t* bytesLeft) {
  if (CSdpFieldBase::CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  px::SkipPastEquals(pos, bytesLeft);
  // As for the session's text lines: the value runs to the LF, the CR of a
  // CR LF end goes, and a CR inside the value is text (cutting there would
  // lose the rest of the line, and read it as a line of its own).
  const char* value = *pos;
  uint32_t n = 0;
  while (n < *bytesLeft && value[n] != '\n')
    ++n;
  const uint32_t textLength = n != 0 && value[n - 1] == '\r' ? n - 1 : n;
  if (!ReplaceParsedText(&m_information, value, textLength)) return px::kSdpMissingInput;
  px::Advance(pos, bytesLeft, n < *bytesLeft ? n + 1 : n); // the LF too
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::ParseConnectionLine(char** pos, uint32_t* bytesLeft) {
  CSdpConnectionField* field = nullptr;
  const int32_t result =
      CSdpConnectionField::CreateOrSkip(*this, pos, bytesLeft, m_parseArena, &field);
  // A line that a tolerant parse passes over leaves the section's
  // connection as it was; the cursor has not moved, so the loop skips it.
  if (result == px::kSdpSkipped) return px::kSdpOk;
  if (!field) return px::kSdpMissingInput;
  px::DestroyObject(m_connection); // a later c= line wins
  m_connection = field;
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::ParseBandwidthLine(char** pos, uint32_t* bytesLeft) {
  CSdpBandwidthField* field = CSdpBandwidthField::Create(*this, pos, bytesLeft, m_parseArena);
  if (!field) return px::kSdpMissingInput;
  if (!px::TryAppend(m_bandwidths, field)) {
    px::DestroyObject(field);
    return px::kSdpMissingInput;
  }
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::ParseKeyLine(char** pos, uint32_t* bytesLeft) {
  CSdpKeyField* field = CSdpKeyField::Create(*this, pos, bytesLeft, m_parseArena);
  if (!field) return px::kSdpMissingInput;
  px::DestroyObject(m_key); // a later k= line wins
  m_key = field;
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::ParseAttributeLine(char** pos, uint32_t* bytesLeft) {
  // ParseSection calls this for a cursor on "a=" or "A=" only, which is what
  // CreateAtLine needs.
  const char* line = *pos;
  CSdpMediaAttributeLine* field =
      CSdpMediaAttributeLine::CreateAtLine(*this, pos, bytesLeft, m_parseArena);
  if (!field) return px::kSdpMissingInput;
  return AddAttributeField(field, line);
}

bool CSdpMediaDescriptor::AppendAttributeGrowing(CSdpMediaAttributeLine* field) {
  size_t room = kFirstAttributeRoom + kAttributeRoomPerFormat * m_formats.size();
  if (room > kFirstAttributeRoomMax) room = kFirstAttributeRoomMax;
  if (px::TryAppendReserving(m_attributes, field, room)) return true;
  CSdpMediaAttributeLine::Destroy(*this, field);
  return false;
}

int32_t CSdpMediaDescriptor::NoteAttributeField(const CSdpMediaAttributeLine* field,
                                                const char* line) {
  // The rtpmap entries come in the order of their fields, one per field that
  // holds an rtpmap value.
  const char* rtpmap = NoteConfigParams(field, line);
  if (rtpmap && !AddRtpMap(rtpmap, line)) return px::kSdpMissingInput;
  return ConfigMayChange() ? ExtractCodecConfig() : px::kSdpOk;
}

bool CSdpMediaDescriptor::AddRtpMap(const char* value, const char* line) {
  // Made in two steps so that running out of storage (the section fails
  // whole) is told apart from a value that is no rtpmap (no entry).
  CRtpMapDescriptor* entry = px::CreateObjectIn<CRtpMapDescriptor>(m_parseArena, *this);
  if (!entry) return false;
  const bool parsed = entry->ParseText(value) == px::kSdpOk;
  if (!parsed && !KeepFaultyRtpMap(*entry, value, line)) {
    px::DestroyObject(entry); // the pair stays, no entry
    return true;
  }
  // Most sections map about as many payload types as their m= line lists.
  size_t room = m_formats.size();
  if (room < 1) room = 1;
  if (room > kRtpMapRoomMax) room = kRtpMapRoomMax;
  if (!px::TryAppendReserving(m_rtpMaps, entry, room)) {
    px::DestroyObject(entry);
    return false;
  }
  // The first entry, read in full from the section's rtpmap text (the value
  // GetRtpMapText answers), holds what GetEncodingId works out from that
  // text: its name's code, or for a name of no code what the first entry's
  // payload type, its own, can tell. Kept now, the query needs no lookup of the name.
  if (parsed && m_rtpMaps.size() == 1 && value == m_config->params[kParamRtpmap] &&
      m_reads == px::SdpReads::kUnlocked) {
    m_knownEncodingId.store(entry->GetEncodingId(), std::memory_order_relaxed);
  }
  return true;
}

bool CSdpMediaDescriptor::KeepFaultyRtpMap(CRtpMapDescriptor& entry, const char* value,
                                           const char* line) {
  if (!px::IsAsciiDigit(value[0])) {
    px::ReportWarning(line, "a=rtpmap: no payload type");
    return false;
  }
  // Cameras write "a=rtpmap:98 MetaData" or "a=rtpmap:100 VP8". The payload
  // type and name are plain, and a host that looks the format up by them
  // finds it, with the clock rate 0 for "not given"; strictly it is no rtpmap
  // value, and no entry.
  px::ReportWarning(line, "a=rtpmap: no clock rate");
  return px::TolerantParse() && entry.ParseWithoutClockRate(value) == px::kSdpOk;
}

bool CSdpMediaDescriptor::AppendFormat(const char* text, int32_t length) {
  if (!text || length < 1) return false;
  // A token is read back up to a blank, a TAB or the line end, and a NUL
  // would cut it: a text with any of them would not come back as one token.
  const size_t n = static_cast<size_t>(length);
  bool digits = true;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\0' || px::IsCSpace(c)) return false;
    digits = digits && px::IsAsciiDigit(c);
  }
  char* copy = px::CopyText(*this, text, n);
  if (!copy) return false;
  int32_t value = SdpMediaFormat::kNotANumber;
  if (digits) {
    uint32_t number = 0;
    px::ReadSaturatedDigits(copy, 0, n, &number);
    value = static_cast<int32_t>(number);
  }
  if (!px::TryAppend(m_formats,
                     SdpMediaFormat{copy, static_cast<uint32_t>(n), value, /*ownsText=*/true})) {
    Free(copy);
    return false;
  }
  m_formatTextsOwned = true;
  return true;
}

void CSdpMediaDescriptor::RemoveFormats() {
  for (const SdpMediaFormat& format : m_formats) {
    if (format.ownsText) Free(const_cast<char*>(format.text));
  }
  // The parsed tokens' copy stays with the section (or its arena) until it
  // goes; only the list is emptied.
  m_formats.clear();
}

bool CSdpMediaDescriptor::PrepareListedPayloadType(int32_t payloadType, SdpMediaFormat* format) {
  *format = SdpMediaFormat{nullptr, 0, SdpMediaFormat::kNotANumber, true};
  if (m_formats.empty() || payloadType < 0) return true;
  for (const SdpMediaFormat& listed : m_formats) {
    if (listed.value == payloadType) return true;
  }
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(payloadType));
  if (n <= 0) return true;
  char* copy = px::CopyText(*this, digits, static_cast<size_t>(n));
  if (!copy) return false;
  try {
    m_formats.reserve(m_formats.size() + 1);
  } catch (const std::bad_alloc&) {
    Free(copy);
    return false;
  } catch (const std::length_error&) {
    Free(copy);
    return false;
  }
  *format = SdpMediaFormat{copy, static_cast<uint32_t>(n), payloadType, true};
  return true;
}

void CSdpMediaDescriptor::FinishPreparedFormat(const SdpMediaFormat& format, bool keep) {
  if (!format.text) return;
  if (!keep) {
    Free(const_cast<char*>(format.text));
    return;
  }
  m_formats.push_back(format); // within the room made
  m_formatTextsOwned = true;
}
