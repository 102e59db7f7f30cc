// CSdpMediaDescriptor: extraction of the codec configuration while the
// section is parsed.
//
//   rtpmap text contains                          parameters            decoding
//   MP4V-ES, VC1, MPEG4-GENERIC, MP4A-LATM         config                hexadecimal
//   H265                                           sprop-vps/-sps/-pps   base64 sets
//   H264 (so also H264-SVC, H264-MVC)              sprop-scalability-info,
//                                                  sprop-parameter-sets  base64 sets
//
// Parameter sets come out as one H.264/H.265 Annex B byte stream: each set
// behind the start code 00 00 00 01, unless its own first two bytes show
// that it carries one already (or begins with a zero byte), in which case it
// is copied as decoded.
//
// The extraction is tried after every a= line until it leaves bytes, so the
// rtpmap and fmtp lines may come in either order. To keep that linear in the
// number of lines, the parameters are remembered as the fields are appended
// (the first field in line order that answers each name), the codec family is
// worked out once from the first rtpmap text, and an attempt is repeated only
// when a remembered parameter has appeared since the last one: the same
// parameters that gave no bytes would give none again.
//
// Faults that senders make in these values, and what becomes of them:
// - a set in double quotes, each set or the list as a whole
//   ("Z2QA...","aO4x=="): the quotes separate sets like commas, in every
//   mode, so the sets come out as written inside them (a warning);
// - base64 without its '=' padding: decoded, in every mode (a warning);
// - base64 in the URL-safe alphabet ('-' and '_'): decoded in a tolerant
//   parse (a warning); otherwise that set is not base64;
// - a set that is not base64 adds nothing, as ever (a warning);
// - a config= value that is not hexadecimal fails the section, and with it
//   the description; a tolerant parse keeps the section without codec
//   configuration (a warning instead).
#include "media/media_descriptor.h"

#include "media/media_attribute_line.h"
#include "nettools/px_net_tools.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"
#include "scan/parse_report.h"

#include <cstring>
#include <limits>

namespace {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
constexpr size_t kFirstSetSlack = 2048;
constexpr size_t kFirstSetSlackInArena = 64;
constexpr size_t kInt32Max = static_cast<size_t>(std::numeric_limits<int32_t>::max());
constexpr size_t kUint32Max = static_cast<size_t>(std::numeric_limits<uint32_t>::max());

// A quote separates sets as a comma does: a camera that quotes each set
// ("A","B") or the list ("A,B") means the sets inside.
inline bool IsSetSeparator(char c) { return c == ',' || c == '=' || c == '"'; }

// A set gets a start code in front unless it begins with a zero byte (it
// carries a start code of its own, or is no NAL unit at all).
inline bool NeedsStartCode(const uint8_t* bytes, size_t count) {
  return count >= 2 && bytes[0] != 0 && bytes[1] != 0;
}

// The decoder's count, held to the room it was offered.
inline size_t DecodedCount(int32_t written, size_t room) {
  if (written < 0) return 0;
  return static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room;
}

// The parameters, by bit, whose names begin with each byte (letter case
// ignored).
struct FirstLetterParams {
  uint8_t of[256];
};

constexpr FirstLetterParams BuildFirstLetterParams(uint8_t rtpmap, uint8_t config, uint8_t sprop) {
  FirstLetterParams t{};
  const auto at = [](char c) { return static_cast<unsigned char>(c); };
  t.of[at('r')] = t.of[at('R')] = rtpmap;
  t.of[at('c')] = t.of[at('C')] = config;
  t.of[at('s')] = t.of[at('S')] = sprop;
  return t;
}

// A parameter's name in small letters, with for each byte the bit that
// folds a capital onto it: 0x20 under a letter, 0 under any other byte.
// Setting bit 5 of a capital gives its small letter and gives a small letter
// from no byte other than the two, so (byte | fold) == small letter compares
// like AsciiLower(byte) == small letter, and under a non-letter the byte must
// be the same.
struct FoldedName {
  char text[24];
  char fold[24];
  size_t len;
};

constexpr FoldedName MakeFoldedName(const char* name) {
  FoldedName n{};
  while (name[n.len] != '\0') {
    const char c = name[n.len];
    n.text[n.len] = c;
    n.fold[n.len] = (c >= 'a' && c <= 'z') ? '\x20' : '\0';
    ++n.len;
  }
  return n;
}

template <class Word>
inline bool FoldedChunkEquals(const char* p, const FoldedName& name, size_t at) {
  Word bytes;
  Word fold;
  Word text;
  std::memcpy(&bytes, p + at, sizeof bytes);
  std::memcpy(&fold, name.fold + at, sizeof fold);
  std::memcpy(&text, name.text + at, sizeof text);
  return static_cast<Word>(bytes | fold) == text;
}

// px::IsPrefixOfLower(p, n, name.text) for n up to name.len, compared eight
// or four bytes at a time: the last chunk overlaps the one before it rather
// than reading past the n bytes at p.
inline bool IsPrefixOfFolded(const char* p, size_t n, const FoldedName& name) {
  if (n >= 8) {
    for (size_t at = 0; at + 8 < n; at += 8) {
      if (!FoldedChunkEquals<uint64_t>(p, name, at)) return false;
    }
    return FoldedChunkEquals<uint64_t>(p, name, n - 8);
  }
  if (n >= 4) {
    return FoldedChunkEquals<uint32_t>(p, name, 0) && FoldedChunkEquals<uint32_t>(p, name, n - 4);
  }
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<char>(p[i] | name.fold[i]) != name.text[i]) return false;
  }
  return true;
}

} // namespace

