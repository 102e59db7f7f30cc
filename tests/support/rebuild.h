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
// kRtpMapsUncertain: the encoder and the parser make rtpmap entries by
// different rules, so whether each section gets one is not known beforehand.
constexpr const char* kRtpMapsUncertain = "the rtpmap entries of a section depend on the rule";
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

// What the rebuild of a parsed description holds, in the form of
// CarriedValues(kRtpMaps), after the encoder's own rules: an e= or p= text
// equal to an earlier one without regard to case replaces it (and comes
// last); every attribute is appended in order. Formats and rtpmap lines of
// the sections that RtpMapsUncertain names are left out.
std::vector<std::string> ExpectedRebuiltValues(Plexwood::NetworkStreaming::ISdpDecoder& source);

// Per section of a parsed description: true when the encoder's rtpmap entries
// may differ from the parser's. The encoder makes one for every attribute
// whose name starts like "rtpmap" over min(its length, 6) characters; the
// parser takes, per line, the first pair whose name is a prefix of "rtpmap"
// (an empty name too).
std::vector<bool> RtpMapsUncertain(Plexwood::NetworkStreaming::ISdpDecoder& source);

// Removes the rtpmap lines (and with formats also the format lines) of the
// sections flagged in uncertain.
std::vector<std::string> WithoutRtpMaps(std::vector<std::string> values,
                                        const std::vector<bool>& uncertain, bool formats);

// Why the text written from the description d holds (an encoder's state)
// does not read back with its values; empty when it does. A connection
// with an empty address and a TTL (a section's, or a parsed session's) is
// written as "c=IN IP4 /<ttl>", which the parser refuses (kEmptyAddress):
// that answer means that the written text does not parse at all. (An
// attribute value never runs past its line, quoted or not, so it reads back
// as written.)
constexpr const char* kEmptyAddress = "a section connection with an empty address";
std::string PredictRereadFailure(Plexwood::NetworkStreaming::ISdpDecoder& d);

// Why the text written from written (the rebuild of original) may fail to
// parse or read back with another codec configuration; empty when it
// cannot. A section's codec configuration follows its first rtpmap and
// config values in line order; a dropped pair can change them,
// and a config text the family then asks for may not decode.
std::string PredictCodecLookupChange(Plexwood::NetworkStreaming::ISdpDecoder& original,
                                     Plexwood::NetworkStreaming::ISdpDecoder& written);

} // namespace pxtest
