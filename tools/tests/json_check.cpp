// Test helper for the px-sdp JSON documents. Compares documents field by
// field (not as text) and prints the path of every difference.
//
//   json_check compare EXPECTED ACTUAL
//       the two documents are equal, field by field.
//   json_check carried ORIGINAL REWRITTEN [MEDIA_KEY...]
//       the document of a rewritten description equals the original's on
//       the values the library's writer carries (below), leaving out the
//       media sections' keys named.
//   json_check config DOCUMENT MEDIA_INDEX BYTES_FILE
//       the file holds exactly the codec configuration bytes that the
//       document gives for that media section (as hex).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

bool Load(const std::string& path, Json& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "json_check: cannot open " << path << "\n";
    return false;
  }
  try {
    out = Json::parse(in);
  } catch (const Json::exception& e) {
    std::cerr << "json_check: " << path << ": " << e.what() << "\n";
    return false;
  }
  return true;
}

void Diff(const Json& expected, const Json& actual, const std::string& path,
          std::vector<std::string>& out) {
  if (expected.is_object() && actual.is_object()) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      if (!actual.contains(it.key())) {
        out.push_back(path + "/" + it.key() + ": missing");
      } else {
        Diff(it.value(), actual.at(it.key()), path + "/" + it.key(), out);
      }
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
      if (!expected.contains(it.key())) out.push_back(path + "/" + it.key() + ": unexpected");
    }
    return;
  }
  if (expected.is_array() && actual.is_array()) {
    if (expected.size() != actual.size()) {
      out.push_back(path + ": " + std::to_string(expected.size()) + " elements expected, " +
                    std::to_string(actual.size()) + " found");
    }
    size_t n = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i)
      Diff(expected[i], actual[i], path + "/" + std::to_string(i), out);
    return;
  }
  if (expected != actual) {
    out.push_back(path + ": expected " + expected.dump() + ", found " + actual.dump());
  }
}

int Report(const Json& expected, const Json& actual) {
  std::vector<std::string> diffs;
  Diff(expected, actual, "", diffs);
  for (const std::string& d : diffs)
    std::cerr << d << "\n";
  return diffs.empty() ? 0 : 1;
}

// --- the values the writer carries ----------------------------------------
// (Documents are taken by value: reading a missing key then gives null
// instead of undefined behaviour.)

// The writer writes a c= line only for network type IN with an IP4 or IP6
// address, and the number of addresses only after a TTL above 0.
Json CarriedConnection(Json c) {
  if (c.is_null() || c["net_type"] != 0 || c["address"].is_null()) return nullptr;
  if (c["addr_type"] != 0 && c["addr_type"] != 1) return nullptr;
  int ttl = c["ttl"].get<int>();
  int num = c["num_addresses"].get<int>();
  return {{"addr_type", c["addr_type"]},
          {"address", c["address"]},
          {"ttl", ttl > 0 ? ttl : 0},
          {"num_addresses", ttl > 0 && num > 0 ? num : 0}};
}

// CT, AS, RS and RR lines, and other types that have a name.
Json CarriedBandwidths(Json list) {
  Json out = Json::array();
  for (Json b : list) {
    int type = b["type"].get<int>();
    if ((type >= 1 && type <= 4) || ((type == 0 || type == 5) && !b["name"].is_null())) {
      out.push_back({{"type", type}, {"name", b["name"]}, {"value", b["value"]}});
    }
  }
  return out;
}

// Every pair with a name becomes an a= line of its own.
Json CarriedAttributes(Json lines) {
  Json out = Json::array();
  for (Json line : lines) {
    for (Json pair : line["pairs"]) {
      if (!pair["name"].get<std::string>().empty()) out.push_back(pair);
    }
  }
  return out;
}

Json CarriedKey(Json key) {
  if (key.is_null() || key["data"].is_null()) return nullptr;
  int method = key["method"].get<int>();
  return {{"method", method >= 1 && method <= 3 ? method : 0}, {"data", key["data"]}};
}

