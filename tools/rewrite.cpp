#include "rewrite.h"

#include "collect.h"
#include "description_model.h"
#include "placeholder_origin.h"
#include "read_back.h"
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
    // The session's lines are removed by their name as spelt (the session's
    // removal compares letter case, a section's does not), each spelling once.
    std::set<std::string> spellings;
    ForEachSessionAttribute(decoder, [&](const AttributeLine& line) {
      for (const AttributePairInfo& pair : line) {
        if (SameName(pair.name, name)) spellings.insert(pair.name);
      }
    });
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

RewriteResult RewriteText(const std::string& name, std::string bytes, const RewriteEdits& edits) {
  RewriteResult result{NewEncoder(), {}, {}};
  pxsdp::ISdpEncoder& encoder = *result.encoder;
  // The encoder's decoder side is what Encode hands out; the description
  // that gets it (an origin address) is replaced by the parse.
  encoder.SetOriginAddress("0.0.0.0", 7);
  pxsdp::ISdpDecoder* decoder = encoder.Encode();
  if (!decoder) throw ToolError(kExitUsage, "the library could not create an encoder");
  ParseOrThrow(*decoder, name, bytes);
  // The library parsed a copy of its own: the input is not needed again.
  std::string().swap(bytes);
  // A description without o= line is written with the placeholder origin
  // (--origin-address, an edit like any other, then replaces its address).
  const bool madeUpOrigin = LacksOrigin(*decoder);
  if (madeUpOrigin) SetPlaceholderOrigin(encoder);

  ApplyEdits(encoder, *decoder, edits);
  // Encode leaves the decoder side as edited: the written text is compared
  // with it.
  pxsdp::ISdpDecoder* written = encoder.Encode();
  uint32_t length = 0;
  const char* text = written ? written->GetSdpText(&length) : nullptr;
  if (!text) ThrowWhyNotWritten(CollectDescription(*decoder));
  result.text = std::string_view(text, length);
  if (madeUpOrigin) {
    result.notes.push_back(
        PlaceholderOriginNote("the description has no origin (o= line)", result.text));
  }
  NoteReadBack(*decoder, text, length, result.notes);
  return result;
}

} // namespace pxtool
