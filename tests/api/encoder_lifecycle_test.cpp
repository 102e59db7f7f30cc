// The encoder as an object: the origin's session version and when it is
// renewed, one reference count for both interfaces, Parse on an encoder,
// allocation failures anywhere, and changes racing queries.
#include "api/decoder_test_util.h"
#include "api/encoder_test_util.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

// The decoder side of e (a successful Encode hands it out).
ISdpDecoder& DecoderSide(ISdpEncoder& e) {
  e.SetOriginAddress("192.0.2.1", 9);
  ISdpDecoder* d = e.Encode();
  EXPECT_NE(nullptr, d);
  return *d;
}

TEST(EncoderSessionVersion, WrittenAsReported) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpDecoder& d = DecoderSide(*e);
  EXPECT_GE(d.GetOriginSessionId(), 0);
  EXPECT_GE(d.GetOriginSessionVersion(), 0);
  const std::string origin = "o=- " + std::to_string(d.GetOriginSessionId()) + " " +
                             std::to_string(d.GetOriginSessionVersion()) + " IN IP4 192.0.2.1\r\n";
  EXPECT_NE(std::string::npos, pxtest::EncodeText(*e).find(origin));

  e->SetOriginSessionVersion(5);
  EXPECT_EQ("v=0\r\no=- " + std::to_string(d.GetOriginSessionId()) +
                " 5 IN IP4 192.0.2.1\r\ns= \r\nt=0 0\r\n",
            pxtest::EncodeText(*e));
  e->SetSessionName("Talk", 4);
  EXPECT_NE(5, d.GetOriginSessionVersion());
  EXPECT_NE(std::string::npos,
            pxtest::EncodeText(*e).find(" " + std::to_string(d.GetOriginSessionVersion()) + " IN"));
}

// A change of a parsed description renews its version upwards, also when the
// version read is above the clock's value or beyond the signed range (VLC
// sends its 64-bit session id as the version): a peer takes a lower version
// for an older description.
TEST(EncoderSessionVersion, RenewedAboveTheVersionRead) {
  const struct {
    const char* version; // as read
    const char* renewed; // written after one change; null: the clock's value
  } cases[] = {
      {"16384907389104321793", "16384907389104321794"},
      {"18446744073709551615", "18446744073709551615"}, // the top stays
      {"9223372036854775807", "9223372036854775808"},
      {"8223372036854775807", "8223372036854775808"},
      {"1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    const std::string text =
        std::string("v=0\r\no=- 1 ") + c.version + " IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\n";
    ASSERT_TRUE(DecoderSide(*e).Parse(text.c_str(), static_cast<uint32_t>(text.size())));
    e->SetSessionName("y", 1);
    const std::string written = pxtest::EncodeText(*e);
    const size_t start = written.find("o=- 1 ") + 6;
    const std::string version = written.substr(start, written.find(' ', start) - start);
    if (c.renewed) {
      EXPECT_EQ(c.renewed, version);
    } else {
      EXPECT_GT(std::stoll(version), 1000000000LL); // NTP seconds
    }
  }
}

TEST(EncoderSessionVersion, WhichChangesRenewIt) {
  const struct {
    const char* what;
    std::function<void(ISdpEncoder&, ISdpMediaInfoEncoder&)> change;
    bool renews;
  } cases[] = {
      {"SetVersion", [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.SetVersion(0); }, true},
      {"a setter whose text is refused",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.SetSessionName(nullptr, 4); }, true},
      {"removing what is not there",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.RemoveAttribute("absent"); }, true},
      {"AddMedia", [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.AddMedia(); }, true},
      {"RemoveMedia", [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.RemoveMedia(nullptr); }, true},
      {"AddBandwidth",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.AddBandwidth("AS", "1", 2, 1); }, false},
      {"RemoveBandwidth",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.RemoveBandwidth("AS", nullptr); }, false},
      {"Encode", [](ISdpEncoder& e, ISdpMediaInfoEncoder&) { e.Encode(); }, false},
      {"section changes",
       [](ISdpEncoder&, ISdpMediaInfoEncoder& m) {
         m.SetPort(9);
         m.AddAttribute("rtpmap", "96 H264/90000", 6, 13);
         m.AddBandwidth("AS", "1", 2, 1);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    ISdpMediaInfoEncoder* m = e->AddMedia();
    ASSERT_NE(nullptr, m);
    m->AddAttribute("rtpmap", "0 PCMU/8000", 6, 11);
    ISdpDecoder& d = DecoderSide(*e);
    e->SetOriginSessionVersion(5);
    c.change(*e, *m);
    EXPECT_EQ(c.renews, d.GetOriginSessionVersion() != 5);
  }
}

