#include "media/rtpmap_descriptor.h"

#include "media/encoding_names.h"
#include "scan/byte_scan.h"
#include "scan/sdp_results.h"
#include "scan/text_util.h"

#include <cstring>

// What a value gives, kept apart until the whole value has parsed: a
// rejected value leaves the entry as it was.
struct CRtpMapDescriptor::RtpMapValues {
  int32_t payloadType;
  int32_t encodingId;
  int32_t clockRate;
  uint8_t channels;
};

namespace {
constexpr int32_t kNoEncoding = 255;
using RtpMapValues = CRtpMapDescriptor::RtpMapValues;

// The payload type, a run of digits converted on the way, and the encoding
// name after it and its blanks, which runs to the first '/' (slash, or n
// where there is none). text[0] is a digit.
struct TypeAndName {
  uint32_t payloadType;
  size_t nameStart;
  size_t slash;
};

inline TypeAndName ReadTypeAndName(const char* text, size_t n) {
  TypeAndName head{0, 0, 0};
  size_t i = px::ReadSaturatedDigits(text, 0, n, &head.payloadType);
  while (i < n && px::IsCSpace(text[i]))
    ++i;
  head.nameStart = i;
  head.slash = i + px::FindFirstOf<'/'>(text + i, n - i);
  return head;
}

// The encoding name, compared as a whole; for an unknown name, what its
// payload type can tell (see UnnamedEncodingId).
[[gnu::always_inline]] inline int32_t EncodingIdOf(const char* name, size_t length,
                                                   uint32_t payloadType) {
  const int32_t encodingId = px::LookupEncodingName(name, length);
  return encodingId == kNoEncoding ? px::UnnamedEncodingId(payloadType) : encodingId;
}

// The value read byte by byte, for any length. text[0] is a digit and the n
// bytes hold no NUL.
[[gnu::noinline]] bool ParseAnyLength(const char* text, size_t n, RtpMapValues* out) {
  const TypeAndName head = ReadTypeAndName(text, n);
  size_t i = head.slash;
  if (i == n) return false; // no clock rate
  const int32_t encodingId =
      EncodingIdOf(text + head.nameStart, i - head.nameStart, head.payloadType);
  const size_t rateStart = ++i;
  int32_t clockRate = 0;
  if (i < n && px::IsAsciiDigit(text[i])) {
    uint32_t rate = 0;
    i = px::ReadSaturatedDigits(text, i, n, &rate);
    clockRate = static_cast<int32_t>(rate);
    if (i < n && text[i] != '/') i += px::FindFirstOf<'/'>(text + i, n - i);
  } else {
    i += px::FindFirstOf<'/'>(text + i, n - i);
    if (i == rateStart) return false; // empty clock rate
    clockRate = px::ParseDecimal32(text + rateStart, i - rateStart);
  }

  uint8_t channels = 0;
  if (i < n) {
    ++i;
    // Only the low 8 bits are kept: "258" gives 2.
    uint32_t count = 0;
    if (i < n && px::IsAsciiDigit(text[i])) {
      px::ReadSaturatedDigits(text, i, n, &count);
    } else {
      count = static_cast<uint32_t>(px::ParseDecimal32(text + i, n - i));
    }
    channels = static_cast<uint8_t>(count);
  }
  *out = RtpMapValues{static_cast<int32_t>(head.payloadType), encodingId, clockRate, channels};
  return true;
}

// Most values are 8 to 32 bytes ("96 H264/90000", "101 telephone-event/8000"):
// one or two vector loads classify all their bytes, and the grammar's
// splits become bit scans over a bit per byte. Longer and shorter values
// take the byte walk above.
constexpr size_t kShortMin = 8;
constexpr size_t kShortMax = 32;

// A bit per byte of the value, bit p for text[p], none at or past its end.
struct ByteMasks {
  uint64_t digit;
  uint64_t slash;
};

struct Masks16 {
  unsigned digit;
  unsigned slash;
};

inline Masks16 Classify(const px::ByteBlock& v) {
  return Masks16{v.Range<'0', '9'>(), v.Of<'/'>()};
}

// The masks of kShortMin to kShortMax bytes, from loads that stay within
// the value: up to sixteen bytes in one block (zeros, no digit or '/',
// follow the value), more in the first and the last sixteen, which overlap.
inline ByteMasks MasksOf(const char* text, size_t n) {
  if (n <= 16) {
    const Masks16 m = Classify(px::ByteBlock::LoadFront(text, n));
    return ByteMasks{m.digit, m.slash};
  }
  const Masks16 a = Classify(px::ByteBlock::Load(text));
  const Masks16 b = Classify(px::ByteBlock::Load(text + n - 16));
  const size_t shift = n - 16;
  return ByteMasks{a.digit | static_cast<uint64_t>(b.digit) << shift,
                   a.slash | static_cast<uint64_t>(b.slash) << shift};
}

// The number that the count digits (1 to 8) before end spell, from one load
// of the eight bytes that end there (or, nearer the start, of the first
// eight moved up to end there): the digits stand at the top of the word,
// the bytes below them are cleared, and three multiplications join pairs,
// quads and the whole. n is at least 8.
inline uint32_t DigitsBefore(const char* text, size_t end, size_t count) {
  uint64_t word;
  if (end >= 8) {
    word = px::LoadLittle64(text + end - 8);
  } else {
    word = px::LoadLittle64(text) << (8 * (8 - end));
  }
  word &= 0x0F0F0F0F0F0F0F0Full << (8 * (8 - count));
  word = (word * 2561) >> 8;
  word = ((word & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return static_cast<uint32_t>(((word & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

// The same for a run from the value's start (payload types), of up to four
// digits in a 32-bit word, as pairs and then the whole.
inline uint32_t LeadingDigits(const char* text, size_t count) {
  if (count > 4) return DigitsBefore(text, count, count);
  uint32_t word = px::LoadLittle32(text);
  word = (word << (8 * (4 - count))) & 0x0F0F0F0Fu;
  word = (word * 10 + (word >> 8)) & 0x00FF00FFu;
  return (word * 100 + (word >> 16)) & 0xFFFFu;
}

// The digit run from start (which holds a digit) as the saturating reader
// gives it: its value in *value, the index after it returned.
inline size_t DigitRun(const char* text, size_t n, uint64_t digits, size_t start, uint32_t* value) {
  const size_t count = px::LowestBit64(~(digits >> start));
  if (count == 1) {
    *value = static_cast<uint32_t>(text[start] - '0');
  } else if (count <= 8) {
    *value = DigitsBefore(text, start + count, count);
  } else {
    return px::ReadSaturatedDigits(text, start, n, value);
  }
  return start + count;
}

enum class ShortResult { kParsed, kRejected, kTooLong };

// The value parsed as ParseAnyLength parses it, for kShortMin to kShortMax
// bytes; kTooLong for a payload type of more than eight digits, left to it.
[[gnu::always_inline]] inline ShortResult ParseShort(const char* text, size_t n,
                                                     RtpMapValues* out) {
  const ByteMasks m = MasksOf(text, n);
  // Only the payload type's digits and the white space after them stand
  // before the name, so the slashes of the whole value are those after them:
  // the first ends the name.
  const size_t typeLen = px::LowestBit64(~m.digit);
  if (typeLen > 8) return ShortResult::kTooLong;
  if (m.slash == 0) return ShortResult::kRejected; // no clock rate
  const uint32_t payloadType = LeadingDigits(text, typeLen);
  const size_t nameEnd = px::LowestBit64(m.slash);
  size_t nameStart = typeLen;
  while (nameStart < nameEnd && px::IsCSpace(text[nameStart]))
    ++nameStart;

  const size_t rateStart = nameEnd + 1;
  int32_t clockRate = 0;
  size_t i = rateStart;
  if ((m.digit >> rateStart) & 1u) {
    uint32_t rate = 0;
    i = DigitRun(text, n, m.digit, rateStart, &rate);
    clockRate = static_cast<int32_t>(rate);
  } else {
    // The rate is what lies before the next '/', converted as a whole.
    const uint64_t later = m.slash & (m.slash - 1);
    i = later != 0 ? px::LowestBit64(later) : n;
    if (i == rateStart) return ShortResult::kRejected; // empty clock rate
    clockRate = px::ParseDecimal32(text + rateStart, i - rateStart);
  }
  // The channels follow the next '/' from there, if any.
  const uint64_t slashes = m.slash >> i;
  uint8_t channels = 0;
  if (slashes != 0) {
    i += px::LowestBit64(slashes) + 1;
    // Only the low 8 bits are kept: "258" gives 2.
    uint32_t count = 0;
    if ((m.digit >> i) & 1u) {
      DigitRun(text, n, m.digit, i, &count);
    } else {
      count = static_cast<uint32_t>(px::ParseDecimal32(text + i, n - i));
    }
    channels = static_cast<uint8_t>(count);
  }

  const int32_t encodingId = EncodingIdOf(text + nameStart, nameEnd - nameStart, payloadType);
  *out = RtpMapValues{static_cast<int32_t>(payloadType), encodingId, clockRate, channels};
  return ShortResult::kParsed;
}

// The value parsed, n at least 1: text[0] is a digit and the n bytes hold no
// NUL. Inline, so that the common value costs no call of its own.
[[gnu::always_inline]] inline bool ParseValues(const char* text, size_t n, RtpMapValues* out) {
  if (n >= kShortMin && n <= kShortMax) {
    const ShortResult result = ParseShort(text, n, out);
    if (result != ShortResult::kTooLong) return result == ShortResult::kParsed;
  }
  return ParseAnyLength(text, n, out);
}

} // namespace

void CRtpMapDescriptor::Assign(const RtpMapValues& values) {
  m_encodingId = values.encodingId;
  m_payloadType = values.payloadType;
  m_clockRate = values.clockRate;
  m_channels = values.channels;
}

CRtpMapDescriptor::CRtpMapDescriptor(px::SdpResourceCallback getRc)
    : m_free(px::ResolveAllocHooks(getRc).m_free) {}

CRtpMapDescriptor::~CRtpMapDescriptor() = default;

CRtpMapDescriptor* CRtpMapDescriptor::Create(px::SdpResourceCallback getRc, const char* text,
                                             uint32_t length) {
  CRtpMapDescriptor* entry = px::CreateObject<CRtpMapDescriptor>(getRc);
  if (!entry) return nullptr;
  if (entry->Parse(text, length) != px::kSdpOk) {
    px::DestroyObject(entry);
    return nullptr;
  }
  return entry;
}

int32_t CRtpMapDescriptor::Parse(const char* text, uint32_t length) {
  if (!text || length == 0) return px::kSdpMissingInput;
  // A NUL inside the counted bytes ends the value as well (a NUL first is no
  // digit either).
  if (!px::IsAsciiDigit(text[0])) return px::kSdpMissingInput;
  const void* nul = std::memchr(text, '\0', length);
  RtpMapValues values;
  if (!ParseValues(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length,
                   &values)) {
    return px::kSdpMissingInput;
  }
  Assign(values);
  return px::kSdpOk;
}

int32_t CRtpMapDescriptor::ParseText(const char* text) {
  if (!text) return px::kSdpMissingInput;
  // The length as Parse would be given it; no NUL lies within it.
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  if (length == 0 || !px::IsAsciiDigit(text[0])) return px::kSdpMissingInput;
  RtpMapValues values;
  if (!ParseValues(text, length, &values)) return px::kSdpMissingInput;
  Assign(values);
  return px::kSdpOk;
}

int32_t CRtpMapDescriptor::ParseWithoutClockRate(const char* text) {
  if (!text || !px::IsAsciiDigit(text[0])) return px::kSdpMissingInput;
  const size_t n = std::strlen(text);
  const TypeAndName head = ReadTypeAndName(text, n);
  const size_t nameStart = head.nameStart;
  size_t i = head.slash;
  // The name without the blanks a line may end with ("100 VP8 ").
  size_t nameEnd = i;
  while (nameEnd > nameStart && px::IsCSpace(text[nameEnd - 1]))
    --nameEnd;
  if (i < n) {
    // A '/' with nothing before the next: anything else is a clock rate,
    // which ParseText reads.
    const size_t rateStart = i + 1;
    if (rateStart < n && text[rateStart] != '/') return px::kSdpMissingInput;
    i = rateStart;
  }
  uint8_t channels = 0;
  if (i < n) {
    const size_t at = i + 1;
    channels = static_cast<uint8_t>(px::ParseDecimal32(text + at, n - at));
  }
  const int32_t encodingId = EncodingIdOf(text + nameStart, nameEnd - nameStart, head.payloadType);
  Assign(RtpMapValues{static_cast<int32_t>(head.payloadType), encodingId, 0, channels});
  return px::kSdpOk;
}

int32_t CRtpMapDescriptor::GetEncodingId() { return m_encodingId; }
int32_t CRtpMapDescriptor::GetPayloadType() { return m_payloadType; }
int32_t CRtpMapDescriptor::GetClockRate() { return m_clockRate; }
int32_t CRtpMapDescriptor::GetChannels() { return m_channels; }
