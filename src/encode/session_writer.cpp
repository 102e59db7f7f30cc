// The session text writer: the session-level lines of CSdpEncoder's text.
//
// Lines, in this order, each ended by CR LF, fields separated by one space:
//   v=<version>
//   o=<user or -> <id> <version> IN <IP4|IP6> <address>     always; no address fails
//   s=<name>                                                always: "s= " without a name
//   i= u=                                                   when present
//   e= p=                                                   one per entry
//   c=IN <IP4|IP6> <address>[/<ttl>[/<number>]]             network type 0 only
//   b=<CT|AS|RS|RR|name>:<value>                            one per field
//   t=<start> <stop>                                        one per time, "t=0 0" without
//     r=<interval> <duration> <offsets...>                    its repeats, in seconds
//     z=<time> <offset> ...                                   its zone adjustments
//   k=<method>[:<data>]                                     when there is key data
//   a=<name>[:<value>]                                      one per pair
// and then the media sections. The document's lock is held for the whole
// generation, and every value is read as the decoder's queries answer it (a
// missing origin, connection or key gives the query's default), so a parsed
// description is written like a built one. What a parse read and no setter
// changed since is written as read: the o= line (and, once the session
// version is renewed, its id token, also beyond the signed 64-bit range), a
// bandwidth's unknown type name, a k= line; typed times come out in seconds.
// A receiver needs the s= and t= lines (RFC 8866 makes both mandatory), so
// they are written whatever the description holds.
#include "encode/sdp_encoder.h"

#include "encode/decimal_text.h"
#include "fields/bandwidth_field.h"
#include "fields/connection_field.h"
#include "fields/key_field.h"
#include "fields/origin_field.h"
#include "fields/time_field.h"
#include "parse/sdp_document.h"

using px::DecimalText;
using px::Literal;
using px::TextPiece;

namespace {
constexpr TextPiece kNothing{"", 0};

// The o= line of an origin that has an address.
void AppendOriginLine(CSdpTextBuffer& text, const CSdpOriginField& origin) {
  // A parsed line that nothing has changed goes out as read: a gateway that
  // forwards a description leaves its origin alone, also one that does not
  // hold the six tokens.
  uint32_t asReadLen = 0;
  if (const char* asRead = origin.LineAsRead(&asReadLen)) {
    text.AppendPieces(Literal("o="), TextPiece{asRead, asReadLen}, Literal("\r\n"));
    return;
  }
  const char* user = origin.GetUserName();
  const DecimalText sessionId(origin.GetSessionId());
  const DecimalText sessionVersion(origin.GetSessionVersion());
  // The tokens as read, while no setter replaced the number: an id above the
  // signed range saturates as a number but comes back whole.
  uint32_t idTextLen = 0;
  uint32_t versionTextLen = 0;
  const char* idText = origin.SessionIdText(&idTextLen);
  const char* versionText = origin.SessionVersionText(&versionTextLen);
  // The network type is always Internet: no other is defined for an origin.
  // An empty user name is written as none ("-"): the field cannot be empty.
  text.AppendPieces(Literal("o="), user && *user ? px::Text(user) : Literal("-"), Literal(" "),
                    idText ? TextPiece{idText, idTextLen} : sessionId.Piece(), Literal(" "),
                    versionText ? TextPiece{versionText, versionTextLen} : sessionVersion.Piece(),
                    origin.GetAddrType() == 1 ? Literal(" IN IP6 ") : Literal(" IN IP4 "),
                    px::Text(origin.GetAddress()), Literal("\r\n"));
}
} // namespace

int32_t CSdpEncoder::WriteDescription() {
  bool written = false;
  if (m_text.Begin(m_textLength) && m_document) {
    written = WriteSession(*m_document) && WriteMediaSections(*m_document) && !m_text.Failed();
  }
  if (!written) {
    // A partial text is never handed out.
    m_text.Discard();
    m_textLength = 0;
    return -1;
  }
  m_textLength = static_cast<uint32_t>(m_text.Length());
  return 0;
}

void CSdpEncoder::WriteTextLine(const char* prefix, const char* text) {
  m_text.AppendPieces(TextPiece{prefix, 2}, px::Text(text), Literal("\r\n"));
}

bool CSdpEncoder::WriteSession(const CSdpDocument& document) {
  const CSdpOriginField* origin = document.OriginUnlocked();
  // An origin without address cannot be written, so nor can the description.
  if (!origin || !origin->GetAddress()) return false;
  const DecimalText version(document.VersionUnlocked());
  m_text.AppendPieces(Literal("v="), version.Piece(), Literal("\r\n"));
  AppendOriginLine(m_text, *origin);

  // A session without a name is written "s= " (RFC 8866, section 5.3).
  const char* name = document.SessionNameUnlocked();
  WriteTextLine("s=", name && *name ? name : " ");
  if (const char* info = document.InformationUnlocked()) WriteTextLine("i=", info);
  if (const char* uri = document.UriUnlocked()) WriteTextLine("u=", uri);
  for (const char* email : document.EmailsUnlocked()) {
    if (!email) break;
    WriteTextLine("e=", email);
  }
  for (const char* phone : document.PhonesUnlocked()) {
    if (!phone) break;
    WriteTextLine("p=", phone);
  }

  if (!WriteConnectionLine(document.ConnectionUnlocked())) return false;
  WriteBandwidthLines(document.BandwidthsUnlocked());

  WriteTimeLines(document.TimesUnlocked());
  WriteKeyLine(document.KeyUnlocked());
  WriteAttributeLines(document.AttributesUnlocked());
  return true;
}