TEST(EncoderObject, OneCountForBothInterfaces) {
  pxtest::ResetAllocHost();
  ISdpEncoder* e = GetSdpEncoderInterface(pxtest::CountingGetRc);
  ASSERT_NE(nullptr, e);
  ISdpDecoder& d = DecoderSide(*e);
  EXPECT_NE(static_cast<void*>(e), static_cast<void*>(&d));
  EXPECT_EQ(2u, e->AddRef());
  EXPECT_EQ(3u, d.AddRef());
  EXPECT_EQ(2u, d.Release());
  EXPECT_EQ(1u, e->Release());
  EXPECT_LT(0, pxtest::LiveBlocks());
  EXPECT_EQ(0u, d.Release());
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(EncoderObject, ParseReplacesTheDocumentAndItsSections) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpMediaInfoEncoder* built = e->AddMedia();
  ASSERT_NE(nullptr, built);
  built->AddAttribute("rtpmap", "0 PCMU/8000", 6, 11);
  ISdpMediaInfo* builtInfo = built->GetMediaInfo();
  ISdpDecoder& d = DecoderSide(*e);
  const std::string text = "v=0\r\no=- 1 2 IN IP4 192.0.2.3\r\ns=Cam\r\n"
                           "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
  ASSERT_TRUE(pxtest::ParseText(d, text));
  ASSERT_EQ(1u, d.GetMediaCount());
  // The section AddMedia made is gone with the old document: removing it
  // again must not touch it, nor the parsed section.
  e->RemoveMedia(builtInfo);
  EXPECT_EQ(1u, d.GetMediaCount());
  EXPECT_STREQ("192.0.2.3", d.GetOriginAddress());
  // A parsed description is edited and written like a built one.
  e->SetSessionName("Talk", 4);
  e->SetOriginSessionVersion(2);
  EXPECT_EQ("v=0\r\no=- 1 2 IN IP4 192.0.2.3\r\ns=Talk\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n"
            "a=rtpmap:96 H264/90000\r\n",
            pxtest::EncodeText(*e));
  e->RemoveMedia(d.GetMediaAt(0));
  EXPECT_EQ(0u, d.GetMediaCount());

  // After a failed Parse there is no document: nothing can be added or
  // written, and nothing breaks.
  EXPECT_FALSE(pxtest::ParseText(d, "x=1\r\n"));
  EXPECT_EQ(nullptr, e->AddMedia());
  e->SetSessionName("Talk", 4);
  e->SetOriginAddress("192.0.2.1", 9);
  e->AddBandwidth("AS", "1", 2, 1);
  e->RemoveBandwidth("AS", nullptr);
  e->RemoveMedia(builtInfo);
  EXPECT_EQ(nullptr, e->Encode());
  EXPECT_FALSE(d.IsParsed());
}

