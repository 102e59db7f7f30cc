#include "media/rtpmap_descriptor.h"

#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

struct RtpMapCase {
  const char* text;
  bool ok;
  int32_t payloadType, encodingId, clockRate, channels;
};

// The entry holds the values the case gives.
void ExpectValues(const RtpMapCase& c, ISdpMediaRtpMap& entry) {
  EXPECT_EQ(c.payloadType, entry.GetPayloadType());
  EXPECT_EQ(c.encodingId, entry.GetEncodingId());
  EXPECT_EQ(c.clockRate, entry.GetClockRate());
  EXPECT_EQ(c.channels, entry.GetChannels());
}

TEST(CRtpMapDescriptor, NewEntryDefaults) {
  CRtpMapDescriptor entry(nullptr);
  EXPECT_EQ(255, entry.GetEncodingId());
  EXPECT_EQ(255, entry.GetPayloadType());
  EXPECT_EQ(90000, entry.GetClockRate());
  EXPECT_EQ(0, entry.GetChannels());
}

TEST(CRtpMapDescriptor, ParseTable) {
  const RtpMapCase cases[] = {
      {"96 H264/90000", true, 96, 96, 90000, 0},
      {"0 PCMU/8000", true, 0, 0, 8000, 0},
      {"97 L16/44100/2", true, 97, 10, 44100, 2},
      {"101 telephone-event/8000", true, 101, 101, 8000, 0},
      {"96 h264/90000", true, 96, 96, 90000, 0},
      {"98 H264-SVC/90000", true, 98, 97, 90000, 0},
      {"99 AMR-WB/16000/1", true, 99, 108, 16000, 1},
      {"111 opus/48000/2", true, 111, 255, 48000, 2}, // unknown name, dynamic type: none
      {"97 L16/44100/258", true, 97, 10, 44100, 2},   // low 8 bits
      {"97 L16/44100/-1", true, 97, 10, 44100, 255},
      {"97 L16/44100/99999999999", true, 97, 10, 44100, 255}, // saturated, then 8 bits
      {"97 L16/44100/", true, 97, 10, 44100, 0},
      {"96\t \r\nH264/90000", true, 96, 96, 90000, 0}, // any white space after the type
      {"96 X/ 8000", true, 96, 255, 8000, 0},          // atoi skips leading blanks
      {"96 X/abc", true, 96, 255, 0, 0},
      {"99999999999 H264/90000", true, 2147483647, 96, 90000, 0},
      {"112 opus/48000/2 H264", true, 112, 255, 48000, 2}, // the name ends at the first '/'
      {"96X/1", true, 96, 255, 1, 0},
      // Numbers converted as they are read, and those handed to the conversion.
      {"123456789 X/2147483647/9", true, 123456789, 255, 2147483647, 9},
      {"2147483648 X/4294967296", true, 2147483647, 255, 2147483647, 0},
      {"96 H264/90000x/2", true, 96, 96, 90000, 2}, // the rate runs on past its digits
      {"96 X/+8000/-2", true, 96, 255, 8000, 254},
      {"96 X/-7x/ 3", true, 96, 255, -7, 3},
      // The lengths at which the reads of a value change (7 and 8, 16 and 17,
      // 32 and 33 bytes), with the name at the very end, and runs of eight
      // and nine digits.
      {"0 GSM/8", true, 0, 3, 8, 0},
      {"0 GSM/80", true, 0, 3, 80, 0},
      {"96 x/90000/2 AC3", true, 96, 255, 90000, 2},
      {"96 x/90000/2  AC3", true, 96, 255, 90000, 2},
      {"96 x/90000/2 AC3/AC3", true, 96, 255, 90000, 2},
      {"96 vnd.onvif.metadata/90000/2 L8", true, 96, 255, 90000, 2},
      {"96 vnd.onvif.metadata/90000/2 xL8", true, 96, 255, 90000, 2},
      {"12345678 X/1", true, 12345678, 255, 1, 0},
      {"96 X/12345678/2", true, 96, 255, 12345678, 2},
      {"96 X/123456789/2", true, 96, 255, 123456789, 2},
      // Names compared whole: one that holds or begins with a known name is
      // unknown, and at a dynamic payload type names nothing, short and long
      // values alike.
      {"96 G7221/16000", true, 96, 255, 16000, 0},
      {"97 EG711A/8000", true, 97, 255, 8000, 0},
      {"98 E-AC3/48000/6", true, 98, 255, 48000, 6},
      {"99 GSM-EFR/8000", true, 99, 255, 8000, 0},
      {"100 AMR-WB+/72000/2", true, 100, 255, 72000, 2},
      {"101 PCMA-WB/16000", true, 101, 255, 16000, 0},
      {"102 H264-RCDO/90000", true, 102, 255, 90000, 0},
      {"96 XH264/90000", true, 96, 255, 90000, 0},
      {"96 H264 /90000", true, 96, 255, 90000, 0},
      {"96 H264-RCDO-and-a-longer-tail/90000", true, 96, 255, 90000, 0},
      {"96 MP4V-ES/90000", true, 96, 106, 90000, 0},
      {"97 MP4A-LATM/44100/2", true, 97, 100, 44100, 2},
      {"97 MPEG4-GENERIC/48000/2", true, 97, 99, 48000, 2},
      {"96 H265/90000", true, 96, 125, 90000, 0},
      {"8 PCMA/8000", true, 8, 8, 8000, 0},
      {"9 G722/8000", true, 9, 9, 8000, 0},
      {"96 x-quicktime/90000", true, 96, 124, 90000, 0},
      {"101 telephone-event/8000/1", true, 101, 101, 8000, 1},
      {"96 /90000", true, 96, 255, 90000, 0}, // no name
      {"1234567890123 telephone-event/90000/2", true, 2147483647, 101, 90000, 2},
      // rejected: no leading digit, no clock rate
      {"", false, 0, 0, 0, 0},
      {"H264/90000", false, 0, 0, 0, 0},
      {" 96 H264/90000", false, 0, 0, 0, 0},
      {"96 H264", false, 0, 0, 0, 0},
      {"96 H264/", false, 0, 0, 0, 0},
      {"96 H264//2", false, 0, 0, 0, 0},
  };
  for (const RtpMapCase& c : cases) {
    SCOPED_TRACE(c.text);
    CRtpMapDescriptor* entry =
        CRtpMapDescriptor::Create(nullptr, c.text, static_cast<uint32_t>(std::strlen(c.text)));
    ASSERT_EQ(c.ok, entry != nullptr);
    if (!entry) {
      CRtpMapDescriptor fromText(nullptr);
      EXPECT_EQ(-1, fromText.ParseText(c.text));
      continue;
    }
    ExpectValues(c, *entry);
    px::DestroyObject(entry);
    // The same from the terminated text.
    CRtpMapDescriptor fromText(nullptr);
    ASSERT_EQ(1, fromText.ParseText(c.text));
    ExpectValues(c, fromText);
  }
}

