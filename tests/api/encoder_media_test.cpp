// Media sections built through ISdpMediaInfoEncoder and written by the
// encoder: exact section text, the m= line's tables, section line order, and
// the arguments that change nothing.
#include "api/encoder_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;

// Passes name and value with explicit byte lengths, 6 for "rtpmap". One call has two effects the
// tests rely on: an a= line in the section, and an rtpmap entry whose payload type can end up in
// the format list of the m= line.
void Rtpmap(ISdpMediaInfoEncoder& m, const std::string& value) {
  m.AddAttribute("rtpmap", value.c_str(), 6, static_cast<int32_t>(value.size()));
}

// The line that Rtpmap(m, "96 H264/90000") is expected to write. It is a plain char pointer, so an
// expectation joining it to a literal needs a std::string on one side.
const char* const kH264 = "a=rtpmap:96 H264/90000\r\n";

// One row of a section table: build receives a section fresh from AddMedia, and section is the
// exact text from the m= line to the last CRLF.
struct SectionCase {
  const char* what;
  std::function<void(ISdpMediaInfoEncoder&)> build; // on a new section
  std::string section; // the section's text; empty when Encode must fail
};

// Runs each row on its own encoder, so nothing set in one case reaches the next. The ASSERT
// returns from this helper only, which skips the remaining rows but not the code after the call.
void ExpectSections(const SectionCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const SectionCase& c = cases[i];
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.1", 9);
    ISdpMediaInfoEncoder* m = e->AddMedia();
    ASSERT_NE(nullptr, m);
    c.build(*m);
    // An empty string can stand for failure because a section that is written begins with its m=
    // line and so is never empty.
    if (c.section.empty()) {
      EXPECT_EQ(nullptr, e->Encode());
    } else {
      // The whole description is compared, not just the section, so a stray session line caused by
      // a media setter would fail here too.
      EXPECT_EQ(pxtest::WithOrigin(*e, std::string(pxtest::kOriginOnly) + c.section),
                pxtest::EncodeText(*e));
    }
  }
}