const char* CSdpMediaDescriptor::NoteConfigParams(const CSdpMediaAttributeLine* field,
                                                  const char* line) {
  constexpr uint32_t kAll = kConfigParamsAll;
  constexpr uint32_t kSprop = kAll & ~((1u << kParamRtpmap) | (1u << kParamConfig));
  static constexpr FirstLetterParams kFirstLetter =
      BuildFirstLetterParams(1u << kParamRtpmap, 1u << kParamConfig, kSprop);
  static constexpr FoldedName kNames[kParamCount] = {MakeFoldedName("rtpmap"),
                                                     MakeFoldedName("config"),
                                                     MakeFoldedName("sprop-vps"),
                                                     MakeFoldedName("sprop-sps"),
                                                     MakeFoldedName("sprop-pps"),
                                                     MakeFoldedName("sprop-scalability-info"),
                                                     MakeFoldedName("sprop-parameter-sets")};
  static constexpr FoldedName kSpropStem = MakeFoldedName("sprop-");

  // One walk over the pairs answers every parameter as FindValue would: the
  // first pair whose name is a prefix of the parameter's name (an empty name
  // is a prefix of all) settles it, with its value or without one. Only a
  // pair whose first letter begins some parameter's name can be a prefix,
  // and only the rtpmap value and the parameters that no earlier field has
  // answered are still of interest. The walk is kept out of line, so that
  // the common field below costs no more than its compare.
  struct Walk {
    [[gnu::noinline]] static const char* Over(CSdpMediaDescriptor& d, const px::SdpPairList& pairs,
                                              const char* line) {
      uint32_t wanted = (1u << kParamRtpmap) | d.m_config->open;
      const char* rtpmap = nullptr;
      for (const px::SdpPair& pair : pairs) {
        uint32_t candidates = kAll;
        if (pair.nameLen != 0) {
          candidates = kFirstLetter.of[static_cast<unsigned char>(pair.name[0])] & wanted;
          if (candidates == 0) continue;
          // Most names with an s are no sprop parameter: one compare of the
          // shared beginning rules all five out.
          if (candidates & kSprop) {
            const size_t shared = pair.nameLen < 6 ? pair.nameLen : 6;
            if (!IsPrefixOfFolded(pair.name, shared, kSpropStem)) continue;
          }
        }
        candidates &= wanted;
        for (int i = 0; candidates != 0; ++i, candidates >>= 1) {
          if (!(candidates & 1u)) continue;
          if (pair.nameLen > kNames[i].len ||
              !IsPrefixOfFolded(pair.name, pair.nameLen, kNames[i])) {
            continue;
          }
          // Settled for this field: a later pair of the same name does not
          // answer it.
          wanted &= ~(1u << i);
          if (i == kParamRtpmap) rtpmap = pair.value;
          if (pair.value && !d.m_config->params[i]) {
            d.m_config->params[i] = pair.value;
            d.m_config->lines[i] = line;
            d.m_config->open &= ~(1u << i);
            ++d.m_config->inputs;
          }
        }
        if (wanted == 0) break;
      }
      return rtpmap;
    }
  };

  // The most common field, a=rtpmap, answers the rtpmap value alone: the
  // walk would settle that and nothing else.
  const px::SdpPairList& pairs = field->Pairs();
  if (pairs.size() == 1 && pairs[0].nameLen == kNames[kParamRtpmap].len &&
      IsPrefixOfFolded(pairs[0].name, pairs[0].nameLen, kNames[kParamRtpmap])) {
    const char* value = pairs[0].value;
    if (value && !m_config->params[kParamRtpmap]) {
      m_config->params[kParamRtpmap] = value; // (m_config->open never holds rtpmap)
      m_config->lines[kParamRtpmap] = line;
      ++m_config->inputs;
    }
    return value;
  }
  return Walk::Over(*this, pairs, line);
}

