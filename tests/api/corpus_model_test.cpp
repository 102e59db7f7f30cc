// Every description of the corpus (and of the fresh fixtures, written from
// the RFCs) that the decoder accepts, read a second time by a small reader of
// this test's own, written from RFC 8866 and the RTP profile's rtpmap and
// fmtp syntax rather than from the library: its
// media sections, their m= lines, rtpmap entries and attribute pairs (the
// format parameters of fmtp lines among them) must be what the decoder
// reports. Real descriptions hold what synthetic ones rarely do (formats
// that are not numbers, encoding names that begin like others, parameters
// without value, empty text lines), and a reader that drops or misreads them
// while reporting success is the fault this test is for.
#include "support/corpus.h"
#include "support/no_case.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

using pxtest::SameNoCase;

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> Words(const std::string& s, char separator) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= s.size()) {
    size_t end = s.find(separator, at);
    if (end == std::string::npos) end = s.size();
    words.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

struct NamedCode {
  const char* name;
  int id;
};

// The encoding names whose identifiers sdp_types.h lists, as RTP payload
// formats name them (RFC 3551 and the media type registrations).
const std::vector<NamedCode>& KnownNames() {
  static const std::vector<NamedCode> kNames = {
      {"PCMU", 0},
      {"G711", 0},
      {"GSM", 3},
      {"G723", 4},
      {"DVI4", 5},
      {"LPC", 7},
      {"PCMA", 8},
      {"G722", 9},
      {"L16", 10},
      {"QCELP", 12},
      {"MPA", 14},
      {"G728", 15},
      {"JPEG", 26},
      {"MOTION-JPEG", 26},
      {"MPV", 32},
      {"MP2T", 33},
      {"H263", 34},
      {"H264", 96},
      {"H264-SVC", 97},
      {"H264-MVC", 98},
      {"MPEG4-GENERIC", 99},
      {"MP4A-LATM", 100},
      {"telephone-event", 101},
      {"MP1S", 102},
      {"MP2P", 103},
      {"vorbis", 104},
      {"VC1", 105},
      {"MP4V-ES", 106},
      {"AMR", 107},
      {"AMR-WB", 108},
      {"speex", 109},
      {"L8", 110},
      {"iLBC", 111},
      {"AC3", 112},
      {"jpeg2000", 113},
      {"mpa-robust", 114},
      {"H263-1998", 115},
      {"H263-2000", 116},
      {"x-wma-pf", 117},
      {"x-wmv-pf", 118},
      {"x-asf-pf", 119},
      {"x-avi", 120},
      {"x-mkv", 121},
      {"x-mp4", 122},
      {"x-flv", 123},
      {"x-quicktime", 124},
      {"H265", 125},
      {"X-PX-User-Data", 127},
      {"T140", 128},
      {"T.140", 128},
  };
  return kNames;
}

int EncodingIdOfName(const std::string& name) {
  for (const NamedCode& n : KnownNames()) {
    if (SameNoCase(name, n.name)) return n.id;
  }
  return -1;
}

// An entry whose name is none of them: its payload type when that is below
// 96 (static or unassigned) and no name's code, else none.
int EncodingIdOfNoName(int payloadType) {
  if (payloadType >= 96) return 255;
  for (const NamedCode& n : KnownNames()) {
    if (n.id == payloadType) return 255;
  }
  return payloadType;
}

// A word that begins with a known one counts as that one: some cameras
// write "application/TP-LINK" for their vendor streams.
int MediaTypeOfWord(const std::string& word) {
  static const char* const kWords[] = {"audio", "video", "application", "data", "control", "image"};
  for (int i = 0; i < 6; ++i) {
    const std::string known = kWords[i];
    if (word.size() >= known.size() && SameNoCase(word.substr(0, known.size()), known)) return i;
  }
  return 4; // SDP_MEDIA_CONTROL: the header's answer for any other word
}

struct Pair {
  std::string name;
  bool hasValue;
  std::string value;
};

struct RtpMap {
  int payloadType;
  int encodingId;
  int clockRate;
  int channels;
};

struct Section {
  std::string mLine;
  std::string media;
  int port = 0;
  int numPorts = 0;
  std::string protocol;
  std::vector<std::string> formats;
  std::vector<RtpMap> rtpMaps;
  bool rtpmapLine = false; // an rtpmap a= line, whether it makes an entry or not
  std::vector<std::string> aLines;
  std::vector<std::vector<Pair>> attributes; // one list of pairs per a= line
};

Pair MakePair(const std::string& name, const std::string& value) {
  return Pair{name, !value.empty(), value};
}

// a=fmtp:<format> <parameter>[;<parameter>]... where a parameter is
// <name>[=<value>]. Some senders separate named parameters by blanks
// ("QCIF=2 MAXBR=2180"); a format without named parameters may give a list
// of numbers ("352 0 16 40"), which is one parameter without value.
std::vector<Pair> FmtpPairs(const std::string& name, const std::string& value) {
  std::vector<Pair> pairs;
  const size_t space = value.find_first_of(" \t");
  pairs.push_back(MakePair(name, value.substr(0, space)));
  if (space == std::string::npos) return pairs;
  for (const std::string& raw : Words(value.substr(space + 1), ';')) {
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const std::string chunk = raw.substr(first, raw.find_last_not_of(" \t") + 1 - first);
    if (chunk.find('=') == std::string::npos) {
      pairs.push_back(Pair{chunk, false, std::string()});
      continue;
    }
    std::string pieces = chunk;
    for (char& c : pieces) {
      if (c == '\t') c = ' ';
    }
    for (const std::string& parameter : Words(pieces, ' ')) {
      if (parameter.empty()) continue;
      const size_t eq = parameter.find('=');
      if (eq == std::string::npos) {
        pairs.push_back(Pair{parameter, false, std::string()});
      } else {
        pairs.push_back(MakePair(parameter.substr(0, eq), parameter.substr(eq + 1)));
      }
    }
  }
  return pairs;
}

// <payload type> <encoding name>/<clock rate>[/<channels>]
bool ReadRtpMap(const std::string& value, RtpMap* map) {
  size_t at = 0;
  while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])))
    ++at;
  if (at == 0) return false;
  const size_t nameStart = value.find_first_not_of(" \t", at);
  const size_t slash = value.find('/', at);
  if (nameStart == std::string::npos || slash == std::string::npos || slash < nameStart)
    return false;
  const std::vector<std::string> parts = Words(value.substr(slash + 1), '/');
  if (parts[0].empty()) return false;
  map->payloadType = std::atoi(value.substr(0, at).c_str());
  const int id = EncodingIdOfName(value.substr(nameStart, slash - nameStart));
  map->encodingId = id >= 0 ? id : EncodingIdOfNoName(map->payloadType);
  map->clockRate = std::atoi(parts[0].c_str());
  map->channels = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 0;
  return true;
}

