#include "support/rebuild.h"
#include "support/no_case.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <utility>
#include <string>

namespace pxtest {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

namespace {

int32_t Len(const char* text) { return static_cast<int32_t>(std::strlen(text)); }
bool NonEmpty(const char* text) { return text && *text; }
// True when text holds a CR or an LF, which no setter takes.
bool HoldsLineEnd(const char* text) { return text && std::strpbrk(text, "\r\n") != nullptr; }
// A text as the rebuild can set it: one that holds a line end (a CR inside
// a text line, which the reader keeps) is refused by every setter, and
// travels as none.
const char* Taken(const char* text) { return HoldsLineEnd(text) ? nullptr : text; }
// An address or protocol as its setter takes it: nor a blank or TAB either,
// which would end the token early.
const char* TakenToken(const char* text) {
  return text && std::strpbrk(text, "\r\n \t") ? nullptr : text;
}
// An attribute or bandwidth type name as its setter takes it: nor a ':' or
// '=' either, where a reader ends the name.
const char* TakenName(const char* text) {
  return text && std::strpbrk(text, "\r\n:=") ? nullptr : text;
}

// The name a bandwidth line is written with: the registered types by their
// own, the others by the name they carry (none: no line). A name with ':' or
// '=' (the reader keeps a '=' before the colon) is refused by the setters,
// so such a line is not rebuilt.
const char* BandwidthName(int32_t type, const char* typeName) {
  static const char* const kNames[] = {nullptr, "CT", "AS", "RS", "RR"};
  if (type >= 1 && type <= 4) return kNames[type];
  if (type == 0 || type == 5) return typeName && !std::strpbrk(typeName, ":=") ? typeName : nullptr;
  return nullptr;
}

const char* KeyMethodName(int32_t method) {
  switch (method) {
  case 1:
    return "base64";
  case 2:
    return "uri";
  case 3:
    return "prompt";
  default:
    return "clear";
  }
}

// The session's setter takes no empty address, so an empty one is not
// rebuilt there; a section's setter copies any text of length 0 or more.
bool ConnectionUnwritable(int32_t netType, int32_t addrType, const char* address, bool section) {
  if (netType == 1) return false;
  address = TakenToken(address);
  return netType != 0 || (addrType != 0 && addrType != 1) ||
         !(section ? address != nullptr : NonEmpty(address));
}

using Pair = std::pair<std::string, std::string>; // value "" = none

using pxtest::SameNoCase;

// The encoder's pair setter: every pair is appended, whatever the names and
// values before it. A value that holds a line end, or a name that holds one
// or a ':' or '=' (a format parameter's name may), is refused, and the pair
// is not set.
void SetPairModel(std::vector<Pair>& pairs, const char* name, const char* value) {
  if (!TakenName(name) || HoldsLineEnd(value)) return;
  pairs.emplace_back(name, NonEmpty(value) ? value : "");
}

// The encoder's e=/p= adder: an equal text without regard to case goes, the
// new one comes last.
void AddTextModel(std::vector<std::string>& list, const char* text) {
  if (!NonEmpty(Taken(text))) return;
  for (size_t i = 0; i < list.size(); ++i) {
    if (SameNoCase(list[i], text)) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  list.push_back(text);
}

bool EncoderRtpMapName(const char* name) {
  const size_t n = std::strlen(name);
  return n > 0 &&
         SameNoCase(std::string(name, n < 6 ? n : 6), std::string("rtpmap", n < 6 ? n : 6));
}

bool ParserRtpMapName(const char* name) {
  const size_t n = std::strlen(name);
  return n <= 6 && SameNoCase(name, std::string("rtpmap", n));
}

bool SectionRtpMapsUncertain(ISdpMediaInfo& m) {
  for (uint32_t field = 0;; ++field) {
    const int32_t count = m.GetAttributePairCount(field);
    if (count < 0) break;
    int parserMatches = 0;
    for (int32_t i = 0; i < count; ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (m.GetAttributePair(field, static_cast<uint32_t>(i), &name, &value) != 0) break;
      if (!name) continue;
      if (ParserRtpMapName(name)) ++parserMatches;
      if (!*name) return true; // the parser's lookup matches it, the rebuild leaves it out
      if (NonEmpty(value) && EncoderRtpMapName(name) != ParserRtpMapName(name)) return true;
    }
    if (parserMatches > 1) return true;
  }
  return false;
}

// The a= pairs of a description or section, in the order the writer visits
// them: fields in order up to the first missing one. A bare a= line is a
// field without pairs (count 0); the lines after it still count.
template <class Source, class Visit> void ForEachPair(Source& source, Visit visit) {
  for (uint32_t field = 0;; ++field) {
    const int32_t count = source.GetAttributePairCount(field);
    if (count < 0) return;
    for (int32_t pair = 0; pair < count; ++pair) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (source.GetAttributePair(field, static_cast<uint32_t>(pair), &name, &value) != 0) break;
      if (NonEmpty(name)) visit(name, value);
    }
  }
}

std::string AttributeLine(const char* name, const char* value) {
  std::string line = std::string("a=") + name;
  if (NonEmpty(value)) line += std::string(":") + value;
  return line;
}

std::string ConnectionLine(int32_t addrType, const char* address, int32_t ttl, int32_t num) {
  std::string line = std::string(addrType == 1 ? "c=IP6 " : "c=IP4 ") + address;
  if (ttl > 0) {
    line += "/" + std::to_string(ttl);
    if (num > 0) line += "/" + std::to_string(num);
  }
  return line;
}

void RebuildSection(ISdpMediaInfo& from, ISdpMediaInfoEncoder& to) {
  to.SetMediaType(from.GetMediaType());
  to.SetPort(from.GetPort());
  to.SetNumPorts(from.GetNumPorts());
  const int32_t transport = from.GetTransport();
  if (transport >= 0 && transport <= 5) {
    to.SetTransport(transport);
    to.SetProfile(from.GetProfile());
    to.SetLowerTransport(from.GetLowerTransport());
  } else if (const char* protocol = from.GetProtocolText()) {
    to.SetProtocolText(protocol, Len(protocol));
  }
  if (const char* info = from.GetInformation()) to.SetInformation(info, Len(info));
  for (uint32_t i = 0;; ++i) {
    int32_t value = 0;
    int32_t type = 0;
    const char* typeName = nullptr;
    if (from.GetBandwidth(i, &value, &type, &typeName) != 0) break;
    if (const char* name = BandwidthName(type, typeName)) {
      const std::string valueText = std::to_string(value);
      to.AddBandwidth(name, valueText.c_str(), Len(name), Len(valueText.c_str()));
    }
  }
  if (from.GetConnectionNetType() != 1) {
    to.SetConnectionNetType(from.GetConnectionNetType());
    to.SetConnectionAddrType(from.GetConnectionAddrType());
    if (const char* address = from.GetConnectionAddress()) {
      to.SetConnectionAddress(address, Len(address));
    }
    to.SetConnectionTtl(static_cast<uint8_t>(from.GetConnectionTtl()));
    to.SetConnectionNumAddresses(static_cast<uint8_t>(from.GetConnectionNumAddresses()));
  }
  const char* keyData = nullptr;
  int32_t method = 0;
  if (from.GetKey(&keyData, &method) == 0 && keyData) {
    to.SetKeyMethod(method);
    to.SetKeyData(keyData, Len(keyData));
  }
  // The rtpmap pairs among these give the section its rtpmap entries, and
  // with them the formats of its m= line.
  ForEachPair(from, [&](const char* name, const char* value) {
    to.AddAttribute(name, value, Len(name), value ? Len(value) : 0);
  });
}

void AddSectionValues(ISdpMediaInfo& m, const std::string& tag, FormatSource formats, bool model,
                      bool uncertain, std::vector<std::string>& out) {
  int32_t type = m.GetMediaType();
  if (type < 0 || type > 5) type = 3; // written as data
  std::string line = tag + "=" + std::to_string(type) + " " + std::to_string(m.GetPort());
  if (m.GetNumPorts() != 0) line += "/" + std::to_string(m.GetNumPorts());
  const int32_t transport = m.GetTransport();
  if (transport >= 0 && transport <= 5) {
    line += " transport=" + std::to_string(transport);
    if (transport != 1 && transport != 2) line += " profile=" + std::to_string(m.GetProfile());
  } else if (m.GetProtocolText() && !TakenToken(m.GetProtocolText())) {
    line += " transport=0 profile=0"; // refused: the new section's own protocol
  } else {
    const char* protocol = m.GetProtocolText();
    line += std::string(" proto=") + (protocol ? protocol : "");
  }
  out.push_back(line);

  std::string fmt = tag + ".fmt=";
  for (uint32_t i = 0;; ++i) {
    int32_t pt = 255;
    if (formats == FormatSource::kRtpMaps) {
      ISdpMediaRtpMap* map = m.GetRtpMap(i);
      if (map) pt = map->GetPayloadType();
    } else {
      pt = m.GetFormat(i);
    }
    if (pt == 255) break;
    fmt += " " + std::to_string(pt);
  }
  if (!uncertain) out.push_back(fmt);
  for (uint32_t i = 0; !uncertain; ++i) {
    ISdpMediaRtpMap* map = m.GetRtpMap(i);
    if (!map) break;
    out.push_back(tag + ".rtpmap=" + std::to_string(map->GetPayloadType()) + " " +
                  std::to_string(map->GetClockRate()) + "/" + std::to_string(map->GetChannels()) +
                  " enc " + std::to_string(map->GetEncodingId()));
  }

  if (const char* info = Taken(m.GetInformation())) out.push_back(tag + ".i=" + info);
  for (uint32_t i = 0;; ++i) {
    int32_t value = 0;
    int32_t bwType = 0;
    const char* typeName = nullptr;
    if (m.GetBandwidth(i, &value, &bwType, &typeName) != 0) break;
    if (const char* name = TakenName(BandwidthName(bwType, typeName))) {
      out.push_back(tag + ".b=" + name + ":" + std::to_string(value));
    }
  }
  if (m.GetConnectionNetType() == 0 && TakenToken(m.GetConnectionAddress())) {
    out.push_back(tag + "." +
                  ConnectionLine(m.GetConnectionAddrType(), m.GetConnectionAddress(),
                                 m.GetConnectionTtl(), m.GetConnectionNumAddresses()));
  }
  const char* keyData = nullptr;
  int32_t method = 0;
  if (m.GetKey(&keyData, &method) == 0 && Taken(keyData)) {
    out.push_back(tag + ".k=" + KeyMethodName(method) + ":" + keyData);
  }
  if (!model) {
    ForEachPair(m, [&](const char* name, const char* value) {
      out.push_back(tag + "." + AttributeLine(name, value));
    });
    return;
  }
  std::vector<Pair> pairs;
  ForEachPair(m, [&](const char* name, const char* value) { SetPairModel(pairs, name, value); });
  for (const Pair& pair : pairs) {
    out.push_back(tag + "." + AttributeLine(pair.first.c_str(), pair.second.c_str()));
  }
}

} // namespace

void RebuildDescription(ISdpDecoder& source, ISdpEncoder& target) {
  target.SetVersion(source.GetVersion());
  // The encoder takes no empty texts; they stay unset (see CarriedValues).
  if (const char* user = source.GetOriginUserName()) target.SetOriginUserName(user, Len(user));
  target.SetOriginSessionId(source.GetOriginSessionId());
  target.SetOriginNetType(source.GetOriginNetType());
  target.SetOriginAddrType(source.GetOriginAddrType());
  if (const char* address = source.GetOriginAddress()) {
    target.SetOriginAddress(address, Len(address));
  }
  if (const char* name = source.GetSessionName()) target.SetSessionName(name, Len(name));
  if (const char* info = source.GetInformation()) target.SetSessionInformation(info, Len(info));
  if (const char* uri = source.GetUri()) target.SetUri(uri, Len(uri));
  for (uint32_t i = 0; const char* email = source.GetEmail(i); ++i) {
    target.AddEmail(email, Len(email));
  }
  for (uint32_t i = 0; const char* phone = source.GetPhone(i); ++i) {
    target.AddPhone(phone, Len(phone));
  }
  if (source.GetConnectionNetType() != 1) {
    target.SetConnectionNetType(source.GetConnectionNetType());
    target.SetConnectionAddrType(source.GetConnectionAddrType());
    if (const char* address = source.GetConnectionAddress()) {
      target.SetConnectionAddress(address, Len(address));
    }
    target.SetConnectionTtl(static_cast<uint8_t>(source.GetConnectionTtl()));
    target.SetConnectionNumAddresses(static_cast<uint8_t>(source.GetConnectionNumAddresses()));
  }
  for (uint32_t i = 0;; ++i) {
    int32_t value = 0;
    int32_t type = 0;
    const char* typeName = nullptr;
    if (source.GetBandwidthAt(i, &value, &type, &typeName) != 0) break;
    if (const char* name = BandwidthName(type, typeName)) {
      const std::string valueText = std::to_string(value);
      target.AddBandwidth(name, valueText.c_str(), Len(name), Len(valueText.c_str()));
    }
  }
  if (source.GetStartTime() >= 0) {
    const std::string start = std::to_string(source.GetStartTime());
    target.SetStartTime(start.c_str(), Len(start.c_str()));
    if (source.GetStopTime() >= 0) {
      const std::string stop = std::to_string(source.GetStopTime());
      target.SetStopTime(stop.c_str(), Len(stop.c_str()));
    }
  }
  if (const char* keyData = source.GetKeyData()) {
    target.SetKeyMethod(source.GetKeyMethod());
    target.SetKeyData(keyData, Len(keyData));
  }
  ForEachPair(source, [&](const char* name, const char* value) {
    target.AddAttribute(name, value, Len(name), value ? Len(value) : 0);
  });
  const uint32_t count = source.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    ISdpMediaInfo* from = source.GetMediaAt(i);
    ISdpMediaInfoEncoder* to = target.AddMedia();
    if (from && to) RebuildSection(*from, *to);
  }
  target.SetOriginSessionVersion(source.GetOriginSessionVersion());
}

