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
  // A NUL inside the counted bytes ends the value as well.
  const void* nul = std::memchr(text, '\0', length);
  const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
  if (n == 0 || !px::IsAsciiDigit(text[0])) return px::kSdpMissingInput;

  size_t i = 0;
  while (i < n && px::IsAsciiDigit(text[i]))
    ++i;
  // Saturating, so that a huge digit run cannot overflow.
  const int32_t payloadType = px::ParseDecimal32(text, i);
  while (i < n && px::IsCSpace(text[i]))
    ++i;

  // The name may stand anywhere after the payload type ("96 XH264/90000").
  int32_t encodingId = px::LookupEncodingId(text + i, n - i);

  while (i < n && text[i] != '/')
    ++i;
  if (i == n) return px::kSdpMissingInput; // no clock rate
  const size_t rateStart = ++i;
  while (i < n && text[i] != '/')
    ++i;
  if (i == rateStart) return px::kSdpMissingInput; // empty clock rate
  const int32_t clockRate = px::ParseDecimal32(text + rateStart, i - rateStart);

  uint8_t channels = 0;
  if (i < n) {
    ++i;
    // Only the low 8 bits are kept: "258" gives 2.
    channels = static_cast<uint8_t>(static_cast<uint32_t>(px::ParseDecimal32(text + i, n - i)));
  }

  // An unknown name is identified by its payload type.
  if (encodingId == kNoEncoding) encodingId = payloadType;

  m_encodingId = encodingId;
  m_payloadType = payloadType;
  m_clockRate = clockRate;
  m_channels = channels;
  return px::kSdpOk;
}

int32_t CRtpMapDescriptor::GetEncodingId() { return m_encodingId; }
int32_t CRtpMapDescriptor::GetPayloadType() { return m_payloadType; }
int32_t CRtpMapDescriptor::GetClockRate() { return m_clockRate; }
int32_t CRtpMapDescriptor::GetChannels() { return m_channels; }
