// Names of the enumeration codes that cross the library's interfaces, as the
// report and the JSON document show them next to the codes.
#pragma once

#include <cstdint>
#include <string>

namespace pxtool {

// Each returns the name of a known code, or "unknown".
const char* NetTypeName(int32_t code);        // SdpNetType: IN, none
const char* AddrTypeName(int32_t code);       // SdpAddrType: IP4, IP6, none
const char* BandwidthTypeName(int32_t code);  // SdpBandwidthType: CT, AS, RS, RR, ...
const char* KeyMethodName(int32_t code);      // SdpKeyMethod: clear, base64, uri, prompt
const char* MediaTypeName(int32_t code);      // SdpMediaType: audio, video, ...
const char* TransportName(int32_t code);      // SdpTransport: RTP, UDP, ...
const char* ProfileName(int32_t code);        // SdpProfile: AVP, H2221, ...
const char* LowerTransportName(int32_t code); // SdpLowerTransport: UDP, TCP, ...

// The registered b= type text of CT, AS, RS and RR; null for other codes.
const char* RegisteredBandwidthText(int32_t code);

// The name of an encoding identifier (SdpEncodingId), or null when the code
// has none. The library answers the payload type in place of an identifier
// for an unknown name at a payload type below 96 that is no code ("18
// G729/8000" gives 18), so a code is named only when it is backed: when a
// name of the code is the encoding name of the rtpmap text that produced it
// (compared whole, letter case ignored, as the library compares it), or,
// without such a text, when the code is an RFC 3551 static payload type (0
// to 34).
const char* EncodingName(int32_t code, const char* rtpmapText);

} // namespace pxtool