std::string PredictEncodeFailure(ISdpDecoder& source) {
  if (ConnectionUnwritable(source.GetConnectionNetType(), source.GetConnectionAddrType(),
                           source.GetConnectionAddress(), false)) {
    return "the session connection cannot be written";
  }
  bool uncertain = false;
  const uint32_t count = source.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    ISdpMediaInfo* m = source.GetMediaAt(i);
    const std::string which = "section " + std::to_string(i);
    if (!m) return which + " is missing";
    ISdpMediaRtpMap* first = m->GetRtpMap(0);
    if (SectionRtpMapsUncertain(*m)) {
      uncertain = true;
    } else if (!first || first->GetPayloadType() == 255) {
      return which + " has no rtpmap entry";
    }
    if (ConnectionUnwritable(m->GetConnectionNetType(), m->GetConnectionAddrType(),
                             m->GetConnectionAddress(), true)) {
      return which + ": its connection cannot be written";
    }
  }
  // Checked last, so that this answer means that nothing else is in the way.
  if (!TakenToken(source.GetOriginAddress())) return kNoOriginAddress;
  if (uncertain) return kRtpMapsUncertain;
  return std::string();
}

namespace {
std::vector<std::string> Carried(ISdpDecoder& d, FormatSource formats,
                                 const std::vector<bool>* uncertain) {
  const bool model = uncertain != nullptr;
  std::vector<std::string> out;
  out.push_back("v=" + std::to_string(d.GetVersion()));
  // The encoder cannot set an empty text, so an empty user name, session
  // name, information, URI, e-mail or phone travels as none.
  const char* user = Taken(d.GetOriginUserName());
  out.push_back(std::string("o.user=") + (NonEmpty(user) ? user : "-"));
  out.push_back("o.id=" + std::to_string(d.GetOriginSessionId()));
  out.push_back("o.version=" + std::to_string(d.GetOriginSessionVersion()));
  out.push_back(std::string("o.addrtype=") + (d.GetOriginAddrType() == 1 ? "IP6" : "IP4"));
  if (const char* address = TakenToken(d.GetOriginAddress()))
    out.push_back(std::string("o.address=") + address);
  // The writer writes a missing or empty session name as one space, so a
  // name of one space travels as none.
  const char* sessionName = Taken(d.GetSessionName());
  if (NonEmpty(sessionName) && std::strcmp(sessionName, " ") != 0)
    out.push_back(std::string("s=") + sessionName);
  if (NonEmpty(Taken(d.GetInformation()))) out.push_back(std::string("i=") + d.GetInformation());
  if (NonEmpty(Taken(d.GetUri()))) out.push_back(std::string("u=") + d.GetUri());
  if (model) {
    std::vector<std::string> emails;
    std::vector<std::string> phones;
    for (uint32_t i = 0; const char* email = d.GetEmail(i); ++i)
      AddTextModel(emails, email);
    for (uint32_t i = 0; const char* phone = d.GetPhone(i); ++i)
      AddTextModel(phones, phone);
    for (const std::string& email : emails)
      out.push_back("e=" + email);
    for (const std::string& phone : phones)
      out.push_back("p=" + phone);
  } else {
    for (uint32_t i = 0; const char* email = d.GetEmail(i); ++i) {
      if (*email) out.push_back(std::string("e=") + email);
    }
    for (uint32_t i = 0; const char* phone = d.GetPhone(i); ++i) {
      if (*phone) out.push_back(std::string("p=") + phone);
    }
  }
  if (d.GetConnectionNetType() == 0 && TakenToken(d.GetConnectionAddress())) {
    out.push_back(ConnectionLine(d.GetConnectionAddrType(), d.GetConnectionAddress(),
                                 d.GetConnectionTtl(), d.GetConnectionNumAddresses()));
  }
  for (uint32_t i = 0;; ++i) {
    int32_t value = 0;
    int32_t type = 0;
    const char* typeName = nullptr;
    if (d.GetBandwidthAt(i, &value, &type, &typeName) != 0) break;
    if (const char* name = TakenName(BandwidthName(type, typeName))) {
      out.push_back(std::string("b=") + name + ":" + std::to_string(value));
    }
  }
  // An unset start (no t= line, or a negative start, which the rebuild
  // leaves unset) is written as "t=0 0", an unset stop as 0.
  if (d.GetStartTime() >= 0) {
    const int64_t stop = d.GetStopTime() >= 0 ? d.GetStopTime() : 0;
    out.push_back("t=" + std::to_string(d.GetStartTime()) + " " + std::to_string(stop));
  } else {
    out.push_back("t=0 0");
  }
  if (NonEmpty(Taken(d.GetKeyData()))) {
    out.push_back(std::string("k=") + KeyMethodName(d.GetKeyMethod()) + ":" + d.GetKeyData());
  }
  if (model) {
    std::vector<Pair> pairs;
    ForEachPair(d, [&](const char* name, const char* value) { SetPairModel(pairs, name, value); });
    for (const Pair& pair : pairs) {
      out.push_back(AttributeLine(pair.first.c_str(), pair.second.c_str()));
    }
  } else {
    ForEachPair(
        d, [&](const char* name, const char* value) { out.push_back(AttributeLine(name, value)); });
  }
  const uint32_t count = d.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (ISdpMediaInfo* m = d.GetMediaAt(i)) {
      const bool drop = model && i < uncertain->size() && (*uncertain)[i];
      AddSectionValues(*m, "m" + std::to_string(i), formats, model, drop, out);
    }
  }
  return out;
}

} // namespace

