// build: a description from the tool's JSON schema, through the encoder.
#include "build_command.h"

#include "collect.h"
#include "commands.h"
#include "file_input.h"
#include "output.h"
#include "placeholder_origin.h"
#include "rewrite.h"
#include "rtsp_fetch.h"
#include "sdp_handles.h"
#include "tool_error.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdio>
#include <istream>
#include <optional>

namespace pxtool {
namespace {

using Json = nlohmann::json;

// A fault of the document, at a path in the JSON ("media[1].port").
struct JsonFault {
  std::string path;
  std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
  throw JsonFault{path, message};
}

std::string Key(const std::string& path, const char* key) {
  return path.empty() ? key : path + "." + key;
}
std::string Item(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// A value of an object: null when the key is missing or its value is null,
// which the json command writes for a value the description has not got.
const Json* Find(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json& Need(const Json& object, const std::string& path, const char* key,
                 const char* expected) {
  const Json* value = Find(object, key);
  if (!value) Fail(Key(path, key), std::string("missing, expected ") + expected);
  return *value;
}

int64_t AsInt(const Json& value, const std::string& path, int64_t min, int64_t max) {
  if (!value.is_number_integer()) Fail(path, "expected an integer");
  bool inRange = false;
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    inRange = u <= static_cast<uint64_t>(max) && (min <= 0 || u >= static_cast<uint64_t>(min));
  } else {
    const int64_t s = value.get<int64_t>();
    inRange = s >= min && s <= max;
  }
  if (!inRange) {
    Fail(path, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value.get<int64_t>();
}

int64_t IntOr(const Json& object, const std::string& path, const char* key, int64_t fallback,
              int64_t min, int64_t max) {
  const Json* value = Find(object, key);
  return value ? AsInt(*value, Key(path, key), min, max) : fallback;
}

int32_t Int32Or(const Json& object, const std::string& path, const char* key, int32_t fallback) {
  return static_cast<int32_t>(IntOr(object, path, key, fallback, INT32_MIN, INT32_MAX));
}

// A text that goes into a line: no CR, LF or NUL, which would end the line
// (the encoder refuses them and would leave the value out).
std::string AsLineText(const Json& value, const std::string& path) {
  if (!value.is_string()) Fail(path, "expected a string");
  const std::string& text = value.get_ref<const std::string&>();
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    Fail(path, "holds a CR, LF or NUL, which would end its line");
  }
  return text;
}

// A text written as one field of its line: no blank or TAB either, and
// (but for the origin address) not empty, which the setters refuse.
std::string AsToken(const Json& value, const std::string& path, bool mayBeEmpty = false) {
  std::string text = AsLineText(value, path);
  if (text.find_first_of(" \t") != std::string::npos) {
    Fail(path, "holds a blank or a TAB, which would split it into two fields");
  }
  if (text.empty() && !mayBeEmpty) Fail(path, "is empty, which the writer cannot write as a field");
  return text;
}

std::optional<std::string> LineTextOf(const Json& object, const std::string& path,
                                      const char* key) {
  const Json* value = Find(object, key);
  if (!value) return std::nullopt;
  return AsLineText(*value, Key(path, key));
}

const Json& AsObject(const Json& value, const std::string& path) {
  if (!value.is_object()) Fail(path, "expected an object");
  return value;
}

// A list; a missing or null one is empty.
const Json& ListOf(const Json& object, const std::string& path, const char* key) {
  static const Json empty = Json::array();
  const Json* value = Find(object, key);
  if (!value) return empty;
  if (!value->is_array()) Fail(Key(path, key), "expected an array");
  return *value;
}

int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

struct KeyValues {
  int32_t method = 0;
  std::optional<std::string> data;
};
std::optional<KeyValues> KeyOf(const Json& object, const std::string& path);

// --- the lines no setter makes: t=, r= and z= --------------------------------

// The encoder has setters for the first t= line's times only; every t= line
// with its r= and z= lines is handed to it as the text of a parse on its
// decoder side (which gives the values as the json command reads them), and
// the rest of the description is then set through the setters.
std::string ParsedLines(const Json& session) {
  std::string text = "v=0\r\n";
  // The session's text setters take no empty text: an empty i= line comes
  // this way too.
  if (std::optional<std::string> info = LineTextOf(session, "session", "information")) {
    if (info->empty()) text += "i=\r\n";
  }
  const Json& times = ListOf(session, "session", "times");
  for (size_t t = 0; t < times.size(); ++t) {
    const std::string path = Item("session.times", t);
    const Json& time = AsObject(times[t], path);
    // The decoder reports the times of the first t= line only.
    text += "t=" + std::to_string(IntOr(time, path, "start", 0, INT64_MIN + 1, INT64_MAX)) + " " +
            std::to_string(IntOr(time, path, "stop", 0, INT64_MIN + 1, INT64_MAX)) + "\r\n";
    const Json& repeats = ListOf(time, path, "repeats");
    for (size_t r = 0; r < repeats.size(); ++r) {
      const std::string rpath = Item(path + ".repeats", r);
      const Json& repeat = AsObject(repeats[r], rpath);
      text += "r=" + std::to_string(AsInt(Need(repeat, rpath, "repeat_interval", "an integer"),
                                          Key(rpath, "repeat_interval"), INT64_MIN + 1, INT64_MAX));
      text += " " + std::to_string(AsInt(Need(repeat, rpath, "active_duration", "an integer"),
                                         Key(rpath, "active_duration"), INT64_MIN + 1, INT64_MAX));
      const Json& offsets = ListOf(repeat, rpath, "offsets");
      for (size_t o = 0; o < offsets.size(); ++o) {
        text += " " + std::to_string(
                          AsInt(offsets[o], Item(rpath + ".offsets", o), INT64_MIN + 1, INT64_MAX));
      }
      text += "\r\n";
    }
    const Json& zones = ListOf(time, path, "zones");
    for (size_t z = 0; z < zones.size(); ++z) {
      const std::string zpath = Item(path + ".zones", z);
      const Json& adjustments = ListOf(AsObject(zones[z], zpath), zpath, "adjustments");
      if (adjustments.empty()) continue; // a z= line without adjustments reads as none
      text += "z=";
      for (size_t a = 0; a < adjustments.size(); ++a) {
        const std::string apath = Item(zpath + ".adjustments", a);
        const Json& adjustment = AsObject(adjustments[a], apath);
        text += (a ? " " : "") +
                std::to_string(AsInt(Need(adjustment, apath, "time", "an integer"),
                                     Key(apath, "time"), 0, INT64_MAX)) +
                " " +
                std::to_string(AsInt(Need(adjustment, apath, "offset", "an integer"),
                                     Key(apath, "offset"), INT64_MIN + 1, INT64_MAX));
      }
      text += "\r\n";
    }
  }
  // And a session key without data ("k=prompt"), which the session's
  // SetKeyData cannot give.
  if (std::optional<KeyValues> key = KeyOf(session, "session")) {
    if (!key->data || key->data->empty()) {
      static const char* const kMethods[] = {"clear", "base64", "uri", "prompt"};
      text += std::string("k=") + kMethods[key->method >= 0 && key->method <= 3 ? key->method : 0];
      text += "\r\n";
    }
  }
  return text;
}

// --- the values the setters take -----------------------------------------------

struct ConnectionValues {
  int32_t netType = 0;
  int32_t addrType = 0;
  std::optional<std::string> address;
  uint8_t ttl = 0;
  uint8_t numAddresses = 0;
};

std::optional<ConnectionValues> ConnectionOf(const Json& object, const std::string& path) {
  const Json* value = Find(object, "connection");
  if (!value) return std::nullopt;
  const std::string cpath = Key(path, "connection");
  const Json& c = AsObject(*value, cpath);
  ConnectionValues v;
  v.netType = Int32Or(c, cpath, "net_type", 0);
  v.addrType = Int32Or(c, cpath, "addr_type", 0);
  if (const Json* address = Find(c, "address"))
    v.address = AsToken(*address, Key(cpath, "address"));
  v.ttl = static_cast<uint8_t>(IntOr(c, cpath, "ttl", 0, 0, 255));
  v.numAddresses = static_cast<uint8_t>(IntOr(c, cpath, "num_addresses", 0, 0, 255));
  return v;
}

struct BandwidthValues {
  std::string typeName;
  std::string value;
};

// The b= type as written: the stored name of an experimental or unknown
// type, else the registered name of the code.
std::vector<BandwidthValues> BandwidthsOf(const Json& object, const std::string& path) {
  static const char* const kRegistered[] = {nullptr, "CT", "AS", "RS", "RR"};
  std::vector<BandwidthValues> list;
  const std::string lpath = Key(path, "bandwidths");
  const Json& items = ListOf(object, path, "bandwidths");
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string bpath = Item(lpath, i);
    const Json& b = AsObject(items[i], bpath);
    BandwidthValues v;
    if (const Json* name = Find(b, "name")) {
      v.typeName = AsLineText(*name, Key(bpath, "name"));
    } else {
      int64_t type = AsInt(Need(b, bpath, "type", "an integer"), Key(bpath, "type"), 0, 5);
      if (type < 1 || type > 4) {
        Fail(Key(bpath, "name"), "missing, expected a string (the name of a type other than "
                                 "CT, AS, RS and RR)");
      }
      v.typeName = kRegistered[type];
    }
    if (v.typeName.find_first_of(":= \t") != std::string::npos) {
      Fail(Key(bpath, "name"), "holds a ':', '=', blank or TAB, which would end the type");
    }
    v.value = std::to_string(
        AsInt(Need(b, bpath, "value", "an integer"), Key(bpath, "value"), INT32_MIN, INT32_MAX));
    list.push_back(v);
  }
  return list;
}

std::optional<KeyValues> KeyOf(const Json& object, const std::string& path) {
  const Json* value = Find(object, "key");
  if (!value) return std::nullopt;
  const std::string kpath = Key(path, "key");
  const Json& k = AsObject(*value, kpath);
  KeyValues v;
  v.method = Int32Or(k, kpath, "method", 0);
  v.data = LineTextOf(k, kpath, "data");
  return v;
}

struct AttributeValues {
  std::string name;
  std::optional<std::string> value;
};

// One a= line from its pairs: the first pair is the line's name and value;
// the pairs after it are the format parameters of an fmtp line, written
// after the value as "name=value" joined by ';'.
AttributeValues AttributeLineOf(const Json& item, const std::string& apath) {
  const Json& pairs = ListOf(AsObject(item, apath), apath, "pairs");
  if (pairs.empty()) {
    Fail(apath + ".pairs", "is empty, which the encoder does not write (a bare a= line)");
  }
  AttributeValues line;
  for (size_t p = 0; p < pairs.size(); ++p) {
    const std::string ppath = Item(apath + ".pairs", p);
    const Json& pair = AsObject(pairs[p], ppath);
    std::string name = AsLineText(Need(pair, ppath, "name", "a string"), Key(ppath, "name"));
    std::optional<std::string> value = LineTextOf(pair, ppath, "value");
    if (p == 0) {
      if (name.find_first_of(":") != std::string::npos) {
        Fail(Key(ppath, "name"), "holds a ':', which would end the attribute name");
      }
      line.name = name;
      line.value = value;
      continue;
    }
    if (!line.value) {
      Fail(ppath, "holds a parameter after a name without value, which no a= line the "
                  "encoder writes gives back");
    }
    std::string parameter = value ? name + "=" + *value : name;
    line.value = *line.value + (p == 1 ? " " : ";") + parameter;
  }
  return line;
}

// --- building ------------------------------------------------------------------

template <typename Target> void SetConnection(Target& target, const ConnectionValues& c) {
  target.SetConnectionNetType(c.netType);
  target.SetConnectionAddrType(c.addrType);
  if (c.address) target.SetConnectionAddress(c.address->data(), Length(*c.address));
  target.SetConnectionTtl(c.ttl);
  target.SetConnectionNumAddresses(c.numAddresses);
}

template <typename Target>
void AddBandwidths(Target& target, const std::vector<BandwidthValues>& list) {
  for (const BandwidthValues& b : list) {
    target.AddBandwidth(b.typeName.c_str(), b.value.c_str(), Length(b.typeName), Length(b.value));
  }
}

template <typename Target> void SetKey(Target& target, const KeyValues& key) {
  target.SetKeyMethod(key.method);
  if (key.data) target.SetKeyData(key.data->data(), Length(*key.data));
}

// The a= lines, each added as soon as it is read and then dropped from the
// document: a document of many lines is held once, in the tree or in the
// encoder, not in both (a fault in a later line still refuses the whole
// build, with the encoder that holds the earlier ones).
template <typename Target>
void AddAttributes(Target& target, Json& object, const std::string& path) {
  const std::string lpath = Key(path, "attributes");
  if (ListOf(object, path, "attributes").empty()) return;
  Json& items = object["attributes"];
  for (size_t i = 0; i < items.size(); ++i) {
    const AttributeValues a = AttributeLineOf(items[i], Item(lpath, i));
    target.AddAttribute(a.name.c_str(), a.value ? a.value->c_str() : nullptr, Length(a.name),
                        a.value ? Length(*a.value) : 0);
    items[i] = nullptr;
  }
}

// The origin of the document; a document without one (the json of a
// description without o= line) gets the placeholder origin.
void BuildOrigin(pxsdp::ISdpEncoder& e, const Json& session) {
  const Json* value = Find(session, "origin");
  if (!value) {
    SetPlaceholderOrigin(e);
    return;
  }
  const std::string opath = "session.origin";
  const Json& origin = AsObject(*value, opath);
  const std::string address =
      AsToken(Need(origin, opath, "address", "a string (the writer needs an origin address)"),
              Key(opath, "address"), true);
  if (std::optional<std::string> user = LineTextOf(origin, opath, "user_name")) {
    e.SetOriginUserName(user->data(), Length(*user));
  }
  e.SetOriginSessionId(IntOr(origin, opath, "session_id", 0, INT64_MIN, INT64_MAX));
  e.SetOriginNetType(Int32Or(origin, opath, "net_type", 0));
  e.SetOriginAddrType(Int32Or(origin, opath, "addr_type", 0));
  e.SetOriginAddress(address.data(), Length(address));
}

void BuildSession(pxsdp::ISdpEncoder& e, Json& session) {
  const std::string path = "session";
  if (const Json* version = Find(session, "version")) {
    int64_t v = AsInt(*version, "session.version", -1, INT32_MAX);
    if (v >= 0) e.SetVersion(static_cast<int32_t>(v)); // -1: no v= line, written as v=0
  }
  BuildOrigin(e, session);

  if (std::optional<std::string> name = LineTextOf(session, path, "name")) {
    e.SetSessionName(name->data(), Length(*name));
  }
  if (std::optional<std::string> info = LineTextOf(session, path, "information")) {
    if (!info->empty()) e.SetSessionInformation(info->data(), Length(*info));
  }
  if (std::optional<std::string> uri = LineTextOf(session, path, "uri")) {
    e.SetUri(uri->data(), Length(*uri));
  }
  const Json& emails = ListOf(session, path, "emails");
  for (size_t i = 0; i < emails.size(); ++i) {
    std::string email = AsLineText(emails[i], Item("session.emails", i));
    e.AddEmail(email.data(), Length(email));
  }
  const Json& phones = ListOf(session, path, "phones");
  for (size_t i = 0; i < phones.size(); ++i) {
    std::string phone = AsLineText(phones[i], Item("session.phones", i));
    e.AddPhone(phone.data(), Length(phone));
  }
  if (std::optional<ConnectionValues> c = ConnectionOf(session, path)) SetConnection(e, *c);
  AddBandwidths(e, BandwidthsOf(session, path));
  if (std::optional<KeyValues> key = KeyOf(session, path)) {
    if (key->data && !key->data->empty()) SetKey(e, *key);
  }
  AddAttributes(e, session, path);
}

void BuildMedia(pxsdp::ISdpEncoder& e, Json& media, const std::string& path) {
  pxsdp::ISdpMediaInfoEncoder* m = e.AddMedia();
  if (!m) throw std::bad_alloc();
  m->SetMediaType(static_cast<int32_t>(AsInt(Need(media, path, "media_type", "an integer"),
                                             Key(path, "media_type"), INT32_MIN, INT32_MAX)));
  m->SetPort(static_cast<int32_t>(
      AsInt(Need(media, path, "port", "an integer"), Key(path, "port"), INT32_MIN, INT32_MAX)));
  m->SetNumPorts(Int32Or(media, path, "num_ports", 0));
  if (const Json* protocol = Find(media, "protocol")) {
    std::string text = AsToken(*protocol, Key(path, "protocol"));
    m->SetProtocolText(text.data(), Length(text));
  } else {
    m->SetTransport(Int32Or(media, path, "transport", 0));
    m->SetProfile(Int32Or(media, path, "profile", 0));
  }
  if (std::optional<std::string> info = LineTextOf(media, path, "information")) {
    m->SetInformation(info->data(), Length(*info));
  }
  if (std::optional<ConnectionValues> c = ConnectionOf(media, path)) SetConnection(*m, *c);
  AddBandwidths(*m, BandwidthsOf(media, path));
  if (std::optional<KeyValues> key = KeyOf(media, path)) SetKey(*m, *key);
  AddAttributes(*m, media, path);
  // The formats last and exactly as listed: an rtpmap attribute adds its
  // payload type to the m= line when the line lacks it.
  m->RemoveFormats();
  const Json& formats = ListOf(media, path, "format_texts");
  for (size_t i = 0; i < formats.size(); ++i) {
    std::string format = AsToken(formats[i], Item(Key(path, "format_texts"), i));
    if (m->AddFormat(format.data(), Length(format)) != 0) {
      Fail(Item(Key(path, "format_texts"), i), "not a format the m= line can carry");
    }
  }
}

// A section is dropped from the document once built, as each a= line is.
BuildResult Build(Json& doc) {
  AsObject(doc, "(the document)");
  AsObject(Need(doc, "", "session", "an object"), "session");
  Json& session = doc["session"];
  Json noMedia = Json::array();
  Json& media = ListOf(doc, "", "media").empty() ? noMedia : doc["media"];

  EncoderRef encoder = NewEncoder();
  // The decoder side exists once a description could be written.
  encoder->SetOriginAddress("0.0.0.0", 7);
  pxsdp::ISdpDecoder* decoder = encoder->Encode();
  if (!decoder) throw ToolError(kExitUsage, "the library could not create an encoder");
  const std::string times = ParsedLines(session);
  if (!decoder->Parse(times.data(), static_cast<uint32_t>(times.size()))) {
    Fail("session.times", "the library does not read these times back");
  }

  BuildSession(*encoder, session);
  for (size_t i = 0; i < media.size(); ++i) {
    const std::string path = Item("media", i);
    AsObject(media[i], path);
    BuildMedia(*encoder, media[i], path);
    media[i] = nullptr;
  }
  // Last, as every other session change renews it.
  const Json* origin = Find(session, "origin");
  encoder->SetOriginSessionVersion(
      origin ? IntOr(*origin, "session.origin", "session_version", 0, INT64_MIN, INT64_MAX) : 0);

  pxsdp::ISdpDecoder* written = encoder->Encode();
  uint32_t length = 0;
  const char* text = written ? written->GetSdpText(&length) : nullptr;
  if (!text) ThrowWhyNotWritten(CollectDescription(*decoder));
  BuildResult result;
  result.text.assign(text, length);
  if (!origin)
    result.notes.push_back(
        PlaceholderOriginNote("the document has no session.origin", result.text));
  return result;
}

} // namespace

BuildResult BuildFrom(const std::string& name, std::istream& in) {
  Json doc;
  try {
    doc = Json::parse(in);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    std::string what = e.what();
    size_t start = what.find("] ");
    throw ToolError(
        kExitRejected,
        name + ": not JSON: " + (start == std::string::npos ? what : what.substr(start + 2)));
  }
  try {
    return Build(doc);
  } catch (const JsonFault& fault) {
    throw ToolError(kExitRejected, name + ": " + fault.path + ": " + fault.message);
  } catch (const ToolError& e) {
    if (e.ExitCode() != kExitRejected) throw;
    throw ToolError(kExitRejected, name + ": cannot build: " + e.what());
  }
}

int RunBuild(const std::string& path) {
  if (path != "-" && IsRtspUrl(path)) {
    throw ToolError(kExitUsage, DisplayName(path) + ": build reads a JSON file or stdin");
  }
  // The document is parsed as it is read: its text is never held beside
  // the tree made of it.
  InputStreamBuffer input(path);
  std::istream in(&input);
  const BuildResult result = BuildFrom(input.Name(), in);
  for (const std::string& note : result.notes) {
    std::fprintf(stderr, "px-sdp: %s: note: %s\n", input.Name().c_str(), note.c_str());
  }
  WriteStdout(result.text);
  return kExitOk;
}

} // namespace pxtool
