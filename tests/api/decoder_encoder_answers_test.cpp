// A decoder's sections never change after the parse, so several of their
// answers are worked out once (during the parse or at the first query) and
// read without a lock; an encoder's decoder side looks every one of them up
// under its lock whenever it is asked. Both read the same text the same way:
// every query answers alike on the two, over the whole corpus and a few
// texts made to sit on the edges of those shortcuts, strictly and
// tolerantly.
#include "api/decoder_test_util.h"
#include "support/corpus.h"

#include <px_parser_sdp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

constexpr uint32_t kMaxIndex = 4096;

class Answers {
public:
  void Number(const char* what, int64_t v) {
    m_text += std::string(what) + "=" + std::to_string(v) + "\n";
  }
  void Text(const char* what, const char* v) {
    m_text += std::string(what) + (v ? "=\"" + std::string(v) + "\"\n" : "=null\n");
  }
  const std::string& Get() const { return m_text; }

private:
  std::string m_text;
};

void ReadSection(ISdpDecoder& d, ISdpMediaInfo& m, Answers& a) {
  a.Number("type", m.GetMediaType());
  a.Number("transport", m.GetTransport());
  a.Number("profile", m.GetProfile());
  a.Number("lower", m.GetLowerTransport());
  a.Number("port", m.GetPort());
  a.Number("ports", m.GetNumPorts());
  a.Number("first pt", m.GetFirstPayloadType());
  a.Text("protocol", m.GetProtocolText());
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    ISdpMediaRtpMap* r = m.GetRtpMap(i);
    if (!r) break;
    a.Number("rtpmap pt", r->GetPayloadType());
    a.Number("rtpmap enc", r->GetEncodingId());
    a.Number("rtpmap rate", r->GetClockRate());
    a.Number("rtpmap ch", r->GetChannels());
  }
  const uint32_t formats = m.GetFormatCount();
  for (uint32_t i = 0; i <= formats; ++i) {
    a.Number("format", m.GetFormat(i));
    a.Text("format text", m.GetFormatText(i));
  }
  a.Number("track", m.GetTrackId());
  a.Number("found by track", d.FindMediaByTrackId(m.GetTrackId()) == &m);
  a.Text("information", m.GetInformation());
  const char* key = nullptr;
  int32_t method = 0;
  a.Number("key", m.GetKey(&key, &method));
  a.Text("key data", key);
  int32_t value = 0, type = 0;
  const char* typeName = nullptr;
  for (uint32_t i = 0; i < kMaxIndex; ++i) {
    const int32_t r = m.GetBandwidth(i, &value, &type, &typeName);
    a.Number("bandwidth", r);
    if (r != 0) break;
    a.Number("bandwidth value", value + 1000 * type);
    a.Text("bandwidth type", typeName);
  }
  a.Number("c= addresses", m.GetConnectionNumAddresses());
  a.Number("c= ttl", m.GetConnectionTtl());
  a.Text("c= address", m.GetConnectionAddress());
  a.Number("c= addr type", m.GetConnectionAddrType());
  a.Number("c= net type", m.GetConnectionNetType());
  for (uint32_t f = 0; f < kMaxIndex; ++f) {
    const int32_t pairs = m.GetAttributePairCount(f);
    a.Number("pairs", pairs);
    if (pairs < 0) break;
    for (int32_t p = 0; p < pairs; ++p) {
      const char* name = nullptr;
      const char* val = nullptr;
      a.Number("pair", m.GetAttributePair(f, static_cast<uint32_t>(p), &name, &val));
      a.Text("name", name);
      a.Text("value", val);
    }
  }
  for (const char* name : {"control", "fmtp", "rtpmap", "c", ""})
    a.Text(name, m.FindAttribute(name));
  a.Number("encoding", m.GetEncodingId());
  a.Text("rtpmap text", m.GetRtpMapText());
  uint32_t configLen = 0;
  const uint8_t* config = m.GetCodecConfig(&configLen);
  a.Number("config", configLen);
  a.Text("config bytes", config ? std::string(config, config + configLen).c_str() : nullptr);
}

std::string ReadAll(ISdpDecoder& d) {
  Answers a;
  a.Number("version", d.GetVersion());
  a.Text("user", d.GetOriginUserName());
  a.Number("session id", d.GetOriginSessionId());
  a.Number("session version", d.GetOriginSessionVersion());
  a.Text("origin address", d.GetOriginAddress());
  a.Number("origin addr type", d.GetOriginAddrType());
  a.Number("origin net type", d.GetOriginNetType());
  a.Text("name", d.GetSessionName());
  a.Text("uri", d.GetUri());
  a.Text("information", d.GetInformation());
  a.Text("b= type", d.GetBandwidthTypeName());
  a.Number("b= value", d.GetBandwidthValue());
  a.Number("b= type id", d.GetBandwidthType());
  a.Number("start", d.GetStartTime());
  a.Number("stop", d.GetStopTime());
  a.Text("c= address", d.GetConnectionAddress());
  a.Number("c= addr type", d.GetConnectionAddrType());
  a.Number("c= net type", d.GetConnectionNetType());
  a.Number("c= addresses", d.GetConnectionNumAddresses());
  a.Number("c= ttl", d.GetConnectionTtl());
  for (uint32_t i = 0; i < kMaxIndex && d.GetEmail(i); ++i)
    a.Text("email", d.GetEmail(i));
  for (uint32_t i = 0; i < kMaxIndex && d.GetPhone(i); ++i)
    a.Text("phone", d.GetPhone(i));
  for (const char* name : {"control", "range", "c", ""})
    a.Text(name, d.FindAttributeValue(name));
  a.Text("key", d.GetKeyData());
  a.Number("key method", d.GetKeyMethod());
  const uint32_t count = d.GetMediaCount();
  a.Number("sections", count);
  for (uint32_t i = 0; i < count; ++i) {
    ISdpMediaInfo* m = d.GetMediaAt(i);
    a.Number("section", m != nullptr);
    if (m) ReadSection(d, *m, a);
  }
  for (int32_t id = -1; id < 8; ++id) {
    ISdpMediaInfo* m = d.FindMediaByTrackId(id);
    a.Number("by track", m ? m->GetTrackId() : -100);
  }
  return a.Get();
}