namespace {
// Byte classes for the scans below, by table rather than by compares.
struct ByteClasses {
  uint8_t of[256];
};

// The bytes a family name can begin with (either case), and the NUL that
// ends the text.
constexpr uint8_t kFamilyStop = 1;
// In a parameter-set list: a set separator, and what ends the list.
constexpr uint8_t kSetSeparator = 1;
constexpr uint8_t kSetListEnd = 2;

constexpr ByteClasses BuildFamilyStarts() {
  ByteClasses t{};
  for (char c : {'M', 'm', 'V', 'v', 'H', 'h', '\0'})
    t.of[static_cast<unsigned char>(c)] = kFamilyStop;
  return t;
}

constexpr ByteClasses BuildSetClasses() {
  ByteClasses t{};
  for (char c : {',', '=', '"'})
    t.of[static_cast<unsigned char>(c)] = kSetSeparator;
  for (char c : {'\0', ';', '\r', '\n'})
    t.of[static_cast<unsigned char>(c)] = kSetListEnd;
  return t;
}

constexpr ByteClasses kFamilyStarts = BuildFamilyStarts();
constexpr ByteClasses kSetClasses = BuildSetClasses();

inline uint8_t ClassOf(const ByteClasses& t, char c) { return t.of[static_cast<unsigned char>(c)]; }

// The codec family named at p, or none: the first letter picks the names
// worth comparing.
int32_t FamilyAt(const char* p, int32_t none, int32_t hex, int32_t h265, int32_t h264) {
  switch (px::AsciiUpper(*p)) {
  case 'M':
    if (px::TextStartsWithNoCase(p, "MP4V-ES", 7) ||
        px::TextStartsWithNoCase(p, "MPEG4-GENERIC", 13) ||
        px::TextStartsWithNoCase(p, "MP4A-LATM", 9)) {
      return hex;
    }
    return none;
  case 'V':
    return px::TextStartsWithNoCase(p, "VC1", 3) ? hex : none;
  case 'H':
    // H264-SVC and H264-MVC begin with H264.
    if (px::TextStartsWithNoCase(p, "H265", 4)) return h265;
    return px::TextStartsWithNoCase(p, "H264", 4) ? h264 : none;
  default:
    return none;
  }
}
} // namespace

