/*
 * Writes what a decoder reports to stdout as one JSON document. The collected description is
 * turned into small ordered trees, which keep their members in the order of assignment, so that
 * order is the order of keys in the output. JsonStream writes these trees between brackets that it
 * opens and closes itself. The a= lines are not in the trees: they are read from the decoder and
 * written one by one at the place where a tree holds an empty "attributes" array, so the decoder
 * has to stay usable until the last section is written.
 */
#include "json_report.h"

#include "collect.h"
#include "enum_names.h"
#include "hex_text.h"
#include "nal_units.h"
#include "output.h"
#include "report.h"

#include <nlohmann/json.hpp>

namespace pxtool {
namespace {

using Json = nlohmann::ordered_json;

// An unset text becomes null, which a reader can tell from an empty string.
Json Text(const OptText& text) { return text ? Json(*text) : Json(nullptr); }
// The test comes first because a JSON string cannot be made from a null pointer.
Json Name(const char* name) { return name ? Json(name) : Json(nullptr); }

// Writes one JSON document as it is made, laid out as nlohmann's dump with
// an indent of two spaces lays it out: containers are opened and closed
// here, and each small value (a section's connection, one a= line) is
// dumped whole in its place, so that no long list is ever held.
class JsonStream {
public:
  explicit JsonStream(StdoutStream& out) : m_out(out) {}
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the next value of the object open.
  void Key(const std::string& key) {
    // The key takes the comma and indent of its member; m_keyed then tells the value to follow on
    // the same line without writing them again.
    Separate();
    // Dumping the key as a JSON string gives it quotes and escapes. The replace handler matters
    // here and in Value: nlohmann's default one throws on bytes that are not UTF-8, which would
    // end the document halfway.
    m_out.Append(Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": ");
    m_keyed = true;
  }
  void Value(const Json& value) {
    Element();
    std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    // Every line but the first at the depth of the value (a JSON string
    // holds no line feed of its own: it is escaped).
    const std::string indent = "\n" + std::string(2 * m_open.size(), ' ');
    size_t start = 0;
    // The indent starts with a line feed of its own, so the one found is left out. With two
    // containers open, each later line gets a line feed and four blanks, and after them the blanks
    // its own dump gave it.
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
      m_out.Append(text.data() + start, lf - start);
      m_out.Append(indent);
    }
    // The last line, or the whole of a value that fits on one line, has nothing to follow it.
    m_out.Append(text.data() + start, text.size() - start);
  }

private:
  // Before an element: in an array its separator and indent (a member of an
  // object had them written with its key).
  void Element() {
    // A key serves one value only, so the mark is cleared as soon as that value starts.
    if (m_keyed) {
      m_keyed = false;
      return;
    }
    // The outermost value stands in no container and gets neither comma nor line feed.
    if (!m_open.empty()) Separate();
  }
  void Separate() {
    // Needs an open container. The count is raised after the test, so the first element gets a
    // line feed alone and each later one a comma before it.
    m_out.Append(m_open.back().count++ ? ",\n" : "\n");
    m_out.Append(std::string(2 * m_open.size(), ' '));
  }
  void Open(char bracket) {
    // This runs before the new level is pushed, so the bracket is counted and indented as an
    // element of the container around it.
    Element();
    m_out.Append(&bracket, 1);
    m_open.push_back({0});
  }
  void Close(char bracket) {
    // The count is read before the level goes, and the indent is worked out after, so the closing
    // bracket lines up with the outer level. A container without elements closes at once, as "[]"
    // or "{}".
    const size_t count = m_open.back().count;
    m_open.pop_back();
    if (count > 0) m_out.Append("\n" + std::string(2 * m_open.size(), ' '));
    m_out.Append(&bracket, 1);
  }