// What a tolerant reading keeps of a value without clock rate: the entry a
// value gives with the rate 0; a value with a rate of its own, or without a
// payload type, is none of its business (refused, entry unchanged).
TEST(CRtpMapDescriptor, ParseWithoutClockRate) {
  const RtpMapCase cases[] = {
      {"100 VP8", true, 100, 255, 0, 0},
      {"98 MetaData", true, 98, 255, 0, 0},
      {"99 AMR-WB", true, 99, 108, 0, 0},
      {"0 PCMU \t", true, 0, 0, 0, 0}, // the name without the blanks after it
      {"96 H264/", true, 96, 96, 0, 0},
      {"97 L16//2", true, 97, 10, 0, 2},
      {"97 L16//258", true, 97, 10, 0, 2},
      {"101", true, 101, 255, 0, 0},
      {"96 H264/90000", false, 255, 255, 90000, 0},
      {"96 H264/x", false, 255, 255, 90000, 0},
      {"H264", false, 255, 255, 90000, 0},
      {" 96 H264", false, 255, 255, 90000, 0},
      {"", false, 255, 255, 90000, 0},
  };
  for (const RtpMapCase& c : cases) {
    SCOPED_TRACE(c.text);
    CRtpMapDescriptor entry(nullptr);
    EXPECT_EQ(c.ok ? 1 : -1, entry.ParseWithoutClockRate(c.text));
    ExpectValues(c, entry);
    // Whatever it keeps, the strict reading refuses.
    if (c.ok) {
      CRtpMapDescriptor strict(nullptr);
      EXPECT_EQ(-1, strict.ParseText(c.text));
    }
  }
  CRtpMapDescriptor entry(nullptr);
  EXPECT_EQ(-1, entry.ParseWithoutClockRate(nullptr));
}