int32_t CSdpMediaDescriptor::ExtractCodecConfig() {
  const char* rtpmap = m_config->params[kParamRtpmap];
  if (!rtpmap || m_codecConfigLen > 0) return px::kSdpOk;

  if (m_config->family == kFamilyUnknown) {
    // The family names are looked for at every position of the text, so an
    // encoding such as "XVC1" counts as VC1; only the positions whose byte
    // begins some name are compared.
    m_config->family = kFamilyNone;
    for (const char* p = rtpmap;; ++p) {
      while (ClassOf(kFamilyStarts, *p) != kFamilyStop)
        ++p;
      if (*p == '\0') break;
      m_config->family = FamilyAt(p, kFamilyNone, kFamilyHex, kFamilyH265, kFamilyH264);
      if (m_config->family != kFamilyNone) break;
    }
  }
  if (m_config->family == kFamilyNone || m_config->inputs == m_config->tried) return px::kSdpOk;

  m_config->starved = false;
  int32_t result = px::kSdpOk;
  switch (m_config->family) {
  case kFamilyHex:
    result = ExtractHexConfig();
    break;
  case kFamilyH265:
    ExtractParameterSets(kParamVps);
    ExtractParameterSets(kParamSps);
    ExtractParameterSets(kParamPps);
    break;
  default:
    ExtractParameterSets(kParamScalabilityInfo);
    ExtractParameterSets(kParamParameterSets);
    break;
  }
  // A set lost to an exhausted hook would leave a configuration that looks
  // complete but is not: the section fails instead, like any other part of
  // it that cannot be stored.
  if (m_config->starved) return px::kSdpMissingInput;
  m_config->tried = m_config->inputs;
  return result;
}

int32_t CSdpMediaDescriptor::ExtractHexConfig() {
  const char* value = m_config->params[kParamConfig];
  if (!value) return px::kSdpOk; // the next a= line tries again
  const size_t textLen = std::strcspn(value, ";");
  if (textLen > kInt32Max) return px::kSdpMissingInput; // beyond what the decoder takes
  const size_t byteCount = textLen / 2;                 // an odd last digit is ignored

  // A configuration that decoded to no bytes is tried again later: the
  // earlier block goes first so that nothing leaks.
  FreeParsed(m_codecConfig);
  m_config->cap = 0;
  m_codecConfig = static_cast<uint8_t*>(AllocParsed(byteCount + 1));
  if (!m_codecConfig) return px::kSdpMissingInput;
  std::memset(m_codecConfig, 0, byteCount + 1);
  m_config->cap = byteCount + 1;
  if (px_net_tools::DecodeHex(value, static_cast<int32_t>(textLen), &m_codecConfig,
                              static_cast<int32_t>(byteCount)) <= 0) {
    return RefuseHexConfig();
  }
  // The last digit of an odd count stands for half a byte, which is dropped.
  if (textLen % 2 != 0) ReportOnce(kParamConfig, kFaultOddDigits, "fmtp config=: odd digit count");
  m_codecConfigLen = static_cast<uint32_t>(byteCount);
  return px::kSdpOk;
}

int32_t CSdpMediaDescriptor::RefuseHexConfig() {
  const char* line = m_config->lines[kParamConfig];
  if (!px::TolerantParse()) {
    // Bytes that are not what the sender meant would mislead the decoder
    // they are handed to: no configuration, and no section without one.
    px::ReportRejection(line, "fmtp config=: not hexadecimal");
    return px::kSdpMissingInput;
  }
  // The section stands without a configuration; a receiver may still find
  // the codec's setup in the stream itself. No later line changes that.
  px::ReportWarning(line, "fmtp config=: not hexadecimal");
  FreeParsed(m_codecConfig);
  m_codecConfig = nullptr;
  m_config->cap = 0;
  m_config->family = kFamilyNone;
  return px::kSdpOk;
}