Json CarriedSession(Json s) {
  Json out;
  out["version"] = s["version"];
  Json o = s["origin"];
  // A description without origin is written with the placeholder one.
  if (o.is_null()) {
    out["origin"] = {{"user_name", "-"},
                     {"session_id", 0},
                     {"session_version", 0},
                     {"addr_type", 0},
                     {"address", "127.0.0.1"}};
  } else {
    // No user name is written as "-"; spaces in one as underscores.
    std::string user = o["user_name"].is_null() ? "-" : o["user_name"].get<std::string>();
    for (char& c : user) {
      if (c == ' ') c = '_';
    }
    out["origin"] = {{"user_name", user},
                     {"session_id", o["session_id"]},
                     {"session_version", o["session_version"]},
                     {"addr_type", o["addr_type"] == 1 ? 1 : 0},
                     {"address", o["address"]}};
  }
  for (const char* key : {"name", "information", "uri", "emails", "phones"})
    out[key] = s[key];
  out["connection"] = CarriedConnection(s["connection"]);
  out["bandwidths"] = CarriedBandwidths(s["bandwidths"]);
  // Every t= line with its r= and z= lines.
  out["times"] = s["times"];
  out["key"] = CarriedKey(s["key"]);
  out["attributes"] = CarriedAttributes(s["attributes"]);
  return out;
}

Json CarriedMedia(Json m) {
  Json out;
  for (const char* key :
       {"index", "media_type", "port", "num_ports", "protocol", "transport", "profile",
        "lower_transport", "first_payload_type", "rtpmap_text", "rtpmaps", "information",
        "track_id", "encoding_id", "encoding_name", "codec_config"}) {
    out[key] = m[key];
  }
  // The m= line's formats as read.
  out["formats"] = m["formats"];
  out["connection"] = CarriedConnection(m["connection"]);
  out["bandwidths"] = CarriedBandwidths(m["bandwidths"]);
  out["key"] = CarriedKey(m["key"]);
  out["attributes"] = CarriedAttributes(m["attributes"]);
  return out;
}

Json Carried(Json doc) {
  Json out;
  out["session"] = CarriedSession(doc["session"]);
  Json media = Json::array();
  for (Json m : doc["media"])
    media.push_back(CarriedMedia(m));
  out["media"] = media;
  return out;
}

std::string FileHex(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if ((args.size() == 3 && args[0] == "compare") || (args.size() >= 3 && args[0] == "carried")) {
      Json a, b;
      if (!Load(args[1], a) || !Load(args[2], b)) return 2;
      if (args[0] == "compare") return Report(a, b);
      Json ca = Carried(a);
      Json cb = Carried(b);
      for (size_t k = 3; k < args.size(); ++k) {
        for (Json* doc : {&ca, &cb}) {
          for (Json& m : (*doc)["media"])
            m.erase(args[k]);
        }
      }
      return Report(ca, cb);
    }
    if (args.size() == 4 && args[0] == "config") {
      Json doc;
      if (!Load(args[1], doc)) return 2;
      Json config = doc["media"].at(std::stoul(args[2]))["codec_config"];
      bool ok = false;
      std::string hex = FileHex(args[3], ok);
      if (!ok) {
        std::cerr << "json_check: cannot open " << args[3] << "\n";
        return 2;
      }
      if (config.is_null() || config["hex"] != hex || config["length"] != hex.size() / 2) {
        std::cerr << "config bytes " << hex << " differ from the document's "
                  << (config.is_null() ? "null" : config["hex"].dump()) << "\n";
        return 1;
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "json_check: " << e.what() << "\n";
    return 2;
  }
  std::cerr << "usage: json_check compare A.json B.json | carried A.json B.json [KEY...] | config "
               "DOC.json INDEX FILE\n";
  return 2;
}