bool CSdpEncoder::WriteConnectionLine(const CSdpConnectionField* connection) {
  // Network type 1 means "no connection" (also the answer without a field):
  // no line. Only the Internet type is known; any other value, as an unknown
  // address type or a missing address, makes the line impossible to write,
  // and a c= line cut short would be worse than none, so the generation fails.
  // A parsed line that lacks its address type or address ("c=IN" as cameras
  // send it, which only a tolerant parse reads) is left out instead: the
  // text read held no connection a receiver could use either.
  if (!connection) return true;
  const int32_t netType = connection->GetNetType();
  const int32_t addrType = connection->GetAddrType();
  const char* address = connection->GetAddress();
  if (netType == 1) return true;
  if (netType == 0 && connection->IsParsed() && (addrType == 2 || !address)) {
    return true;
  }
  if (netType != 0 || (addrType != 0 && addrType != 1) || !address) return false;
  // The number of addresses has a meaning only after a TTL.
  const int32_t ttl = connection->GetTtl();
  const int32_t numAddresses = connection->GetNumAddresses();
  const DecimalText ttlText(ttl);
  const DecimalText numText(numAddresses);
  const bool withTtl = ttl > 0;
  const bool withNum = withTtl && numAddresses > 0;
  m_text.AppendPieces(addrType == 0 ? Literal("c=IN IP4 ") : Literal("c=IN IP6 "),
                      px::Text(address), withTtl ? Literal("/") : kNothing,
                      withTtl ? ttlText.Piece() : kNothing, withNum ? Literal("/") : kNothing,
                      withNum ? numText.Piece() : kNothing, Literal("\r\n"));
  return true;
}

void CSdpEncoder::WriteBandwidthLine(int32_t type, int32_t value, const char* typeName) {
  static const char* const kNames[] = {nullptr, "CT", "AS", "RS", "RR"};
  const char* name = nullptr;
  if (type >= 1 && type <= 4) {
    name = kNames[type];
  } else if (type == 0 || type == 5) {
    // Unknown and experimental types are written by the name they came with;
    // without one there is nothing to write.
    name = typeName;
  }
  if (!name) return;
  const DecimalText valueText(value);
  m_text.AppendPieces(Literal("b="), px::Text(name), Literal(":"), valueText.Piece(),
                      Literal("\r\n"));
}

void CSdpEncoder::WriteBandwidthLines(const px::SdpList<CSdpBandwidthField*>& fields) {
  for (const CSdpBandwidthField* field : fields) {
    if (!field) break;
    WriteBandwidthLine(field->GetType(), field->GetValue(), field->GetTypeName());
  }
}

void CSdpEncoder::WriteTimeLines(const px::SdpList<CSdpTimeField*>& times) {
  bool written = false;
  for (const CSdpTimeField* time : times) {
    if (!time) break;
    // A parsed line is written as read, whatever its numbers; of a time the
    // setters made, a negative start is an unset one and a negative stop
    // one that was never set. A t= line needs both numbers (a reader
    // refuses "t=5"): a stop never set is written 0, which RFC 8866 makes
    // the stop of a session without an end.
    const bool parsed = time->IsParsed();
    const int64_t start = time->GetStartTime();
    const int64_t stop = time->GetStopTime();
    if (!parsed && start < 0) continue;
    const DecimalText startText(start);
    const DecimalText stopText(parsed || stop >= 0 ? stop : 0);
    m_text.AppendPieces(Literal("t="), startText.Piece(), Literal(" "), stopText.Piece(),
                        Literal("\r\n"));
    written = true;
    // Its r= lines, then its z= lines (RFC 8866: a time description ends
    // with its repeats and its zone adjustments).
    for (const CSdpRepeatField* repeat : time->GetRepeats()) {
      const DecimalText interval(repeat->GetRepeatInterval());
      const DecimalText duration(repeat->GetActiveDuration());
      m_text.AppendPieces(Literal("r="), interval.Piece(), Literal(" "), duration.Piece());
      for (const int64_t offset : repeat->GetOffsets()) {
        const DecimalText offsetText(offset);
        m_text.AppendPieces(Literal(" "), offsetText.Piece());
      }
      m_text.AppendPieces(Literal("\r\n"));
    }
    for (const CSdpTimeZoneAdjustField* zone : time->GetZoneAdjusts()) {
      TextPiece separator = Literal("z=");
      for (const Plexwood::NetworkStreaming::SdpZoneAdjustment& adjustment :
           zone->GetAdjustments()) {
        const DecimalText at(adjustment.time);
        const DecimalText offset(adjustment.offset);
        m_text.AppendPieces(separator, at.Piece(), Literal(" "), offset.Piece());
        separator = Literal(" ");
      }
      if (!zone->GetAdjustments().empty()) m_text.AppendPieces(Literal("\r\n"));
    }
  }
  // A receiver needs a time: a session without one is one without bounds.
  if (!written) m_text.AppendPieces(Literal("t=0 0\r\n"));
}

void CSdpEncoder::WriteKeyLine(const CSdpKeyField* key) {
  if (!key) return;
  // A parsed k= line that no setter changed goes out as read.
  if (const char* line = key->LineAsRead()) {
    m_text.AppendPieces(Literal("k="), px::Text(line), Literal("\r\n"));
    return;
  }
  const char* keyData = key->GetKeyData();
  if (!keyData) return;
  TextPiece start = Literal("k=clear:"); // clear, and any method without a name of its own
  switch (key->GetMethod()) {
  case 1:
    start = Literal("k=base64:");
    break;
  case 2:
    start = Literal("k=uri:");
    break;
  case 3:
    start = Literal("k=prompt:");
    break;
  default:
    break;
  }
  m_text.AppendPieces(start, px::Text(keyData), Literal("\r\n"));
}
