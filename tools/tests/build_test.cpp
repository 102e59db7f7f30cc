// px-sdp build, the reverse of json: over every description of the fixture
// folders, json then build then json gives the same document (but for what
// the writer normalises, as the guide lists it), and build then json then
// build the same text; a malformed document is refused with the JSON path of
// its fault.
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using pxtooltest::ReadFile;
using pxtooltest::RunTool;
using pxtooltest::ToolRun;
namespace fs = std::filesystem;

class ScratchFile {
public:
  explicit ScratchFile(const std::string& text) {
    char path[] = "/tmp/px_sdp_build_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    m_path = path;
    std::ofstream(m_path, std::ios::binary) << text;
  }
  ~ScratchFile() { std::remove(m_path.c_str()); }
  const std::string& Path() const { return m_path; }

private:
  std::string m_path;
};

// An e= or p= list as the encoder holds it: an entry equal to an earlier one
// but for letter case replaces it and comes last.
Json CaseFolded(const Json& list) {
  Json out = Json::array();
  auto lower = [](std::string t) {
    for (char& c : t)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (const Json& entry : list) {
    for (size_t i = 0; i < out.size(); ++i) {
      if (lower(out[i].get<std::string>()) == lower(entry.get<std::string>())) {
        out.erase(i);
        break;
      }
    }
    out.push_back(entry);
  }
  return out;
}

// The document of a text as the document of its built text reads: what the
// parse reported of the original text alone (its warnings) goes, the lines
// the writer always writes are there (the guide's list), and what the
// encoder's setters give differently from a parse is as they give it.
Json Normalised(Json doc) {
  doc.erase("warnings");
  doc.erase("tolerant");
  Json& s = doc["session"];
  if (s["version"] == -1) s["version"] = 0; // v=0 written
  if (s["name"].is_null()) s["name"] = "";  // "s= " reads as an empty name
  if (s["times"].empty()) {                 // t=0 0 written
    s["times"] = Json::array(
        {Json{{"start", 0}, {"stop", 0}, {"repeats", Json::array()}, {"zones", Json::array()}}});
  }
  // No origin is written as the placeholder one, no user name as "-".
  if (s["origin"].is_null()) {
    s["origin"] = Json{{"user_name", "-"},        {"session_id", 0},       {"session_version", 0},
                       {"net_type", 0},           {"net_type_name", "IN"}, {"addr_type", 0},
                       {"addr_type_name", "IP4"}, {"address", "127.0.0.1"}};
  }
  if (s["origin"]["user_name"].is_null() || s["origin"]["user_name"] == "") {
    s["origin"]["user_name"] = "-";
  }
  s["emails"] = CaseFolded(s["emails"]);
  s["phones"] = CaseFolded(s["phones"]);
  // An m= line without protocol is written with the encoder's default one.
  for (Json& m : doc["media"]) {
    if (!m["protocol"].is_null()) continue;
    for (const char* key : {"protocol", "transport", "transport_name", "profile", "profile_name",
                            "lower_transport", "lower_transport_name"}) {
      m.erase(key);
    }
  }
  return doc;
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(PX_FIXTURE_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sdp") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Build, RoundTripsEveryFixture) {
  const std::vector<std::string> fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty());
  size_t built = 0;
  size_t withoutOrigin = 0;
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    ToolRun first = RunTool({"json", fixture});
    if (first.status != 0) continue; // a text the decoder rejects has no document
    ScratchFile firstJson(first.out);
    ToolRun text = RunTool({"build", firstJson.Path()});
    if (text.status != 0) {
      // A value the encoder's setters refuse (they take no line breaks, no
      // blank in a field, no empty field, no ':' or '=' in a name, all of
      // which a parse keeps as read), or a description the writer cannot
      // write at all, which rewrite refuses too.
      EXPECT_EQ(text.status, 1) << text.err;
      const bool refusedValue = text.err.find(": holds a ") != std::string::npos ||
                                text.err.find(": is empty, ") != std::string::npos;
      if (!refusedValue) {
        EXPECT_EQ(RunTool({"rewrite", fixture}).status, 1)
            << "build refuses what rewrite writes: " << text.err;
      }
      continue;
    }
    // A note says when the origin was made up, and only then.
    const bool noOrigin = Json::parse(first.out)["session"]["origin"].is_null();
    EXPECT_EQ(text.err.find("no session.origin, written with the placeholder o=") !=
                  std::string::npos,
              noOrigin)
        << text.err;
    // A value holding a NUL is reported up to the NUL only: what follows is
    // not in the document, and not in the built text.
    if (ReadFile(fixture).find('\0') != std::string::npos) continue;
    ++built;
    withoutOrigin += noOrigin;
    ScratchFile builtText(text.out);
    ToolRun second = RunTool({"json", builtText.Path()});
    ASSERT_EQ(second.status, 0) << second.err;
    const Json a = Normalised(Json::parse(first.out));
    const Json b = Normalised(Json::parse(second.out));
    if (a != b) {
      ADD_FAILURE() << "json of the built text differs: " << Json::diff(a, b).dump(1) << "\n"
                    << text.out;
      continue;
    }
    ScratchFile secondJson(second.out);
    ToolRun again = RunTool({"build", secondJson.Path()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, text.out);
  }
  EXPECT_GT(built, fixtures.size() / 2);
  // The camera answers without o= line among them (57 of the corpus).
  EXPECT_GT(withoutOrigin, 50u);
}

const char kMinimal[] = R"({"session": {"origin": {"address": "192.0.2.1", "session_id": 7,
  "session_version": 9}, "name": "Cam"},
  "media": [{"media_type": 1, "port": 0, "protocol": "RTP/AVP", "format_texts": ["96"],
    "attributes": [{"pairs": [{"name": "rtpmap", "value": "96 H264/90000"}]},
                   {"pairs": [{"name": "fmtp", "value": "96"},
                              {"name": "packetization-mode", "value": "1"},
                              {"name": "profile-level-id", "value": "42e01f"}]},
                   {"pairs": [{"name": "recvonly", "value": null}]}]}]})";

