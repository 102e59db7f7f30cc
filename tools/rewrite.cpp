#include "rewrite.h"

#include "collect.h"
#include "description_model.h"
#include "placeholder_origin.h"
#include "sdp_handles.h"
#include "tool_error.h"

#include <climits>
#include <cstring>
#include <set>
#include <strings.h>

namespace pxtool {
namespace {

// The interfaces take int32 lengths; a longer value cannot be handed over.
int32_t Length(const std::string& text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) {
    throw ToolError(kExitUsage, "a value is longer than the encoder takes");
  }
  return static_cast<int32_t>(text.size());
}

// --- the edit arguments ---------------------------------------------------

// An address or attribute name goes into one field of one line: no blank,
// no control character, nothing the line's grammar would read as a
// separator.
void CheckToken(const std::string& option, const std::string& value, const char* what,
                const char* separators) {
  if (value.empty()) throw ToolError(kExitUsage, option + ": empty " + what);
  for (unsigned char c : value) {
    if (c <= 0x20 || c == 0x7F || std::strchr(separators, c)) {
      throw ToolError(kExitUsage, option + " " + value + ": not an " + what +
                                      " (no blanks, control characters or " + separators + ")");
    }
  }
}

// The address type (SdpAddrType) an address is written with: IP6 for an
// address with a colon, IP4 for any other (a dotted address or a name).
int32_t AddrTypeOf(const std::string& address) {
  return address.find(':') != std::string::npos ? 1 : 0;
}

// Whether an address is a multicast group: IP4 224.0.0.0 to 239.255.255.255,
// IP6 ff00::/8.
bool IsMulticast(const std::string& address, int32_t addrType) {
  if (addrType == 1) return address.size() >= 2 && strncasecmp(address.c_str(), "ff", 2) == 0;
  uint32_t first = 0;
  const size_t dot = address.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 3) return false;
  for (size_t i = 0; i < dot; ++i) {
    if (address[i] < '0' || address[i] > '9') return false;
    first = first * 10 + static_cast<uint32_t>(address[i] - '0');
  }
  return first >= 224 && first <= 239;
}

// The numbers after a c= address: an IP4 multicast group's TTL and number
// of addresses, an IP6 group's number of addresses. They belong to the
// address they were written for: a new address of another type, or one
// that is no group, goes without them.
template <typename Target> void DropNumbers(Target& t) {
  t.SetConnectionTtl(0);
  t.SetConnectionNumAddresses(0);
}

struct PortEdit {
  std::string argument;
  uint32_t index;
  int32_t port;
};

// A decimal number of at most max; false for anything else.
bool ReadNumber(const std::string& text, uint32_t max, uint32_t* out) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > max) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

PortEdit ReadPortEdit(const std::string& argument) {
  const size_t eq = argument.find('=');
  uint32_t index = 0;
  uint32_t port = 0;
  if (eq == std::string::npos || !ReadNumber(argument.substr(0, eq), UINT32_MAX, &index) ||
      !ReadNumber(argument.substr(eq + 1), 65535, &port)) {
    throw ToolError(kExitUsage, "--port " + argument +
                                    ": expected INDEX=PORT, a media section's position (from 0) "
                                    "and a port from 0 to 65535");
  }
  return PortEdit{argument, index, static_cast<int32_t>(port)};
}

