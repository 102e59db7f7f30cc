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

// The names and codes in the order they are tried; also the table of the
// literal reference search below.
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

// The search done literally: at every position, every name in table order.
int32_t ReferenceLookup(const char* text, size_t n) {
  if (!text) return 255;
  for (size_t pos = 0; pos < n && text[pos] != '\0'; ++pos) {
    for (const NameCode& e : kTable) {
      const size_t len = std::strlen(e.name);
      if (len > n - pos) continue;
      bool match = true;
      for (size_t k = 0; k < len && match; ++k) {
        match = std::tolower(static_cast<unsigned char>(text[pos + k])) ==
                std::tolower(static_cast<unsigned char>(e.name[k]));
      }
      if (match) return e.code;
    }
  }
  return 255;
}

// The letters of the n bytes at text, a bit per byte, for LookupEncodingIdAt.
uint64_t LettersOf(const char* text, size_t n) {
  uint64_t letters = 0;
  for (size_t i = 0; i < n; ++i) {
    if (std::isalpha(static_cast<unsigned char>(text[i]))) letters |= uint64_t{1} << i;
  }
  return letters;
}

TEST(LookupEncodingId, EveryNameGivesItsCodeInAnyCase) {
  ASSERT_EQ(50u, sizeof(kTable) / sizeof(kTable[0]));
  for (const NameCode& e : kTable) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.code, px::LookupEncodingId(e.name));
    EXPECT_EQ(e.code, px::LookupEncodingId(Cased(e.name, ::tolower).c_str()));
    EXPECT_EQ(e.code, px::LookupEncodingId(Cased(e.name, ::toupper).c_str()));
  }
}

TEST(LookupEncodingId, PositionThenTableOrderDecides) {
  const NameCode cases[] = {
      {"H264-SVC", 97},    {"H264-MVC", 98},
      {"H264-X", 96}, // longer names first
      {"AMR-WB", 108},     {"AMR-W", 107},
      {"MPA-ROBUST", 114}, {"MPA-ROBUS", 14},
      {"JPEG2000", 113},   {"JPEG200", 26},
      {"H263-1998", 115},  {"H263-2000", 116},
      {"H263-19", 34},     {"96 H264/90000", 96},
      {"XH264", 96},       {"xx t140", 128},             // anywhere in the text
      {"PCMU H264", 0},    {"H264 telephone-event", 96}, // first position wins
      {"MOTION-JPEG", 26}, {"MP4V", 255},
      {"opus", 255},       {"H26", 255},
      {"", 255},           {"T14", 255},
  };
  for (const NameCode& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, px::LookupEncodingId(c.name));
  }
  EXPECT_EQ(255, px::LookupEncodingId(nullptr));
  EXPECT_EQ(255, px::LookupEncodingId(nullptr, 10));
}

TEST(LookupEncodingId, StopsAtTheNulAndTheCount) {
  const char afterNul[] = "x\0H264";
  EXPECT_EQ(255, px::LookupEncodingId(afterNul));
  EXPECT_EQ(255, px::LookupEncodingId(afterNul, sizeof afterNul));
  EXPECT_EQ(255, px::LookupEncodingId("xH264", 4)); // the name would run past the count
  EXPECT_EQ(96, px::LookupEncodingId("xH264", 5));
  EXPECT_EQ(107, px::LookupEncodingId("AMR-WB", 5));
  EXPECT_EQ(255, px::LookupEncodingId("H264", 0));
}

// Texts of eight bytes and more are compared a word at a time: names that end
// at the count, near it or past it, and names longer than a word.
TEST(LookupEncodingId, NamesAtTheEndOfTheCount) {
  const struct {
    const char* text;
    size_t n;
    int32_t code;
  } cases[] = {
      {"1234567H264", 11, 96},
      {"1234567H264", 10, 255},
      {"1234567h26", 10, 255},
      {"xxAMR-WB", 8, 108},
      {"xxAMR-WB", 7, 107},
      {"xxxxxxxxL8", 10, 110},
      {"xxxxxxxxxL8", 10, 255},
      {"xtelephone-event", 16, 101},
      {"xtelephone-event", 15, 255},
      {"x-quicktime/90000", 17, 124},
      {"1234567890x-quicktim", 20, 255},
      {"MPEG4-GENERIC/48000/2", 21, 99},
      {"xxxxxxxxxxxxxxxT.140", 20, 128},
      {"-/-/-/-/-/-/-/-/-/-/", 20, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.n);
    EXPECT_EQ(c.code, px::LookupEncodingId(c.text, c.n));
    EXPECT_EQ(c.code, px::LookupEncodingIdNoNul(c.text, c.n));
    EXPECT_EQ(c.code, px::LookupEncodingIdAt(c.text, c.n, LettersOf(c.text, c.n)));
    EXPECT_EQ(ReferenceLookup(c.text, c.n), c.code);
  }
  EXPECT_EQ(255, px::LookupEncodingIdNoNul(nullptr, 3));
}

// Random texts built from fragments of the names, letter noise and case
// changes, compared with the literal search (whole text and counted prefix).
TEST(LookupEncodingId, MatchesTheLiteralSearch) {
  std::mt19937 rng(4566);
  const char noise[] = "-./0123456789 ahmptxAHMPTX\t\xc3\x80";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(rng() % 5);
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
    for (char& c : text) {
      if (rng() % 4 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (rng() % 8 == 0) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(ReferenceLookup(text.c_str(), text.size()), px::LookupEncodingId(text.c_str()));
    const size_t n = text.empty() ? 0 : rng() % (text.size() + 1);
    ASSERT_EQ(ReferenceLookup(text.c_str(), n), px::LookupEncodingId(text.c_str(), n));
    ASSERT_EQ(ReferenceLookup(text.c_str(), n), px::LookupEncodingIdNoNul(text.c_str(), n));
    if (n >= 1 && n <= 64) {
      ASSERT_EQ(ReferenceLookup(text.c_str(), n),
                px::LookupEncodingIdAt(text.c_str(), n, LettersOf(text.c_str(), n)));
    }
  }
}

} // namespace
