// How the decoder's queries read its document: a decoder's parsed document
// cannot change until the next Parse or Release, so its queries take no
// lock; an encoder's document changes through the encoder's setters, so the
// queries of its decoder side wait for the document's lock.
#include "encode/sdp_encoder.h"
#include "parse/sdp_decoder.h"
#include "parse/sdp_document.h"
#include "support/lock_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;

const char kText[] = "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=probe\r\ni=info\r\nu=http://x/\r\n"
                     "e=a@example.com\r\np=+1 555\r\nc=IN IP4 192.0.2.2/16\r\nb=AS:64\r\n"
                     "t=0 0\r\nr=7d 1h 0 25h\r\nz=2882844526 -1h\r\nk=clear:key\r\n"
                     "a=control:*\r\nm=audio 5004 RTP/AVP 0\r\na=control:trackID=1\r\n";

// A decoder or an encoder that shows its document's lock.
template <class Base> class LockProbe : public Base {
public:
  using Base::Base;
  px::SdpLock& DocumentLock() { return this->m_document->GetLock(); }
};

// Every query of ISdpDecoder but IsParsed (which reads no document), one
// call each.
pxtest::Queries EveryQuery(ISdpDecoder& d) {
  static const char* t = nullptr;
  static int32_t a = 0, b = 0;
  static int64_t x = 0, y = 0, z = 0;
  static uint32_t n = 0;
  return {
      [&d] { d.GetVersion(); },
      [&d] { d.GetOriginUserName(); },
      [&d] { d.GetOriginSessionId(); },
      [&d] { d.GetOriginSessionVersion(); },
      [&d] { d.GetOriginAddress(); },
      [&d] { d.GetOriginAddrType(); },
      [&d] { d.GetOriginNetType(); },
      [&d] { d.GetSessionName(); },
      [&d] { d.GetUri(); },
      [&d] { d.GetInformation(); },
      [&d] { d.GetBandwidthTypeName(); },
      [&d] { d.GetBandwidthValue(); },
      [&d] { d.GetBandwidthType(); },
      [&d] { d.GetBandwidthAt(0, &a, &b, &t); },
      [&d] { d.GetStartTime(); },
      [&d] { d.GetStopTime(); },
      [&d] { d.GetZoneAdjustment(0, 0, 0, &x, &y, &z); },
      [&d] { d.GetRepeat(0, 0, &n, &x, &y, nullptr); },
      [&d] { d.GetConnectionAddress(); },
      [&d] { d.GetConnectionAddrType(); },
      [&d] { d.GetConnectionNetType(); },
      [&d] { d.GetConnectionNumAddresses(); },
      [&d] { d.GetConnectionTtl(); },
      [&d] { d.GetMediaCount(); },
      [&d] { d.FindMediaByTrackId(1); },
      [&d] { d.GetMediaAt(0); },
      [&d] { d.GetEmail(0); },
      [&d] { d.GetPhone(0); },
      [&d] { d.GetAttributePair(0, 0, &t, &t); },
      [&d] { d.GetAttributePairCount(0); },
      [&d] { d.FindAttributeValue("control"); },
      [&d] { d.GetKeyData(); },
      [&d] { d.GetKeyMethod(); },
      [&d] { d.GetSdpText(&n); },
  };
}

template <class Probe> void ParseInto(Probe& p) {
  ASSERT_TRUE(p.Parse(kText, static_cast<uint32_t>(std::strlen(kText))));
  ASSERT_EQ(1u, p.GetMediaCount());
  ASSERT_NE(nullptr, p.FindMediaByTrackId(1));
}

TEST(DecoderReads, QueriesOfADecoderTakeNoLock) {
  LockProbe<CSdpDecoder> d(nullptr);
  ParseInto(d);
  pxtest::ExpectNoQueryWaitsForLock(d.DocumentLock(), EveryQuery(d));
}

TEST(DecoderReads, QueriesOfAnEncodersDecoderSideTakeTheDocumentLock) {
  LockProbe<CSdpEncoder> e(nullptr);
  ParseInto(e);
  const pxtest::Queries queries = EveryQuery(e);
  ASSERT_EQ(34u, queries.size());
  pxtest::ExpectEveryQueryWaitsForLock(e.DocumentLock(), queries);
}

} // namespace
