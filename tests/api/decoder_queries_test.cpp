// The decoder's queries on parsed texts: stored text, indexes and their
// codes, and a real camera description.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;

TEST(DecoderText, StoredByteForByte) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  std::string text = "v=0\r\ns=";
  text += std::string(200 - text.size() - 2, 'x');
  text += "\r\n";
  ASSERT_EQ(200u, text.size());
  ASSERT_TRUE(pxtest::ParseText(*d, text));
  uint32_t length = 0;
  const char* stored = d->GetSdpText(&length);
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(200u, length);
  EXPECT_EQ(text, std::string(stored, length));
  EXPECT_EQ('\0', stored[length]);
  EXPECT_NE(text.data(), stored); // a copy of its own
  EXPECT_EQ(nullptr, d->GetSdpText(nullptr));

  // The caller's bytes are kept as given, NULs and all (the parser's private
  // copy is cut with NULs; the stored text is not).
  const std::string withNul("v=0\n\0x=1\ns=a\n", 13);
  ASSERT_TRUE(pxtest::ParseText(*d, withNul));
  stored = d->GetSdpText(&length);
  ASSERT_EQ(13u, length);
  EXPECT_EQ(withNul, std::string(stored, length));
}

TEST(DecoderText, ShortTextsParseButAreNotKept) {
  const struct {
    std::string text;
    bool kept;
  } cases[] = {{"v=0\n", false}, {"v=0\r\n", false}, {"v=0\r\n\n", true}};
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(pxtest::ParseText(*d, c.text));
    uint32_t length = 0;
    EXPECT_EQ(c.kept, d->GetSdpText(&length) != nullptr);
  }
}

TEST(DecoderQueries, AttributePairsAndLookups) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\na=recvonly\r\na=fmtp:96 x=1;y=2\r\na=\r\n"
                                    "a=rtpmap\r\na=rtpmap:96 H264/90000\r\n"));
  const struct {
    uint32_t field, pair;
    int32_t result;
    const char* name;
    const char* value;
  } pairs[] = {
      {0, 0, 0, "recvonly", nullptr}, {0, 1, -1, nullptr, nullptr},
      {1, 0, 0, "fmtp", "96 x=1"},    {1, 1, 0, "y", "2"}, // fmtp lines split at their semicolons
      {1, 2, -1, nullptr, nullptr},                        // pair index equal to the count
      {2, 0, -1, nullptr, nullptr},                        // a bare a= line has no pairs
      {5, 0, -1, nullptr, nullptr},                        // field index equal to the count
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p.field) + "/" + std::to_string(p.pair));
    const char* name = "unset";
    const char* value = "unset";
    ASSERT_EQ(p.result, d->GetAttributePair(p.field, p.pair, &name, &value));
    if (p.result != 0) continue;
    EXPECT_STREQ(p.name, name);
    if (p.value)
      EXPECT_STREQ(p.value, value);
    else
      EXPECT_EQ(nullptr, value);
  }
  const int32_t counts[] = {1, 2, 0, 1, 1, -1};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(counts[i], d->GetAttributePairCount(i)) << i;

  // A matching pair without a value is no answer; the next line gives one.
  EXPECT_STREQ("96 H264/90000", d->FindAttributeValue("rtpmap"));
  EXPECT_EQ(nullptr, d->FindAttributeValue("recvonly"));
  EXPECT_EQ(nullptr, d->FindAttributeValue("absent"));
  EXPECT_EQ(nullptr, d->FindAttributeValue(nullptr));
}

// Lookups by name at session and section level alike: a pair without a name
// answers every query, the empty one too; letter case does not count; a
// name that shares only the low bits of its first byte with a pair's finds
// nothing.
TEST(DecoderQueries, LookupsByFirstLetter) {
  const struct {
    const char* lines;
    const char* query;
    const char* value; // null: none
  } cases[] = {
      {"a=recvonly\r\na=:v\r\n", "zzz", "v"},
      {"a=recvonly\r\na=:v\r\n", "", "v"},
      {"a=x:1\r\n", "", nullptr},
      {"a=Control:c\r\n", "cONTROL", "c"},
      {"a=fmtp:96 x=1;y=2\r\n", "Y", "2"},
      {"a=pq:1\r\n", "0q", nullptr}, // '0' and 'p' share their low five bits
      {"a=pq:1\r\n", "q", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines) + " / " + c.query);
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_TRUE(pxtest::ParseText(*d, std::string("v=0\r\n") + c.lines +
                                          "m=video 0 RTP/AVP 96\r\n" + c.lines));
    const char* session = d->FindAttributeValue(c.query);
    const char* section = d->GetMediaAt(0)->FindAttribute(c.query);
    if (c.value) {
      EXPECT_STREQ(c.value, session);
      EXPECT_STREQ(c.value, section);
    } else {
      EXPECT_EQ(nullptr, session);
      EXPECT_EQ(nullptr, section);
    }
  }
}

TEST(DecoderQueries, BandwidthsAtIndex) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\nb=AS:64\r\nb=X-YZ:128\r\n"));
  EXPECT_EQ(2, d->GetBandwidthType());
  EXPECT_EQ(64, d->GetBandwidthValue());
  EXPECT_EQ(nullptr, d->GetBandwidthTypeName()); // registered types have no name
  int32_t value = 0, type = 0;
  EXPECT_EQ(0, d->GetBandwidthAt(1, &value, &type, nullptr)); // null typeName accepted
  EXPECT_EQ(128, value);
  EXPECT_EQ(5, type);
  const char* name = nullptr;
  EXPECT_EQ(0, d->GetBandwidthAt(1, nullptr, nullptr, &name));
  EXPECT_STREQ("X-YZ", name);
  EXPECT_EQ(-1, d->GetBandwidthAt(2, &value, &type, &name));
}

