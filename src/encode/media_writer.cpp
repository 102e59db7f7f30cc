// The media section writer: one section per media description, in list order.
//
//   m=<type> <port>[/<number of ports>] <protocol> <format> <format>...
//   i=<information>
//   c=IN <IP4|IP6> <address>[/<ttl>[/<number>]]
//   b=<type>:<value>                    one per field
//   k=<method>:<data>
//   a=<name>[:<value>]                  one per pair; an fmtp line whole
//
// The lines come in the order RFC 8866 gives them (c= before b=; receivers
// such as oSIP reject a section written otherwise). The media and protocol
// tokens of a parsed section are written as read (m=text stays m=text,
// RTP/SAVPF stays RTP/SAVPF) until a setter changes the code they gave;
// otherwise they are written from the media type, transport and profile
// codes. The formats are the section's own list (a parsed m= line's tokens
// as read, numbers or not, in the offerer's order, or those given through
// the media encoder); a section without any lists the payload types of its
// rtpmap entries, and one with neither cannot be written. Each section is
// written under its own lock, and every value is read as ISdpMediaInfo
// answers it, so parsed and built sections are written alike.
#include "encode/sdp_encoder.h"

#include "encode/decimal_text.h"
#include "media/media_descriptor.h"
#include "media/rtpmap_descriptor.h"
#include "parse/sdp_document.h"

using px::DecimalText;
using px::Literal;
using px::TextPiece;

namespace {
constexpr TextPiece kNothing{"", 0};

TextPiece MediaTypeStart(int32_t type) {
  switch (type) {
  case 0:
    return Literal("m=audio ");
  case 1:
    return Literal("m=video ");
  case 2:
    return Literal("m=application ");
  case 4:
    return Literal("m=control ");
  case 5:
    return Literal("m=image ");
  default: // data, and every code without a token of its own
    return Literal("m=data ");
  }
}

TextPiece TransportText(int32_t transport, const char* protocolText) {
  static const TextPiece kNames[] = {Literal("RTP"),  Literal("UDP"),  Literal("TCP"),
                                     Literal("RTCP"), Literal("MP2T"), Literal("RAW")};
  // A transport without a token of its own is written as its protocol text.
  return transport >= 0 && transport <= 5 ? kNames[transport] : px::Text(protocolText);
}

TextPiece ProfileText(int32_t profile) {
  static const TextPiece kNames[] = {Literal("/AVP"), Literal("/H2221"), Literal("/RAW"),
                                     Literal("/DVBC")};
  return profile >= 0 && profile <= 3 ? kNames[profile] : kNothing;
}

// The payload type that marks an rtpmap entry without one.
constexpr int32_t kNoPayloadType = 255;
} // namespace

bool CSdpEncoder::WriteMediaSections(const CSdpDocument& document) {
  const px::SdpList<CSdpMediaDescriptor*>& media = document.MediaUnlocked();
  for (size_t i = 0; i < media.size(); ++i) {
    // A missing section ends the text; as the first, there is nothing to write.
    if (!media[i]) return i != 0;
    if (!WriteMediaSection(*media[i])) return false;
  }
  return true;
}

bool CSdpEncoder::WriteMediaSection(CSdpMediaDescriptor& media) {
  // The document's lock is held already: the section's comes after it.
  px::SdpLockGuard lock(media.GetLock());
  const int32_t numPorts = media.NumPortsUnlocked();
  const int32_t transport = media.TransportUnlocked();
  const DecimalText port(media.PortUnlocked());
  const DecimalText numPortsText(numPorts);
  // Plain UDP and TCP carry no profile. Neither does a transport written as
  // its protocol text: the text holds whatever profile it names already (a
  // parsed RQAM/SAVPF keeps profile AVP, which would otherwise come out again
  // behind it, and the written text would change each time it is rewritten).
  const char* protocolText = media.ProtocolTextUnlocked();
  // "m=<media> ": the token as read (m=metadata, m=text), else the type's.
  const char* mediaName = media.MediaNameAsReadUnlocked();
  const TextPiece lineStart = mediaName ? Literal("m=") : MediaTypeStart(media.MediaTypeUnlocked());
  const TextPiece start = px::Text(mediaName);
  const TextPiece afterName = mediaName ? Literal(" ") : kNothing;
  if (media.ProtocolAsReadUnlocked() && protocolText) {
    m_text.AppendPieces(
        lineStart, start, afterName, port.Piece(), numPorts != 0 ? Literal("/") : kNothing,
        numPorts != 0 ? numPortsText.Piece() : kNothing, Literal(" "), px::Text(protocolText));
  } else {
    const bool known = transport >= 0 && transport <= 5;
    // A transport without a word of its own is written as the protocol text;
    // without one there is no protocol to write (a lone "/AVP" is none).
    if (!known && (!protocolText || !*protocolText)) return false;
    const bool asText = !known;
    const TextPiece profile = transport != 1 && transport != 2 && !asText
                                  ? ProfileText(media.ProfileUnlocked())
                                  : kNothing;
    m_text.AppendPieces(lineStart, start, afterName, port.Piece(),
                        numPorts != 0 ? Literal("/") : kNothing,
                        numPorts != 0 ? numPortsText.Piece() : kNothing, Literal(" "),
                        TransportText(transport, protocolText), profile);
  }
  bool anyFormat = false;
  for (const SdpMediaFormat& format : media.FormatsUnlocked()) {
    m_text.AppendPieces(Literal(" "), TextPiece{format.text, format.length});
    anyFormat = true;
  }
  if (!anyFormat) {
    // A section given no formats of its own lists its rtpmap entries'.
    for (CRtpMapDescriptor* map : media.RtpMapsUnlocked()) {
      if (!map) break;
      const int32_t payloadType = map->GetPayloadType();
      if (payloadType == kNoPayloadType) break;
      const DecimalText payloadText(payloadType);
      m_text.AppendPieces(Literal(" "), payloadText.Piece());
      anyFormat = true;
    }
  }
  if (!anyFormat) return false;
  m_text.AppendPieces(Literal("\r\n"));

  if (const char* info = media.InformationUnlocked()) WriteTextLine("i=", info);
  if (!WriteConnectionLine(media.ConnectionUnlocked())) return false;
  WriteBandwidthLines(media.BandwidthsUnlocked());
  WriteKeyLine(media.KeyUnlocked());
  WriteAttributeLines(media.AttributesUnlocked());
  return true;
}
