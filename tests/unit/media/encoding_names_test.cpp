#include "media/encoding_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>

namespace {

struct NameCode {
  const char* name;
  int32_t code;
};

// The names and codes of the table; also the table of the literal reference
// lookup below.
const NameCode kTable[] = {
    {"telephone-event", 101},
    {"PCMU", 0},
    {"GSM", 3},
    {"G723", 4},
    {"DVI4", 5},
    {"LPC", 7},
    {"PCMA", 8},
    {"L8", 110},
    {"L16", 10},
    {"QCELP", 12},
    {"G728", 15},
    {"G711", 0},
    {"G722", 9},
    {"MP4A-LATM", 100},
    {"MPEG4-GENERIC", 99},
    {"MP4V-ES", 106},
    {"H263-1998", 115},
    {"H263-2000", 116},
    {"H263", 34},
    {"JPEG2000", 113},
    {"MOTION-JPEG", 26},
    {"JPEG", 26},
    {"H264-SVC", 97},
    {"H264-MVC", 98},
    {"H265", 125},
    {"H264", 96},
    {"MP1S", 102},
    {"MP2T", 33},
    {"MP2P", 103},
    {"MPV", 32},
    {"MPA-ROBUST", 114},
    {"MPA", 14},
    {"AMR-WB", 108},
    {"AMR", 107},
    {"AC3", 112},
    {"VC1", 105},
    {"VORBIS", 104},
    {"iLBC", 111},
    {"speex", 109},
    {"x-wma-pf", 117},
    {"x-wmv-pf", 118},
    {"x-asf-pf", 119},
    {"x-avi", 120},
    {"x-mkv", 121},
    {"x-mp4", 122},
    {"x-flv", 123},
    {"x-quicktime", 124},
    {"T.140", 128},
    {"T140", 128},
    {"X-PX-User-Data", 127},
};

std::string Cased(const char* s, int (*fn)(int)) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(fn(static_cast<unsigned char>(c)));
  return out;
}

bool IsSpaceByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The lookup done literally: the name is what follows the leading digits and
// white space, up to the first '/' or NUL within n bytes, and equals a name
// of the table letter for letter (case ignored).
int32_t ReferenceLookup(const char* text, size_t n) {
  if (!text) return 255;
  size_t i = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9')
    ++i;
  while (i < n && IsSpaceByte(text[i]))
    ++i;
  std::string name;
  while (i < n && text[i] != '/' && text[i] != '\0')
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
  for (const NameCode& e : kTable) {
    if (Cased(e.name, ::tolower) == name) return e.code;
  }
  return 255;
}

TEST(LookupEncodingId, EveryNameGivesItsCodeInAnyCase) {
  ASSERT_EQ(50u, sizeof(kTable) / sizeof(kTable[0]));
  for (const NameCode& e : kTable) {
    SCOPED_TRACE(e.name);
    const std::string value = std::string("96 ") + e.name + "/90000";
    EXPECT_EQ(e.code, px::LookupEncodingId(e.name));
    EXPECT_EQ(e.code, px::LookupEncodingName(e.name, std::strlen(e.name)));
    EXPECT_EQ(e.code, px::LookupEncodingId(value.c_str()));
    EXPECT_EQ(e.code, px::LookupEncodingId(Cased(e.name, ::tolower).c_str()));
    EXPECT_EQ(e.code, px::LookupEncodingId(Cased(e.name, ::toupper).c_str()));
  }
}

