// The codec configuration of every bundled RTSP description that carries
// parameter sets or a config parameter, checked byte for byte against a
// configuration worked out here from the text alone: the test reads the
// description's a= lines itself, decodes base64 and hexadecimal with its own
// decoders and lays the sets out behind start codes. The NAL unit types
// behind the start codes must then be those of real parameter sets.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Bytes = std::vector<uint8_t>;

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The a= lines of each media section, without "a=" and line end (a
// session-level text line with an empty value is an empty text, and the
// lines after it are read as any others).
std::vector<std::vector<std::string>> SectionAttributes(const std::string& text) {
  std::vector<std::vector<std::string>> sections;
  bool inSection = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::string type = Lower(line.substr(0, 2));
    if (type == "v=") inSection = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (type == "m=") {
      sections.emplace_back();
      inSection = true;
    }
    if (type == "a=" && inSection) sections.back().push_back(line.substr(2));
  }
  return sections;
}

// The value of a parameter of the first fmtp line that has it.
std::optional<std::string> Param(const std::vector<std::string>& attrs, const std::string& name) {
  for (const std::string& a : attrs) {
    if (Lower(a.substr(0, 5)) != "fmtp:") continue;
    const size_t space = a.find(' ');
    if (space == std::string::npos) continue;
    std::string rest = a.substr(space + 1);
    size_t p = 0;
    while (p <= rest.size()) {
      size_t semi = rest.find(';', p);
      if (semi == std::string::npos) semi = rest.size();
      const std::string item = Trim(rest.substr(p, semi - p));
      const size_t eq = item.find('=');
      if (eq != std::string::npos && Lower(item.substr(0, eq)) == name) return item.substr(eq + 1);
      p = semi + 1;
    }
  }
  return std::nullopt;
}

std::optional<Bytes> DecodeBase64(const std::string& s) {
  Bytes out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  if (s.size() % 4 == 1) return std::nullopt;
  return out;
}

std::optional<Bytes> DecodeHex(const std::string& s) {
  Bytes out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const std::string pair = s.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
      return std::nullopt;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
  }
  return out;
}

enum class Family { kNone, kHex, kH264, kH265 };

Family FamilyOf(const std::string& rtpmap) {
  const std::string up = Lower(rtpmap);
  for (size_t i = 0; i < up.size(); ++i) {
    for (const char* n : {"mp4v-es", "vc1", "mpeg4-generic", "mp4a-latm"}) {
      if (up.compare(i, std::string(n).size(), n) == 0) return Family::kHex;
    }
    if (up.compare(i, 4, "h265") == 0) return Family::kH265;
    if (up.compare(i, 4, "h264") == 0) return Family::kH264;
  }
  return Family::kNone;
}

// Each set behind a start code unless its own first two bytes show a zero;
// sets that decode to nothing add nothing.
void AppendSets(const std::string& value, Bytes* out) {
  std::string text = value.substr(0, value.find(';'));
  std::string set;
  auto flush = [&] {
    const std::optional<Bytes> b = DecodeBase64(set);
    set.clear();
    if (!b || b->empty()) return;
    if (b->size() >= 2 && (*b)[0] && (*b)[1]) out->insert(out->end(), {0, 0, 0, 1});
    out->insert(out->end(), b->begin(), b->end());
  };
  for (char c : text) {
    if (c == ',' || c == '=') {
      if (!set.empty()) flush();
    } else {
      set += c;
    }
  }
  if (!set.empty()) flush();
}

struct Expected {
  Family family = Family::kNone;
  Bytes config;
  bool fails = false; // a config that is not hexadecimal fails the description
};

// The configuration as it stands once the a= lines have been read one by one:
// the first attempt that yields bytes is final.
Expected Work(const std::vector<std::string>& attrs) {
  Expected e;
  for (size_t k = 1; k <= attrs.size(); ++k) {
    const std::vector<std::string> seen(attrs.begin(), attrs.begin() + k);
    std::optional<std::string> rtpmap;
    for (const std::string& a : seen) {
      if (Lower(a.substr(0, 7)) == "rtpmap:") {
        rtpmap = a.substr(7);
        break;
      }
    }
    if (!rtpmap) continue;
    e.family = FamilyOf(*rtpmap);
    Bytes out;
    if (e.family == Family::kHex) {
      const std::optional<std::string> config = Param(seen, "config");
      if (!config) continue;
      const std::optional<Bytes> b = DecodeHex(config->substr(0, config->find(';')));
      if (!b) {
        e.fails = true;
        return e;
      }
      out = *b;
    } else if (e.family == Family::kH265) {
      for (const char* n : {"sprop-vps", "sprop-sps", "sprop-pps"}) {
        if (auto v = Param(seen, n)) AppendSets(*v, &out);
      }
    } else if (e.family == Family::kH264) {
      for (const char* n : {"sprop-scalability-info", "sprop-parameter-sets"}) {
        if (auto v = Param(seen, n)) AppendSets(*v, &out);
      }
    }
    if (!out.empty()) {
      e.config = out;
      return e;
    }
  }
  return e;
}

