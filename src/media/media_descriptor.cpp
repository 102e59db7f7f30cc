// CSdpMediaDescriptor: construction, destruction and the section parser.
#include "media/media_descriptor.h"

#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "media/media_attribute_field.h"
#include "media/rtpmap_descriptor.h"
#include "parse/field_base.h"
#include "parse/sdp_cursor.h"
#include "parse/sdp_results.h"
#include "parse/text_util.h"

#include <cstring>

namespace {

inline bool IsFieldSeparator(char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// First capacities of the section's lists: enough for most sections, so that
// a list is allocated once rather than regrown from one entry.
constexpr size_t kFirstAttributeRoom = 8;
constexpr size_t kRtpMapRoomMax = 32;
constexpr size_t kFormatRoomMax = 32;

// One field of the m= line, read from the cursor. It ends at a separator
// (for the port also at '/'), which is consumed; at a CR or LF, which is
// consumed and ends the whole line; or at the end of the text.
struct MediaLineField {
  const char* text = nullptr;
  size_t len = 0;
  char stop = '\0'; // the separator consumed, '\n' for a line end, '\0' at the end
};

MediaLineField ReadMediaLineField(char** pos, uint32_t* bytesLeft, bool slashEnds,
                                  bool* lineEnded) {
  MediaLineField field;
  field.text = *pos;
  if (*lineEnded) return field; // every field after the line end is empty
  const char* p = *pos;
  const uint32_t left = *bytesLeft;
  const uint32_t n =
      static_cast<uint32_t>(slashEnds ? px::FindFirstOf<' ', '\t', '\r', '\n', '/'>(p, left)
                                      : px::FindFirstOf<' ', '\t', '\r', '\n'>(p, left));
  if (n < left) {
    const char c = p[n];
    if (IsLineEnd(c)) {
      field.stop = '\n';
      *lineEnded = true;
    } else {
      field.stop = c;
    }
  }
  field.len = n;
  px::Advance(pos, bytesLeft, field.stop != '\0' ? n + 1 : n);
  return field;
}

// The number of formats left on the m= line at p (fields between separators
// up to the line end), counted up to kFormatRoomMax.
size_t CountFormats(const char* p, uint32_t n) {
  size_t count = 0;
  bool inField = false;
  for (uint32_t i = 0; i < n && count < kFormatRoomMax; ++i) {
    const char c = p[i];
    if (IsLineEnd(c)) break;
    const bool separator = IsFieldSeparator(c);
    if (!separator && !inField) ++count;
    inField = !separator;
  }
  return count;
}

// The protocol words that SetProtocolCodes asks about.
enum ProtocolWord : uint32_t {
  kWordTcp = 1u << 0,
  kWordUdp = 1u << 1,
  kWordAal5Pvc = 1u << 2,
  kWordAal5Svc = 1u << 3,
  kWordAsi = 1u << 4,
  kWordQam = 1u << 5,
  kWordRtp = 1u << 6,
  kWordRtcp = 1u << 7,
  kWordMp2t = 1u << 8,
  kWordRaw = 1u << 9,
  kWordAvp = 1u << 10,
  kWordH2221 = 1u << 11,
  kWordDvbc = 1u << 12,
};

// Which of the protocol words occur anywhere in the first n bytes of text
// (case ignored), which end early at a NUL: the protocol token is searched as
// the C string it is copied into. One pass; the first letter picks the words
// worth comparing at a position.
uint32_t FindProtocolWords(const char* text, size_t n) {
  uint32_t found = 0;
  for (size_t i = 0; i < n && text[i] != '\0'; ++i) {
    const char* p = text + i;
    const size_t left = n - i;
    switch (px::AsciiUpper(*p)) {
    case 'T':
      if (px::StartsWithNoCase(p, left, "TCP")) found |= kWordTcp;
      break;
    case 'U':
      if (px::StartsWithNoCase(p, left, "UDP")) found |= kWordUdp;
      break;
    case 'A':
      if (px::StartsWithNoCase(p, left, "AAL5-PVC")) found |= kWordAal5Pvc;
      if (px::StartsWithNoCase(p, left, "AAL5-SVC")) found |= kWordAal5Svc;
      if (px::StartsWithNoCase(p, left, "ASI")) found |= kWordAsi;
      if (px::StartsWithNoCase(p, left, "AVP")) found |= kWordAvp;
      break;
    case 'Q':
      if (px::StartsWithNoCase(p, left, "QAM")) found |= kWordQam;
      break;
    case 'R':
      if (px::StartsWithNoCase(p, left, "RTP")) found |= kWordRtp;
      if (px::StartsWithNoCase(p, left, "RTCP")) found |= kWordRtcp;
      if (px::StartsWithNoCase(p, left, "RAW")) found |= kWordRaw;
      break;
    case 'M':
      if (px::StartsWithNoCase(p, left, "MP2T")) found |= kWordMp2t;
      break;
    case 'H':
      if (px::StartsWithNoCase(p, left, "H2221")) found |= kWordH2221;
      break;
    case 'D':
      if (px::StartsWithNoCase(p, left, "DVBC")) found |= kWordDvbc;
      break;
    default:
      break;
    }
  }
  return found;
}

// False for a field that cannot answer rtpmap or any codec configuration
// parameter, so that NoteConfigParams would find nothing: no pairs, or one
// pair whose name is a prefix of none of their names. Most a= lines are of
// that kind (candidate, control, rtcp-fb, ssrc, sendrecv, ...). An empty
// name answers every query.
inline bool MayAnswerConfigParams(const CSdpMediaAttributeField& field) {
  const px::SdpPairList& pairs = field.Pairs();
  if (pairs.size() != 1) return !pairs.empty();
  const px::SdpPair& pair = pairs[0];
  if (pair.nameLen == 0) return true;
  // Letters compared with bit 5 set: 'R' and 'r' alike, and no other byte.
  switch (pair.name[0] | 0x20) {
  case 'r': // rtpmap
  case 'c': // config
    return pair.nameLen <= 6;
  case 's': // sprop-vps ... sprop-scalability-info
    return pair.nameLen <= 22 && (pair.nameLen == 1 || (pair.name[1] | 0x20) == 'p');
  default:
    return false;
  }
}

// Replaces *member by a copy of the n bytes at text, in arena when the parse
// has one (the member's earlier text, from the same parse, is then in it as
// well); false (member kept) when the copy cannot be allocated.
bool ReplaceCopy(const px::SdpAllocHooks& hooks, px::SdpArena* arena, char** member,
                 const char* text, size_t n) {
  char* copy = px::CopyText(arena, hooks, text, n);
  if (!copy) return false;
  if (!arena) hooks.Free(*member);
  *member = copy;
  return true;
}

} // namespace

CSdpMediaDescriptor::CSdpMediaDescriptor(px::SdpResourceCallback getRc)
    : CSdpMediaDescriptor(px::ResolveAllocHooks(getRc)) {}

CSdpMediaDescriptor::CSdpMediaDescriptor(const px::SdpAllocHooks& hooks, px::SdpArena* arena)
    : px::SdpAllocHooks(hooks), m_formats(px::SdpAllocator<int32_t>(hooks, arena)),
      m_bandwidths(px::SdpAllocator<CSdpBandwidthField*>(hooks, arena)),
      m_rtpMaps(px::SdpAllocator<CRtpMapDescriptor*>(hooks, arena)),
      m_attributes(px::SdpAllocator<CSdpMediaAttributeField*>(hooks, arena)) {}

CSdpMediaDescriptor::~CSdpMediaDescriptor() {
  px::DestroyObject(m_connection);
  m_connection = nullptr;
  px::DestroyObject(m_key);
  m_key = nullptr;
  if (!m_textsShared) {
    Free(m_protocolText);
    Free(m_mediaName);
    Free(m_information);
  }
  FreeParsed(m_codecConfig);
  m_protocolText = m_mediaName = m_information = nullptr;
  m_codecConfig = nullptr;
  for (CSdpBandwidthField* field : m_bandwidths)
    px::DestroyObject(field);
  // The attribute fields and rtpmap entries of a section parsed in its
  // document's arena own nothing outside it (a field's pairs are in its own
  // tail, an entry holds numbers only) and nothing changes them after the
  // parse: their destructors would free nothing, so the arena takes them
  // back with the rest. These are most of a section's objects.
  if (!m_textsShared) {
    for (CSdpMediaAttributeField* field : m_attributes)
      px::DestroyObject(field);
    for (CRtpMapDescriptor* entry : m_rtpMaps)
      px::DestroyObject(entry);
  }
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
  CSdpMediaDescriptor* section = px::CreateObjectIn<CSdpMediaDescriptor>(arena, hooks, arena);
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

void* CSdpMediaDescriptor::AllocParsed(size_t bytes) {
  return m_parseArena ? m_parseArena->Allocate(bytes) : Alloc(bytes);
}

void CSdpMediaDescriptor::FreeParsed(void* block) {
  if (!m_textsShared) Free(block);
}

int32_t CSdpMediaDescriptor::ParseSection(char** pos, uint32_t* bytesLeft, const char** nulHint) {
  if (!pos || !*pos || !bytesLeft || *bytesLeft == 0) return px::kSdpMissingInput;

  int32_t result = ParseMediaLine(pos, bytesLeft);

  // Line loop: up to the next m= or v= line or the end of the text.
  while (result == px::kSdpOk) {
    char* p = *pos;
    uint32_t n = *bytesLeft;
    // A line parser leaves the cursor on the CR of a CRLF; stepping over the
    // pair here does what the loop would do with it as a line of its own.
    if (n >= 2 && p[0] == '\r' && p[1] == '\n') {
      p += 2;
      n -= 2;
    }
    while (n && (*p == '\t' || *p == '\n' || *p == ' ')) {
      ++p;
      --n;
    }
    *pos = p;
    *bytesLeft = n;
    if (n == 0) break;
    const char* line = *pos;
    const char type = *bytesLeft >= 2 && line[1] == '=' ? px::AsciiLower(line[0]) : '\0';
    if (type == 'v' || type == 'm') break; // the next section or description
    int32_t handled = 0;                   // 0: not a line of the section
    switch (type) {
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
    case 'a':
      handled = ParseAttributeLine(pos, bytesLeft);
      break;
    default:
      break;
    }
    if (handled == px::kSdpMissingInput) {
      result = px::kSdpMissingInput;
      break;
    }
    // Other lines (session-level types, unknown types, a line that begins
    // with CR) are skipped to their line feed. So is the rest of a handled
    // line whose parser did not move: the loop must always make progress.
    if (handled == 0 || *pos == line) {
      px::Advance(pos, bytesLeft, static_cast<uint32_t>(px::FindFirstOf<'\n'>(*pos, *bytesLeft)));
    }
  }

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
  // them once the section is parsed.
  for (const char*& param : m_configParams)
    param = nullptr;
  m_configOpen = kConfigParamsAll & ~(1u << kParamRtpmap);
  m_parsed = result == px::kSdpOk;
  return result;
}

int32_t CSdpMediaDescriptor::ParseMediaLine(char** pos, uint32_t* bytesLeft) {
  px::SkipPastEquals(pos, bytesLeft);
  bool lineEnded = false;

  // Media: the names match by prefix over their own length ("videos" is
  // video); an unknown token keeps SDP_MEDIA_CONTROL.
  const MediaLineField media = ReadMediaLineField(pos, bytesLeft, false, &lineEnded);
  if (!ReplaceCopy(*this, m_parseArena, &m_mediaName, media.text, media.len))
    return px::kSdpMissingInput;
  static const struct {
    const char* name;
    size_t len;
    int32_t code;
  } kMediaNames[] = {{"video", 5, 1}, {"audio", 5, 0},   {"application", 11, 2},
                     {"data", 4, 3},  {"control", 7, 4}, {"image", 5, 5}};
  for (const auto& entry : kMediaNames) {
    if (px::StartsWithNoCase(media.text, media.len, entry.name, entry.len)) {
      m_mediaType = entry.code;
      break;
    }
  }

  const MediaLineField port = ReadMediaLineField(pos, bytesLeft, true, &lineEnded);
  m_port = px::ParseDecimal32(port.text, port.len);
  if (port.stop == '/') {
    const MediaLineField numPorts = ReadMediaLineField(pos, bytesLeft, false, &lineEnded);
    m_numPorts = px::ParseDecimal32(numPorts.text, numPorts.len);
  }

  const MediaLineField proto = ReadMediaLineField(pos, bytesLeft, false, &lineEnded);
  if (!ReplaceCopy(*this, m_parseArena, &m_protocolText, proto.text, proto.len))
    return px::kSdpMissingInput;
  SetProtocolCodes(proto.text, proto.len);

  // Formats: the rest of the line, one number per field. An empty field (two
  // separators in a row, or one before the line end) adds nothing: a phantom
  // format 0 would read as PCMU.
  if (!lineEnded) px::ReserveFirst(m_formats, CountFormats(*pos, *bytesLeft));
  while (!lineEnded && *bytesLeft) {
    const MediaLineField format = ReadMediaLineField(pos, bytesLeft, false, &lineEnded);
    if (format.len == 0) continue;
    if (!px::TryAppend(m_formats, px::ParseDecimal32(format.text, format.len))) {
      return px::kSdpMissingInput;
    }
  }
  return px::kSdpOk;
}

void CSdpMediaDescriptor::SetProtocolCodes(const char* text, size_t len) {
  const uint32_t words = FindProtocolWords(text, len);
  // The lower transport is the network transport under the protocol (TCP in
  // RTP/AVP/TCP); a protocol that names none is taken to run over UDP.
  if (words & kWordTcp) {
    m_lowerTransport = 1;
  } else if (words & kWordUdp) {
    m_lowerTransport = 0;
  } else if (words & kWordAal5Pvc) {
    m_lowerTransport = 2;
  } else if (words & kWordAal5Svc) {
    m_lowerTransport = 3;
  } else if (words & kWordAsi) {
    m_lowerTransport = 4;
  } else if (words & kWordQam) {
    m_lowerTransport = 5;
  } else {
    m_lowerTransport = 0;
  }

  if (words & kWordRtp) {
    m_transport = 0;
  } else if (words & kWordRtcp) {
    m_transport = 3;
  } else if (words & kWordMp2t) {
    m_transport = 4;
  } else if (words & kWordRaw) {
    m_transport = 5;
  } else if (m_lowerTransport == 1) {
    m_transport = 2; // bare TCP
  } else if (m_lowerTransport == 0) {
    m_transport = 1; // bare UDP
  } else {
    m_transport = 65535;
  }

  if (words & kWordAvp) {
    m_profile = 0;
  } else if (words & kWordH2221) {
    m_profile = 1;
  } else if (words & kWordRaw) {
    m_profile = 2;
  } else if (words & kWordDvbc) {
    m_profile = 3;
  } else {
    m_profile = 65535;
  }
}

int32_t CSdpMediaDescriptor::ParseInformation(char** pos, uint32_t* bytesLeft) {
  if (CSdpFieldBase::CheckCursor(pos, bytesLeft) != px::kSdpOk) return px::kSdpMissingInput;
  px::SkipPastEquals(pos, bytesLeft);
  const char* value = *pos;
  uint32_t n = 0;
  while (n < *bytesLeft && !IsLineEnd(value[n]))
    ++n;
  if (!ReplaceCopy(*this, m_parseArena, &m_information, value, n)) return px::kSdpMissingInput;
  px::Advance(pos, bytesLeft, n < *bytesLeft ? n + 1 : n); // the CR or LF too
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::ParseConnectionLine(char** pos, uint32_t* bytesLeft) {
  CSdpConnectionField* field = CSdpConnectionField::Create(*this, pos, bytesLeft, m_parseArena);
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
  CSdpMediaAttributeField* field =
      CSdpMediaAttributeField::Create(*this, pos, bytesLeft, m_parseArena);
  if (!field) return px::kSdpMissingInput;
  if (!px::TryAppendReserving(m_attributes, field, kFirstAttributeRoom)) {
    px::DestroyObject(field);
    return px::kSdpMissingInput;
  }
  // The rtpmap entries come in the order of their fields, one per field that
  // holds an rtpmap value.
  const char* rtpmap = MayAnswerConfigParams(*field) ? NoteConfigParams(field) : nullptr;
  if (rtpmap && !AddRtpMap(rtpmap)) return px::kSdpMissingInput;
  return ConfigMayChange() ? ExtractCodecConfig() : px::kSdpOk;
}

bool CSdpMediaDescriptor::AddRtpMap(const char* value) {
  // Made in two steps so that running out of storage (the section fails
  // whole) is told apart from a value that is no rtpmap (no entry).
  CRtpMapDescriptor* entry = px::CreateObjectIn<CRtpMapDescriptor>(m_parseArena, *this);
  if (!entry) return false;
  if (entry->Parse(value, static_cast<uint32_t>(std::strlen(value))) != px::kSdpOk) {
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
  return true;
}