// A name counts only as a whole: one that begins with, ends with or holds a
// known name is another encoding (G.722.1, enhanced G.711, E-AC-3, GSM-EFR,
// AMR-WB+, the wide-band G.711 and H.264 RCDO are none of G722, PCMU, AC3,
// GSM, AMR-WB, PCMA, H264).
TEST(LookupEncodingId, NamesAreComparedWhole) {
  const NameCode cases[] = {
      {"G7221", 255},
      {"EG711A", 255},
      {"E-AC3", 255},
      {"GSM-EFR", 255},
      {"AMR-WB+", 255},
      {"PCMA-WB", 255},
      {"H264-RCDO", 255},
      {"XH264", 255},
      {"H264-X", 255},
      {"AMR-W", 255},
      {"MPA-ROBUS", 255},
      {"JPEG200", 255},
      {"H263-19", 255},
      {"xx t140", 255},
      {"PCMU H264", 255},
      {"MP4V", 255},
      {"opus", 255},
      {"H26", 255},
      {"", 255},
      {"96 /8000", 255},
      {"96 H264 /90000", 255}, // the blank belongs to the name
      // The name of an rtpmap value, after the payload type and white space.
      {"96 H264/90000", 96},
      {"98 h264-svc/90000", 97},
      {"99 AMR-WB/16000/1", 108},
      {"101 telephone-event/8000", 101},
      {"96 MP4V-ES/90000", 106},
      {"97 MP4A-LATM/44100/2", 100},
      {"97 mpeg4-generic/48000/2", 99},
      {"96 H265/90000", 125},
      {"96\t\r\nH264/1", 96},
      {"96 H264", 96}, // no '/': the name runs to the end
      {"H264/90000", 96},
      {"96 G7221/16000", 255},
      {"96 E-AC3/48000", 255},
  };
  for (const NameCode& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, px::LookupEncodingId(c.name));
    EXPECT_EQ(c.code, px::LookupEncodingId(c.name, std::strlen(c.name)));
  }
  EXPECT_EQ(255, px::LookupEncodingId(nullptr));
  EXPECT_EQ(255, px::LookupEncodingId(nullptr, 10));
  EXPECT_EQ(255, px::LookupEncodingName(nullptr, 4));
}

TEST(LookupEncodingId, StopsAtTheNulAndTheCount) {
  const char afterNul[] = "x\0H264";
  EXPECT_EQ(255, px::LookupEncodingId(afterNul));
  EXPECT_EQ(255, px::LookupEncodingId(afterNul, sizeof afterNul));
  const char nulInName[] = "96 H264\0/90000";
  EXPECT_EQ(96, px::LookupEncodingId(nulInName, sizeof nulInName)); // the NUL ends the name
  EXPECT_EQ(255, px::LookupEncodingName("H264\0", 5));
  EXPECT_EQ(96, px::LookupEncodingId("96 H264-SVC/1", 7)); // the count ends the name
  EXPECT_EQ(255, px::LookupEncodingId("AMR-WB", 5));
  EXPECT_EQ(107, px::LookupEncodingId("AMR-WB", 3));
  EXPECT_EQ(255, px::LookupEncodingId("H264", 0));
  const px::EncodingNameSpan span = px::FindEncodingName("101  telephone-event/8000", 25);
  EXPECT_EQ(5u, span.start);
  EXPECT_EQ(15u, span.length);
}

// Random texts built from fragments of the names, digits, separators, letter
// noise and case changes, compared with the literal lookup (whole text and
// counted prefix).
TEST(LookupEncodingId, MatchesTheLiteralLookup) {
  std::mt19937 rng(4566);
  const char noise[] = "-./0123456789 ahmptxAHMPTX\t\xc3\x80";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (rng() % 2) text = std::to_string(rng() % 200) + (rng() % 4 ? " " : "");
    const int pieces = static_cast<int>(rng() % 4);
    for (int i = 0; i < pieces; ++i) {
      if (rng() % 2) {
        const char* name = kTable[rng() % 50].name;
        const size_t len = std::strlen(name);
        const size_t from = rng() % 3 == 0 ? rng() % len : 0;
        const size_t cut = rng() % 3 == 0 ? from + rng() % (len - from + 1) : len;
        text.append(name + from, cut - from);
      } else {
        const int count = static_cast<int>(rng() % 3);
        for (int k = 0; k < count; ++k)
          text += noise[rng() % (sizeof noise - 1)];
      }
    }
    if (rng() % 2) text += "/90000";
    for (char& c : text) {
      if (rng() % 4 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (rng() % 8 == 0) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(ReferenceLookup(text.c_str(), text.size()), px::LookupEncodingId(text.c_str()));
    const size_t n = text.empty() ? 0 : rng() % (text.size() + 1);
    ASSERT_EQ(ReferenceLookup(text.c_str(), n), px::LookupEncodingId(text.c_str(), n));
  }
}

} // namespace