// --- making the edits -----------------------------------------------------

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void ApplyEdits(pxsdp::ISdpEncoder& encoder, pxsdp::ISdpDecoder& decoder,
                const RewriteEdits& edits) {
  // Every argument is checked before anything changes.
  if (edits.connection) CheckToken("--connection", *edits.connection, "address", "/");
  if (edits.originAddress) CheckToken("--origin-address", *edits.originAddress, "address", "/");
  for (const std::string& name : edits.removeAttribute)
    CheckToken("--remove-attribute", name, "attribute name", ":");
  std::vector<PortEdit> ports;
  const uint32_t sections = decoder.GetMediaCount();
  for (const std::string& argument : edits.ports) {
    ports.push_back(ReadPortEdit(argument));
    if (ports.back().index >= sections) {
      throw ToolError(kExitRejected, "--port " + argument + ": no media section " +
                                         std::to_string(ports.back().index) +
                                         " (the description has " + std::to_string(sections) + ")");
    }
  }

  if (edits.originAddress) {
    encoder.SetOriginAddrType(AddrTypeOf(*edits.originAddress));
    encoder.SetOriginAddress(edits.originAddress->c_str(), Length(*edits.originAddress));
  }
  if (edits.connection) {
    // The session's c= line (made when the description has none) and every
    // section's own; a section without one takes the session's.
    const std::string& address = *edits.connection;
    const int32_t type = AddrTypeOf(address);
    const bool keepNumbers = decoder.GetConnectionAddrType() == type && IsMulticast(address, type);
    encoder.SetConnectionNetType(0);
    encoder.SetConnectionAddrType(type);
    encoder.SetConnectionAddress(address.c_str(), Length(address));
    if (!keepNumbers) DropNumbers(encoder);
    for (uint32_t i = 0; pxsdp::ISdpMediaInfoEncoder* media = encoder.GetMediaEncoderAt(i); ++i) {
      pxsdp::ISdpMediaInfo* info = media->GetMediaInfo();
      if (!info->GetConnectionAddress()) continue;
      const bool keep = info->GetConnectionAddrType() == type && IsMulticast(address, type);
      media->SetConnectionAddrType(type);
      media->SetConnectionAddress(address.c_str(), Length(address));
      if (!keep) DropNumbers(*media);
    }
  }
  for (const PortEdit& edit : ports)
    encoder.GetMediaEncoderAt(edit.index)->SetPort(edit.port);
  for (const std::string& name : edits.removeAttribute) {
    const DescriptionInfo now = CollectDescription(decoder);
    // The session's lines are removed by their name as spelt (the session's
    // removal compares letter case, a section's does not), each spelling once.
    std::set<std::string> spellings;
    for (const AttributeLine& line : now.session.attributes) {
      for (const AttributePairInfo& pair : line) {
        if (SameName(pair.name, name)) spellings.insert(pair.name);
      }
    }
    for (const std::string& spelling : spellings)
      encoder.RemoveEveryAttribute(spelling.c_str());
    for (uint32_t i = 0; pxsdp::ISdpMediaInfoEncoder* media = encoder.GetMediaEncoderAt(i); ++i)
      media->RemoveEveryAttribute(name.c_str(), Length(name));
  }
  // A change of a section alone does not renew the origin's session version;
  // an edited description carries a new one all the same (setting v= to its
  // own value is a change of the session, which renews it).
  if (edits.Any()) encoder.SetVersion(decoder.GetVersion());
}

// --- why a description cannot be written ---------------------------------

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

} // namespace

[[noreturn]] void ThrowWhyNotWritten(const DescriptionInfo& d) {
  if (!d.session.origin || !d.session.origin->address) {
    throw ToolError(kExitRejected, "the description has no origin address (o= line), which the "
                                   "writer needs");
  }
  CheckConnection(d.session.connection, "session");
  for (const MediaInfo& m : d.media) {
    const std::string where = "media " + std::to_string(m.index);
    CheckConnection(m.connection, where);
    // A section writes its own formats, else the payload types of its
    // rtpmap entries.
    if (m.formats.empty() && m.rtpMaps.empty()) {
      throw ToolError(kExitRejected, where + " has no format to write on its m= line");
    }
  }
  throw ToolError(kExitRejected, "the library's writer could not write the description");
}

namespace {

// --- what the written text loses ------------------------------------------

std::string Shown(const OptText& text) { return text ? "\"" + *text + "\"" : "none"; }

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items)
    out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "none" : out;
}

std::string ConnectionText(const std::optional<ConnectionInfo>& c) {
  if (!c) return "none";
  return std::to_string(c->netType) + " " + std::to_string(c->addrType) + " " + Shown(c->address) +
         "/" + std::to_string(c->ttl) + "/" + std::to_string(c->numAddresses);
}