struct EncoderSide {
  ISdpEncoder* encoder = GetSdpEncoderInterface(nullptr);
  ISdpDecoder* decoder = nullptr;
  EncoderSide() {
    if (!encoder) return;
    encoder->SetOriginAddress("192.0.2.1", 9);
    decoder = encoder->Encode();
  }
  ~EncoderSide() {
    if (encoder) encoder->Release();
  }
};

// Whether the tolerant parse took the text.
bool ExpectSameAnswers(const std::string& text, const std::string& what) {
  bool parsed = false;
  for (const bool tolerant : {false, true}) {
    SCOPED_TRACE(what + (tolerant ? " (tolerant)" : " (strict)"));
    pxtest::DecoderPtr decoder = pxtest::MakeDecoder();
    EncoderSide side;
    if (!decoder || !side.decoder) {
      ADD_FAILURE() << "no decoder";
      return false;
    }
    decoder->SetTolerant(tolerant);
    side.decoder->SetTolerant(tolerant);
    parsed = pxtest::ParseText(*decoder, text);
    EXPECT_EQ(parsed, pxtest::ParseText(*side.decoder, text));
    if (parsed) {
      EXPECT_EQ(ReadAll(*side.decoder), ReadAll(*decoder));
    }
  }
  return parsed;
}

TEST(DecoderEncoderAnswers, EveryCorpusFile) {
  for (const std::string& file : pxtest::corpus::Files("corpus"))
    ExpectSameAnswers(pxtest::corpus::Read(file), file);
}

// Sections whose first rtpmap value, first entry and control attribute lie
// apart from one another.
TEST(DecoderEncoderAnswers, EdgesOfTheSectionShortcuts) {
  const char* const head = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nt=0 0\r\n";
  const char* const sections[] = {
      // the first rtpmap value makes no entry (empty clock rate), the second does
      "m=video 0 RTP/AVP 96 97\r\na=rtpmap:96 H264/\r\na=rtpmap:97 H265/90000\r\n",
      // no clock rate (an entry in a tolerant parse only), then a full value
      "m=video 0 RTP/AVP 96 97\r\na=rtpmap:96 VP8\r\na=rtpmap:97 H264/90000\r\n",
      "m=video 0 RTP/AVP 96\r\na=rtpmap:96 VP8 \r\n",
      // an unknown name, a name in another letter case, blanks before the name
      "m=audio 0 RTP/AVP 98\r\na=rtpmap:98 x-unknown/8000\r\n",
      "m=audio 0 RTP/AVP 0\r\na=RTPMAP:0 pcmu/8000/1\r\n",
      "m=audio 0 RTP/AVP 8\r\na=rtpmap:8  \tPCMA/8000\r\n",
      // a value without a payload type, a value-less rtpmap, a prefix name
      "m=audio 0 RTP/AVP 0\r\na=rtpmap:PCMU/8000\r\na=rtpmap:0 PCMU/8000\r\n",
      "m=audio 0 RTP/AVP 0\r\na=rtpmap\r\na=rtp:0 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n",
      // no rtpmap: a static payload type, or a first format that is no number
      "m=audio 0 RTP/AVP 8 0\r\n",
      "m=application 0 UDP/DTLS/SCTP webrtc-datachannel\r\n",
      // control attributes: late, value-less first, a prefix name, an empty
      // name, several pairs, letter case, none with a track, a query part
      ("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 x=1\r\n"
       "a=control:trackID=7\r\n"),
      "m=video 0 RTP/AVP 96\r\na=control\r\na=control:track2\r\n",
      "m=video 0 RTP/AVP 96\r\na=cont:trackID=3\r\na=control:trackID=4\r\n",
      "m=video 0 RTP/AVP 96\r\na=:trackID=5\r\n",
      "m=video 0 RTP/AVP 96\r\na=x-custom:a=1;control=trackID=6\r\n",
      "m=video 0 RTP/AVP 96\r\na=fmtp:96 control=trackID=9;x=1\r\n",
      "m=video 0 RTP/AVP 96\r\na=fmtp:96 config=1;x=2\r\na=control:trackID=4\r\n",
      "m=video 0 RTP/AVP 96\r\na=fmtp:96 x=1;y=2\r\na=sendonly\r\na=control:trackID=5\r\n",
      "m=video 0 RTP/AVP 96\r\na=CONTROL:TRACKID=8\r\na=candidate:1 1 udp 1 h 9 typ host\r\n",
      "m=video 0 RTP/AVP 96\r\na=control:rtsp://h/p?channel=1&subtype=0/trackID=2\r\n",
      "m=video 0 RTP/AVP 96\r\na=control:*\r\n",
      "m=audio 0 RTP/AVP 0\r\na=sendonly\r\na=c:trackID=1\r\n",
  };
  std::string all = head;
  for (const char* section : sections) {
    EXPECT_TRUE(ExpectSameAnswers(std::string(head) + section, section));
    all += section;
  }
  EXPECT_TRUE(ExpectSameAnswers(all, "every section at once"));
}

} // namespace