std::vector<std::string> CarriedValues(ISdpDecoder& d, FormatSource formats) {
  return Carried(d, formats, nullptr);
}

std::vector<bool> RtpMapsUncertain(ISdpDecoder& source) {
  std::vector<bool> out;
  const uint32_t count = source.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    ISdpMediaInfo* m = source.GetMediaAt(i);
    out.push_back(m && SectionRtpMapsUncertain(*m));
  }
  return out;
}

std::vector<std::string> ExpectedRebuiltValues(ISdpDecoder& source) {
  const std::vector<bool> uncertain = RtpMapsUncertain(source);
  return Carried(source, FormatSource::kRtpMaps, &uncertain);
}

std::vector<std::string> WithoutRtpMaps(std::vector<std::string> values,
                                        const std::vector<bool>& uncertain, bool formats) {
  std::vector<std::string> out;
  for (std::string& line : values) {
    bool drop = false;
    for (size_t i = 0; i < uncertain.size() && !drop; ++i) {
      if (!uncertain[i]) continue;
      const std::string tag = "m" + std::to_string(i) + ".";
      drop = line.compare(0, tag.size() + 7, tag + "rtpmap=") == 0 ||
             (formats && line.compare(0, tag.size() + 4, tag + "fmt=") == 0);
    }
    if (!drop) out.push_back(std::move(line));
  }
  return out;
}

