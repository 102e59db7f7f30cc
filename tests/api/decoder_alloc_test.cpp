// The decoder's object frame seen by a host: where its storage comes from,
// reference counting, and what every allocation failure leaves behind.
#include "api/decoder_test_util.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::SdpFreeFn;

const char kText[] = "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=Cam\r\nt=0 0\r\nr=7d 1h 0 25h\r\n"
                     "a=control:*\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";

SdpFreeFn HostFree() { return reinterpret_cast<SdpFreeFn>(pxtest::CountingGetRc("free")); }

TEST(DecoderFrame, ReferenceCountAndFinalFree) {
  pxtest::ResetAllocHost();
  ISdpDecoder* d = GetSdpDecoderInterface(&pxtest::CountingGetRc);
  ASSERT_NE(nullptr, d);
  ASSERT_TRUE(d->Parse(kText, sizeof kText - 1));
  EXPECT_EQ(2u, d->AddRef());
  EXPECT_EQ(1u, d->Release());
  EXPECT_GT(pxtest::LiveBlocks(), 0); // still alive: document and object held
  EXPECT_EQ(0u, d->Release());
  // The object goes last, after everything it owned, to the host's free.
  EXPECT_EQ(static_cast<void*>(d), pxtest::LastFreed());
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(DecoderFrame, StandardPairWithoutAWholeHostPair) {
  // No callback, and a callback that answers only "malloc": the standard pair
  // serves the whole tree, and the host's malloc is never called.
  for (auto getRc : {static_cast<Plexwood::NetworkStreaming::SdpResourceCallback>(nullptr),
                     &pxtest::HalfGetRc}) {
    pxtest::ResetAllocHost();
    pxtest::DecoderPtr d = pxtest::MakeDecoder(getRc);
    ASSERT_NE(nullptr, d);
    ASSERT_TRUE(d->Parse(kText, sizeof kText - 1));
    EXPECT_STREQ("Cam", d->GetSessionName());
    uint32_t count = 0;
    int64_t duration = 0, interval = 0;
    int64_t* offsets = nullptr;
    ASSERT_EQ(0, d->GetRepeat(0, 0, &count, &duration, &interval, &offsets));
    EXPECT_EQ(2u, count);
    std::free(offsets);
    d.reset();
    EXPECT_EQ(0u, pxtest::Allocations());
  }
}

TEST(DecoderFrame, FactoryWithoutStorage) {
  pxtest::ResetAllocHost(1);
  EXPECT_EQ(nullptr, GetSdpDecoderInterface(&pxtest::CountingGetRc));
  EXPECT_EQ(0, pxtest::LiveBlocks());
  pxtest::ResetAllocHost();
}

TEST(DecoderFrame, PrivateCopyFailureLeavesNoDocument) {
  // A text of a few kilobytes is copied on the stack; a longer one gets a
  // block from the host, the first allocation of Parse.
  std::string text = kText;
  while (text.size() <= 8192)
    text += "a=x-padding:0123456789abcdef0123456789abcdef\r\n";
  const uint32_t length = static_cast<uint32_t>(text.size());
  pxtest::ResetAllocHost();
  pxtest::DecoderPtr d = pxtest::MakeDecoder(&pxtest::CountingGetRc);
  ASSERT_TRUE(d->Parse(text.data(), length));
  pxtest::ResetAllocHost(1);
  EXPECT_FALSE(d->Parse(text.data(), length));
  EXPECT_EQ(1u, pxtest::FailedAllocations());
  EXPECT_FALSE(d->IsParsed());
  EXPECT_EQ(0u, d->GetMediaCount());
  EXPECT_EQ(nullptr, d->GetSessionName());
  pxtest::ResetAllocHost();
  EXPECT_TRUE(d->Parse(text.data(), length));
  EXPECT_EQ(1u, d->GetMediaCount());
}

TEST(DecoderFrame, RepeatOffsetsWithoutStorage) {
  pxtest::ResetAllocHost();
  pxtest::DecoderPtr d = pxtest::MakeDecoder(&pxtest::CountingGetRc);
  ASSERT_TRUE(d->Parse(kText, sizeof kText - 1));
  uint32_t count = 9;
  int64_t duration = 0, interval = 0;
  int64_t dummy = 0;
  int64_t* offsets = &dummy;
  pxtest::ResetAllocHost(1);
  EXPECT_EQ(-4, d->GetRepeat(0, 0, &count, &duration, &interval, &offsets));
  EXPECT_EQ(nullptr, offsets);
  EXPECT_EQ(0u, count);
  pxtest::ResetAllocHost();
  ASSERT_EQ(0, d->GetRepeat(0, 0, &count, &duration, &interval, &offsets));
  ASSERT_EQ(2u, count);
  EXPECT_EQ(90000, offsets[1]);
  HostFree()(offsets); // allocated with the decoder's (the host's) malloc
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

// A host whose malloc notes the largest request and refuses very large ones.
size_t g_largestRequest = 0;
void* RefusingMalloc(size_t bytes) {
  if (bytes > g_largestRequest) g_largestRequest = bytes;
  return bytes > (size_t{1} << 30) ? nullptr : std::malloc(bytes);
}
void* RefusingGetRc(const char* name) {
  if (std::string(name) == "malloc") return reinterpret_cast<void*>(&RefusingMalloc);
  if (std::string(name) == "free") return reinterpret_cast<void*>(&std::free);
  return nullptr;
}

TEST(DecoderFrame, LargestLengthAsksForItsFullSize) {
  // The copies of length + 1 bytes never wrap to a tiny block into which
  // the text would then be copied: with a 64-bit size_t the host is asked
  // for one block that holds both, over 8 GiB (and refuses here); with a
  // 32-bit one the size cannot be held, and the parse fails without asking.
  // No byte of the text is read either way.
  pxtest::DecoderPtr d = pxtest::MakeDecoder(&RefusingGetRc);
  ASSERT_NE(nullptr, d);
  g_largestRequest = 0;
  EXPECT_FALSE(d->Parse(kText, 0xFFFFFFFFu));
  if (sizeof(size_t) > 4) {
    EXPECT_LE(uint64_t{0x200000000}, uint64_t{g_largestRequest});
  } else {
    EXPECT_EQ(0u, g_largestRequest);
  }
  EXPECT_FALSE(d->IsParsed());
}

// Parse, every query, and the final Release, as a host does with a
// description it receives.
void ParseAndReadAll(const std::string& text) {
  ISdpDecoder* d = GetSdpDecoderInterface(&pxtest::CountingGetRc);
  if (!d) return;
  d->Parse(text.data(), static_cast<uint32_t>(text.size()));
  int32_t value = 0, type = 0;
  const char* s = nullptr;
  const char* v = nullptr;
  int64_t a = 0, b = 0, c = 0;
  uint32_t count = 0;
  int64_t* offsets = nullptr;
  d->GetVersion();
  d->GetOriginUserName();
  d->GetOriginSessionId();
  d->GetOriginSessionVersion();
  d->GetOriginAddress();
  d->GetOriginAddrType();
  d->GetOriginNetType();
  d->GetSessionName();
  d->GetUri();
  d->GetInformation();
  d->GetBandwidthTypeName();
  d->GetBandwidthValue();
  d->GetBandwidthType();
  d->GetBandwidthAt(0, &value, &type, &s);
  d->GetStartTime();
  d->GetStopTime();
  d->GetZoneAdjustment(0, 0, 0, &a, &b, &c);
  if (d->GetRepeat(0, 0, &count, &a, &b, &offsets) == 0 && offsets) HostFree()(offsets);
  d->GetConnectionAddress();
  d->GetConnectionAddrType();
  d->GetConnectionNetType();
  d->GetConnectionNumAddresses();
  d->GetConnectionTtl();
  for (uint32_t i = 0; i < d->GetMediaCount(); ++i) {
    ISdpMediaInfo* m = d->GetMediaAt(i);
    d->FindMediaByTrackId(m->GetTrackId());
    m->GetEncodingId();
    m->GetCodecConfig(&count);
  }
  d->GetEmail(0);
  d->GetPhone(0);
  d->GetAttributePair(0, 0, &s, &v);
  d->GetAttributePairCount(0);
  d->FindAttributeValue("control");
  d->GetKeyData();
  d->GetKeyMethod();
  d->IsParsed();
  d->GetSdpText(&count);
  d->Release();
}

TEST(DecoderFrame, AllocationFailuresOnRealDescriptionsLeakNothing) {
  const char* files[] = {
      "corpus/rtsp/retina-dahua-describe-h264-aac-onvif.sdp",
      "corpus/rtsp/gortsplib-avoip-live555-h265-server-aac.sdp",
      "corpus/webrtc/aiortc-video-chrome.sdp",
      "corpus/broadcast/pion-time-zones.sdp",
      "corpus/sip/libre-polycom-srtp.sdp",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string text = pxtest::ReadFixture(file);
    ASSERT_FALSE(text.empty());
    // At least the decoder (whose block holds its document) and the
    // document's arena.
    EXPECT_GE(pxtest::SweepAllocationFailures([&] { ParseAndReadAll(text); }), 2u);
  }
}

// A parse takes the memory of its document in few blocks: one for a camera's
// description (both copies of the text and the whole tree), and for a text
// of megabytes a first block below 32 MiB, which glibc's malloc keeps for the
// next parse instead of mapping it afresh, then blocks of at most 1 MiB.
TEST(DecoderFrame, AParseTakesFewBlocks) {
  const std::string camera =
      "v=0\r\no=- 1109162014219182 1 IN IP4 192.168.1.64\r\ns=Media Presentation\r\n"
      "e=NONE\r\nb=AS:5100\r\nt=0 0\r\na=control:rtsp://192.168.1.64:554/Streaming/"
      "Channels/101/?transportmode=unicast\r\nm=video 0 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\n"
      "b=AS:5000\r\na=recvonly\r\na=x-dimensions:1920,1080\r\na=control:rtsp://"
      "192.168.1.64:554/Streaming/Channels/101/trackID=1?transportmode=unicast\r\n"
      "a=rtpmap:96 H264/90000\r\na=fmtp:96 profile-level-id=420029; packetization-mode=1; "
      "sprop-parameter-sets=Z00AKpY1QPAET8s3AQEBQAABwgAAV+QB,aO48gA==\r\nm=audio 0 RTP/AVP 8\r\n"
      "c=IN IP4 0.0.0.0\r\nb=AS:50\r\na=recvonly\r\na=control:rtsp://192.168.1.64:554/"
      "Streaming/Channels/101/trackID=2?transportmode=unicast\r\na=rtpmap:8 PCMA/8000\r\n"
      "a=Media_header:MEDIAINFO=494D4B48010100000400010010710110401F000000FA000000000000000000"
      "00000000000000000000;\r\na=appversion:1.0\r\n";
  pxtest::DecoderPtr d = pxtest::MakeDecoder(&pxtest::CountingGetRc);
  ASSERT_NE(nullptr, d);
  pxtest::ResetAllocHost();
  ASSERT_TRUE(d->Parse(camera.data(), static_cast<uint32_t>(camera.size())));
  EXPECT_EQ(1u, pxtest::Allocations());

  std::string large = "v=0\r\ns=-\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n";
  while (large.size() < 8u * 1024 * 1024)
    large += "a=control:trackID=1\r\n";
  d = pxtest::MakeDecoder(&RefusingGetRc);
  ASSERT_NE(nullptr, d);
  g_largestRequest = 0;
  pxtest::ResetAllocHost();
  ASSERT_TRUE(d->Parse(large.data(), static_cast<uint32_t>(large.size())));
  EXPECT_LT(g_largestRequest, size_t{32} * 1024 * 1024);
  EXPECT_GT(g_largestRequest, 2 * large.size()); // both copies in the first block
}

} // namespace
