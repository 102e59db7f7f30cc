// Every query of a decoder without a document answers its fixed default, and
// a failing Parse leaves a decoder in exactly that state.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;

// Uses EXPECT checks throughout, so one run reports every answer that differs, and the caller's
// SCOPED_TRACE names the case. It serves both a decoder that never parsed and one whose parse
// failed.
void ExpectNoDocument(ISdpDecoder& d) {
  EXPECT_FALSE(d.IsParsed());
  EXPECT_EQ(-1, d.GetVersion());
  EXPECT_EQ(nullptr, d.GetOriginUserName());
  EXPECT_EQ(-1, d.GetOriginSessionId());
  EXPECT_EQ(-1, d.GetOriginSessionVersion());
  EXPECT_EQ(nullptr, d.GetOriginAddress());
  EXPECT_EQ(0, d.GetOriginAddrType());
  EXPECT_EQ(0, d.GetOriginNetType());
  EXPECT_EQ(nullptr, d.GetSessionName());
  EXPECT_EQ(nullptr, d.GetUri());
  EXPECT_EQ(nullptr, d.GetInformation());
  EXPECT_EQ(nullptr, d.GetBandwidthTypeName());
  EXPECT_EQ(0, d.GetBandwidthValue());
  EXPECT_EQ(0, d.GetBandwidthType());
  // The outputs start at values no default would give, so a failing GetBandwidthAt that wrote to
  // value or name would show.
  int32_t value = 7, type = 7;
  const char* name = "untouched";
  EXPECT_EQ(-1, d.GetBandwidthAt(0, &value, &type, &name));
  EXPECT_EQ(7, value);
  EXPECT_STREQ("untouched", name);
  EXPECT_EQ(-1, d.GetStartTime());
  EXPECT_EQ(-1, d.GetStopTime());
  int64_t t = 0, o = 0, a = 0;
  EXPECT_EQ(-1, d.GetZoneAdjustment(0, 0, 0, &t, &o, &a));
  uint32_t count = 0;
  int64_t duration = 0, interval = 0;
  int64_t* offsets = nullptr;
  EXPECT_EQ(-1, d.GetRepeat(0, 0, &count, &duration, &interval, &offsets));
  EXPECT_EQ(nullptr, offsets);
  EXPECT_EQ(nullptr, d.GetConnectionAddress());
  // The connection types default to 2 and 1, unlike the origin's 0 and 0 above; a host has to look
  // at the null address to see that there is no connection.
  EXPECT_EQ(2, d.GetConnectionAddrType());
  EXPECT_EQ(1, d.GetConnectionNetType());
  EXPECT_EQ(0, d.GetConnectionNumAddresses());
  EXPECT_EQ(0, d.GetConnectionTtl());
  EXPECT_EQ(0u, d.GetMediaCount());
  EXPECT_EQ(nullptr, d.FindMediaByTrackId(0));
  EXPECT_EQ(nullptr, d.GetMediaAt(0));
  EXPECT_EQ(nullptr, d.GetEmail(0));
  EXPECT_EQ(nullptr, d.GetPhone(0));
  const char* pairName = nullptr;
  const char* pairValue = nullptr;
  EXPECT_EQ(-1, d.GetAttributePair(0, 0, &pairName, &pairValue));
  // 0 stands for no document here; a parsed text without attributes answers -1 instead, as
  // MissingLinesOfAParsedText checks.
  EXPECT_EQ(0, d.GetAttributePairCount(0));
  EXPECT_EQ(nullptr, d.FindAttributeValue("control"));
  EXPECT_EQ(nullptr, d.GetKeyData());
  EXPECT_EQ(0, d.GetKeyMethod());
  uint32_t length = 99;
  EXPECT_EQ(nullptr, d.GetSdpText(&length));
  EXPECT_EQ(99u, length);
}

// Fills the origin, name, connection, time, attribute and media answers with values unlike the
// defaults (a TTL of 5 against 0, one section against none), so anything left over from it fails
// ExpectNoDocument.
const char kGood[] = "v=0\r\no=- 1 2 IN IP4 10.0.0.1\r\ns=Cam\r\nc=IN IP4 10.0.0.2/5\r\n"
                     "t=0 0\r\na=control:*\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";

TEST(DecoderDefaults, FreshDecoderAnswersDefaults) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_NE(nullptr, d);
  ExpectNoDocument(*d);
}

TEST(DecoderDefaults, FailingParseDropsThePreviousDocument) {
  const struct {
    const char* what;
    const char* text;
    // Passed to Parse as it stands, without the terminating null: "v=0\no=\n" is 4 + 3 = 7 bytes.
    uint32_t length;
  } cases[] = {
      {"null text", nullptr, 10},
      {"zero length", "v=0\n", 0},
      {"failing field line", "v=0\no=\n", 7},
      {"blank only", " \n\t\n", 4},
      {"unknown lines only", "x=1\n", 4},
  };
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Parsed afresh for each case, because the case before left the decoder empty; the asserts
    // make sure there is a document to lose.
    ASSERT_TRUE(pxtest::ParseText(*d, kGood));
    ASSERT_TRUE(d->IsParsed());
    ASSERT_EQ(1u, d->GetMediaCount());
    EXPECT_FALSE(d->Parse(c.text, c.length));
    ExpectNoDocument(*d);
  }
}

TEST(DecoderDefaults, MissingLinesOfAParsedText) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\ns=Talk\r\n"));
  EXPECT_TRUE(d->IsParsed());
  EXPECT_EQ(0, d->GetVersion());
  EXPECT_EQ(nullptr, d->GetConnectionAddress());
  EXPECT_EQ(2, d->GetConnectionAddrType());
  EXPECT_EQ(1, d->GetConnectionNetType());
  EXPECT_EQ(0, d->GetConnectionTtl());
  EXPECT_EQ(-1, d->GetOriginSessionId());
  EXPECT_EQ(-1, d->GetStartTime());
  EXPECT_EQ(-1, d->GetAttributePairCount(0)); // a document, but no a= line
  int64_t t = 0, o = 0, a = 0;
  EXPECT_EQ(-1, d->GetZoneAdjustment(0, 0, 0, &t, &o, &a));
  uint32_t count = 0;
  int64_t duration = 0, interval = 0;
  int64_t* offsets = nullptr;
  // With a document but no such repeat the answer is -2, where a decoder without a document gives
  // -1.
  EXPECT_EQ(-2, d->GetRepeat(0, 0, &count, &duration, &interval, &offsets));
  EXPECT_EQ(nullptr, offsets);
  // Without a k= line there is no session key; with one, it is read.
  EXPECT_EQ(nullptr, d->GetKeyData());
  EXPECT_EQ(0, d->GetKeyMethod());
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\nk=uri:http://x/k\r\n"));
  EXPECT_STREQ("http://x/k", d->GetKeyData());
  EXPECT_EQ(2, d->GetKeyMethod());
}

} // namespace