Section ReadMediaLine(const std::string& line) {
  Section s;
  s.mLine = line;
  std::string fields = line.substr(2);
  for (char& c : fields) {
    if (c == '\t') c = ' '; // some cameras put a TAB among the blanks
  }
  const std::vector<std::string> words = Words(fields, ' ');
  s.media = words[0];
  if (words.size() > 1) {
    const size_t slash = words[1].find('/');
    s.port = std::atoi(words[1].substr(0, slash).c_str());
    if (slash != std::string::npos) s.numPorts = std::atoi(words[1].substr(slash + 1).c_str());
  }
  if (words.size() > 2) s.protocol = words[2];
  for (size_t i = 3; i < words.size(); ++i) {
    if (!words[i].empty()) s.formats.push_back(words[i]);
  }
  return s;
}

void ReadAttributeLine(const std::string& line, Section& s) {
  const std::string text = line.substr(2);
  s.aLines.push_back(line);
  std::vector<Pair> pairs;
  if (!text.empty()) {
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string value = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (SameNoCase(name, "fmtp")) {
      pairs = FmtpPairs(name, value);
    } else {
      pairs.push_back(MakePair(name, value));
    }
    RtpMap map;
    if (SameNoCase(name, "rtpmap")) {
      s.rtpmapLine = true;
      if (ReadRtpMap(value, &map)) s.rtpMaps.push_back(map);
    }
  }
  s.attributes.push_back(pairs);
}

std::vector<Section> ReadSections(const std::string& text) {
  std::vector<Section> sections;
  for (const std::string& line : pxtest::corpus::Lines(text)) {
    if (line.compare(0, 2, "m=") == 0) {
      sections.push_back(ReadMediaLine(line));
    } else if (!sections.empty() && line.compare(0, 2, "a=") == 0) {
      ReadAttributeLine(line, sections.back());
    }
  }
  return sections;
}