// A hand-written document with the keys the writer needs, the rest left out.
TEST(Build, WritesAMinimalDocument) {
  ScratchFile doc(kMinimal);
  ToolRun run = RunTool({"build", "-"}, {}, doc.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "v=0\r\n"
                     "o=- 7 9 IN IP4 192.0.2.1\r\n"
                     "s=Cam\r\n"
                     "t=0 0\r\n"
                     "m=video 0 RTP/AVP 96\r\n"
                     "a=rtpmap:96 H264/90000\r\n"
                     "a=fmtp:96 packetization-mode=1;profile-level-id=42e01f\r\n"
                     "a=recvonly\r\n");
}

// A document without origin, as json gives it for a camera's answer without
// o= line, is written with the placeholder origin, and a note says so.
TEST(Build, WritesThePlaceholderOrigin) {
  ScratchFile doc(R"({"session": {"origin": null, "name": "Cam"},
    "media": [{"media_type": 0, "port": 0, "protocol": "RTP/AVP", "format_texts": ["0"]}]})");
  ToolRun run = RunTool({"build", doc.Path()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "v=0\r\n"
                     "o=- 0 0 IN IP4 127.0.0.1\r\n"
                     "s=Cam\r\n"
                     "t=0 0\r\n"
                     "m=audio 0 RTP/AVP 0\r\n");
  EXPECT_EQ(run.err, "px-sdp: " + doc.Path() +
                         ": note: session: the document has no session.origin, written with the "
                         "placeholder o=- 0 0 IN IP4 127.0.0.1\n");
}

TEST(Build, NamesTheFaultByItsPath) {
  struct Case {
    const char* json;
    const char* message; // after "px-sdp: <file>: "
  };
  const Case cases[] = {
      {R"({"session": {"origin": {"address": "192.0.2.1"}},
           "media": [{"media_type": 1, "port": 0}, {"media_type": 0, "port": "5004"}]})",
       "media[1].port: expected an integer"},
      {R"({"session": {"origin": {"address": "192.0.2.1"}}, "media": [{"port": 0}]})",
       "media[0].media_type: missing, expected an integer"},
      {R"({"session": {"origin": {"address": "192.0.2.1"},
           "connection": {"address": "239.1.2.3", "ttl": 300}}})",
       "session.connection.ttl: expected an integer from 0 to 255"},
      {R"({"session": {"origin": {"session_id": 1}}})",
       "session.origin.address: missing, expected a string (the writer needs an origin address)"},
      {R"({"session": {"origin": {"address": "192.0.2.1"}, "name": "a\nm=audio 1 RTP/AVP 0"}})",
       "session.name: holds a CR, LF or NUL, which would end its line"},
      {R"({"session": {"origin": {"address": "192.0.2.1"},
           "attributes": [{"pairs": [{"value": "x"}]}]}})",
       "session.attributes[0].pairs[0].name: missing, expected a string"},
      {R"({"session": {"origin": {"address": "192.0.2.1"}}, "media": {"media_type": 1}})",
       "media: expected an array"},
      {R"({"session": {"origin": {"address": "192.0.2.1"},
           "connection": {"net_type": 0, "addr_type": 0, "address": "a b"}}})",
       "session.connection.address: holds a blank or a TAB, which would split it into two fields"},
      {R"({"session": {"origin": {"address": "192.0.2.1"}},
           "media": [{"media_type": 1, "port": 0, "format_texts": []}]})",
       "cannot build: media 0 has no format to write on its m= line"},
      {R"({"session": )", "not JSON: parse error at line 1, column 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchFile doc(c.json);
    ToolRun run = RunTool({"build", doc.Path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("px-sdp: " + doc.Path() + ": " + c.message, 0), 0u) << run.err;
  }
}

} // namespace
