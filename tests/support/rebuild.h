// Rebuilding a description through the encoder's interfaces, and the values
// a written description carries - shared by the round-trip test, the fuzz
// target and the command-line tool, so that all three check one property:
// whatever the decoder reports can be rebuilt, written and read back with
// the same values.
//
// Only the public interfaces are used.
#pragma once

#include <px_parser_sdp.h>

#include <memory>
#include <string>
#include <vector>

namespace pxtest {

struct ReleaseEncoder {
  void operator()(Plexwood::NetworkStreaming::ISdpEncoder* e) const {
    if (e) e->Release();
  }
};
using EncoderPtr = std::unique_ptr<Plexwood::NetworkStreaming::ISdpEncoder, ReleaseEncoder>;

inline EncoderPtr MakeEncoder(Plexwood::NetworkStreaming::SdpResourceCallback getRc = nullptr) {
  return EncoderPtr(GetSdpEncoderInterface(getRc));
}

// Sets, through target's interfaces, every value of source's description
// that the writer writes: version, origin, s/i/u/e/p, connection,
// bandwidths, the first time, key, attributes and, per section, its type,
// port and number of ports, transport and profile (or protocol text), i/b/c/
// k/a lines - the rtpmap pairs among them giving the formats. The session
// version is set last, so that it survives the renewals of the other changes.
void RebuildDescription(Plexwood::NetworkStreaming::ISdpDecoder& source,
                        Plexwood::NetworkStreaming::ISdpEncoder& target);

// Why the writer cannot write source's description (a connection that asks
// for a line it cannot write, a section without rtpmap entries, an origin
// without address); empty when it can. kNoOriginAddress is answered only
// when nothing else stands in the way.
constexpr const char* kNoOriginAddress = "the origin has no address";
std::string PredictEncodeFailure(Plexwood::NetworkStreaming::ISdpDecoder& source);
std::string PredictEncodeFailure(Plexwood::NetworkStreaming::ISdpDecoder& source);

// Where the formats of a section come from in CarriedValues.
enum class FormatSource {
  kRtpMaps,  // a description to be written: the payload types of its rtpmap entries
  kMediaLine // a description that was written: the formats of its m= lines
};

// The values of the description that a written text carries, one line each
// ("o.address=192.0.2.1", "m1.b=AS:64", ...), as the writer writes them: an
// origin without user name says "-", a connection's number of addresses
// counts only after a TTL, unnamed bandwidths and attribute pairs are left
// out, and so on. Two descriptions that carry the same values give equal
// lists.
std::vector<std::string> CarriedValues(Plexwood::NetworkStreaming::ISdpDecoder& d,
                                       FormatSource formats);

} // namespace pxtest
