#include "rewrite.h"

#include "enum_names.h"
#include "sdp_handles.h"
#include "tool_error.h"

#include <climits>

namespace pxtool {
namespace {

// The interfaces take int32 lengths; a longer value cannot be handed over.
int32_t Length(const std::string& text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) {
    throw ToolError(kExitRejected, "a value is longer than the encoder takes");
  }
  return static_cast<int32_t>(text.size());
}

// The name a b= line is written with: the registered types by their code,
// the others by their stored name; none for a line that has neither.
const char* BandwidthWriteName(const BandwidthInfo& b) {
  if (const char* registered = RegisteredBandwidthText(b.type)) return registered;
  return b.name ? b.name->c_str() : nullptr;
}

void CheckConnection(const std::optional<ConnectionInfo>& c, const std::string& where) {
  if (!c || c->netType == 1) return;
  if (c->netType != 0) {
    throw ToolError(kExitRejected, where + ": the connection's network type " +
                                       std::to_string(c->netType) + " cannot be written");
  }
  if ((c->addrType != 0 && c->addrType != 1) || !c->address) {
    throw ToolError(kExitRejected, where + ": the connection has no IP4/IP6 address to write");
  }
}

// Sets a connection through any of the two encoder interfaces.
template <typename Target> void SetConnection(Target& t, const ConnectionInfo& c) {
  t.SetConnectionNetType(c.netType);
  t.SetConnectionAddrType(c.addrType);
  if (c.address) t.SetConnectionAddress(c.address->c_str(), Length(*c.address));
  t.SetConnectionTtl(static_cast<uint8_t>(c.ttl));
  t.SetConnectionNumAddresses(static_cast<uint8_t>(c.numAddresses));
}

template <typename Target>
void AddBandwidths(Target& t, const std::vector<BandwidthInfo>& list, const std::string& where,
                   std::vector<std::string>& notes) {
  for (const BandwidthInfo& b : list) {
    const char* name = BandwidthWriteName(b);
    if (!name) {
      notes.push_back(where + ": a b= line of unknown type has no name and is not written");
      continue;
    }
    std::string value = std::to_string(b.value);
    std::string nameText(name);
    t.AddBandwidth(name, value.c_str(), Length(nameText), Length(value));
  }
}

template <typename Target> void AddAttributes(Target& t, const std::vector<AttributeLine>& lines) {
  for (const AttributeLine& line : lines) {
    for (const AttributePairInfo& p : line) {
      if (p.name.empty()) continue; // the writer skips a pair without a name
      t.AddAttribute(p.name.c_str(), p.value ? p.value->c_str() : nullptr, Length(p.name),
                     p.value ? Length(*p.value) : 0);
    }
  }
}

// The protocol text that the writer makes of the three codes.
std::string ProtocolOfCodes(const MediaInfo& m) {
  if (m.transport < 0 || m.transport > 5) return std::string();
  std::string text = TransportName(m.transport);
  if (m.transport != 1 && m.transport != 2 && m.profile >= 0 && m.profile <= 3) {
    text += std::string("/") + ProfileName(m.profile);
  }
  return text;
}

void AddMedia(pxsdp::ISdpEncoder& encoder, const MediaInfo& m, std::vector<std::string>& notes) {
  std::string where = "media " + std::to_string(m.index);
  CheckConnection(m.connection, where);
  pxsdp::ISdpMediaInfoEncoder* section = encoder.AddMedia();
  if (!section) throw ToolError(kExitUsage, "the library could not add a media section");
  section->SetMediaType(m.mediaType);
  section->SetPort(m.port);
  section->SetNumPorts(m.numPorts);
  // The codes are written as names; where they do not give back the text
  // that was parsed (RTP/SAVPF, UDP/TLS/RTP/SAVPF, RTP/AVP/TCP), the text is
  // written as it stands.
  if (!m.protocol || *m.protocol == ProtocolOfCodes(m)) {
    section->SetTransport(m.transport);
    section->SetProfile(m.profile);
    section->SetLowerTransport(m.lowerTransport);
  } else {
    section->SetProtocolText(m.protocol->c_str(), Length(*m.protocol));
  }
  if (m.information) section->SetInformation(m.information->c_str(), Length(*m.information));
  AddBandwidths(*section, m.bandwidths, where, notes);
  if (m.connection) SetConnection(*section, *m.connection);
  if (m.key) {
    section->SetKeyMethod(m.key->method);
    if (m.key->data) section->SetKeyData(m.key->data->c_str(), Length(*m.key->data));
  }
  AddAttributes(*section, m.attributes);

  pxsdp::ISdpMediaInfo* built = section->GetMediaInfo();
  pxsdp::ISdpMediaRtpMap* first = built ? built->GetRtpMap(0) : nullptr;
  if (!first || first->GetPayloadType() == 255) {
    throw ToolError(kExitRejected,
                    where + " has no rtpmap entry: the writer takes a section's formats from its "
                            "rtpmap attributes and cannot write a section without one");
  }
  // Formats are written from the rtpmap entries: note those that have none.
  for (int32_t format : m.formats) {
    bool mapped = false;
    for (uint32_t i = 0; pxsdp::ISdpMediaRtpMap* map = built->GetRtpMap(i); ++i) {
      if (map->GetPayloadType() == format) mapped = true;
    }
    if (!mapped) {
      notes.push_back(where + ": format " + std::to_string(format) +
                      " has no rtpmap attribute and is not written");
    }
  }
}

void SetSession(pxsdp::ISdpEncoder& e, const SessionInfo& s, std::vector<std::string>& notes) {
  if (!s.origin || !s.origin->address) {
    throw ToolError(kExitRejected, "the description has no origin address (o= line), which the "
                                   "writer needs");
  }
  CheckConnection(s.connection, "session");
  const OriginInfo& o = *s.origin;
  e.SetVersion(s.version);
  if (o.userName) e.SetOriginUserName(o.userName->c_str(), Length(*o.userName));
  e.SetOriginSessionId(o.sessionId);
  e.SetOriginNetType(o.netType);
  e.SetOriginAddrType(o.addrType);
  e.SetOriginAddress(o.address->c_str(), Length(*o.address));
  if (s.name) e.SetSessionName(s.name->c_str(), Length(*s.name));
  if (s.information) e.SetSessionInformation(s.information->c_str(), Length(*s.information));
  if (s.uri) e.SetUri(s.uri->c_str(), Length(*s.uri));
  for (const std::string& mail : s.emails)
    e.AddEmail(mail.c_str(), Length(mail));
  for (const std::string& phone : s.phones)
    e.AddPhone(phone.c_str(), Length(phone));
  if (s.connection) SetConnection(e, *s.connection);
  AddBandwidths(e, s.bandwidths, "session", notes);
  if (!s.times.empty() && s.times[0].start && *s.times[0].start >= 0) {
    std::string start = std::to_string(*s.times[0].start);
    e.SetStartTime(start.c_str(), Length(start));
    if (s.times[0].stop && *s.times[0].stop >= 0) {
      std::string stop = std::to_string(*s.times[0].stop);
      e.SetStopTime(stop.c_str(), Length(stop));
    }
  }
  if (s.times.size() > 1) notes.push_back("session: only the first t= line is written");
  for (const TimeInfo& t : s.times) {
    if (!t.repeats.empty() || !t.zones.empty()) {
      notes.push_back("session: r= and z= lines are not written");
      break;
    }
  }
  if (s.key) {
    e.SetKeyMethod(s.key->method);
    if (s.key->data) e.SetKeyData(s.key->data->c_str(), Length(*s.key->data));
  }
  AddAttributes(e, s.attributes);
}

// Reads the written text back and notes the sections whose codec
// configuration comes out differently. That happens by design for H.265:
// the writer puts every format parameter on an a= line of its own, and a
// section's configuration is extracted once, after the first a= line from
// which one can be (so sprop-vps, sprop-sps and sprop-pps on separate lines
// yield the first of them alone).
void NoteReadBack(const DescriptionInfo& description, const std::string& text,
                  std::vector<std::string>& notes) {
  DecoderRef decoder = NewDecoder();
  if (!decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
    notes.push_back("the written text does not parse back");
    return;
  }
  for (const MediaInfo& m : description.media) {
    pxsdp::ISdpMediaInfo* back = decoder->GetMediaAt(m.index);
    uint32_t length = 0;
    const uint8_t* bytes = back ? back->GetCodecConfig(&length) : nullptr;
    std::vector<uint8_t> config;
    if (bytes && length > 0) config.assign(bytes, bytes + length);
    if (config != m.codecConfig) {
      notes.push_back("media " + std::to_string(m.index) +
                      ": read back, the written text gives another codec configuration (" +
                      std::to_string(config.size()) + " bytes instead of " +
                      std::to_string(m.codecConfig.size()) +
                      "): each format parameter is written on an a= line of its own");
    }
  }
}

} // namespace

RewriteResult RewriteDescription(const DescriptionInfo& description) {
  RewriteResult result;
  EncoderRef encoder = NewEncoder();
  SetSession(*encoder, description.session, result.notes);
  for (const MediaInfo& m : description.media)
    AddMedia(*encoder, m, result.notes);
  // Every session change renews the origin's session version; setting the
  // parsed one last keeps it (section changes do not renew it).
  encoder->SetOriginSessionVersion(description.session.origin->sessionVersion);
  pxsdp::ISdpDecoder* written = encoder->Encode();
  uint32_t length = 0;
  const char* text = written ? written->GetSdpText(&length) : nullptr;
  if (!text) throw ToolError(kExitRejected, "the library's writer could not write the description");
  result.text.assign(text, length);
  NoteReadBack(description, result.text, result.notes);
  return result;
}

} // namespace pxtool