  struct Level {
    size_t count;
  };
  StdoutStream& m_out;
  // One entry for each container open, the innermost last; its size gives the indent, two blanks a
  // level.
  std::vector<Level> m_open;
  bool m_keyed = false;
};

// An object whose members are those of a small one made whole, but for its
// "attributes", whose lines writeAttributes writes one at a time.
template <typename AttributesFn>
void WriteObject(JsonStream& js, const Json& object, AttributesFn writeAttributes) {
  js.BeginObject();
  for (const auto& member : object.items()) {
    js.Key(member.key());
    // The empty array in the tree only marks the place, so that "attributes" keeps its position
    // among the keys. The callback has to write each line as an element of the array opened here.
    if (member.key() == "attributes") {
      js.BeginArray();
      writeAttributes();
      js.EndArray();
    } else {
      js.Value(member.value());
    }
  }
  js.EndObject();
}

Json ConnectionJson(const std::optional<ConnectionInfo>& c) {
  // The key stays in the document with null, so a missing connection does not change the set of
  // keys.
  if (!c) return nullptr;
  Json j;
  j["net_type"] = c->netType;
  j["net_type_name"] = NetTypeName(c->netType);
  j["addr_type"] = c->addrType;
  j["addr_type_name"] = AddrTypeName(c->addrType);
  j["address"] = Text(c->address);
  j["ttl"] = c->ttl;
  j["num_addresses"] = c->numAddresses;
  return j;
}

Json BandwidthsJson(const std::vector<BandwidthInfo>& list) {
  // Made as an array from the start: a default Json is null, and an empty list would be written as
  // null instead of [].
  Json array = Json::array();
  for (const BandwidthInfo& b : list) {
    Json j;
    j["type"] = b.type;
    j["type_name"] = BandwidthTypeName(b.type);
    j["name"] = Text(b.name);
    j["value"] = b.value;
    array.push_back(j);
  }
  return array;
}

Json KeyJson(const std::optional<KeyInfo>& key) {
  if (!key) return nullptr;
  Json j;
  j["method"] = key->method;
  j["method_name"] = KeyMethodName(key->method);
  j["data"] = Text(key->data);
  return j;
}

Json AttributeLineJson(const AttributeLine& line) {
  Json pairs = Json::array();
  for (const AttributePairInfo& p : line) {
    Json j;
    j["name"] = p.name;
    // A pair without a value gets null, apart from one whose value is empty.
    j["value"] = Text(p.value);
    pairs.push_back(j);
  }
  Json j;
  j["pairs"] = pairs;
  return j;
}

Json TimesJson(const std::vector<TimeInfo>& times) {
  Json array = Json::array();
  for (const TimeInfo& t : times) {
    Json j;
    // A time that is not set gives null, so it is not taken for a real 0.
    j["start"] = t.start ? Json(*t.start) : Json(nullptr);
    j["stop"] = t.stop ? Json(*t.stop) : Json(nullptr);
    Json repeats = Json::array();
    for (const RepeatInfo& r : t.repeats) {
      Json rj;
      rj["repeat_interval"] = r.repeatInterval;
      rj["active_duration"] = r.activeDuration;
      rj["offsets"] = r.offsets;
      repeats.push_back(rj);
    }
    j["repeats"] = repeats;
    Json zones = Json::array();
    // A zone is itself a list of adjustments, so each becomes an object that holds an array.
    for (const auto& zone : t.zones) {
      Json adjustments = Json::array();
      for (const ZoneAdjustmentInfo& a : zone) {
        Json aj;
        aj["time"] = a.time;
        aj["offset"] = a.offset;
        aj["adjusted_time"] = a.adjustedTime;
        adjustments.push_back(aj);
      }
      Json zj;
      zj["adjustments"] = adjustments;
      zones.push_back(zj);
    }
    j["zones"] = zones;
    array.push_back(j);
  }
  return array;
}

Json SessionJson(const SessionInfo& s) {
  Json j;
  j["version"] = s.version;
  if (s.origin) {
    const OriginInfo& o = *s.origin;
    Json oj;
    oj["user_name"] = Text(o.userName);
    oj["session_id"] = o.sessionId;
    oj["session_version"] = o.sessionVersion;
    oj["net_type"] = o.netType;
    oj["net_type_name"] = NetTypeName(o.netType);
    oj["addr_type"] = o.addrType;
    oj["addr_type_name"] = AddrTypeName(o.addrType);
    oj["address"] = Text(o.address);
    j["origin"] = oj;
  } else {
    j["origin"] = nullptr;
  }
  j["name"] = Text(s.name);
  j["information"] = Text(s.information);
  j["uri"] = Text(s.uri);
  j["emails"] = s.emails;
  j["phones"] = s.phones;
  j["connection"] = ConnectionJson(s.connection);
  j["bandwidths"] = BandwidthsJson(s.bandwidths);
  j["times"] = TimesJson(s.times);
  j["key"] = KeyJson(s.key);
  j["attributes"] = Json::array(); // streamed from the decoder
  return j;
}

Json CodecConfigJson(const MediaInfo& m) {
  if (m.codecConfig.empty()) return nullptr;
  Json j;
  j["length"] = m.codecConfig.size();
  j["hex"] = HexString(m.codecConfig);
  VideoCodec codec = CodecOfEncoding(m.encodingId);
  // A configuration for another codec still has its length and hex; only the split is left out, as
  // its bytes are not read as NAL units.
  if (codec == VideoCodec::kNone) {
    j["codec"] = nullptr;
    j["nal_units"] = nullptr;
    return j;
  }
  j["codec"] = codec == VideoCodec::kH264 ? "h264" : "h265";
  Json units = Json::array();
  for (const NalUnit& u : SplitAnnexB(m.codecConfig, codec)) {
    Json uj;
    // Counted from the start of the whole configuration, with the start code left out, so offset
    // and length select the same bytes in "hex" above.
    uj["offset"] = u.offset;
    uj["length"] = u.length;
    // A negative type marks an empty unit, which has no header byte to read a type from.
    uj["type"] = u.type >= 0 ? Json(u.type) : Json(nullptr);
    uj["type_name"] = u.type >= 0 ? Json(NalTypeName(codec, u.type)) : Json(nullptr);
    uj["hex"] = HexString(m.codecConfig.data() + u.offset, u.length);
    units.push_back(uj);
  }
  j["nal_units"] = units;
  return j;
}

Json MediaJson(const MediaInfo& m) {
  Json j;
  j["index"] = m.index;
  j["media_type"] = m.mediaType;
  j["media_type_name"] = MediaTypeName(m.mediaType);
  j["port"] = m.port;
  j["num_ports"] = m.numPorts;
  j["protocol"] = Text(m.protocol);
  j["transport"] = m.transport;
  j["transport_name"] = TransportName(m.transport);
  j["profile"] = m.profile;
  j["profile_name"] = ProfileName(m.profile);
  j["lower_transport"] = m.lowerTransport;
  j["lower_transport_name"] = LowerTransportName(m.lowerTransport);
  j["formats"] = m.formats;
  j["format_texts"] = m.formatTexts;
  j["first_payload_type"] = m.firstPayloadType;
  j["rtpmap_text"] = Text(m.rtpMapText);
  Json maps = Json::array();
  // Read below with the index of m.rtpMaps, so it must hold an entry for each map, in the same
  // order.
  const std::vector<const char*> rtpMapTexts = RtpMapTextsOf(m);
  for (size_t i = 0; i < m.rtpMaps.size(); ++i) {
    const RtpMapInfo& r = m.rtpMaps[i];
    Json rj;
    rj["payload_type"] = r.payloadType;
    rj["encoding_id"] = r.encodingId;
    rj["encoding_name"] = Name(EncodingName(r.encodingId, rtpMapTexts[i]));
    rj["clock_rate"] = r.clockRate;
    rj["channels"] = r.channels;
    maps.push_back(rj);
  }
  j["rtpmaps"] = maps;
  j["information"] = Text(m.information);
  j["connection"] = ConnectionJson(m.connection);
  j["bandwidths"] = BandwidthsJson(m.bandwidths);
  j["key"] = KeyJson(m.key);
  j["attributes"] = Json::array(); // streamed from the decoder
  j["track_id"] = m.trackId;
  j["encoding_id"] = m.encodingId;
  j["encoding_name"] =
      Name(EncodingName(m.encodingId, m.rtpMapText ? m.rtpMapText->c_str() : nullptr));
  j["codec_config"] = CodecConfigJson(m);
  return j;
}

} // namespace