std::string BandwidthsText(const std::vector<BandwidthInfo>& list) {
  std::vector<std::string> items;
  for (const BandwidthInfo& b : list)
    items.push_back(std::to_string(b.type) + (b.name ? ":" + *b.name : "") + "=" +
                    std::to_string(b.value));
  return Joined(items);
}

std::string KeyText(const std::optional<KeyInfo>& key) {
  return key ? std::to_string(key->method) + " " + Shown(key->data) : "none";
}

// The pairs in line order; an fmtp line's parameters are pairs of their own
// either way, so the lines themselves are not compared.
std::string AttributesText(const std::vector<AttributeLine>& lines) {
  std::vector<std::string> items;
  for (const AttributeLine& line : lines) {
    for (const AttributePairInfo& pair : line)
      items.push_back(pair.name + (pair.value ? ":" + *pair.value : ""));
  }
  return Joined(items);
}

std::string TimesText(const std::vector<TimeInfo>& times) {
  std::vector<std::string> items;
  for (size_t i = 0; i < times.size(); ++i) {
    const TimeInfo& t = times[i];
    std::string item = "t" + std::to_string(i);
    // The decoder reports the start and stop of the first t= line only.
    if (i == 0) {
      item += "=" + (t.start ? std::to_string(*t.start) : std::string("-")) + "/" +
              (t.stop ? std::to_string(*t.stop) : std::string("-"));
    }
    item += " r" + std::to_string(t.repeats.size()) + " z" + std::to_string(t.zones.size());
    items.push_back(item);
  }
  return Joined(items);
}

std::string FormatsText(const std::vector<std::string>& formats) { return Joined(formats); }

std::string RtpMapsText(const std::vector<RtpMapInfo>& maps) {
  std::vector<std::string> items;
  for (const RtpMapInfo& r : maps)
    items.push_back(std::to_string(r.payloadType) + "/" + std::to_string(r.clockRate) + "/" +
                    std::to_string(r.channels));
  return Joined(items);
}

std::string ConfigText(const std::vector<uint8_t>& config) {
  return std::to_string(config.size()) + " bytes";
}

class ReadBackNotes {
public:
  explicit ReadBackNotes(std::vector<std::string>& notes) : m_notes(notes) {}

  void Compare(const std::string& where, const char* what, const std::string& before,
               const std::string& after) {
    if (before == after) return;
    m_notes.push_back(where + ": " + what + " read back as " + Short(after) + " instead of " +
                      Short(before));
  }

private:
  static std::string Short(const std::string& text) {
    return text.size() <= 100 ? text : text.substr(0, 97) + "...";
  }
  std::vector<std::string>& m_notes;
};