// NAL unit types behind the start codes; a start code directly followed by
// another one (a camera that ended its sets with a start code of their own)
// opens no unit.
std::vector<int> NalTypes(const Bytes& b, Family family) {
  std::vector<int> types;
  for (size_t i = 0; i + 4 < b.size(); ++i) {
    if (b[i] || b[i + 1] || b[i + 2] || b[i + 3] != 1) continue;
    const size_t at = i + 4;
    if (at + 3 < b.size() && !b[at] && !b[at + 1] && !b[at + 2] && b[at + 3] == 1) continue;
    types.push_back(family == Family::kH264 ? (b[at] & 0x1f) : ((b[at] >> 1) & 0x3f));
    i += 3;
  }
  return types;
}

TEST(MediaCodecConfigCorpus, MatchesIndependentDecoding) {
  // Fixtures whose sets are not exactly SPS then PPS (or VPS, SPS, PPS).
  const std::map<std::string, std::vector<int>> kOtherTypes = {
      {"gortsplib-fmt-h264-sprop-extra-data.sdp", {7, 8, 8}}, // a second PPS
  };
  // Fixtures that the library rejects as a whole, and the mend that lets
  // their media sections be checked.
  const std::map<std::string, std::pair<std::string, std::string>> kRejected = {
      // Its media c= lines hold only the network type, which is no connection.
      {"go2rtc-hikvision-pcm-l16.sdp", {"\nc=IN\n", "\nc=IN IP4 0.0.0.0\n"}},
  };
  const std::filesystem::path dir = std::filesystem::path(PX_FIXTURE_DIR) / "corpus" / "rtsp";
  int checked = 0, withSets = 0, withHex = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string text = pxtest::ReadFixture("corpus/rtsp/" + name);
    const std::string low = Lower(text);
    if (low.find("sprop-parameter-sets") == std::string::npos &&
        low.find("sprop-vps") == std::string::npos && low.find("sprop-sps") == std::string::npos &&
        low.find("sprop-pps") == std::string::npos && low.find("config=") == std::string::npos) {
      continue;
    }
    SCOPED_TRACE(name);
    ++checked;
    const auto sections = SectionAttributes(text);
    std::vector<Expected> expected;
    bool fails = false;
    for (const auto& attrs : sections) {
      expected.push_back(Work(attrs));
      fails = fails || expected.back().fails;
    }
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_TRUE(d);
    const auto repair = kRejected.find(name);
    if (repair != kRejected.end()) {
      // The description as it stands fails for a reason of its own; its
      // configuration is checked on a copy with that line mended.
      EXPECT_FALSE(pxtest::ParseText(*d, text));
      std::string mended = text;
      for (size_t at = 0; (at = mended.find(repair->second.first, at)) != std::string::npos;
           at += repair->second.second.size()) {
        mended.replace(at, repair->second.first.size(), repair->second.second);
      }
      ASSERT_TRUE(pxtest::ParseText(*d, mended));
    } else {
      ASSERT_EQ(!fails, pxtest::ParseText(*d, text));
    }
    if (fails) continue;
    ASSERT_EQ(sections.size(), d->GetMediaCount());
    for (uint32_t i = 0; i < sections.size(); ++i) {
      SCOPED_TRACE("section " + std::to_string(i));
      ISdpMediaInfo* m = d->GetMediaAt(i);
      ASSERT_NE(nullptr, m);
      uint32_t len = 0;
      const uint8_t* p = m->GetCodecConfig(&len);
      const Bytes got = p ? Bytes(p, p + len) : Bytes();
      EXPECT_EQ(expected[i].config, got);
      if (got.empty()) continue;
      if (expected[i].family == Family::kHex) {
        ++withHex;
        continue;
      }
      ++withSets;
      std::vector<int> want = expected[i].family == Family::kH264 ? std::vector<int>{7, 8}
                                                                  : std::vector<int>{32, 33, 34};
      const auto other = kOtherTypes.find(name);
      if (other != kOtherTypes.end()) want = other->second;
      EXPECT_EQ(want, NalTypes(got, expected[i].family));
    }
  }
  // The corpus holds dozens of such descriptions; an empty walk proves nothing.
  EXPECT_GE(checked, 45);
  EXPECT_GE(withSets, 28);
  EXPECT_GE(withHex, 12);
  std::printf("checked %d descriptions: %d with parameter sets, %d with config bytes\n", checked,
              withSets, withHex);
}

} // namespace