void CSdpMediaDescriptor::ReportOnce(int param, uint32_t fault, const char* reason) {
  const uint64_t bit = static_cast<uint64_t>(fault)
                       << (kConfigFaultKinds * static_cast<uint32_t>(param));
  if (m_config->reported & bit) return; // an earlier attempt read the same value
  m_config->reported |= bit;
  px::ReportWarning(m_config->lines[param], reason);
}

namespace {
// The warnings of one sprop parameter, by fault.
struct SetReasons {
  const char* quoted;
  const char* unpadded;
  const char* urlSafe;
  const char* notBase64;
};

#define PX_SET_REASONS(name)                                                                       \
  SetReasons {                                                                                     \
    "fmtp " name "=: quoted parameter set", "fmtp " name "=: base64 without padding",              \
        "fmtp " name "=: URL-safe base64", "fmtp " name "=: not base64"                            \
  }

// By ConfigParam; the first two (rtpmap, config) hold no sets.
const SetReasons kSetReasons[] = {{},
                                  {},
                                  PX_SET_REASONS("sprop-vps"),
                                  PX_SET_REASONS("sprop-sps"),
                                  PX_SET_REASONS("sprop-pps"),
                                  PX_SET_REASONS("sprop-scalability-info"),
                                  PX_SET_REASONS("sprop-parameter-sets")};

// The number of '=' a base64 text of n characters ends with when padded.
inline size_t PaddingOf(size_t n) { return (4 - n % 4) % 4; }
} // namespace

void CSdpMediaDescriptor::ReportSetFault(int param, uint32_t fault) {
  const SetReasons& reasons = kSetReasons[param];
  switch (fault) {
  case kFaultQuoted:
    ReportOnce(param, fault, reasons.quoted);
    break;
  case kFaultUnpadded:
    ReportOnce(param, fault, reasons.unpadded);
    break;
  case kFaultUrlSafe:
    ReportOnce(param, fault, reasons.urlSafe);
    break;
  default:
    ReportOnce(param, fault, reasons.notBase64);
    break;
  }
}

bool CSdpMediaDescriptor::ExtractParameterSets(int param) {
  const char* value = m_config->params[param];
  if (!value) return false;
  // Sets are separated by runs of ',', '=' and '"', so the base64 padding
  // never reaches the decoder ("A,B" and "A==,B=" give the same two sets)
  // and a leading separator gives an empty first set. The text ends at ';',
  // a line end or its terminator.
  size_t i = 0;
  size_t setStart = 0;
  for (;;) {
    uint8_t kind;
    while ((kind = ClassOf(kSetClasses, value[i])) == 0)
      ++i;
    if (kind == kSetListEnd) break;
    const size_t length = i - setStart;
    // The '=' directly after a set pad it.
    size_t padding = 0;
    while (value[i] == '=') {
      ++padding;
      ++i;
    }
    bool quoted = false;
    while (IsSetSeparator(value[i])) {
      quoted = quoted || value[i] == '"';
      ++i;
    }
    if (quoted) ReportSetFault(param, kFaultQuoted);
    if ((length & 3) != 0 && padding < PaddingOf(length)) ReportSetFault(param, kFaultUnpadded);
    AppendParameterSet(value + setStart, length, param);
    setStart = i;
  }
  if (i > setStart) {
    const size_t length = i - setStart;
    if ((length & 3) != 0) ReportSetFault(param, kFaultUnpadded);
    AppendParameterSet(value + setStart, length, param);
  }
  return true;
}

bool CSdpMediaDescriptor::DecodeSetFault(const char* text, size_t length, uint8_t* out,
                                         int32_t* inOutLength, int param) {
  // Some cameras write the URL-safe alphabet; a tolerant parse reads it.
  if (px::TolerantParse() &&
      (std::memchr(text, '-', length) != nullptr || std::memchr(text, '_', length) != nullptr) &&
      px_net_tools::DecodeBase64AnyAlphabet(text, length, out, inOutLength)) {
    ReportSetFault(param, kFaultUrlSafe);
    return true;
  }
  ReportSetFault(param, kFaultNotBase64);
  return false;
}