namespace {
// The section's lookup by name as the parser makes it: the value of the
// first pair, in line order, whose name is a prefix of query (letter case
// ignored; an empty name matches). "\x01" stands for no pair.
std::string FirstLookup(ISdpMediaInfo& m, const char* query) {
  for (uint32_t field = 0;; ++field) {
    const int32_t count = m.GetAttributePairCount(field);
    if (count < 0) return "\x01";
    for (int32_t i = 0; i < count; ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      if (m.GetAttributePair(field, static_cast<uint32_t>(i), &name, &value) != 0) break;
      const size_t n = name ? std::strlen(name) : 0;
      if (name && n <= std::strlen(query) && SameNoCase(name, std::string(query, n))) {
        return NonEmpty(value) ? value : "";
      }
    }
  }
}
} // namespace

std::string PredictCodecLookupChange(ISdpDecoder& original, ISdpDecoder& written) {
  const uint32_t count = original.GetMediaCount();
  if (written.GetMediaCount() != count) return std::string();
  for (uint32_t i = 0; i < count; ++i) {
    ISdpMediaInfo* from = original.GetMediaAt(i);
    ISdpMediaInfo* to = written.GetMediaAt(i);
    if (!from || !to) continue;
    for (const char* query : {"rtpmap", "config"}) {
      if (FirstLookup(*from, query) != FirstLookup(*to, query)) {
        return "section " + std::to_string(i) + " looks up another " + query + " value";
      }
    }
  }
  return std::string();
}

std::string PredictRereadFailure(ISdpDecoder& d) {
  // A parsed session connection may have an empty address too (the session
  // setter takes none).
  const char* sessionAddress = d.GetConnectionAddress();
  if (d.GetConnectionNetType() == 0 && sessionAddress && !*sessionAddress &&
      d.GetConnectionTtl() > 0)
    return kEmptyAddress;
  const uint32_t count = d.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (ISdpMediaInfo* m = d.GetMediaAt(i)) {
      const char* address = m->GetConnectionAddress();
      // Only the "/" of a TTL leaves the reader an empty address token.
      if (m->GetConnectionNetType() == 0 && address && !*address && m->GetConnectionTtl() > 0)
        return kEmptyAddress;
    }
  }
  return std::string();
}

} // namespace pxtest