// Reads the written text back and notes every value the edited description
// has and the text does not give back (the session version aside, which is
// what was written).
void NoteReadBack(const DescriptionInfo& d, const std::string& text,
                  std::vector<std::string>& notes) {
  DecoderRef decoder = NewDecoder();
  if (!decoder->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
    notes.push_back("the written text does not parse back");
    return;
  }
  const DescriptionInfo back = CollectDescription(*decoder);
  ReadBackNotes n(notes);
  const SessionInfo& a = d.session;
  const SessionInfo& b = back.session;
  n.Compare("session", "the version", std::to_string(a.version), std::to_string(b.version));
  // The writer always writes the s= and t= lines that RFC 8866 requires: a
  // description without a name (or with an empty one) gets "s= ", one
  // without a time "t=0 0". Neither is a loss.
  const bool unnamed = !a.name || a.name->empty();
  if (!unnamed || (b.name && !b.name->empty() && *b.name != " ")) {
    n.Compare("session", "the session name", Shown(a.name), Shown(b.name));
  }
  n.Compare("session", "the information", Shown(a.information), Shown(b.information));
  n.Compare("session", "the URI", Shown(a.uri), Shown(b.uri));
  n.Compare("session", "the e-mails", Joined(a.emails), Joined(b.emails));
  n.Compare("session", "the phones", Joined(a.phones), Joined(b.phones));
  n.Compare("session", "the connection", ConnectionText(a.connection),
            ConnectionText(b.connection));
  n.Compare("session", "the bandwidths", BandwidthsText(a.bandwidths),
            BandwidthsText(b.bandwidths));
  std::vector<TimeInfo> times = a.times;
  if (times.empty()) {
    times.emplace_back();
    times.back().start = 0;
    times.back().stop = 0;
  }
  n.Compare("session", "the times", TimesText(times), TimesText(b.times));
  n.Compare("session", "the key", KeyText(a.key), KeyText(b.key));
  n.Compare("session", "the attributes", AttributesText(a.attributes),
            AttributesText(b.attributes));
  n.Compare("session", "the number of media sections", std::to_string(d.media.size()),
            std::to_string(back.media.size()));
  for (size_t i = 0; i < d.media.size() && i < back.media.size(); ++i) {
    const MediaInfo& x = d.media[i];
    const MediaInfo& y = back.media[i];
    const std::string where = "media " + std::to_string(i);
    n.Compare(where, "the media type", std::to_string(x.mediaType), std::to_string(y.mediaType));
    n.Compare(where, "the port", std::to_string(x.port) + "/" + std::to_string(x.numPorts),
              std::to_string(y.port) + "/" + std::to_string(y.numPorts));
    n.Compare(where, "the protocol", Shown(x.protocol), Shown(y.protocol));
    n.Compare(where, "the formats", FormatsText(x.formatTexts), FormatsText(y.formatTexts));
    n.Compare(where, "the rtpmap entries", RtpMapsText(x.rtpMaps), RtpMapsText(y.rtpMaps));
    n.Compare(where, "the information", Shown(x.information), Shown(y.information));
    n.Compare(where, "the connection", ConnectionText(x.connection), ConnectionText(y.connection));
    n.Compare(where, "the bandwidths", BandwidthsText(x.bandwidths), BandwidthsText(y.bandwidths));
    n.Compare(where, "the key", KeyText(x.key), KeyText(y.key));
    n.Compare(where, "the attributes", AttributesText(x.attributes), AttributesText(y.attributes));
    if (x.codecConfig != y.codecConfig) {
      n.Compare(where, "the codec configuration", ConfigText(x.codecConfig) + " as parsed",
                ConfigText(y.codecConfig) + " of other bytes");
    }
  }
}

} // namespace

RewriteResult RewriteText(const std::string& name, const std::string& bytes,
                          const RewriteEdits& edits) {
  EncoderRef encoder = NewEncoder();
  // The encoder's decoder side is what Encode hands out; the description
  // that gets it (an origin address) is replaced by the parse.
  encoder->SetOriginAddress("0.0.0.0", 7);
  pxsdp::ISdpDecoder* decoder = encoder->Encode();
  if (!decoder) throw ToolError(kExitUsage, "the library could not create an encoder");
  ParseOrThrow(*decoder, name, bytes);
  // A description without o= line is written with the placeholder origin
  // (--origin-address, an edit like any other, then replaces its address).
  const bool madeUpOrigin = LacksOrigin(*decoder);
  if (madeUpOrigin) SetPlaceholderOrigin(*encoder);

  ApplyEdits(*encoder, *decoder, edits);
  // What the written text should give back: the description as edited.
  const DescriptionInfo edited = CollectDescription(*decoder);
  RewriteResult result;
  pxsdp::ISdpDecoder* written = encoder->Encode();
  uint32_t length = 0;
  const char* text = written ? written->GetSdpText(&length) : nullptr;
  if (!text) ThrowWhyNotWritten(edited);
  result.text.assign(text, length);
  if (madeUpOrigin)
    result.notes.push_back(
        PlaceholderOriginNote("the description has no origin (o= line)", result.text));
  NoteReadBack(edited, result.text, result.notes);
  return result;
}

} // namespace pxtool