void ExpectSection(const Section& want, ISdpMediaInfo& got) {
  SCOPED_TRACE(want.mLine);
  EXPECT_EQ(MediaTypeOfWord(want.media), got.GetMediaType());
  EXPECT_EQ(want.port, got.GetPort());
  EXPECT_EQ(want.numPorts, got.GetNumPorts());
  EXPECT_STREQ(want.protocol.c_str(), got.GetProtocolText());
  ASSERT_EQ(want.formats.size(), got.GetFormatCount());
  for (size_t i = 0; i < want.formats.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(i);
    EXPECT_STREQ(want.formats[i].c_str(), got.GetFormatText(at)) << "format " << i;
    // A token that is not a number is no payload type, least of all PCMU's.
    const int32_t number = AllDigits(want.formats[i]) ? std::atoi(want.formats[i].c_str()) : -1;
    EXPECT_EQ(number, got.GetFormat(at)) << "format " << i << " " << want.formats[i];
  }
  EXPECT_EQ(nullptr, got.GetFormatText(static_cast<uint32_t>(want.formats.size())));
  EXPECT_EQ(255, got.GetFormat(static_cast<uint32_t>(want.formats.size())));

  for (size_t i = 0; i < want.rtpMaps.size(); ++i) {
    ISdpMediaRtpMap* map = got.GetRtpMap(static_cast<uint32_t>(i));
    ASSERT_NE(nullptr, map) << "rtpmap " << i;
    EXPECT_EQ(want.rtpMaps[i].payloadType, map->GetPayloadType()) << "rtpmap " << i;
    EXPECT_EQ(want.rtpMaps[i].encodingId, map->GetEncodingId()) << "rtpmap " << i;
    EXPECT_EQ(want.rtpMaps[i].clockRate, map->GetClockRate()) << "rtpmap " << i;
    if (want.rtpMaps[i].channels <= 255) {
      EXPECT_EQ(want.rtpMaps[i].channels, map->GetChannels()) << "rtpmap " << i;
    } else { // more than the header's range (ONVIF metadata's "/500")
      EXPECT_LE(map->GetChannels(), 255) << "rtpmap " << i;
    }
  }
  EXPECT_EQ(nullptr, got.GetRtpMap(static_cast<uint32_t>(want.rtpMaps.size())));
  EXPECT_EQ(want.rtpMaps.empty() ? 255 : want.rtpMaps[0].payloadType, got.GetFirstPayloadType());
  if (!want.rtpMaps.empty()) {
    EXPECT_EQ(want.rtpMaps[0].encodingId, got.GetEncodingId());
  } else if (!want.rtpmapLine) {
    // A static payload type names its encoding; anything else (a dynamic
    // one no rtpmap names, no number) names none.
    const bool number = !want.formats.empty() && AllDigits(want.formats[0]);
    const int first = number ? std::atoi(want.formats[0].c_str()) : 255;
    EXPECT_EQ(first < 96 ? first : 255, got.GetEncodingId());
  }

  for (size_t f = 0; f < want.attributes.size(); ++f) {
    SCOPED_TRACE(want.aLines[f]);
    const std::vector<Pair>& pairs = want.attributes[f];
    const uint32_t field = static_cast<uint32_t>(f);
    ASSERT_EQ(static_cast<int32_t>(pairs.size()), got.GetAttributePairCount(field));
    for (size_t p = 0; p < pairs.size(); ++p) {
      const char* name = nullptr;
      const char* value = nullptr;
      ASSERT_EQ(0, got.GetAttributePair(field, static_cast<uint32_t>(p), &name, &value));
      EXPECT_STREQ(pairs[p].name.c_str(), name) << "pair " << p;
      if (pairs[p].hasValue) {
        EXPECT_STREQ(pairs[p].value.c_str(), value) << "pair " << p;
      } else {
        EXPECT_EQ(nullptr, value) << "pair " << p << " " << (value ? value : "");
      }
    }
  }
  EXPECT_EQ(-1, got.GetAttributePairCount(static_cast<uint32_t>(want.attributes.size())));
}

struct Parsed {
  std::string file;
  std::string text;
  Plexwood::NetworkStreaming::ISdpDecoder* decoder;
};

class CorpusModel : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<std::string> files = pxtest::corpus::Files("corpus");
    for (const std::string& file : pxtest::corpus::Files("fresh"))
      files.push_back(file);
    for (const std::string& file : files) {
      ISdpDecoder* d = GetSdpDecoderInterface(nullptr);
      ASSERT_NE(nullptr, d);
      const std::string text = pxtest::corpus::Read(file);
      if (d->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
        m_parsed.push_back(Parsed{file, text, d});
      } else {
        d->Release();
      }
    }
    // Nearly all of the corpus is well-formed; fewer means that the decoder
    // turned away descriptions it should read.
    ASSERT_GT(m_parsed.size(), 240u);
  }
  void TearDown() override {
    for (Parsed& p : m_parsed)
      p.decoder->Release();
  }
  std::vector<Parsed> m_parsed;
};

TEST_F(CorpusModel, EveryMediaSectionIsKept) {
  for (const Parsed& p : m_parsed) {
    SCOPED_TRACE(p.file);
    size_t mLines = 0;
    for (const std::string& line : pxtest::corpus::Lines(p.text)) {
      if (line.compare(0, 2, "m=") == 0) ++mLines;
    }
    EXPECT_EQ(mLines, p.decoder->GetMediaCount());
  }
}

TEST_F(CorpusModel, SectionsReadAsTheirLinesSay) {
  for (const Parsed& p : m_parsed) {
    SCOPED_TRACE(p.file);
    const std::vector<Section> sections = ReadSections(p.text);
    if (sections.size() != p.decoder->GetMediaCount()) continue; // EveryMediaSectionIsKept
    for (size_t i = 0; i < sections.size(); ++i) {
      ISdpMediaInfo* m = p.decoder->GetMediaAt(static_cast<uint32_t>(i));
      ASSERT_NE(nullptr, m);
      ExpectSection(sections[i], *m);
    }
  }
}

} // namespace