// The bytes after length (or after a NUL inside it) are never looked at: here
// they would change the result if they were.
TEST(CRtpMapDescriptor, ReadsOnlyTheCountedBytes) {
  CRtpMapDescriptor entry(nullptr);
  EXPECT_EQ(-1, entry.Parse(nullptr, 5));
  EXPECT_EQ(-1, entry.Parse("96 H264/90000", 0));
  EXPECT_EQ(-1, entry.Parse("96 H264/90000", 7)); // "96 H264": no clock rate
  EXPECT_EQ(255, entry.GetPayloadType());         // a rejected value changes nothing

  ASSERT_EQ(1, entry.Parse("97 L16/44100/2", 12));
  EXPECT_EQ(44100, entry.GetClockRate());
  EXPECT_EQ(0, entry.GetChannels());

  ASSERT_EQ(1, entry.Parse("96 H264/90000", 10));
  EXPECT_EQ(90, entry.GetClockRate());

  ASSERT_EQ(1, entry.Parse("97 H264/8000/2 PCMU", 12));
  EXPECT_EQ(96, entry.GetEncodingId());
  EXPECT_EQ(0, entry.GetChannels()); // "/2" lies beyond the count
  ASSERT_EQ(1, entry.Parse("97 /8000 H264", 13));
  EXPECT_EQ(255, entry.GetEncodingId()); // the name is the empty text before the '/'

  const char withNul[] = "97 L16/44100\0/2";
  ASSERT_EQ(1, entry.Parse(withNul, sizeof withNul - 1));
  EXPECT_EQ(0, entry.GetChannels());
  EXPECT_EQ(-1, entry.Parse("\0"
                            "96 H264/90000",
                            14));

  // An exact-size block without terminator.
  const std::string value = "8 PCMA/8000/1";
  std::unique_ptr<char[]> exact(new char[value.size()]);
  std::memcpy(exact.get(), value.data(), value.size());
  ASSERT_EQ(1, entry.Parse(exact.get(), static_cast<uint32_t>(value.size())));
  EXPECT_EQ(8, entry.GetEncodingId());
  EXPECT_EQ(1, entry.GetChannels());
}

// The encoding identifier of random values of 1 to 48 bytes (so both ways
// of reading a value, by vector masks and byte by byte, are taken), against
// a literal reading: the payload type's digits, white space, the name up to
// the first '/' compared whole with a few names, and a clock rate after it.
TEST(CRtpMapDescriptor, EncodingIdMatchesTheLiteralReading) {
  const struct {
    const char* name;
    int32_t code;
  } names[] = {{"H264", 96},       {"H264-SVC", 97}, {"PCMU", 0},
               {"G722", 9},        {"AMR-WB", 108},  {"telephone-event", 101},
               {"MP4A-LATM", 100}, {"L16", 10},      {"MPEG4-GENERIC", 99}};
  const char* pieces[] = {"H264",      "h264",  "-SVC",
                          "PCMU",      "G722",  "1",
                          "AMR-WB",    "+",     "telephone-event",
                          "MP4A-LATM", "L16",   "MPEG4-GENERIC",
                          " ",         "\t",    "/",
                          "/",         "90000", "8000",
                          "2",         "x",     "E-"};
  const int64_t staticCodes[] = {0, 3, 4, 5, 7, 8, 9, 10, 12, 14, 15, 26, 32, 33, 34};
  std::mt19937 rng(3551);
  for (int round = 0; round < 20000; ++round) {
    std::string text = std::to_string(rng() % 300);
    if (rng() % 4) text += " ";
    const int count = static_cast<int>(rng() % 7);
    for (int i = 0; i < count; ++i)
      text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    if (rng() % 3) text += "/" + std::to_string(rng() % 100000);
    SCOPED_TRACE(text);

    size_t i = 0;
    int64_t payloadType = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      payloadType = std::min<int64_t>(payloadType * 10 + (text[i++] - '0'), 2147483647);
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    const size_t slash = text.find('/', i);
    const bool ok = slash != std::string::npos && slash + 1 < text.size() && text[slash + 1] != '/';
    std::string name = text.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    for (char& c : name)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name of no code: the payload type when it is below 96 and no code
    // of the table itself, else none.
    const bool typeIsCode = std::find(std::begin(staticCodes), std::end(staticCodes),
                                      payloadType) != std::end(staticCodes);
    int32_t expected = payloadType < 96 && !typeIsCode ? static_cast<int32_t>(payloadType) : 255;
    for (const auto& n : names) {
      std::string known = n.name;
      for (char& c : known)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (known == name) expected = n.code;
    }

    CRtpMapDescriptor entry(nullptr);
    ASSERT_EQ(ok ? 1 : -1, entry.ParseText(text.c_str()));
    if (ok) {
      EXPECT_EQ(payloadType, entry.GetPayloadType());
      EXPECT_EQ(expected, entry.GetEncodingId());
    }
  }
}

TEST(CRtpMapDescriptor, CreateSurvivesEveryAllocationFailure) {
  const uint64_t total = pxtest::SweepAllocationFailures([] {
    CRtpMapDescriptor* entry =
        CRtpMapDescriptor::Create(pxtest::CountingGetRc, "96 H264/90000", 13);
    if (pxtest::FailedAllocations() != 0) {
      EXPECT_EQ(nullptr, entry);
    } else {
      ASSERT_NE(nullptr, entry);
      EXPECT_EQ(96, entry->GetEncodingId());
    }
    px::DestroyObject(entry);
    // A value that does not parse frees the entry again.
    EXPECT_EQ(nullptr, CRtpMapDescriptor::Create(pxtest::CountingGetRc, "96 H264", 7));
  });
  EXPECT_EQ(2u, total);
}

} // namespace