// Every change an encoder can make to what a Parse on it left: the parsed
// texts, fields and sections give way to the new ones (with every allocation
// refused in turn as well), and the host's blocks balance after Release.
TEST(EncoderObject, EditsOfAParsedDescriptionBalance) {
  const std::string text = "v=0\r\no=bob 1 2 IN IP4 192.0.2.3\r\ns=Cam\r\ni=Info\r\n"
                           "u=http://x/\r\nc=IN IP4 224.2.1.1/16\r\nb=AS:64\r\nb=CT:96\r\n"
                           "t=0 0\r\nk=clear:abc\r\na=tool:x\r\na=fmtp:96 a=1;b=2\r\n"
                           "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                           "m=audio 0 RTP/AVP 0\r\n";
  pxtest::SweepAllocationFailures([&] {
    ISdpEncoder* e = GetSdpEncoderInterface(pxtest::CountingGetRc);
    if (!e) return;
    e->SetOriginAddress("192.0.2.1", 9);
    ISdpDecoder* d = e->Encode();
    if (!d || !d->Parse(text.data(), static_cast<uint32_t>(text.size()))) {
      e->Release();
      return;
    }
    const bool clean = pxtest::FailedAllocations() == 0;
    e->SetSessionName("Talk", 4);
    e->SetSessionInformation("More", 4);
    e->SetUri("http://y/", 9);
    e->SetOriginUserName("alice", 5);
    e->SetOriginAddress("192.0.2.7", 9);
    e->SetConnectionAddress("224.2.1.9", 9);
    e->SetKeyData("def", 3);
    e->AddAttribute("recvonly", nullptr, 8, 0);
    e->RemoveAttribute("tool");
    e->RemoveFirstBandwidth();
    e->SetStartTime("5", 1);
    e->RemoveMedia(d->GetMediaAt(1));
    if (clean && pxtest::FailedAllocations() == 0) {
      EXPECT_STREQ("Talk", d->GetSessionName());
      EXPECT_STREQ("alice", d->GetOriginUserName());
      EXPECT_STREQ("192.0.2.7", d->GetOriginAddress());
      EXPECT_STREQ("224.2.1.9", d->GetConnectionAddress());
      EXPECT_EQ(nullptr, d->FindAttributeValue("tool"));
      EXPECT_EQ(1u, d->GetMediaCount());
      EXPECT_EQ(96, d->GetMediaAt(0)->GetFirstPayloadType());
    }
    e->RemoveSessionInformation();
    e->RemoveUri();
    e->RemoveSessionName();
    e->RemoveKey();
    e->RemoveMedia(d->GetMediaAt(0));
    e->Encode();
    EXPECT_EQ(0u, e->Release());
  });
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

TEST(EncoderObject, AllocationFailuresLeakNothing) {
  const uint64_t allocations = pxtest::SweepAllocationFailures([] {
    ISdpEncoder* e = GetSdpEncoderInterface(pxtest::CountingGetRc);
    if (!e) return;
    e->SetOriginUserName("user", 4);
    e->SetOriginAddress("192.0.2.1", 9);
    e->SetSessionName("Talk", 4);
    e->AddEmail("a@x", 3);
    e->SetConnectionNetType(0);
    e->SetConnectionAddrType(0);
    e->SetConnectionAddress("224.2.1.1", 9);
    e->AddBandwidth("X-YZ", "64", 4, 2);
    e->SetStartTime("0", 1);
    e->SetKeyData("k", 1);
    e->AddAttribute("tool", "x", 4, 1);
    if (ISdpMediaInfoEncoder* m = e->AddMedia()) {
      m->SetMediaType(1);
      m->SetProtocolText("RTP/SAVP", 8);
      m->SetInformation("Cam", 3);
      m->AddBandwidth("X-A", "1", 3, 1);
      m->SetBandwidthValue(2);
      m->SetConnectionAddress("224.2.1.2", 9);
      m->SetKeyData("k", 1);
      m->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
      m->AddAttribute("fmtp", "96", 4, 2);
    }
    e->AddMedia();
    if (ISdpDecoder* d = e->Encode()) {
      pxtest::ParseText(*d, "v=0\r\no=- 1 2 IN IP4 h\r\nm=audio 0 RTP/AVP 0\r\n"
                            "a=rtpmap:0 PCMU/8000\r\n");
      e->Encode();
    }
    e->Release();
  });
  EXPECT_GT(allocations, 30u);
}

TEST(EncoderObject, ChangesRaceQueriesSafely) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpMediaInfoEncoder* m = e->AddMedia();
  ASSERT_NE(nullptr, m);
  m->AddAttribute("rtpmap", "96 H264/90000", 6, 13);
  ISdpDecoder& d = DecoderSide(*e);
  ISdpMediaInfo* info = m->GetMediaInfo();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      e->AddBandwidth("AS", "1", 2, 1);
      e->AddAttribute("x", "y", 1, 1);
      e->AddEmail("a@x", 3);
      m->AddBandwidth("AS", "2", 2, 1);
      m->AddAttribute("a", "b", 1, 1);
      e->RemoveFirstBandwidth();
      e->RemoveAttribute("x");
      e->RemoveEmail("a@x");
      m->RemoveFirstBandwidth();
      m->RemoveAttribute("a", 1);
    }
    done = true;
  });
  // Only values are read here: pointers handed out would be the host's to
  // keep valid.
  int32_t seen = 0;
  // At least one pass: the writer may be done before the first.
  do {
    int32_t value = 0;
    int32_t type = 0;
    const char* name = nullptr;
    seen += d.GetBandwidthAt(0, &value, &type, &name) == 0 ? 1 : 0;
    seen += d.GetAttributePairCount(0) > 0 ? 1 : 0;
    seen += info->GetBandwidth(0, &value, &type, &name) == 0 ? 1 : 0;
    seen += info->GetAttributePairCount(0) > 0 ? 1 : 0;
    EXPECT_NE(nullptr, e->Encode());
  } while (!done);
  writer.join();
  EXPECT_GT(seen, 0);
  EXPECT_EQ(pxtest::WithOrigin(*e, std::string(pxtest::kOriginOnly) +
                                       "m=control 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"),
            pxtest::EncodeText(*e));
}

} // namespace