void StreamJson(pxsdp::ISdpDecoder& decoder, StdoutStream& out) {
  // Everything but the a= lines and the sections; those are read from the
  // decoder one at a time, as they are written.
  const DescriptionInfo description = CollectDescription(decoder, true);
  JsonStream js(out);
  js.BeginObject();
  // Keys are written at once and cannot be moved later, so the calls from here on fix the order of
  // the document.
  js.Key("schema_version");
  js.Value(kJsonSchemaVersion);
  js.Key("session");
  // The callback runs inside WriteObject, while the "attributes" array is open, so each line goes
  // straight to its place.
  WriteObject(js, SessionJson(description.session), [&] {
    ForEachSessionAttribute(decoder,
                            [&](const AttributeLine& line) { js.Value(AttributeLineJson(line)); });
  });
  js.Key("media");
  js.BeginArray();
  const uint32_t count = decoder.GetMediaCount();
  for (uint32_t i = 0; i < count; ++i) {
    pxsdp::ISdpMediaInfo* media = decoder.GetMediaAt(i);
    // A section that is not there is skipped, but i still counts it, so the later ones are
    // collected under their position in the decoder.
    if (!media) continue;
    WriteObject(js, MediaJson(CollectMedia(*media, i, true)), [&] {
      ForEachMediaAttribute(*media,
                            [&](const AttributeLine& line) { js.Value(AttributeLineJson(line)); });
    });
  }
  js.EndArray();
  js.Key("tolerant");
  js.Value(description.tolerant);
  js.Key("warnings");
  js.BeginArray();
  for (const ParseWarning& w : description.warnings) {
    Json wj;
    wj["line"] = w.line;
    // A zero character means no line type. Otherwise it is made a string of one letter, since
    // nlohmann would write a plain char as a number.
    wj["type"] = w.type ? Json(std::string(1, w.type)) : Json(nullptr);
    wj["reason"] = w.reason;
    js.Value(wj);
  }
  js.EndArray();
  js.EndObject();
  out.Append("\n");
}

} // namespace pxtool
