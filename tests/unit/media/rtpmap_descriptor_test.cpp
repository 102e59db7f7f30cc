#include "media/rtpmap_descriptor.h"

#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

struct RtpMapCase {
  const char* text;
  bool ok;
  int32_t payloadType, encodingId, clockRate, channels;
};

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
      {"111 opus/48000/2", true, 111, 111, 48000, 2}, // unknown name: the payload type
      {"97 L16/44100/258", true, 97, 10, 44100, 2},   // low 8 bits
      {"97 L16/44100/-1", true, 97, 10, 44100, 255},
      {"97 L16/44100/99999999999", true, 97, 10, 44100, 255}, // saturated, then 8 bits
      {"97 L16/44100/", true, 97, 10, 44100, 0},
      {"96\t \r\nH264/90000", true, 96, 96, 90000, 0}, // any white space after the type
      {"96 X/ 8000", true, 96, 96, 8000, 0},           // atoi skips leading blanks
      {"96 X/abc", true, 96, 96, 0, 0},
      {"99999999999 H264/90000", true, 2147483647, 96, 90000, 0},
      {"112 opus/48000/2 H264", true, 112, 96, 48000, 2}, // the name is looked for to the end
      {"96X/1", true, 96, 96, 1, 0},
      // Numbers converted as they are read, and those handed to the conversion.
      {"123456789 X/2147483647/9", true, 123456789, 123456789, 2147483647, 9},
      {"2147483648 X/4294967296", true, 2147483647, 2147483647, 2147483647, 0},
      {"96 H264/90000x/2", true, 96, 96, 90000, 2}, // the rate runs on past its digits
      {"96 X/+8000/-2", true, 96, 96, 8000, 254},
      {"96 X/-7x/ 3", true, 96, 96, -7, 3},
      // The lengths at which the reads of a value change (7 and 8, 16 and 17,
      // 32 and 33 bytes), with the name at the very end, and runs of eight
      // and nine digits.
      {"0 GSM/8", true, 0, 3, 8, 0},
      {"0 GSM/80", true, 0, 3, 80, 0},
      {"96 x/90000/2 AC3", true, 96, 112, 90000, 2},
      {"96 x/90000/2  AC3", true, 96, 112, 90000, 2},
      {"96 vnd.onvif.metadata/90000/2 L8", true, 96, 110, 90000, 2},
      {"96 vnd.onvif.metadata/90000/2 xL8", true, 96, 110, 90000, 2},
      {"12345678 X/1", true, 12345678, 12345678, 1, 0},
      {"96 X/12345678/2", true, 96, 96, 12345678, 2},
      {"96 X/123456789/2", true, 96, 96, 123456789, 2},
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
    ISdpMediaRtpMap* map = entry;
    EXPECT_EQ(c.payloadType, map->GetPayloadType());
    EXPECT_EQ(c.encodingId, map->GetEncodingId());
    EXPECT_EQ(c.clockRate, map->GetClockRate());
    EXPECT_EQ(c.channels, map->GetChannels());
    px::DestroyObject(entry);
    // The same from the terminated text.
    CRtpMapDescriptor fromText(nullptr);
    ASSERT_EQ(1, fromText.ParseText(c.text));
    EXPECT_EQ(c.payloadType, fromText.GetPayloadType());
    EXPECT_EQ(c.encodingId, fromText.GetEncodingId());
    EXPECT_EQ(c.clockRate, fromText.GetClockRate());
    EXPECT_EQ(c.channels, fromText.GetChannels());
  }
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

  ASSERT_EQ(1, entry.Parse("97 /8000 H264", 8));
  EXPECT_EQ(97, entry.GetEncodingId()); // "H264" lies beyond the count
  ASSERT_EQ(1, entry.Parse("97 /8000 H264", 13));
  EXPECT_EQ(96, entry.GetEncodingId());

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