// A new section starts as type control, port 0 and RTP/AVP, which is why those appear wherever a
// case does not set them. The format list is made of the formats given, followed by rtpmap payload
// types not yet listed; if both are lacking, Encode fails.
TEST(EncoderMediaText, MediaLine) {
  const SectionCase cases[] = {
      {"a new section with one rtpmap", [](ISdpMediaInfoEncoder& m) { Rtpmap(m, "96 H264/90000"); },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"formats are the rtpmap payload types, in order",
       [](ISdpMediaInfoEncoder& m) {
         // Type 0 is written as audio. The formats 0 and 96 come from the two rtpmap values below,
         // in call order.
         m.SetMediaType(0);
         m.SetPort(49170);
         Rtpmap(m, "0 PCMU/8000");
         Rtpmap(m, "96 opus/48000/2");
       },
       "m=audio 49170 RTP/AVP 0 96\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:96 opus/48000/2\r\n"},
      {"port count",
       [](ISdpMediaInfoEncoder& m) {
         m.SetMediaType(1);
         m.SetPort(49170);
         // A port count of 2 is written behind the port as 49170/2; the other cases show that no
         // slash is written when it is not set.
         m.SetNumPorts(2);
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=video 49170/2 RTP/AVP 96\r\n") + kH264},
      {"formats stop at payload type 255",
       [](ISdpMediaInfoEncoder& m) {
         // Payload type 255 ends the list, so of 96, 255 and 97 only 96 reaches the m= line. The
         // a= lines do not depend on that list, and all three are still written.
         Rtpmap(m, "96 H264/90000");
         Rtpmap(m, "255 X/1");
         Rtpmap(m, "97 H265/90000");
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264 +
           "a=rtpmap:255 X/1\r\na=rtpmap:97 H265/90000\r\n"},
      {"a first entry of payload type 255 writes no format: failure",
       [](ISdpMediaInfoEncoder& m) { Rtpmap(m, "255 X/1"); }, ""},
      {"no format and no rtpmap entry: failure", [](ISdpMediaInfoEncoder& m) { m.SetPort(5004); },
       ""},
      {"formats given are written as given, in order, without rtpmap",
       [](ISdpMediaInfoEncoder& m) {
         m.SetMediaType(0);
         m.SetPort(5004);
         // AddFormat answers 0 when it takes a format and -1 when it refuses it. Only 101 has an
         // rtpmap here; 0 and 8 are listed without one.
         EXPECT_EQ(0, m.AddFormat("0", 1));
         EXPECT_EQ(0, m.AddFormat("8", 1));
         EXPECT_EQ(0, m.AddFormat("101", 3));
         Rtpmap(m, "101 telephone-event/8000");
       },
       "m=audio 5004 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\n"},
      {"an rtpmap entry not among the formats given is listed after them",
       [](ISdpMediaInfoEncoder& m) {
         // The given format 0 comes first. The entry 101 is new and is appended, while the entry 0
         // is already listed and is not repeated, which gives "0 101" although the a= lines stay
         // in call order 101, 0.
         EXPECT_EQ(0, m.AddFormat("0", 1));
         Rtpmap(m, "101 telephone-event/8000");
         Rtpmap(m, "0 PCMU/8000");
       },
       "m=control 0 RTP/AVP 0 101\r\na=rtpmap:101 telephone-event/8000\r\na=rtpmap:0 "
       "PCMU/8000\r\n"},
      {"a data channel",
       [](ISdpMediaInfoEncoder& m) {
         m.SetMediaType(2);
         m.SetPort(9);
         // The protocol is free text of 13 bytes, and the format need not be a number. With a
         // format given, the section encodes without any rtpmap entry.
         m.SetProtocolText("UDP/DTLS/SCTP", 13);
         EXPECT_EQ(0, m.AddFormat("webrtc-datachannel", 18));
         m.AddAttribute("sctp-port", "5000", 9, 4);
       },
       "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=sctp-port:5000\r\n"},
      {"formats that are no token are refused",
       [](ISdpMediaInfoEncoder& m) {
         // A null pointer and lengths of zero or less are refused before any byte could count as a
         // format.
         EXPECT_EQ(-1, m.AddFormat(nullptr, 2));
         EXPECT_EQ(-1, m.AddFormat("96", 0));
         EXPECT_EQ(-1, m.AddFormat("96", -1));
         // A format holding a blank would read as two formats, and one holding CRLF would start a
         // line of its own in the description, so neither is taken.
         EXPECT_EQ(-1, m.AddFormat("96 97", 5));
         EXPECT_EQ(-1, m.AddFormat("96\r\na=x", 8));
         EXPECT_EQ(-1, m.AddFormat("9\t6", 3));
         // The literal holds a NUL as its second byte and the length 2 includes it; the check
         // covers all bytes of the length and does not stop at the terminator.
         EXPECT_EQ(-1, m.AddFormat("9\0", 2));
         EXPECT_EQ(0, m.AddFormat("t38xyz", 3)); // the length's bytes only
         // Of the eight calls only the last one added a format, so the refused ones left nothing
         // behind.
         EXPECT_EQ(1u, m.GetMediaInfo()->GetFormatCount());
         EXPECT_STREQ("t38", m.GetMediaInfo()->GetFormatText(0));
         // GetFormat gives the numeric form, and -1 stands for a format such as t38 that is not a
         // number.
         EXPECT_EQ(-1, m.GetMediaInfo()->GetFormat(0));
       },
       "m=control 0 RTP/AVP t38\r\n"},
      {"formats removed: the rtpmap payload types again",
       [](ISdpMediaInfoEncoder& m) {
         // Format 97 is dropped by the first removal, and the second one finds an empty list and
         // does no harm. With no formats given, the list is taken from the rtpmap entry again: 96.
         m.AddFormat("97", 2);
         Rtpmap(m, "96 H264/90000");
         m.RemoveFormats();
         m.RemoveFormats();
         EXPECT_EQ(0u, m.GetMediaInfo()->GetFormatCount());
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"formats removed and none left: failure",
       [](ISdpMediaInfoEncoder& m) {
         // Neither a given format nor an rtpmap entry is left, so there is nothing to put at the
         // end of the m= line and Encode fails.
         m.AddFormat("0", 1);
         m.RemoveFormats();
       },
       ""},
      {"an rtpmap value without clock rate makes no entry: failure",
       [](ISdpMediaInfoEncoder& m) { Rtpmap(m, "96 H264"); }, ""},
      {"protocol text is written as it stands",
       [](ISdpMediaInfoEncoder& m) {
         // The text is not checked against the tables of transports and profiles: RTP/SAVPF goes
         // out unchanged.
         m.SetProtocolText("RTP/SAVPF", 9);
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 RTP/SAVPF 96\r\n") + kH264},
      {"protocol text then codes again",
       [](ISdpMediaInfoEncoder& m) {
         // Setting codes after a text puts the tables back in charge: transport 0 and profile 0
         // give RTP/AVP, and nothing of RTP/SAVP remains.
         m.SetProtocolText("RTP/SAVP", 8);
         m.SetTransport(0);
         m.SetProfile(0);
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"protocol texts that are no text change nothing",
       [](ISdpMediaInfoEncoder& m) {
         // A null text and lengths of zero or less are ignored, so the default RTP/AVP stays.
         // Reserved() must leave the written text alone as well.
         m.SetProtocolText(nullptr, 3);
         m.SetProtocolText("UDP", 0);
         m.SetProtocolText("UDP", -1);
         m.Reserved();
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"a protocol text written for its transport carries its own profile",
       [](ISdpMediaInfoEncoder& m) {
         // Setting the profile alone does not displace this text or append a second profile to it:
         // the line keeps XQAM/SAVPF.
         m.SetProtocolText("XQAM/SAVPF", 10);
         m.SetProfile(0);
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 XQAM/SAVPF 96\r\n") + kH264},
      {"unknown transport without protocol text: no protocol to write, failure",
       [](ISdpMediaInfoEncoder& m) {
         // Code 99 has no name in the transport table and no text was given in its place, so the
         // whole Encode fails instead of writing a line without a protocol.
         m.SetTransport(99);
         Rtpmap(m, "96 H264/90000");
       },
       ""},
  };
  ExpectSections(cases, sizeof(cases) / sizeof(cases[0]));
}

// Walks the code tables of the m= line. Only transport 0 shows its profile: 0 gives RTP/AVP and
// 65535 leaves RTP alone, while transports 1 to 5 are written the same way whatever the profile.
// Types outside 0 to 5, here 9 and -1, are written as data, the same word as type 3.
TEST(EncoderMediaText, TypeTransportAndProfileTables) {
  const struct {
    int32_t type, transport, profile;
    const char* start;
  } cases[] = {
      {0, 1, 0, "m=audio 0 UDP"},
      {1, 2, 0, "m=video 0 TCP"},
      {2, 3, 1, "m=application 0 RTCP/H2221"},
      {3, 4, 2, "m=data 0 MP2T/RAW"},
      {4, 5, 3, "m=control 0 RAW/DVBC"},
      {5, 0, 65535, "m=image 0 RTP"},
      {9, 0, 0, "m=data 0 RTP/AVP"},
      {-1, 1, 3, "m=data 0 UDP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.1", 9);
    ISdpMediaInfoEncoder* m = e->AddMedia();
    m->SetMediaType(c.type);
    m->SetTransport(c.transport);
    m->SetProfile(c.profile);
    m->SetLowerTransport(1); // never written
    Rtpmap(*m, "96 H264/90000");
    // Each start value stops before the formats, so the common tail " 96" and the rtpmap line are
    // added here.
    EXPECT_EQ(
        pxtest::WithOrigin(*e, std::string(pxtest::kOriginOnly) + c.start + " 96\r\n" + kH264),
        pxtest::EncodeText(*e));
  }
}

// Covers the optional lines between m= and a=: when each is written, when it is left out, and when
// a half-filled one makes Encode fail.
TEST(EncoderMediaText, SectionLines) {
  const SectionCase cases[] = {
      {"m= i= c= b= k= a=, whatever the order of the setters",
       [](ISdpMediaInfoEncoder& m) {
         // Set first but written near the end, since a= lines close the section. Among themselves
         // the a= lines keep call order, so recvonly still stands before the rtpmap added last.
         m.AddAttribute("recvonly", nullptr, 8, 0);
         // Method 1 is written as base64, and the data is copied out as given, not encoded: a2V5
         // gives k=base64:a2V5.
         m.SetKeyMethod(1);
         m.SetKeyData("a2V5", 4);
         m.SetConnectionNetType(0);
         m.SetConnectionAddrType(0);
         m.SetConnectionAddress("224.2.1.1", 9);
         m.SetConnectionTtl(127);
         m.SetConnectionNumAddresses(3);
         m.AddBandwidth("AS", "512", 2, 3);
         m.SetInformation("Camera 1", 8);
         Rtpmap(m, "96 H264/90000");
       },
       "m=control 0 RTP/AVP 96\r\ni=Camera 1\r\nc=IN IP4 "
       "224.2.1.1/127/3\r\nb=AS:512\r\nk=base64:a2V5\r\na=recvonly\r\n" +
           std::string(kH264)},
      {"c= only an address: network type 1, no line; IP6 and TTL alone",
       [](ISdpMediaInfoEncoder& m) {
         // The address alone creates the connection with network type 1, and a connection of that
         // type is left out without an error. SetConnectionNetType(0) is needed before a c= line
         // appears.
         m.SetConnectionAddress("ff15::1", 7);
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"c= IP6 with TTL",
       [](ISdpMediaInfoEncoder& m) {
         // Network type 0 is written as IN and address type 1 as IP6. No number of addresses is
         // set, so only the TTL follows: ff15::1/3.
         m.SetConnectionNetType(0);
         m.SetConnectionAddrType(1);
         m.SetConnectionAddress("ff15::1", 7);
         m.SetConnectionTtl(3);
         Rtpmap(m, "96 H264/90000");
       },
       "m=control 0 RTP/AVP 96\r\nc=IN IP6 ff15::1/3\r\n" + std::string(kH264)},
      {"c= removed",
       [](ISdpMediaInfoEncoder& m) {
         // Removing a connection that does not exist yet does nothing, and the setters below still
         // create one afterwards. The second removal drops all of it, so no c= line is written.
         m.RemoveConnection();
         m.SetConnectionNetType(0);
         m.SetConnectionAddrType(0);
         m.SetConnectionAddress("224.2.1.1", 9);
         m.RemoveConnection();
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"c= network type 7: failure",
       [](ISdpMediaInfoEncoder& m) {
         // Unlike type 1, which only suppresses the line, an unknown network type makes the whole
         // Encode fail.
         m.SetConnectionNetType(7);
         m.SetConnectionAddrType(0);
         m.SetConnectionAddress("224.2.1.1", 9);
         Rtpmap(m, "96 H264/90000");
       },
       ""},
      {"c= address type unset: failure",
       [](ISdpMediaInfoEncoder& m) {
         // With network type 0 the line is due, but there is no address type to write in it, so
         // this fails where the address-only case above succeeds.
         m.SetConnectionNetType(0);
         m.SetConnectionAddress("224.2.1.1", 9);
         Rtpmap(m, "96 H264/90000");
       },
       ""},
      {"b= add, set, remove",
       [](ISdpMediaInfoEncoder& m) {
         m.SetBandwidthValue(64); // a new field of type 0: not written yet
         // The same pair is added twice on purpose: RemoveBandwidth takes out one match for each
         // call, so one b=AS:512 is left.
         m.AddBandwidth("AS", "512", 2, 3);
         m.AddBandwidth("AS", "512", 2, 3);
         m.AddBandwidth("X-YZ", "1", 4, 1);
         m.AddBandwidth("X-NO", "2", -1, 1); // no name: not written
         m.AddBandwidth(nullptr, "3", 2, 1);
         m.RemoveBandwidth("AS", "512");
         // The letter case differs from X-YZ, so nothing matches and that line stays. The call
         // with a null name below removes nothing either.
         m.RemoveBandwidth("X-yz", nullptr); // names byte for byte
         m.RemoveBandwidth(nullptr, nullptr);
         Rtpmap(m, "96 H264/90000");
       },
       "m=control 0 RTP/AVP 96\r\nb=AS:512\r\nb=X-YZ:1\r\n" + std::string(kH264)},
      {"b= the first field typed, then removed",
       [](ISdpMediaInfoEncoder& m) {
         // The first field can be filled in two steps, type then value. It becomes RR:8 and is the
         // one RemoveFirstBandwidth takes out later, so RS:9 moves to the front.
         m.SetBandwidthType("RR", 2);
         m.SetBandwidthValue(8);
         m.AddBandwidth("RS", "9", 2, 1);
         // A null type and a negative length are refused and do not touch the first field.
         m.SetBandwidthType(nullptr, 2);
         m.SetBandwidthType("CT", -1);
         m.RemoveFirstBandwidth();
         m.AddBandwidth("CT", "7", 2, 1);
         // A removal with a value needs both name and value to match: the field is CT:7, so asking
         // for 8 keeps it.
         m.RemoveBandwidth("CT", "8");
         Rtpmap(m, "96 H264/90000");
       },
       "m=control 0 RTP/AVP 96\r\nb=RS:9\r\nb=CT:7\r\n" + std::string(kH264)},
      {"k= methods, empty data, removal",
       [](ISdpMediaInfoEncoder& m) {
         m.SetKeyData(nullptr, 3); // creates nothing
         m.SetKeyData("x", -1);
         // Empty data with length 0 is valid, unlike the two calls above, and creates the key. No
         // method was set, so it is written as clear, with the colon kept: "k=clear:".
         m.SetKeyData("", 0);
         Rtpmap(m, "96 H264/90000");
       },
       "m=control 0 RTP/AVP 96\r\nk=clear:\r\n" + std::string(kH264)},
      {"k= removed",
       [](ISdpMediaInfoEncoder& m) {
         m.SetKeyMethod(2);
         m.SetKeyData("http://k/", 9);
         // The second removal finds no key and does nothing. Setting only a method afterwards does
         // not bring a k= line back, because there is no key data.
         m.RemoveKey();
         m.RemoveKey();
         m.SetKeyMethod(3);
         Rtpmap(m, "96 H264/90000");
       },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"i= empty, refused texts change nothing",
       [](ISdpMediaInfoEncoder& m) {
         // The null text and the negative length leave Cam in place, but the empty text of length
         // 0 is accepted and replaces it. The line is then written as a bare "i=" and is not
         // dropped.
         m.SetInformation("Cam", 3);
         m.SetInformation(nullptr, 3);
         m.SetInformation("x", -1);
         m.SetInformation("", 0);
         Rtpmap(m, "96 H264/90000");
       },
       "m=control 0 RTP/AVP 96\r\ni=\r\n" + std::string(kH264)},
  };
  ExpectSections(cases, sizeof(cases) / sizeof(cases[0]));
}

// An attribute lives in two places: the pair, which becomes an a= line, and for rtpmap names an
// entry, which feeds the m= line. These cases show which calls touch which of the two.
TEST(EncoderMediaText, AttributesAndRtpmapEntries) {
  const SectionCase cases[] = {
      {"rtpmap names compared without case, and over shorter names",
       [](ISdpMediaInfoEncoder& m) {
         m.AddAttribute("RTPMAP", "96 H264/90000", 6, 13);
         // The name is compared only over its own length, here 3 bytes, so "rtp" counts as rtpmap
         // and adds payload type 97. The a= line still shows the name as it was given.
         m.AddAttribute("rtp", "97 H265/90000", 3, 13);
         m.AddAttribute("fmtp", "98 X/1", 4, 6); // no entry
       },
       "m=control 0 RTP/AVP 96 97\r\na=RTPMAP:96 H264/90000\r\na=rtp:97 H265/90000\r\na=fmtp:98 "
       "X/1\r\n"},
      {"always appended: a value named like a pair replaces nothing, entries follow the calls",
       [](ISdpMediaInfoEncoder& m) {
         // AddAttribute never looks for an earlier pair to overwrite. The value sendrecv below
         // does not replace this name, and the value rtpmap under the name c makes no entry, so
         // the formats are just 96 and 97.
         m.AddAttribute("SENDRECV", nullptr, 8, 0);
         m.AddAttribute("rtpmap", "96 H264/90000", 6, 13);
         m.AddAttribute("x-a", "sendrecv", 3, 8);
         m.AddAttribute("c", "rtpmap", 1, 6);
         m.AddAttribute("rtpmap", "97 H265/90000", 6, 13);
       },
       "m=control 0 RTP/AVP 96 97\r\na=SENDRECV\r\na=rtpmap:96 H264/90000\r\na=x-a:sendrecv\r\n"
       "a=c:rtpmap\r\na=rtpmap:97 H265/90000\r\n"},
      {"an rtpmap pair without value makes no entry",
       [](ISdpMediaInfoEncoder& m) { m.AddAttribute("rtpmap", nullptr, 6, 0); }, ""},
      {"the entry is made from valueLength bytes only",
       [](ISdpMediaInfoEncoder& m) { m.AddAttribute("rtpmap", "96 H264/9000012", 6, 13); },
       std::string("m=control 0 RTP/AVP 96\r\n") + kH264},
      {"refused names change nothing",
       [](ISdpMediaInfoEncoder& m) {
         // A null name or a name length of zero or less drops the call as a whole: no a= line and
         // no entry, so 96 does not show up in the m= line either.
         m.AddAttribute(nullptr, "96 H264/90000", 6, 13);
         m.AddAttribute("rtpmap", "96 H264/90000", 0, 13);
         m.AddAttribute("rtpmap", "96 H264/90000", -1, 13);
         Rtpmap(m, "97 H265/90000");
       },
       "m=control 0 RTP/AVP 97\r\na=rtpmap:97 H265/90000\r\n"},
      {"removing the pairs keeps the entries",
       [](ISdpMediaInfoEncoder& m) {
         Rtpmap(m, "96 H264/90000");
         m.AddAttribute("recvonly", nullptr, 8, 0);
         // Names are matched without case here too, so the rtpmap line goes. The entry made from
         // it stays, and the m= line still lists 96. Removing an absent or a null name changes
         // nothing.
         m.RemoveAttribute("RTPMAP", 6);
         m.RemoveAttribute("absent", 6);
         m.RemoveAttribute(nullptr, 0);
       },
       "m=control 0 RTP/AVP 96\r\na=recvonly\r\n"},
      {"removing the last pair removes the field",
       [](ISdpMediaInfoEncoder& m) {
         // Once its only pair is removed, the attribute field is gone and leaves no empty a= line.
         // A later AddAttribute starts a new one.
         Rtpmap(m, "96 H264/90000");
         m.RemoveAttribute("rtpmap", 6);
         m.AddAttribute("sendonly", nullptr, 8, 0);
       },
       "m=control 0 RTP/AVP 96\r\na=sendonly\r\n"},
  };
  ExpectSections(cases, sizeof(cases) / sizeof(cases[0]));
}

// The decoder interface from GetMediaInfo is fetched once, before the changes, and must show each
// of them directly, without an Encode in between.
TEST(EncoderMedia, QueriesSeeTheChanges) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpMediaInfoEncoder* m = e->AddMedia();
  ASSERT_NE(nullptr, m);
  ISdpMediaInfo* info = m->GetMediaInfo();
  // Type 4 is what the m= line writes as control, the default. 65535 is the value of a code that
  // is not set.
  EXPECT_EQ(4, info->GetMediaType());
  EXPECT_EQ(65535, info->GetLowerTransport());
  // The length 13 ends the value after "96 H264/90000", so the last two digits are not read: the
  // clock rate is 90000, not 9000012, and the stored text is cut at the same place.
  m->AddAttribute("rtpmap", "96 H264/9000012", 6, 13);
  ASSERT_NE(nullptr, info->GetRtpMap(0));
  EXPECT_EQ(90000, info->GetRtpMap(0)->GetClockRate());
  EXPECT_STREQ("96 H264/90000", info->GetRtpMapText());
  // A protocol text resets the numeric codes: transport and profile read 65535 afterwards, even
  // for a text like RTP/SAVP.
  m->SetProtocolText("RTP/SAVP", 8);
  EXPECT_STREQ("RTP/SAVP", info->GetProtocolText());
  EXPECT_EQ(65535, info->GetTransport());
  EXPECT_EQ(65535, info->GetProfile());
  EXPECT_EQ(65535, info->GetLowerTransport());
  // The address alone creates the connection, and its network type then reads 1, the value for
  // which no c= line is written.
  m->SetConnectionAddress("192.0.2.5", 9);
  EXPECT_EQ(1, info->GetConnectionNetType());
  EXPECT_STREQ("192.0.2.5", info->GetConnectionAddress());
}

// Sections are written in the order of the AddMedia calls. They are removed by the pointer
// GetMediaInfo returns, not by the encoder interface.
TEST(EncoderMedia, SectionsInOrderAndRemoval) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.1", 9);
  ISdpMediaInfoEncoder* first = e->AddMedia();
  ISdpMediaInfoEncoder* second = e->AddMedia();
  ASSERT_TRUE(first && second);
  first->SetMediaType(0);
  Rtpmap(*first, "0 PCMU/8000");
  second->SetMediaType(1);
  Rtpmap(*second, "96 H264/90000");
  EXPECT_EQ(pxtest::WithOrigin(*e, std::string(pxtest::kOriginOnly) +
                                       "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
                                       "m=video 0 RTP/AVP 96\r\n" +
                                       kH264),
            pxtest::EncodeText(*e));

  // Neither null nor a pointer that belongs to no section removes anything, so both sections are
  // still counted below.
  e->RemoveMedia(nullptr);
  int foreign = 0;
  e->RemoveMedia(reinterpret_cast<ISdpMediaInfo*>(&foreign)); // compared, never used
  EXPECT_EQ(2u, e->Encode()->GetMediaCount());
  e->RemoveMedia(first->GetMediaInfo());
  EXPECT_EQ(
      pxtest::WithOrigin(*e, std::string(pxtest::kOriginOnly) + "m=video 0 RTP/AVP 96\r\n" + kH264),
      pxtest::EncodeText(*e));
  // The second section's interface is still valid after the first was removed; removing one
  // section does not move the others.
  e->RemoveMedia(second->GetMediaInfo());
  // With no section left the description still encodes, as session lines only.
  EXPECT_EQ(pxtest::WithOrigin(*e, pxtest::kOriginOnly), pxtest::EncodeText(*e));
}

} // namespace

namespace {

// A built section answers with its position until a control attribute names
// another track, as a parsed section does.
TEST(EncoderMedia, BuiltSectionsAnswerTheirPositionAsTrackId) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.1", 9);
  ISdpMediaInfoEncoder* first = e->AddMedia();
  ISdpMediaInfoEncoder* second = e->AddMedia();
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  Rtpmap(*first, "96 H264/90000");
  Rtpmap(*second, "0 PCMU/8000");
  // Without a control attribute the track id is the zero-based position of the section.
  EXPECT_EQ(0, first->GetMediaInfo()->GetTrackId());
  EXPECT_EQ(1, second->GetMediaInfo()->GetTrackId());
  // The control value names track 7, which takes the place of position 1. The section is found
  // under 7 from now on and no longer under 1; the first section keeps answering to 0.
  second->AddAttribute("control", "trackID=7", 7, 9);
  Plexwood::NetworkStreaming::ISdpDecoder* d = e->Encode();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(first->GetMediaInfo(), d->FindMediaByTrackId(0));
  EXPECT_EQ(second->GetMediaInfo(), d->FindMediaByTrackId(7));
  EXPECT_EQ(nullptr, d->FindMediaByTrackId(1));
}

} // namespace

namespace {

// The text an encoder writes for a description parsed on it, from its first
// m= line on (the session lines have rules of their own).
std::string RewrittenSections(const std::string& text) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.9", 9);
  // Encode returns the decoder interface of the encoder's own description, so a Parse on it loads
  // the text into the encoder, ready to be written again.
  Plexwood::NetworkStreaming::ISdpDecoder* d = e->Encode();
  // A marker is returned instead of failing here, so that the comparison in the caller reports it
  // together with the name of the case.
  if (!d || !d->Parse(text.data(), static_cast<uint32_t>(text.size()))) return "<no parse>";
  const std::string written = pxtest::EncodeText(*e);
  // The search includes the CRLF so that only an m= at the start of a line matches, and the + 2
  // then skips it. Without any section the text comes back whole, which also lets the "<no text>"
  // of a failed encode reach the caller.
  const size_t m = written.find("\r\nm=");
  return m == std::string::npos ? written : written.substr(m + 2);
}

// The session lines put before each case. They hold no attributes, so whatever a case expects
// comes from its own sections.
const char* const kSessionHead = "v=0\r\no=- 1 2 IN IP4 192.0.2.1\r\ns=-\r\nt=0 0\r\n";

// One row of a read-and-write-back table. Both texts begin at the first m= line; they are equal
// where the input must survive unchanged.
struct RewriteCase {
  const char* what;
  std::string sections; // read after kSessionHead
  std::string written;  // the sections written back
};

// Each row is parsed on a new encoder, and EXPECT lets the rows after a failed one run.
void ExpectRewrites(const RewriteCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(cases[i].written, RewrittenSections(kSessionHead + cases[i].sections));
  }
}

// A field read from one fmtp line is written as that line: the format, a
// blank, and the parameters joined by ';'.
TEST(EncoderMediaText, FmtpLinesAreWrittenWhole) {
  // Put before the input and the expected text of each row, so the rows differ only in the
  // attribute lines under test.
  const std::string m = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
  // Four rows come back changed: the blank after ';' is dropped, "a=fmtp:;x=1" becomes "a=fmtp:
  // x=1", "a==c" becomes "a=:c" and "a=x=" becomes "a=x:". The others must return byte for byte,
  // including quotes, bare names and empty values.
  const RewriteCase cases[] = {
      {"H.264 parameters",
       m + "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAH5WoFAFuQA==,aM48gA==;"
           "profile-level-id=42001f\r\n",
       m + "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAH5WoFAFuQA==,aM48gA==;"
           "profile-level-id=42001f\r\n"},
      {"a parameter without value", m + "a=fmtp:101 0-15\r\n", m + "a=fmtp:101 0-15\r\n"},
      {"parameters without value among others, blanks after ';' dropped",
       m + "a=fmtp:111 minptime=10; useinbandfec=1;dtx\r\n",
       m + "a=fmtp:111 minptime=10;useinbandfec=1;dtx\r\n"},
      {"dtx before stereo", m + "a=fmtp:111 dtx;stereo=1\r\n", m + "a=fmtp:111 dtx;stereo=1\r\n"},
      {"a quoted parameter last", m + "a=fmtp:96 x=1;y:\"q r\"\r\n",
       m + "a=fmtp:96 x=1;y:\"q r\"\r\n"},
      {"a value that opens with a quote, not last", m + "a=fmtp:96 x=\"q;y=2\r\n",
       m + "a=fmtp:96 x=\"q;y=2\r\n"},
      {"a format without value", m + "a=fmtp:;x=1\r\n", m + "a=fmtp: x=1\r\n"},
      {"the format alone", m + "a=fmtp:96\r\n", m + "a=fmtp:96\r\n"},
      {"pairs without a name come back, and a bare a= line",
       m + "a==c\r\na=:v\r\na= \r\na=\r\na=recvonly\r\n",
       m + "a=:c\r\na=:v\r\na= \r\na=\r\na=recvonly\r\n"},
      {"an fmtp line with a format and a parameter without names", m + "a=fmtp: =Pe\r\n",
       m + "a=fmtp: =Pe\r\n"},
      {"a blank after the format's colon", m + "a=fmtp: 96 stereo=1\r\n",
       m + "a=fmtp: 96 stereo=1\r\n"},
      {"a parameter that opens with a quote after a format without value", m + "a=fmtp:;\"x=1\r\n",
       m + "a=fmtp:;\"x=1\r\n"},
      {"an odd quote is part of the value", m + "a=title:\"Camera 1\r\na=label:\"x\" y\r\n",
       m + "a=title:\"Camera 1\r\na=label:\"x\" y\r\n"},
      {"empty values keep their separator",
       m + "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=\r\na=label:\r\na=x=\r\na=:\r\n",
       m + "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=\r\na=label:\r\na=x:\r\na=:\r\n"},
      {"an empty value among parameters", m + "a=fmtp:96 x=;y=2\r\n", m + "a=fmtp:96 x=;y=2\r\n"},
      {"fmtp lines between other lines",
       m + "a=recvonly\r\na=fmtp:96 a=1;b=2\r\na=fmtp:97 c=3\r\na=control:trackID=1\r\n",
       m + "a=recvonly\r\na=fmtp:96 a=1;b=2\r\na=fmtp:97 c=3\r\na=control:trackID=1\r\n"},
  };
  ExpectRewrites(cases, sizeof(cases) / sizeof(cases[0]));

  // At session level the format's value runs to the first ';'.
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  e->SetOriginAddress("192.0.2.9", 9);
  // The same rules at session level: the blank before b=2 goes, the empty value of c keeps its
  // '=', and the bare a= line survives between its neighbours.
  const std::string text =
      std::string(kSessionHead) + "a=fmtp:96 a=1;dtx; b=2;c=\r\na=\r\na=tool:x\r\n" + m;
  ASSERT_TRUE(e->Encode()->Parse(text.data(), static_cast<uint32_t>(text.size())));
  const std::string written = pxtest::EncodeText(*e);
  // The pattern opens with CRLF and closes with the start of the m= line, which proves that these
  // lines are consecutive and the last ones before the first section.
  EXPECT_NE(std::string::npos, written.find("\r\na=fmtp:96 a=1;dtx;b=2;c=\r\na=\r\na=tool:x\r\nm="))
      << written;

  // Attributes added through the encoder stay one line per pair, after the
  // parsed lines, and the parsed fmtp line stays whole.
  e->AddAttribute("recvonly", nullptr, 8, 0);
  // The new recvonly line has to appear after a=tool:x and still before the m= line, as its own
  // line and not joined to the fmtp parameters.
  const std::string added = pxtest::EncodeText(*e);
  EXPECT_NE(std::string::npos,
            added.find("\r\na=fmtp:96 a=1;dtx;b=2;c=\r\na=\r\na=tool:x\r\na=recvonly\r\nm="))
      << added;
}

// A parsed section writes its own m= line back: its protocol token and its
// formats as read (numbers or not, in the offerer's order, with or without
// rtpmap lines), and its lines in the order m, i, c, b, k, a.
TEST(EncoderMediaText, ParsedSectionsKeepTheirMediaLine) {
  // Tokens are kept as read and not passed through the code tables: metadata is not turned into
  // data, and rtp/avp keeps its letter case. Rows with differing texts show what is normalized:
  // blanks between formats, a missing format list, and the line order.
  const RewriteCase cases[] = {
      {"static payload types without rtpmap, in order",
       "m=audio 5004 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\n",
       "m=audio 5004 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\n"},
      {"only static payload types", "m=audio 5004 RTP/AVP 8 0\r\n", "m=audio 5004 RTP/AVP 8 0\r\n"},
      {"a data channel", "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=sctp-port:5000\r\n",
       "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=sctp-port:5000\r\n"},
      {"T.38 fax", "m=image 5000 udptl t38\r\na=T38FaxVersion:0\r\n",
       "m=image 5000 udptl t38\r\na=T38FaxVersion:0\r\n"},
      {"a wildcard format", "m=video 0 RTP/AVP *\r\n", "m=video 0 RTP/AVP *\r\n"},
      {"a media token of no known type", "m=metadata 0 RTP/AVP 98\r\n",
       "m=metadata 0 RTP/AVP 98\r\n"},
      {"real-time text", "m=text 9 RTP/AVP 98\r\na=rtpmap:98 t140/1000\r\n",
       "m=text 9 RTP/AVP 98\r\na=rtpmap:98 t140/1000\r\n"},
      {"a media token known by its start, and a format with slashes",
       "m=application/TP-LINK 0 RTP/AVP smart/1/90000\r\n",
       "m=application/TP-LINK 0 RTP/AVP smart/1/90000\r\n"},
      {"a secure WebRTC offer",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\na=rtpmap:111 opus/48000/2\r\n",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\na=rtpmap:111 opus/48000/2\r\n"},
      {"RTP/SAVPF", "m=video 9 RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\n",
       "m=video 9 RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\n"},
      {"RTP/AVPF", "m=video 9 RTP/AVPF 96\r\n", "m=video 9 RTP/AVPF 96\r\n"},
      {"RTP/AVP/TCP keeps its lower transport", "m=video 0 RTP/AVP/TCP 96\r\n",
       "m=video 0 RTP/AVP/TCP 96\r\n"},
      {"letter case of the protocol", "m=audio 0 rtp/avp 0\r\n", "m=audio 0 rtp/avp 0\r\n"},
      {"port count", "m=video 49170/2 RTP/AVP 31\r\n", "m=video 49170/2 RTP/AVP 31\r\n"},
      {"blanks between formats become one", "m=audio 9 RTP/AVP 0\t 8 \r\n",
       "m=audio 9 RTP/AVP 0 8\r\n"},
      {"without formats: the rtpmap payload types", "m=audio 9 RTP/AVP\r\na=rtpmap:0 PCMU/8000\r\n",
       "m=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"},
      {"c= before b=, whatever the order read",
       "m=video 0 RTP/AVP 96\r\ni=cam\r\nb=AS:512\r\nk=clear:x\r\nc=IN IP4 "
       "224.2.1.1/127\r\na=recvonly\r\n",
       "m=video 0 RTP/AVP 96\r\ni=cam\r\nc=IN IP4 224.2.1.1/127\r\nb=AS:512\r\nk=clear:x\r\n"
       "a=recvonly\r\n"},
      {"two sections",
       "m=audio 0 RTP/AVP 0\r\nb=AS:64\r\nc=IN IP4 192.0.2.2\r\nm=application 9 "
       "TCP/DTLS/SCTP webrtc-datachannel\r\n",
       "m=audio 0 RTP/AVP 0\r\nc=IN IP4 192.0.2.2\r\nb=AS:64\r\nm=application 9 "
       "TCP/DTLS/SCTP webrtc-datachannel\r\n"},
  };
  ExpectRewrites(cases, sizeof(cases) / sizeof(cases[0]));
  // With neither formats nor an rtpmap line to take them from, the text parses but cannot be
  // encoded, just as for a section built by hand.
  EXPECT_EQ("<no text>", RewrittenSections(std::string(kSessionHead) + "m=audio 9 RTP/AVP\r\n"))
      << "a section without any format cannot be written";
}

// A parsed section edited through its encoder interface: its m= line stays
// as read but for what was set; a protocol code set writes the protocol from
// the codes, and its format list is the section's own to change.
TEST(EncoderMediaText, EditingAParsedSectionsMediaLine) {
  // Lists formats 0 and 8 but has an rtpmap for 0 only. That tells the list as read from the one
  // derived: after RemoveFormats only 0 is left, and an rtpmap added for 8 does not list it twice.
  const std::string read =
      "m=audio 5004 RTP/SAVPF 0 8\r\na=rtpmap:0 PCMU/8000\r\na=fmtp:0 a=1;b\r\n";
  // The a= lines of the text above. They come back in each row, since edits to the m= line must
  // not touch them and added attributes follow them.
  const std::string attributes = "a=rtpmap:0 PCMU/8000\r\na=fmtp:0 a=1;b\r\n";
  // Setting one code replaces the protocol read: profile 0 turns RTP/SAVPF into RTP/AVP, and
  // transport 1 gives plain UDP, which shows no profile. The lower transport is the exception, as
  // it is never written and leaves the text alone.
  const struct {
    const char* what;
    std::function<void(ISdpMediaInfoEncoder&)> edit;
    std::string written;
  } cases[] = {
      {"a port", [](ISdpMediaInfoEncoder& m) { m.SetPort(6000); },
       "m=audio 6000 RTP/SAVPF 0 8\r\n" + attributes},
      {"a profile", [](ISdpMediaInfoEncoder& m) { m.SetProfile(0); },
       "m=audio 5004 RTP/AVP 0 8\r\n" + attributes},
      {"a transport", [](ISdpMediaInfoEncoder& m) { m.SetTransport(1); },
       "m=audio 5004 UDP 0 8\r\n" + attributes},
      {"a lower transport (which is not written) keeps the protocol as read",
       [](ISdpMediaInfoEncoder& m) { m.SetLowerTransport(0); },
       "m=audio 5004 RTP/SAVPF 0 8\r\n" + attributes},
      {"a protocol text",
       [](ISdpMediaInfoEncoder& m) { m.SetProtocolText("UDP/TLS/RTP/SAVPF", 17); },
       "m=audio 5004 UDP/TLS/RTP/SAVPF 0 8\r\n" + attributes},
      {"a format more", [](ISdpMediaInfoEncoder& m) { EXPECT_EQ(0, m.AddFormat("101", 3)); },
       "m=audio 5004 RTP/SAVPF 0 8 101\r\n" + attributes},
      {"other formats",
       [](ISdpMediaInfoEncoder& m) {
         // The list is cleared first because AddFormat only appends; this is how the order 0 8 is
         // turned into 8 0.
         m.RemoveFormats();
         EXPECT_EQ(0, m.AddFormat("8", 1));
         EXPECT_EQ(0, m.AddFormat("0", 1));
       },
       "m=audio 5004 RTP/SAVPF 8 0\r\n" + attributes},
      {"no formats: the rtpmap payload types", [](ISdpMediaInfoEncoder& m) { m.RemoveFormats(); },
       "m=audio 5004 RTP/SAVPF 0\r\n" + attributes},
      {"a media type", [](ISdpMediaInfoEncoder& m) { m.SetMediaType(1); },
       "m=video 5004 RTP/SAVPF 0 8\r\n" + attributes},
      {"an rtpmap attribute added: its payload type is listed",
       [](ISdpMediaInfoEncoder& m) { m.AddAttribute("rtpmap", "101 telephone-event/8000", 6, 24); },
       "m=audio 5004 RTP/SAVPF 0 8 101\r\n" + attributes + "a=rtpmap:101 telephone-event/8000\r\n"},
      {"an rtpmap attribute of a listed payload type",
       [](ISdpMediaInfoEncoder& m) { m.AddAttribute("rtpmap", "8 PCMA/8000", 6, 11); },
       "m=audio 5004 RTP/SAVPF 0 8\r\n" + attributes + "a=rtpmap:8 PCMA/8000\r\n"},
      {"an fmtp attribute added",
       [](ISdpMediaInfoEncoder& m) { m.AddAttribute("fmtp", "8 x=1;y", 4, 7); },
       "m=audio 5004 RTP/SAVPF 0 8\r\n" + attributes + "a=fmtp:8 x=1;y\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    e->SetOriginAddress("192.0.2.9", 9);
    // Parsed anew for each row, so one edit is measured against the untouched section.
    const std::string text = kSessionHead + read;
    ASSERT_TRUE(e->Encode()->Parse(text.data(), static_cast<uint32_t>(text.size())));
    // Gives the encoder interface of a section that came from Parse and not from AddMedia; index 0
    // is the only section in the text.
    ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(0);
    ASSERT_NE(nullptr, m);
    c.edit(*m);
    const std::string written = pxtest::EncodeText(*e);
    // The text is cut at the first m= line as in RewrittenSections, which cannot be used here
    // because the edit has to happen between parsing and writing.
    const size_t at = written.find("\r\nm=");
    EXPECT_EQ(c.written, at == std::string::npos ? written : written.substr(at + 2));
  }
}

} // namespace
