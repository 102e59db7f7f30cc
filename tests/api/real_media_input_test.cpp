// Media sections as real peers write them (WebRTC gateways, SIP stacks, fax
// gateways, RTSP cameras), read through ISdpMediaInfo: formats that are no
// numbers, encoding names that only resemble a known one, and format
// parameters without a value.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpMediaInfo;

struct MediaInputCase {
  const char* what;
  std::string section;         // after a minimal session head
  const char* formats;         // the format tokens, joined by '|'
  std::vector<int32_t> values; // GetFormat of each
  int32_t firstPayloadType;
  int32_t encodingId;
  std::vector<int32_t> rtpmapIds; // GetEncodingId of each rtpmap entry
  const char* fmtp;               // the pairs of the first fmtp line, joined by '|'
};

// The pairs of the section's first a= line named fmtp, as "name=value" or
// "name" for a pair without value.
std::string FmtpPairs(ISdpMediaInfo& m) {
  for (uint32_t field = 0; m.GetAttributePairCount(field) >= 0; ++field) {
    const char* name = nullptr;
    const char* value = nullptr;
    if (m.GetAttributePair(field, 0, &name, &value) != 0 || std::string(name) != "fmtp") continue;
    std::string out;
    for (uint32_t pair = 0; m.GetAttributePair(field, pair, &name, &value) == 0; ++pair)
      out += (pair ? "|" : "") + std::string(name) + (value ? std::string("=") + value : "");
    return out;
  }
  return "";
}

TEST(RealMediaInput, FormatsEncodingNamesAndFormatParameters) {
  const MediaInputCase cases[] = {
      // Formats that are no payload type.
      {"a WebRTC data channel",
       "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=sctp-port:5000\r\n",
       "webrtc-datachannel",
       {-1},
       255,
       255,
       {},
       ""},
      {"T.38 fax",
       "m=image 5000 udptl t38\r\na=T38FaxVersion:0\r\n",
       "t38",
       {-1},
       255,
       255,
       {},
       ""},
      {"a wildcard format", "m=video 0 RTP/AVP *\r\n", "*", {-1}, 255, 255, {}, ""},
      {"static payload types and an rtpmap",
       "m=audio 5004 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\n",
       "0|8|101",
       {0, 8, 101},
       101,
       101,
       {101},
       "fmtp=101|0-15"},
      {"static payload types only", "m=audio 5004 RTP/AVP 8 0\r\n", "8|0", {8, 0}, 255, 8, {}, ""},
      // Encoding names that begin with, end with or hold a known name are
      // other encodings, which at a dynamic payload type name no code.
      {"G.722.1",
       "m=audio 0 RTP/AVP 96\r\na=rtpmap:96 G7221/16000\r\n",
       "96",
       {96},
       96,
       255,
       {255},
       ""},
      {"enhanced G.711",
       "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 EG711A/8000\r\n",
       "97",
       {97},
       97,
       255,
       {255},
       ""},
      {"E-AC-3",
       "m=audio 0 RTP/AVP 98\r\na=rtpmap:98 E-AC3/48000/6\r\n",
       "98",
       {98},
       98,
       255,
       {255},
       ""},
      {"GSM-EFR",
       "m=audio 0 RTP/AVP 99\r\na=rtpmap:99 GSM-EFR/8000\r\n",
       "99",
       {99},
       99,
       255,
       {255},
       ""},
      {"AMR-WB+",
       "m=audio 0 RTP/AVP 100\r\na=rtpmap:100 AMR-WB+/72000/2\r\n",
       "100",
       {100},
       100,
       255,
       {255},
       ""},
      {"wide-band G.711",
       "m=audio 0 RTP/AVP 102\r\na=rtpmap:102 PCMA-WB/16000\r\n",
       "102",
       {102},
       102,
       255,
       {255},
       ""},
      {"H.264 RCDO",
       "m=video 0 RTP/AVP 103\r\na=rtpmap:103 H264-RCDO/90000\r\n",
       "103",
       {103},
       103,
       255,
       {255},
       ""},
      // The registered names still match, whole and in any letter case.
      {"MPEG-4 video and audio, H.265, H.264",
       "m=video 0 RTP/AVP 96 97 98 99 100\r\na=rtpmap:96 MP4V-ES/90000\r\na=rtpmap:97 "
       "MP4A-LATM/44100/2\r\na=rtpmap:98 mpeg4-generic/48000/2\r\na=rtpmap:99 "
       "H265/90000\r\na=rtpmap:100 h264/90000\r\n",
       "96|97|98|99|100",
       {96, 97, 98, 99, 100},
       96,
       106,
       {106, 100, 99, 125, 96},
       ""},
      // Format parameters without a value (opus is no iLBC, whose code 111 is).
      {"Opus with dtx last",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 "
       "minptime=10;useinbandfec=1;dtx\r\n",
       "111",
       {111},
       111,
       255,
       {255},
       "fmtp=111|minptime=10|useinbandfec=1|dtx"},
      {"Opus with dtx first",
       "m=audio 9 RTP/AVP 111\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 dtx;stereo=1\r\n",
       "111",
       {111},
       111,
       255,
       {255},
       "fmtp=111|dtx|stereo=1"},
  };
  for (const MediaInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_TRUE(
        pxtest::ParseText(*d, "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\n" + c.section));
    ASSERT_EQ(1u, d->GetMediaCount());
    ISdpMediaInfo* m = d->GetMediaAt(0);
    ASSERT_NE(nullptr, m);
    std::string formats;
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < m->GetFormatCount(); ++i) {
      formats += (i ? "|" : "") + std::string(m->GetFormatText(i));
      values.push_back(m->GetFormat(i));
    }
    EXPECT_EQ(c.formats, formats);
    EXPECT_EQ(c.values, values);
    EXPECT_EQ(255, m->GetFormat(m->GetFormatCount()));
    EXPECT_EQ(nullptr, m->GetFormatText(m->GetFormatCount()));
    EXPECT_EQ(c.firstPayloadType, m->GetFirstPayloadType());
    EXPECT_EQ(c.encodingId, m->GetEncodingId());
    std::vector<int32_t> ids;
    for (uint32_t i = 0; m->GetRtpMap(i); ++i)
      ids.push_back(m->GetRtpMap(i)->GetEncodingId());
    EXPECT_EQ(c.rtpmapIds, ids);
    EXPECT_EQ(c.fmtp, FmtpPairs(*m));
  }
}

// A parameter without value answers no value, and does not hide the
// parameter after it.
TEST(RealMediaInput, ParametersAfterOneWithoutValueAreFound) {
  pxtest::DecoderPtr d = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*d, "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=x\r\nt=0 0\r\n"
                                    "m=audio 9 RTP/AVP 111\r\na=fmtp:111 dtx;stereo=1\r\n"));
  ISdpMediaInfo* m = d->GetMediaAt(0);
  ASSERT_NE(nullptr, m);
  EXPECT_STREQ("1", m->FindAttribute("stereo"));
  EXPECT_EQ(nullptr, m->FindAttribute("dtx"));
  EXPECT_EQ(nullptr, m->FindAttribute("dtx;stereo")); // no pair is named so
}

} // namespace
