// CSdpMediaDescriptor: the m= line of a section.
//
//   m=<media> <port>[/<number of ports>] <proto> <fmt> ...
//
// The line is read in one pass with the cursor held in locals; numbers that
// begin with a digit are converted as they are scanned, and the protocol's
// words are found by an automaton built at compile time.
#include "media/media_descriptor.h"

#include "parse/sdp_cursor.h"
#include "parse/sdp_results.h"
#include "parse/text_util.h"

#include <cstring>

namespace {

inline bool IsFieldSeparator(char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The formats read ahead to size the list at once.
constexpr size_t kFormatRoomMax = 32;

// The m= line's cursor while its fields are read: copies of the caller's
// position and count, so that the whole line is read with both in registers
// and written back once.
struct MediaLineCursor {
  char* p;
  uint32_t left;
  bool lineEnded; // every field after the line end is empty

  void Store(char** pos, uint32_t* bytesLeft) const {
    *pos = p;
    *bytesLeft = left;
  }
};

// One field of the m= line, read from the cursor. It ends at a separator
// (for the port also at '/'), which is consumed; at a CR or LF, which is
// consumed and ends the whole line; or at the end of the text.
struct MediaLineField {
  const char* text = nullptr;
  size_t len = 0;
  char stop = '\0'; // the separator consumed, '\n' for a line end, '\0' at the end
};

template <bool kSlashEnds> inline uint32_t FindMediaLineStop(const char* p, uint32_t n) {
  return static_cast<uint32_t>(kSlashEnds ? px::FindFirstOf<' ', '\t', '\r', '\n', '/'>(p, n)
                                          : px::FindFirstOf<' ', '\t', '\r', '\n'>(p, n));
}

// Ends the field at the cursor after n bytes and steps over it and its stop.
inline void EndMediaLineField(MediaLineCursor& line, MediaLineField& field, uint32_t n) {
  field.len = n;
  if (n < line.left) {
    const char c = line.p[n];
    if (IsLineEnd(c)) {
      field.stop = '\n';
      line.lineEnded = true;
    } else {
      field.stop = c;
    }
    ++n;
  }
  line.p += n;
  line.left -= n;
}

template <bool kSlashEnds = false> inline MediaLineField ReadMediaLineField(MediaLineCursor& line) {
  MediaLineField field;
  field.text = line.p;
  if (line.lineEnded) return field;
  EndMediaLineField(line, field, FindMediaLineStop<kSlashEnds>(line.p, line.left));
  return field;
}

// A field read as px::ParseDecimal32 reads it. A field that begins with a
// digit is converted while its end is looked for: of such a field the
// conversion takes the leading digits, saturated at the int32_t limit, and
// nothing else (its white space and sign handling only matter before the
// first digit). Any other field goes to the conversion itself.
template <bool kSlashEnds = false>
inline int32_t ReadMediaLineNumber(MediaLineCursor& line, MediaLineField* field) {
  field->text = line.p;
  if (line.lineEnded) return 0; // an empty field
  const char* p = line.p;
  const uint32_t left = line.left;
  uint32_t digits = 0;
  uint32_t n = static_cast<uint32_t>(px::ReadSaturatedDigits(p, 0, left, &digits));
  int32_t value = static_cast<int32_t>(digits);
  field->len = n;
  if (n < left) {
    const char c = p[n];
    if (IsFieldSeparator(c) || (kSlashEnds && c == '/')) {
      field->stop = c;
    } else if (IsLineEnd(c)) {
      field->stop = '\n';
      line.lineEnded = true;
    } else {
      // The field goes on past its digits, or has none.
      const bool leadingDigit = n != 0;
      n += FindMediaLineStop<kSlashEnds>(p + n, left - n);
      if (!leadingDigit) value = px::ParseDecimal32(p, n);
      EndMediaLineField(line, *field, n);
      return value;
    }
    ++n;
  }
  line.p += n;
  line.left -= n;
  return value;
}

inline uint32_t LoadFour(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// StartsWithNoCase for a word of lower-case letters only: with bit 0x20 set,
// a byte equals such a letter exactly when it is that letter in either case,
// so the text is compared four bytes at a time.
template <size_t N>
inline bool StartsWithLetters(const char* text, size_t len, const char (&word)[N]) {
  constexpr size_t kLen = N - 1;
  if (len < kLen) return false;
  size_t i = 0;
  for (; i + 4 <= kLen; i += 4) {
    if ((LoadFour(text + i) | 0x20202020u) != LoadFour(word + i)) return false;
  }
  for (; i < kLen; ++i) {
    if ((text[i] | 0x20) != word[i]) return false;
  }
  return true;
}

// The media type that a media field names by prefix (see ParseMediaLine);
// -1 for none. The names begin with different letters but for audio and
// application, which differ in the second.
int32_t MediaTypeOf(const char* text, size_t len) {
  if (len == 0) return -1;
  switch (text[0] | 0x20) {
  case 'v':
    return StartsWithLetters(text, len, "video") ? 1 : -1;
  case 'a':
    if (StartsWithLetters(text, len, "audio")) return 0;
    return StartsWithLetters(text, len, "application") ? 2 : -1;
  case 'd':
    return StartsWithLetters(text, len, "data") ? 3 : -1;
  case 'c':
    return StartsWithLetters(text, len, "control") ? 4 : -1;
  case 'i':
    return StartsWithLetters(text, len, "image") ? 5 : -1;
  default:
    return -1;
  }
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

// The words in the order of their bits.
constexpr const char* kProtocolWordText[] = {"TCP", "UDP",   "AAL5-PVC", "AAL5-SVC", "ASI",
                                             "QAM", "RTP",   "RTCP",     "MP2T",     "RAW",
                                             "AVP", "H2221", "DVBC"};
constexpr size_t kProtocolWordCount = sizeof(kProtocolWordText) / sizeof(kProtocolWordText[0]);
static_assert(kWordDvbc == 1u << (kProtocolWordCount - 1), "a text for every word");

// The words are found by an automaton that reads the token once, a byte per
// step, whatever the words' overlaps (a state is the longest word prefix the
// text read so far ends with; Aho and Corasick). Bytes are read through
// classes: one per character the words use, both cases of a letter sharing
// one, one for NUL, which leads to a state that never leaves or finds
// anything, and one for every other byte.
constexpr size_t kClassOther = 0;
constexpr size_t kClassNul = 1;

constexpr size_t CountProtocolClasses() {
  bool seen[256] = {};
  size_t count = 2;
  for (const char* word : kProtocolWordText) {
    for (const char* p = word; *p; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (!seen[c]) ++count;
      seen[c] = true;
    }
  }
  return count;
}

constexpr size_t CountPrefixStates() {
  // Every distinct non-empty prefix is a state; words share prefixes.
  size_t count = 1; // the empty prefix
  for (size_t w = 0; w < kProtocolWordCount; ++w) {
    for (size_t len = 1; kProtocolWordText[w][len - 1] != '\0'; ++len) {
      bool earlier = false;
      for (size_t v = 0; v < w && !earlier; ++v) {
        size_t k = 0;
        while (k < len && kProtocolWordText[v][k] == kProtocolWordText[w][k])
          ++k;
        earlier = k == len;
      }
      if (!earlier) ++count;
    }
  }
  return count;
}

constexpr size_t kProtocolClasses = CountProtocolClasses();
constexpr size_t kProtocolStates = CountPrefixStates() + 1; // and the state after a NUL
constexpr size_t kStateRoot = 0;
constexpr size_t kStateNul = kProtocolStates - 1;

struct ProtocolAutomaton {
  uint8_t classOf[256];
  uint8_t next[kProtocolStates][kProtocolClasses];
  uint32_t found[kProtocolStates]; // the words that end where this state is reached
};

constexpr ProtocolAutomaton BuildProtocolAutomaton() {
  ProtocolAutomaton a{};
  size_t classes = 2;
  for (const char* word : kProtocolWordText) {
    for (const char* p = word; *p; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (a.classOf[c] != 0) continue;
      a.classOf[c] = static_cast<uint8_t>(classes);
      const unsigned char lower = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      a.classOf[lower] = static_cast<uint8_t>(classes);
      ++classes;
    }
  }
  a.classOf[0] = kClassNul;

  // The prefix tree; 0 marks a missing edge (no edge leads back to the root).
  uint8_t child[kProtocolStates][kProtocolClasses] = {};
  size_t states = 1;
  for (size_t w = 0; w < kProtocolWordCount; ++w) {
    size_t s = kStateRoot;
    for (const char* p = kProtocolWordText[w]; *p; ++p) {
      const size_t c = a.classOf[static_cast<unsigned char>(*p)];
      if (child[s][c] == 0) child[s][c] = static_cast<uint8_t>(states++);
      s = child[s][c];
    }
    a.found[s] |= 1u << w;
  }

  // Breadth first, so that a state's fallback (the longest proper suffix
  // that is a prefix too) is complete before the state itself.
  size_t fallback[kProtocolStates] = {};
  size_t queue[kProtocolStates] = {};
  size_t head = 0, tail = 0;
  for (size_t c = 0; c < kProtocolClasses; ++c) {
    const size_t t = child[kStateRoot][c];
    a.next[kStateRoot][c] = static_cast<uint8_t>(t);
    if (t != 0) queue[tail++] = t; // fallback: the root
  }
  while (head < tail) {
    const size_t s = queue[head++];
    a.found[s] |= a.found[fallback[s]];
    for (size_t c = 0; c < kProtocolClasses; ++c) {
      const size_t t = child[s][c];
      if (t != 0) {
        fallback[t] = a.next[fallback[s]][c];
        a.next[s][c] = static_cast<uint8_t>(t);
        queue[tail++] = t;
      } else {
        a.next[s][c] = a.next[fallback[s]][c];
      }
    }
  }
  // A NUL ends the text: from every state to the one that stays put.
  for (size_t s = 0; s < kProtocolStates; ++s)
    a.next[s][kClassNul] = static_cast<uint8_t>(kStateNul);
  for (size_t c = 0; c < kProtocolClasses; ++c)
    a.next[kStateNul][c] = static_cast<uint8_t>(kStateNul);
  a.found[kStateNul] = 0;
  return a;
}

static_assert(kProtocolStates <= 256, "a state fits in a byte");
constexpr ProtocolAutomaton kProtocolAutomaton = BuildProtocolAutomaton();
static_assert(kProtocolAutomaton.classOf[static_cast<unsigned char>('x')] == kClassOther,
              "a byte no word holds is in the other class");

// Which of the protocol words occur anywhere in the first n bytes of text
// (case ignored), which end early at a NUL: the protocol token is searched as
// the C string it is copied into.
constexpr uint32_t FindProtocolWords(const char* text, size_t n) {
  const ProtocolAutomaton& a = kProtocolAutomaton;
  size_t state = kStateRoot;
  uint32_t found = 0;
  for (size_t i = 0; i < n; ++i) {
    state = a.next[state][a.classOf[static_cast<unsigned char>(text[i])]];
    found |= a.found[state];
  }
  return found;
}

constexpr bool FindsEveryWord() {
  for (size_t w = 0; w < kProtocolWordCount; ++w) {
    size_t len = 0;
    while (kProtocolWordText[w][len] != '\0')
      ++len;
    if ((FindProtocolWords(kProtocolWordText[w], len) & (1u << w)) == 0) return false;
  }
  return FindProtocolWords("rtp/avp/tcp", 11) == (kWordRtp | kWordAvp | kWordTcp) &&
         FindProtocolWords("RTCP", 4) == (kWordRtcp | kWordTcp) &&
         FindProtocolWords("AAL5-AAL5-SVC", 13) == kWordAal5Svc &&
         FindProtocolWords("UDP\0TCP", 7) == kWordUdp && FindProtocolWords("H222", 4) == 0;
}
static_assert(FindsEveryWord(), "the automaton finds the words");

} // namespace

int32_t CSdpMediaDescriptor::ParseMediaLine(char** pos, uint32_t* bytesLeft) {
  px::SkipPastEquals(pos, bytesLeft);
  MediaLineCursor line{*pos, *bytesLeft, false};

  // Media: the names match by prefix over their own length ("videos" is
  // video); an unknown token keeps SDP_MEDIA_CONTROL.
  const MediaLineField media = ReadMediaLineField(line);
  if (!ReplaceParsedText(&m_mediaName, media.text, media.len)) {
    line.Store(pos, bytesLeft);
    return px::kSdpMissingInput;
  }
  const int32_t mediaType = MediaTypeOf(media.text, media.len);
  if (mediaType >= 0) m_mediaType = mediaType;

  MediaLineField port;
  m_port = ReadMediaLineNumber<true>(line, &port);
  if (port.stop == '/') {
    MediaLineField numPorts;
    m_numPorts = ReadMediaLineNumber(line, &numPorts);
  }

  const MediaLineField proto = ReadMediaLineField(line);
  if (!ReplaceParsedText(&m_protocolText, proto.text, proto.len)) {
    line.Store(pos, bytesLeft);
    return px::kSdpMissingInput;
  }
  SetProtocolCodes(proto.text, proto.len);

  // Formats: the rest of the line, one number per field. An empty field (two
  // separators in a row, or one before the line end) adds nothing: a phantom
  // format 0 would read as PCMU. The first kFormatRoomMax are read ahead, so
  // that the list is first given room for as many as there are (up to that
  // bound) without a pass of its own; where each ended is kept, so that a
  // failed append leaves the cursor where reading one at a time would.
  if (!line.lineEnded) {
    int32_t ahead[kFormatRoomMax];
    uint32_t aheadEnd[kFormatRoomMax]; // the count left after each
    size_t count = 0;
    while (!line.lineEnded && line.left && count < kFormatRoomMax) {
      MediaLineField format;
      const int32_t value = ReadMediaLineNumber(line, &format);
      if (format.len == 0) continue;
      ahead[count] = value;
      aheadEnd[count] = line.left;
      ++count;
    }
    px::ReserveFirst(m_formats, count);
    for (size_t i = 0; i < count; ++i) {
      if (!px::TryAppend(m_formats, ahead[i])) {
        line.p -= aheadEnd[i] - line.left;
        line.left = aheadEnd[i];
        line.Store(pos, bytesLeft);
        return px::kSdpMissingInput;
      }
    }
  }
  while (!line.lineEnded && line.left) {
    MediaLineField format;
    const int32_t value = ReadMediaLineNumber(line, &format);
    if (format.len == 0) continue;
    if (!px::TryAppend(m_formats, value)) {
      line.Store(pos, bytesLeft);
      return px::kSdpMissingInput;
    }
  }
  line.Store(pos, bytesLeft);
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