bool CSdpMediaDescriptor::AppendParameterSet(const char* text, size_t length, int param) {
  // Base64 gives at most 3 bytes per 4 characters; twice the text length is
  // the room the decoder is offered, and it must fit its int32 count.
  if (length > kInt32Max / 2) return false;
  const size_t room = 2 * length;

  if (!m_codecConfig && m_codecConfigLen == 0) {
    // First set: decoded 4 bytes into a fresh block, so that the start code
    // can go in front of it without a copy.
    // In an arena, growing costs no allocation of its own, so the first
    // block needs little room to spare for the later sets.
    const size_t capacity = room + (m_parseArena ? kFirstSetSlackInArena : kFirstSetSlack);
    // Only the bytes up to the configuration's length are ever read.
    m_codecConfig = static_cast<uint8_t*>(AllocParsed(capacity));
    if (!m_codecConfig) {
      m_config->starved = true;
      return false;
    }
    m_config->cap = capacity;
    int32_t written = static_cast<int32_t>(room);
    if (!px_net_tools::DecodeBase64(text, length, m_codecConfig + 4, &written) &&
        !DecodeSetFault(text, length, m_codecConfig + 4, &written, param)) {
      return false;
    }
    const size_t count = DecodedCount(written, room);
    if (NeedsStartCode(m_codecConfig + 4, count)) {
      std::memcpy(m_codecConfig, kStartCode, sizeof kStartCode);
      m_codecConfigLen = static_cast<uint32_t>(count + 4);
    } else {
      // Without a start code the set itself begins the configuration.
      std::memmove(m_codecConfig, m_codecConfig + 4, count);
      std::memset(m_codecConfig + count, 0, 4);
      m_codecConfigLen = static_cast<uint32_t>(count);
    }
    return true;
  }

  if (length < 2) return false; // no byte in it
  // A later set is decoded straight into the block, behind room for its
  // start code; a block with less room left than the decoder may need grows
  // first, as for any append.
  const size_t used = m_codecConfigLen;
  if (!ReserveConfigBytes(used + sizeof kStartCode + room)) {
    m_config->starved = true;
    return false;
  }
  uint8_t* out = m_codecConfig + used;
  int32_t written = static_cast<int32_t>(room);
  if (!px_net_tools::DecodeBase64(text, length, out + sizeof kStartCode, &written) &&
      !DecodeSetFault(text, length, out + sizeof kStartCode, &written, param)) {
    return false;
  }
  const size_t count = DecodedCount(written, room);
  const bool startCode = NeedsStartCode(out + sizeof kStartCode, count);
  const size_t needed = used + count + (startCode ? sizeof kStartCode : 0);
  if (needed > kUint32Max) return false; // the length is a uint32
  if (startCode) {
    std::memcpy(out, kStartCode, sizeof kStartCode);
  } else if (count) {
    std::memmove(out, out + sizeof kStartCode, count);
  }
  m_codecConfigLen = static_cast<uint32_t>(needed);
  return true;
}

bool CSdpMediaDescriptor::ReserveConfigBytes(size_t needed) {
  if (needed <= m_config->cap) return true;
  // A later set larger than the room left by the first grows the block.
  size_t capacity = m_config->cap > kUint32Max / 2 ? kUint32Max : 2 * m_config->cap;
  if (capacity < needed) capacity = needed;
  uint8_t* grown = static_cast<uint8_t*>(AllocParsed(capacity));
  if (!grown) return false;
  if (m_codecConfigLen) std::memcpy(grown, m_codecConfig, m_codecConfigLen);
  FreeParsed(m_codecConfig);
  m_codecConfig = grown;
  m_config->cap = capacity;
  return true;
}
