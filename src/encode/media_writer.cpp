// The media section writer: one section per media description, in list order.
//
//   m=<type> <port>[/<number of ports>] <transport>[/<profile>] <pt> <pt>...
//   i=<information>
//   b=<type>:<value>                    one per field
//   c=IN <IP4|IP6> <address>[/<ttl>[/<number>]]
//   k=<method>:<data>
//   a=<name>[:<value>]                  one per pair
//
// The formats of the m= line are the payload types of the section's rtpmap
// entries (the m= line's own format list is not kept for writing): a section
// without any cannot be written. Within a section the c= line follows the b=
// lines; at session level it comes first. Every value is read through
// ISdpMediaInfo, so parsed and built sections are written alike.
#include "encode/sdp_encoder.h"

namespace {
const char* MediaTypeStart(int32_t type) {
  switch (type) {
  case 0:
    return "m=audio ";
  case 1:
    return "m=video ";
  case 2:
    return "m=application ";
  case 4:
    return "m=control ";
  case 5:
    return "m=image ";
  default: // data, and every code without a token of its own
    return "m=data ";
  }
}

const char* TransportText(int32_t transport) {
  static const char* const kNames[] = {"RTP", "UDP", "TCP", "RTCP", "MP2T", "RAW"};
  return transport >= 0 && transport <= 5 ? kNames[transport] : nullptr;
}

const char* ProfileText(int32_t profile) {
  static const char* const kNames[] = {"/AVP", "/H2221", "/RAW", "/DVBC"};
  return profile >= 0 && profile <= 3 ? kNames[profile] : nullptr;
}

// The payload type that marks an rtpmap entry without one.
constexpr int32_t kNoPayloadType = 255;
} // namespace

int32_t CSdpEncoder::WriteMediaSections() {
  const uint32_t count = GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    ISdpMediaInfo* media = GetMediaAt(i);
    if (!media) return i == 0 ? -1 : 0;
    if (WriteMediaSection(media) != 0) return -1;
  }
  return BufferResult();
}

int32_t CSdpEncoder::WriteMediaSection(ISdpMediaInfo* media) {
  m_text.Append(MediaTypeStart(media->GetMediaType()));
  m_text.AppendDecimal(media->GetPort());
  const int32_t numPorts = media->GetNumPorts();
  if (numPorts != 0) {
    m_text.Append("/", 1);
    m_text.AppendDecimal(numPorts);
  }
  m_text.Append(" ", 1);
  const int32_t transport = media->GetTransport();
  if (const char* name = TransportText(transport)) {
    m_text.Append(name);
  } else if (const char* protocol = media->GetProtocolText()) {
    m_text.Append(protocol);
  }
  // Plain UDP and TCP carry no profile.
  if (transport != 1 && transport != 2) {
    if (const char* profile = ProfileText(media->GetProfile())) m_text.Append(profile);
  }
  bool anyFormat = false;
  for (uint32_t i = 0;; ++i) {
    Plexwood::NetworkStreaming::ISdpMediaRtpMap* map = media->GetRtpMap(i);
    if (!map) break;
    const int32_t payloadType = map->GetPayloadType();
    if (payloadType == kNoPayloadType) break;
    m_text.Append(" ", 1);
    m_text.AppendDecimal(payloadType);
    anyFormat = true;
  }
  if (!anyFormat) return -1;
  m_text.Append("\r\n", 2);

  if (const char* info = media->GetInformation()) WriteTextLine("i=", info);

  for (uint32_t i = 0;; ++i) {
    int32_t value = 0;
    int32_t type = 0;
    const char* typeName = nullptr;
    if (media->GetBandwidth(i, &value, &type, &typeName) != 0) break;
    WriteBandwidthLine(type, value, typeName);
  }

  if (WriteConnectionLine(media->GetConnectionNetType(), media->GetConnectionAddrType(),
                          media->GetConnectionAddress(), media->GetConnectionTtl(),
                          media->GetConnectionNumAddresses()) != 0) {
    return -1;
  }

  const char* keyData = nullptr;
  int32_t method = 0;
  if (media->GetKey(&keyData, &method) == 0 && keyData) WriteKeyLine(method, keyData);

  for (uint32_t field = 0;; ++field) {
    const int32_t count = media->GetAttributePairCount(field);
    if (count <= 0) break;
    for (int32_t pair = 0; pair < count; ++pair) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (media->GetAttributePair(field, static_cast<uint32_t>(pair), &name, &value) != 0) break;
      WriteAttributeLine(name, value);
    }
  }
  return BufferResult();
}
