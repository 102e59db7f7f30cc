// CSdpMediaDescriptor: the m= line of a section.
//
//   m=<media> <port>[/<number of ports>] <proto> <fmt> ...
//
// The line is read in one pass with the cursor held in locals; numbers that
// begin with a digit are converted as they are scanned, the common protocol
// tokens are known with their codes, and the words of any other protocol are
// found by an automaton built at compile time.
#include "media/media_descriptor.h"

#include "scan/byte_scan.h"
#include "scan/sdp_cursor.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"
#include "scan/parse_report.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

inline bool IsFieldSeparator(char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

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
// consumed and ends the whole line; or at the end of the text. Only the
// numbers' fields end at '/'.
struct MediaLineField {
  const char* text = nullptr;
  size_t len = 0;
  char stop = '\0'; // the separator consumed, '\n' for a line end, '\0' at the end
};

template <bool kSlashEnds> inline uint32_t FindMediaLineStop(const char* p, uint32_t n) {
  return static_cast<uint32_t>(kSlashEnds ? px::FindFirstOf<' ', '\t', '\r', '\n', '/'>(p, n)
                                          : px::FindFirstOf<' ', '\t', '\r', '\n'>(p, n));
}

// FindMediaLineStop for a field that takes no '/', kept out of line: the
// search below falls back to it only where it cannot be sure.
[[gnu::noinline]] uint32_t FindFieldStopGeneral(const char* p, uint32_t n) {
  return FindMediaLineStop<false>(p, n);
}

// FindMediaLineStop<false> for the media and protocol fields, which are
// short: the stops are all bytes up to 0x20, so the first such byte among
// the first sixteen is found with one compare, and when it is a stop it is
// the first stop. Past them, after some other such byte (a NUL, a control
// byte), and in a text of fewer bytes, the full search finds it.
inline uint32_t FindFieldStop(const char* p, uint32_t n) {
  if (n >= 16) {
    const unsigned mask = px::ByteBlock::Load(p).Range<'\0', ' '>();
    if (mask == 0) return 16 + FindFieldStopGeneral(p + 16, n - 16); // no stop among them
    const uint32_t at = px::LowestBit(mask);
    constexpr uint64_t kStops = (1ull << ' ') | (1ull << '\t') | (1ull << '\r') | (1ull << '\n');
    if ((kStops >> static_cast<unsigned char>(p[at])) & 1u) return at;
  }
  return FindFieldStopGeneral(p, n);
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

// Senders that pad their columns write two blanks or more between fields
// ("m=video  0 RTP/AVP 96"). Read as one separator, the fields stay what
// they are; read as empty fields between blanks, the port would be 0 and the
// protocol the port's digits. So a run is one separator, in every mode. (The
// number of ports after '/' is the field that follows it, empty or not.)
// Steps over a run of blanks at the cursor, if any; the first run of a line
// is warned of (*warned tells).
inline void SkipExtraBlanks(MediaLineCursor& line, bool* warned) {
  if (line.lineEnded || !line.left || !IsFieldSeparator(*line.p)) return;
  if (!*warned) px::ReportWarning(line.p, "m=: more than one blank between fields");
  *warned = true;
  while (line.left && IsFieldSeparator(*line.p)) {
    ++line.p;
    --line.left;
  }
}

// A field that a blank or TAB ended before it held anything: the line has a
// run of blanks there (or begins with one).
inline bool EmptyBeforeBlank(const MediaLineField& field) {
  return field.len == 0 && IsFieldSeparator(field.stop);
}

inline MediaLineField ReadMediaLineField(MediaLineCursor& line) {
  MediaLineField field;
  field.text = line.p;
  if (line.lineEnded) return field;
  EndMediaLineField(line, field, FindFieldStop(line.p, line.left));
  return field;
}

// What the conversion of a number field gave, and the bytes it took: the
// field and its stop.
struct MediaLineNumber {
  int32_t value;
  uint32_t len;  // the field's length
  uint32_t step; // the field and its stop
  char stop;     // as MediaLineField::stop
};

// The general conversion of the number field at p (left bytes, at least
// one), kept out of line: most fields take the path in ReadMediaLineNumber.
template <bool kSlashEnds>
[[gnu::noinline]] MediaLineNumber ReadMediaLineNumberGeneral(const char* p, uint32_t left) {
  uint32_t digits = 0;
  uint32_t n = static_cast<uint32_t>(px::ReadSaturatedDigits(p, 0, left, &digits));
  MediaLineNumber number{static_cast<int32_t>(digits), n, n, '\0'};
  if (n < left) {
    char c = p[n];
    if (!IsFieldSeparator(c) && !(kSlashEnds && c == '/') && !IsLineEnd(c)) {
      // The field goes on past its digits, or has none.
      const bool leadingDigit = n != 0;
      n += FindMediaLineStop<kSlashEnds>(p + n, left - n);
      if (!leadingDigit) number.value = px::ParseDecimal32(p, n);
      number.len = n;
      number.step = n;
      if (n == left) return number;
      c = p[n];
    }
    number.stop = IsLineEnd(c) ? '\n' : c;
    number.step = n + 1;
  }
  return number;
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
  // Ports and payload types are short: where four or eight bytes are there
  // to read, a number of one to three or seven digits and its stop are found
  // without a loop. (Seven digits never reach the saturation bound.) Anything
  // else - no digit, eight or more, a stop other than a blank or a line end -
  // takes the general path.
  if (left >= 4) {
    uint32_t nibbles;
    const unsigned k = px::LeadingDigitsOf4(px::LoadLittle32(p), &nibbles);
    if (k - 1 < 3) {
      const char c = p[k];
      const bool blank = IsFieldSeparator(c) || (kSlashEnds && c == '/');
      if (blank || IsLineEnd(c)) {
        field->len = k;
        field->stop = blank ? c : '\n';
        line.lineEnded = !blank;
        line.p += k + 1;
        line.left -= k + 1;
        return static_cast<int32_t>(px::FourDigitsValue(nibbles << (8 * (4 - k))));
      }
    }
  }
  if (left >= 8) {
    uint64_t nibbles;
    const unsigned k = px::LeadingDigitsOf8(px::LoadLittle64(p), &nibbles);
    if (k - 1 < 7) {
      const char c = p[k];
      const bool blank = IsFieldSeparator(c) || (kSlashEnds && c == '/');
      if (blank || IsLineEnd(c)) {
        field->len = k;
        field->stop = blank ? c : '\n';
        line.lineEnded = !blank;
        line.p += k + 1;
        line.left -= k + 1;
        return static_cast<int32_t>(px::EightDigitsValue(nibbles << (8 * (8 - k))));
      }
    }
  }
  if (left == 0) {
    field->len = 0;
    return 0;
  }
  const MediaLineNumber number = ReadMediaLineNumberGeneral<kSlashEnds>(p, left);
  field->len = number.len;
  field->stop = number.stop;
  line.lineEnded = number.stop == '\n';
  line.p += number.step;
  line.left -= number.step;
  return number.value;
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
[[gnu::always_inline]] inline int32_t MediaTypeOf(const char* text, size_t len) {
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

// The codes that the protocol words give: the lower transport is the network
// transport under the protocol (TCP in RTP/AVP/TCP); a protocol that names
// none is taken to run over UDP.
struct ProtocolCodes {
  int32_t lower;
  int32_t transport;
  int32_t profile;
};

constexpr ProtocolCodes CodesOfWords(uint32_t words) {
  ProtocolCodes codes{0, 0, 0};
  if (words & kWordTcp) {
    codes.lower = 1;
  } else if (words & kWordUdp) {
    codes.lower = 0;
  } else if (words & kWordAal5Pvc) {
    codes.lower = 2;
  } else if (words & kWordAal5Svc) {
    codes.lower = 3;
  } else if (words & kWordAsi) {
    codes.lower = 4;
  } else if (words & kWordQam) {
    codes.lower = 5;
  } else {
    codes.lower = 0;
  }

  if (words & kWordRtp) {
    codes.transport = 0;
  } else if (words & kWordRtcp) {
    codes.transport = 3;
  } else if (words & kWordMp2t) {
    codes.transport = 4;
  } else if (words & kWordRaw) {
    codes.transport = 5;
  } else if (codes.lower == 1) {
    codes.transport = 2; // bare TCP
  } else if (codes.lower == 0) {
    codes.transport = 1; // bare UDP
  } else {
    codes.transport = 65535;
  }

  if (words & kWordAvp) {
    codes.profile = 0;
  } else if (words & kWordH2221) {
    codes.profile = 1;
  } else if (words & kWordRaw) {
    codes.profile = 2;
  } else if (words & kWordDvbc) {
    codes.profile = 3;
  } else {
    codes.profile = 65535;
  }
  return codes;
}

// A protocol token that most descriptions use, with its codes worked out at
// compile time by the automaton, so that such a token is only compared.
struct KnownProtocol {
  const char* text;
  size_t len;
  ProtocolCodes codes;
};

constexpr KnownProtocol MakeKnownProtocol(const char* text) {
  size_t len = 0;
  while (text[len] != '\0')
    ++len;
  return KnownProtocol{text, len, CodesOfWords(FindProtocolWords(text, len))};
}

constexpr KnownProtocol kRtpAvp = MakeKnownProtocol("RTP/AVP");
constexpr KnownProtocol kRtpAvpf = MakeKnownProtocol("RTP/AVPF");
constexpr KnownProtocol kRtpSavp = MakeKnownProtocol("RTP/SAVP");
constexpr KnownProtocol kRtpSavpf = MakeKnownProtocol("RTP/SAVPF");
constexpr KnownProtocol kDtlsSctp = MakeKnownProtocol("DTLS/SCTP");
constexpr KnownProtocol kRtpAvpTcp = MakeKnownProtocol("RTP/AVP/TCP");
constexpr KnownProtocol kUdpDtlsSctp = MakeKnownProtocol("UDP/DTLS/SCTP");
constexpr KnownProtocol kTcpDtlsSctp = MakeKnownProtocol("TCP/DTLS/SCTP");
constexpr KnownProtocol kUdpTlsRtpSavp = MakeKnownProtocol("UDP/TLS/RTP/SAVP");
constexpr KnownProtocol kUdpTlsRtpSavpf = MakeKnownProtocol("UDP/TLS/RTP/SAVPF");
constexpr KnownProtocol kTcpTlsRtpSavpf = MakeKnownProtocol("TCP/TLS/RTP/SAVPF");

static_assert(kRtpAvp.codes.lower == 0 && kRtpAvp.codes.transport == 0 &&
                  kRtpAvp.codes.profile == 0 && kRtpAvpTcp.codes.lower == 1 &&
                  kDtlsSctp.codes.transport == 1 && kDtlsSctp.codes.profile == 65535,
              "the known tokens' codes");

inline uint64_t LoadEight(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// True when the K.len bytes at text are K's token, byte for byte: compared
// eight or four bytes at a time, the last move overlapping the one before.
template <const KnownProtocol& K> inline bool IsKnownProtocol(const char* text) {
  static_assert(K.len >= 4, "a token of at least four bytes");
  uint64_t diff = 0;
  if constexpr (K.len >= 8) {
    for (size_t at = 0; at + 8 < K.len; at += 8)
      diff |= LoadEight(text + at) ^ LoadEight(K.text + at);
    diff |= LoadEight(text + K.len - 8) ^ LoadEight(K.text + K.len - 8);
  } else {
    diff = (LoadFour(text) ^ LoadFour(K.text)) |
           (LoadFour(text + K.len - 4) ^ LoadFour(K.text + K.len - 4));
  }
  return diff == 0;
}

// The codes of a known token (letter case included), or null.
inline const ProtocolCodes* KnownProtocolCodes(const char* text, size_t len) {
  switch (len) {
  case 7:
    return IsKnownProtocol<kRtpAvp>(text) ? &kRtpAvp.codes : nullptr;
  case 8:
    if (IsKnownProtocol<kRtpAvpf>(text)) return &kRtpAvpf.codes;
    return IsKnownProtocol<kRtpSavp>(text) ? &kRtpSavp.codes : nullptr;
  case 9:
    if (IsKnownProtocol<kRtpSavpf>(text)) return &kRtpSavpf.codes;
    return IsKnownProtocol<kDtlsSctp>(text) ? &kDtlsSctp.codes : nullptr;
  case 11:
    return IsKnownProtocol<kRtpAvpTcp>(text) ? &kRtpAvpTcp.codes : nullptr;
  case 13:
    if (IsKnownProtocol<kUdpDtlsSctp>(text)) return &kUdpDtlsSctp.codes;
    return IsKnownProtocol<kTcpDtlsSctp>(text) ? &kTcpDtlsSctp.codes : nullptr;
  case 16:
    return IsKnownProtocol<kUdpTlsRtpSavp>(text) ? &kUdpTlsRtpSavp.codes : nullptr;
  case 17:
    if (IsKnownProtocol<kUdpTlsRtpSavpf>(text)) return &kUdpTlsRtpSavpf.codes;
    return IsKnownProtocol<kTcpTlsRtpSavpf>(text) ? &kTcpTlsRtpSavpf.codes : nullptr;
  default:
    return nullptr;
  }
}

} // namespace

template <bool kPadded>
int32_t CSdpMediaDescriptor::ReadMediaLineFields(char** pos, uint32_t* bytesLeft) {
  MediaLineCursor line{*pos, *bytesLeft, false};
  bool warned = false;
  const auto skipBlanks = [&] {
    if constexpr (kPadded) SkipExtraBlanks(line, &warned);
  };

  // The media name and protocol are copied as ReplaceParsedText copies them;
  // into the arena the copy is made here, without the call.
  const auto copyText = [this](char** member, const MediaLineField& field) {
    if (!m_parseArena) return ReplaceParsedText(member, field.text, field.len);
    char* copy = px::CopyText(m_parseArena, *this, field.text, field.len);
    if (!copy) return false;
    *member = copy; // the earlier text, if any, is in the arena too
    return true;
  };

  // Media: the names match by prefix over their own length ("videos" is
  // video); an unknown token keeps SDP_MEDIA_CONTROL. A blank right after
  // "m=" ends an empty media field (as a writer puts down a section without
  // media name): runs count between fields only.
  const MediaLineField media = ReadMediaLineField(line);
  if (!copyText(&m_mediaName, media)) {
    line.Store(pos, bytesLeft);
    return px::kSdpMissingInput;
  }
  m_mediaNameAsRead = media.len != 0;
  const int32_t mediaType = MediaTypeOf(media.text, media.len);
  if (mediaType >= 0) m_mediaType = mediaType;

  skipBlanks();
  MediaLineField port;
  m_port = ReadMediaLineNumber<true>(line, &port);
  if (port.stop == '/') {
    MediaLineField numPorts;
    m_numPorts = ReadMediaLineNumber(line, &numPorts);
  }

  skipBlanks();
  const MediaLineField proto = ReadMediaLineField(line);
  if constexpr (!kPadded) {
    if (EmptyBeforeBlank(port) || EmptyBeforeBlank(proto)) {
      return kMediaLinePadded;
    }
  }
  if (!copyText(&m_protocolText, proto)) {
    line.Store(pos, bytesLeft);
    return px::kSdpMissingInput;
  }
  // Written back as it stands until a code is set.
  m_protocolAsRead = proto.len != 0;
  // A known token's codes are only copied; any other goes to the automaton.
  if (const ProtocolCodes* known = KnownProtocolCodes(proto.text, proto.len)) {
    m_lowerTransport = known->lower;
    m_transport = known->transport;
    m_profile = known->profile;
  } else {
    SetProtocolCodes(proto.text, proto.len);
  }

  // Formats: the rest of the line, up to its line end, as tokens separated
  // by blanks and TABs.
  if (!line.lineEnded && line.left) {
    const uint32_t run = static_cast<uint32_t>(px::FindLineEnd(line.p, line.left));
    if (!ReadFormats(line.p, run, run < line.left)) {
      line.Store(pos, bytesLeft);
      return px::kSdpMissingInput;
    }
    // The line end is consumed with the formats.
    const uint32_t step = run < line.left ? run + 1 : run;
    line.p += step;
    line.left -= step;
    line.lineEnded = true;
  }
  line.Store(pos, bytesLeft);
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::ParseMediaLine(char** pos, uint32_t* bytesLeft) {
  px::SkipPastEquals(pos, bytesLeft);
  char* const fields = *pos;
  const uint32_t fieldsLeft = *bytesLeft;
  const int32_t result = ReadMediaLineFields<false>(pos, bytesLeft);
  if (result != kMediaLinePadded) return result;
  // Read again, a run of blanks as one separator; only such lines pay.
  *pos = fields;
  *bytesLeft = fieldsLeft;
  return ReadPaddedMediaLine(pos, bytesLeft);
}

int32_t CSdpMediaDescriptor::ReadPaddedMediaLine(char** pos, uint32_t* bytesLeft) {
  return ReadMediaLineFields<true>(pos, bytesLeft);
}

namespace {
// The tokens of the n bytes at text, separated by blanks and TABs: one
// begins at every byte that is no separator and follows one (or the start).
// Sixteen bytes at a time from a bit per separator (a browser's m= line
// lists a dozen payload types in 50 bytes or so), the last few one by one.
uint32_t CountFormatTokens(const char* text, uint32_t n) {
  uint32_t count = 0;
  unsigned sepBefore = 1; // the start counts as after a separator
  uint32_t i = 0;
  for (; n - i >= 16; i += 16) {
    const unsigned seps = px::ByteBlock::Load(text + i).Of<' ', '\t'>();
    count += static_cast<uint32_t>(__builtin_popcount(~seps & ((seps << 1) | sepBefore) & 0xFFFFu));
    sepBefore = (seps >> 15) & 1u;
  }
  const uint32_t rest = n - i;
  if (rest >= 8) {
    const unsigned seps = px::ByteBlock::LoadFront(text + i, rest).Of<' ', '\t'>();
    const unsigned valid = (1u << rest) - 1u;
    return count +
           static_cast<uint32_t>(__builtin_popcount(~seps & ((seps << 1) | sepBefore) & valid));
  }
  bool inToken = sepBefore == 0;
  for (; i < n; ++i) {
    const bool separator = IsFieldSeparator(text[i]);
    count += !separator && !inToken;
    inToken = !separator;
  }
  return count;
}
} // namespace

bool CSdpMediaDescriptor::ReadFormats(char* text, uint32_t n, bool lineEndFollows) {
  // The tokens are counted first, so that the list is given its room at once.
  const uint32_t count = CountFormatTokens(text, n);
  // An empty token (two separators in a row, or one before the line end)
  // adds nothing: a phantom format 0 would read as PCMU.
  if (count == 0) return true;
  // Each token is ended by a NUL over the separator after it, so that it is
  // a C string of its own: in the parse copy itself when the section's arena
  // keeps it (as the one-pair a= lines keep their values; the last token's
  // NUL goes over the line end, which the caller steps over, or is the NUL
  // at which the text ends), else in a copy.
  const bool inPlace = m_parseArena && m_parseArena->KeepsText(text);
  char* tokens = inPlace ? text : px::CopyText(m_parseArena, *this, text, n);
  if (!tokens) return false;
  if (inPlace && lineEndFollows) text[n] = '\0';
  try {
    m_formats.reserve(m_formats.size() + count);
  } catch (const std::bad_alloc&) {
    if (!m_parseArena) Free(tokens);
    return false;
  } catch (const std::length_error&) {
    if (!m_parseArena) Free(tokens);
    return false;
  }
  if (!m_parseArena) FreeParsed(m_formatBlock); // an earlier m= line's tokens
  m_formatBlock = inPlace ? nullptr : tokens;
  for (uint32_t i = 0; i < n;) {
    if (IsFieldSeparator(tokens[i])) {
      tokens[i++] = '\0';
      continue;
    }
    // Most tokens are payload types: their digits are converted as they are
    // read, and the token is a number when they run to its end.
    const uint32_t start = i;
    uint32_t number = 0;
    i = static_cast<uint32_t>(px::ReadSaturatedDigits(tokens, start, n, &number));
    bool isNumber = i != start;
    if (i < n && !IsFieldSeparator(tokens[i]) && tokens[i] != '\0') {
      isNumber = false;
      while (i < n && !IsFieldSeparator(tokens[i]) && tokens[i] != '\0')
        ++i;
    }
    // A NUL inside a token ends it (what follows a NUL is no part of the
    // description), so a token that begins with one is none.
    const uint32_t length = i - start;
    while (i < n && !IsFieldSeparator(tokens[i]))
      ++i;
    if (length == 0) continue;
    // Never more tokens than counted; the check keeps a miscount from
    // growing the list, whose growth could throw.
    if (m_formats.size() == m_formats.capacity()) return false;
    m_formats.push_back(
        SdpMediaFormat{tokens + start, length,
                       isNumber ? static_cast<int32_t>(number) : SdpMediaFormat::kNotANumber,
                       false}); // within the room
  }
  return true;
}

void CSdpMediaDescriptor::SetProtocolCodes(const char* text, size_t len) {
  const ProtocolCodes codes = CodesOfWords(FindProtocolWords(text, len));
  m_lowerTransport = codes.lower;
  m_transport = codes.transport;
  m_profile = codes.profile;
}
