// RemoveEveryAttribute on a text parsed on an encoder, with pairs added to
// it: every pair of the name goes from every line in one call (a section's
// names without regard to case, the session's byte for byte), a parsed fmtp
// line whose format is removed goes whole (by RemoveAttribute too), and the
// other lines are written as they were.
#include "api/decoder_test_util.h"
#include "api/encoder_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

constexpr const char* kText = "v=0\r\n"
                              "o=- 1 1 IN IP4 192.0.2.1\r\n"
                              "s=x\r\n"
                              "t=0 0\r\n"
                              "a=tool:a\r\n"
                              "a=Tool:b\r\n"
                              "a=recvonly\r\n"
                              "a=tool:c\r\n"
                              "a=\r\n"
                              "a=fmtp:96 tool=1;w=2\r\n"
                              "m=video 0 RTP/AVP 96 97\r\n"
                              "a=\r\n"
                              "a=control:1\r\n"
                              "a=rtpmap:96 H264/90000\r\n"
                              "a=fmtp:96 x=1;y=2;Y=3\r\n"
                              "a=Control:2\r\n"
                              "a=rtpmap:97 H265/90000\r\n"
                              "a=FMTP:97 z=3\r\n";

// The lines of the written text from its first a= line on.
std::string From(const std::string& written, const char* what) {
  const size_t at = written.find(what);
  return at == std::string::npos ? written : written.substr(at);
}

TEST(EncoderRemoveEvery, EveryPairOfTheNameGoesInOneCall) {
  const struct {
    const char* what;
    std::function<void(ISdpEncoder&, ISdpMediaInfoEncoder&)> change;
    const char* session; // the text from the first session a= line to the m= line
    const char* section; // the text from the section's first a= line on
  } cases[] = {
      {"nothing removed",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder& m) {
         e.RemoveEveryAttribute(nullptr);
         e.RemoveEveryAttribute("absent");
         e.RemoveEveryAttribute("TOOL"); // the session compares letter case
         m.RemoveEveryAttribute(nullptr, 0);
         m.RemoveEveryAttribute("absent", 6);
       },
       "a=tool:a\r\na=Tool:b\r\na=recvonly\r\na=tool:c\r\na=\r\na=fmtp:96 tool=1;w=2\r\n",
       "a=\r\na=control:1\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 x=1;y=2;Y=3\r\na=Control:2\r\n"
       "a=rtpmap:97 H265/90000\r\na=FMTP:97 z=3\r\n"},
      {"parsed and added pairs of one name",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder& m) {
         e.AddAttribute("tool", "d", 4, 1);
         e.AddAttribute("new", "v", 3, 1);
         e.RemoveEveryAttribute("tool");
         m.AddAttribute("CONTROL", "3", 7, 1);
         m.AddAttribute("sendonly", nullptr, 8, 0);
         m.RemoveEveryAttribute("control", 7);
       },
       "a=Tool:b\r\na=recvonly\r\na=\r\na=fmtp:96 tool=1;w=2\r\na=new:v\r\n",
       "a=\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 x=1;y=2;Y=3\r\na=rtpmap:97 H265/90000\r\n"
       "a=FMTP:97 z=3\r\na=sendonly\r\n"},
      {"format parameters go from their line, which stays whole",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder& m) {
         m.RemoveEveryAttribute("y", 1);
         e.RemoveEveryAttribute("w");
       },
       "a=tool:a\r\na=Tool:b\r\na=recvonly\r\na=tool:c\r\na=\r\na=fmtp:96 tool=1\r\n",
       "a=\r\na=control:1\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 x=1\r\na=Control:2\r\n"
       "a=rtpmap:97 H265/90000\r\na=FMTP:97 z=3\r\n"},
      {"the fmtp lines go whole, the rtpmap entries stay",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder& m) {
         e.RemoveEveryAttribute("fmtp");
         m.RemoveEveryAttribute("fmtp", 4);
         m.RemoveEveryAttribute("rtpmap", 6);
       },
       "a=tool:a\r\na=Tool:b\r\na=recvonly\r\na=tool:c\r\na=\r\n",
       "a=\r\na=control:1\r\na=Control:2\r\n"},
      {"RemoveAttribute passes a bare a= line by; a session fmtp line's format takes the line",
       [](ISdpEncoder& e, ISdpMediaInfoEncoder& m) {
         e.RemoveAttribute("fmtp");
         e.RemoveAttribute("w"); // nothing left to remove
         m.AddAttribute("gone", nullptr, 4, 0);
         m.RemoveAttribute("gone", 4);
       },
       "a=tool:a\r\na=Tool:b\r\na=recvonly\r\na=tool:c\r\na=\r\n",
       "a=\r\na=control:1\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 x=1;y=2;Y=3\r\na=Control:2\r\n"
       "a=rtpmap:97 H265/90000\r\na=FMTP:97 z=3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.9", 9);
    ISdpDecoder* side = e->Encode();
    ASSERT_NE(nullptr, side);
    ASSERT_TRUE(pxtest::ParseText(*side, kText));
    ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(0);
    ASSERT_NE(nullptr, m);
    c.change(*e, *m);
    const std::string written = pxtest::EncodeText(*e);
    const std::string session = From(written, "a=");
    EXPECT_EQ(c.session, session.substr(0, session.find("m=")));
    EXPECT_EQ(std::string("m=video 0 RTP/AVP 96 97\r\n") + c.section, From(written, "m="));
    EXPECT_NE(nullptr, m->GetMediaInfo()->GetRtpMap(1)); // the entries stay
  }
}

} // namespace
