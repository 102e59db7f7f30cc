#include "media/rtpmap_descriptor.h"

#include "media/encoding_names.h"
#include "parse/sdp_results.h"
#include "parse/text_util.h"

#include <cstring>

namespace {
constexpr int32_t kNoEncoding = 255;

} // namespace

CRtpMapDescriptor::CRtpMapDescriptor(px::SdpResourceCallback getRc) : px::SdpAllocHooks(getRc) {}

CRtpMapDescriptor::CRtpMapDescriptor(const px::SdpAllocHooks& hooks) : px::SdpAllocHooks(hooks) {}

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
  const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;

  // The payload type is a run of digits, converted on the way.
  uint32_t payloadType = 0;
  size_t i = px::ReadSaturatedDigits(text, 0, n, &payloadType);
  while (i < n && px::IsCSpace(text[i]))
    ++i;

  // The name may stand anywhere after the payload type ("96 XH264/90000").
  int32_t encodingId = px::LookupEncodingIdNoNul(text + i, n - i);

  i += px::FindFirstOf<'/'>(text + i, n - i);
  if (i == n) return px::kSdpMissingInput; // no clock rate
  const size_t rateStart = ++i;
  int32_t clockRate = 0;
  if (i < n && px::IsAsciiDigit(text[i])) {
    uint32_t rate = 0;
    i = px::ReadSaturatedDigits(text, i, n, &rate);
    clockRate = static_cast<int32_t>(rate);
    if (i < n && text[i] != '/') i += px::FindFirstOf<'/'>(text + i, n - i);
  } else {
    i += px::FindFirstOf<'/'>(text + i, n - i);
    if (i == rateStart) return px::kSdpMissingInput; // empty clock rate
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

  // An unknown name is identified by its payload type.
  if (encodingId == kNoEncoding) encodingId = static_cast<int32_t>(payloadType);

  m_encodingId = encodingId;
  m_payloadType = static_cast<int32_t>(payloadType);
  m_clockRate = clockRate;
  m_channels = channels;
  return px::kSdpOk;
}

int32_t CRtpMapDescriptor::GetEncodingId() { return m_encodingId; }
int32_t CRtpMapDescriptor::GetPayloadType() { return m_payloadType; }
int32_t CRtpMapDescriptor::GetClockRate() { return m_clockRate; }
int32_t CRtpMapDescriptor::GetChannels() { return m_channels; }