TEST(DecoderQueries, RepeatAndZoneCodes) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\nt=3034423619 3042462419\r\nr=7d 1h 0 25h 50h\r\n"
                                    "r=7d 1h\r\nz=2882844526 -1h 2898848070 0\r\nt=1 2\r\n"));
  EXPECT_EQ(3034423619, d->GetStartTime());
  EXPECT_EQ(3042462419, d->GetStopTime());

  const struct {
    uint32_t time, repeat;
    int32_t result;
    uint32_t count;
  } repeats[] = {
      {0, 0, 0, 3}, {0, 1, 0, 0}, {0, 2, -3, 0}, {1, 0, -3, 0}, {2, 0, -2, 0}, {99, 0, -2, 0},
  };
  for (const auto& r : repeats) {
    SCOPED_TRACE(std::to_string(r.time) + "/" + std::to_string(r.repeat));
    uint32_t count = 77;
    int64_t duration = 0, interval = 0;
    int64_t* offsets = nullptr;
    ASSERT_EQ(r.result, d->GetRepeat(r.time, r.repeat, &count, &duration, &interval, &offsets));
    if (r.result != 0) continue;
    EXPECT_EQ(r.count, count);
    EXPECT_EQ(604800, interval);
    EXPECT_EQ(3600, duration);
    if (r.count == 3) {
      ASSERT_NE(nullptr, offsets);
      EXPECT_EQ(0, offsets[0]);
      EXPECT_EQ(90000, offsets[1]);
      EXPECT_EQ(180000, offsets[2]);
    }
    std::free(offsets); // the decoder uses the standard pair here
  }

  const struct {
    uint32_t time, zone, adjustment;
    int32_t result;
    int64_t at, offset, adjusted;
  } zones[] = {
      {0, 0, 0, 0, 2882844526, -3600, 2882840926},
      {0, 0, 1, 0, 2898848070, 0, 2898848070},
      {0, 0, 2, -3, 0, 0, 0},
      {0, 1, 0, -2, 0, 0, 0},
      {1, 0, 0, -2, 0, 0, 0},
      {2, 0, 0, -1, 0, 0, 0}, // where GetRepeat says -2
  };
  for (const auto& z : zones) {
    SCOPED_TRACE(std::to_string(z.time) + "/" + std::to_string(z.zone) + "/" +
                 std::to_string(z.adjustment));
    int64_t at = 0, offset = 0, adjusted = 0;
    ASSERT_EQ(z.result,
              d->GetZoneAdjustment(z.time, z.zone, z.adjustment, &at, &offset, &adjusted));
    if (z.result != 0) continue;
    EXPECT_EQ(z.at, at);
    EXPECT_EQ(z.offset, offset);
    EXPECT_EQ(z.adjusted, adjusted);
  }
}

TEST(DecoderQueries, ListsByIndex) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\ne=a@b\r\ne=c@d\r\np=+1 2\r\n"));
  EXPECT_STREQ("c@d", d->GetEmail(1));
  EXPECT_EQ(nullptr, d->GetEmail(2));
  EXPECT_STREQ("+1 2", d->GetPhone(0));
  EXPECT_EQ(nullptr, d->GetPhone(1));
  EXPECT_EQ(nullptr, d->GetPhone(0xFFFFFFFFu));
}

TEST(DecoderQueries, CameraDescription) {
  const std::string text =
      pxtest::ReadFixture("corpus/rtsp/retina-dahua-describe-h264-aac-onvif.sdp");
  ASSERT_FALSE(text.empty());
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, text));
  EXPECT_EQ(0, d->GetVersion());
  EXPECT_STREQ("-", d->GetOriginUserName());
  EXPECT_EQ(2252542845, d->GetOriginSessionId());
  EXPECT_STREQ("0.0.0.0", d->GetOriginAddress());
  EXPECT_EQ(0, d->GetOriginAddrType());
  EXPECT_EQ(0, d->GetOriginNetType());
  EXPECT_STREQ("Media Server", d->GetSessionName());
  EXPECT_STREQ("0.0.0.0", d->GetConnectionAddress());
  EXPECT_EQ(0, d->GetConnectionAddrType());
  EXPECT_EQ(0, d->GetStartTime());
  EXPECT_STREQ("*", d->FindAttributeValue("control"));
  EXPECT_STREQ("npt=now-", d->FindAttributeValue("range"));

  ASSERT_EQ(3u, d->GetMediaCount());
  EXPECT_EQ(nullptr, d->GetMediaAt(3));
  ISdpMediaInfo* video = d->GetMediaAt(0);
  ISdpMediaInfo* audio = d->GetMediaAt(1);
  ASSERT_NE(nullptr, video);
  ASSERT_NE(nullptr, audio);
  EXPECT_EQ(1, video->GetMediaType());
  EXPECT_EQ(96, video->GetEncodingId());
  EXPECT_EQ(99, audio->GetEncodingId()); // MPEG4-GENERIC
  // Track ids come from the control attributes (trackID=0, 1 and 4).
  EXPECT_EQ(video, d->FindMediaByTrackId(0));
  EXPECT_EQ(d->GetMediaAt(2), d->FindMediaByTrackId(4));
  EXPECT_EQ(nullptr, d->FindMediaByTrackId(2));
}

} // namespace
