// Editing a parsed description: the sections of a text parsed on an encoder
// are reached through GetMediaEncoderAt and change like built ones, and
// whatever a change leaves a parsed section owning goes with it (the host's
// blocks balance, with every allocation refused in turn, whether the text is
// encoded after the change or the encoder is released as it stands).
#include "api/decoder_test_util.h"
#include "api/encoder_test_util.h"
#include "support/alloc_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaInfoEncoder;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

// A camera's answer: the first section has a c=, b=, k= and i= line, the
// second none of them (so that, parsed, it owns nothing outside the
// document's arena) and static payload types without rtpmap lines, the third
// is parsed with a key. Both fmtp lines must come back whole.
constexpr const char* kAnswer = "v=0\r\n"
                                "o=- 2252542845 2252542845 IN IP4 192.0.2.3\r\n"
                                "s=Media Server\r\n"
                                "c=IN IP4 0.0.0.0\r\n"
                                "t=0 0\r\n"
                                "a=control:*\r\n"
                                "m=video 0 RTP/AVP 96\r\n"
                                "i=Main stream\r\n"
                                "c=IN IP4 0.0.0.0\r\n"
                                "b=AS:4096\r\n"
                                "k=clear:secret\r\n"
                                "a=control:trackID=0\r\n"
                                "a=rtpmap:96 H264/90000\r\n"
                                "a=fmtp:96 packetization-mode=1;profile-level-id=42001F\r\n"
                                "a=recvonly\r\n"
                                "m=audio 0 RTP/AVP 0 8 97\r\n"
                                "a=control:trackID=1\r\n"
                                "a=rtpmap:97 MPEG4-GENERIC/48000/2\r\n"
                                "a=fmtp:97 streamtype=5;mode=AAC-hbr;config=1190\r\n"
                                "a=recvonly\r\n"
                                "m=application 0 RTP/SAVP 107\r\n"
                                "k=prompt\r\n"
                                "a=rtpmap:107 vnd.onvif.metadata/90000\r\n";

// The decoder side of e, holding kAnswer (or text); null when a step fails.
ISdpDecoder* ParseOn(ISdpEncoder& e, const std::string& text = kAnswer) {
  e.SetOriginAddress("192.0.2.1", 9);
  ISdpDecoder* d = e.Encode();
  if (!d || !pxtest::ParseText(*d, text)) return nullptr;
  return d;
}

void Attribute(ISdpMediaInfoEncoder& m, const char* name, const char* value) {
  m.AddAttribute(name, value, static_cast<int32_t>(std::strlen(name)),
                 value ? static_cast<int32_t>(std::strlen(value)) : 0);
}

// The value of the first a= pair named name (whole name, case counts) of a
// section; "<none>" when there is none, "<no value>" for a flag.
std::string PairValue(ISdpMediaInfo& m, const std::string& name) {
  for (uint32_t f = 0; m.GetAttributePairCount(f) >= 0; ++f) {
    for (uint32_t p = 0; p < static_cast<uint32_t>(m.GetAttributePairCount(f)); ++p) {
      const char* n = nullptr;
      const char* v = nullptr;
      if (m.GetAttributePair(f, p, &n, &v) == 0 && name == n) return v ? v : "<no value>";
    }
  }
  return "<none>";
}

std::string Text(const char* s) { return s ? s : "<null>"; }

// The m= line's formats as read, separated by blanks.
std::string Formats(ISdpMediaInfo& m) {
  std::string out;
  for (uint32_t i = 0; i < m.GetFormatCount(); ++i)
    out += (i ? " " : "") + Text(m.GetFormatText(i));
  return out;
}

TEST(EncoderEdit, EverySectionHasItsEncoder) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  // Before the parse: the built section is reached the same way.
  ISdpMediaInfoEncoder* built = e->AddMedia();
  ASSERT_NE(nullptr, built);
  Attribute(*built, "rtpmap", "0 PCMU/8000");
  EXPECT_EQ(built, e->GetMediaEncoderAt(0));
  EXPECT_EQ(nullptr, e->GetMediaEncoderAt(1));

  ISdpDecoder* d = ParseOn(*e);
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(3u, d->GetMediaCount());
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(i);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(d->GetMediaAt(i), m->GetMediaInfo());
  }
  EXPECT_EQ(nullptr, e->GetMediaEncoderAt(3));
  EXPECT_EQ(nullptr, e->GetMediaEncoderAt(UINT32_MAX));

  // Asking does not renew the session version; a section change does not
  // either.
  e->SetOriginSessionVersion(7);
  e->GetMediaEncoderAt(0)->SetPort(5004);
  EXPECT_EQ(7, d->GetOriginSessionVersion());

  // A section added to the parsed description comes after the parsed ones,
  // and removing a parsed section moves the later ones up.
  ISdpMediaInfoEncoder* added = e->AddMedia();
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(added, e->GetMediaEncoderAt(3));
  ISdpMediaInfoEncoder* audio = e->GetMediaEncoderAt(1);
  e->RemoveMedia(e->GetMediaEncoderAt(0)->GetMediaInfo());
  EXPECT_EQ(audio, e->GetMediaEncoderAt(0));
  EXPECT_EQ(added, e->GetMediaEncoderAt(2));

  // No document after a failed parse: nothing to hand out.
  EXPECT_FALSE(pxtest::ParseText(*d, "x=1\r\n"));
  EXPECT_EQ(nullptr, e->GetMediaEncoderAt(0));
}

// A gateway's edits: the ports and the connection, on every section.
TEST(EncoderEdit, PortsAndConnectionOfAParsedAnswer) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpDecoder* d = ParseOn(*e);
  ASSERT_NE(nullptr, d);
  e->SetConnectionAddress("198.51.100.7", 12);
  for (uint32_t i = 0; ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(i); ++i) {
    m->SetPort(static_cast<int32_t>(40000 + 2 * i));
    m->SetConnectionNetType(0);
    m->SetConnectionAddrType(0);
    m->SetConnectionAddress("198.51.100.7", 12);
  }
  const std::string text = pxtest::EncodeText(*e);
  pxtest::DecoderPtr back = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*back, text)) << text;
  EXPECT_STREQ("198.51.100.7", back->GetConnectionAddress());
  ASSERT_EQ(3u, back->GetMediaCount());
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ISdpMediaInfo* m = back->GetMediaAt(i);
    EXPECT_EQ(static_cast<int32_t>(40000 + 2 * i), m->GetPort());
    EXPECT_STREQ("198.51.100.7", m->GetConnectionAddress());
    // The rest of the section is as parsed.
    EXPECT_EQ(d->GetMediaAt(i)->GetMediaType(), m->GetMediaType());
    EXPECT_STREQ(d->GetMediaAt(i)->GetRtpMapText(), m->GetRtpMapText());
    EXPECT_EQ(PairValue(*d->GetMediaAt(i), "control"), PairValue(*m, "control"));
  }
  EXPECT_NE(std::string::npos, text.find("m=video 40000 RTP/AVP 96\r\n"));
  EXPECT_NE(std::string::npos, text.find("m=audio 40002 RTP/AVP 0 8 97\r\n"));
  EXPECT_NE(std::string::npos, text.find("m=application 40004 RTP/SAVP 107\r\n"));
  EXPECT_NE(std::string::npos,
            text.find("\r\na=fmtp:97 streamtype=5;mode=AAC-hbr;config=1190\r\n"));
}

// Every ISdpMediaInfoEncoder operation on a parsed section: each row's edit
// on the section at index, then what the written text reads back as.
struct EditCase {
  const char* name;
  uint32_t index;
  std::function<void(ISdpMediaInfoEncoder&)> edit;
  std::function<void(ISdpMediaInfo&)> check;
};

const EditCase kEdits[] = {
    {"SetInformation replaces a parsed i=", 0,
     [](ISdpMediaInfoEncoder& m) { m.SetInformation("Side stream", 11); },
     [](ISdpMediaInfo& m) { EXPECT_STREQ("Side stream", m.GetInformation()); }},
    {"SetInformation gives a section its first i=", 1,
     [](ISdpMediaInfoEncoder& m) { m.SetInformation("Mic", 3); },
     [](ISdpMediaInfo& m) { EXPECT_STREQ("Mic", m.GetInformation()); }},
    {"SetMediaType keeps the protocol as read", 2,
     [](ISdpMediaInfoEncoder& m) { m.SetMediaType(0); },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ(0, m.GetMediaType());
       EXPECT_STREQ("RTP/SAVP", m.GetProtocolText());
     }},
    {"SetProtocolText", 1, [](ISdpMediaInfoEncoder& m) { m.SetProtocolText("RTP/SAVP", 8); },
     [](ISdpMediaInfo& m) { EXPECT_STREQ("RTP/SAVP", m.GetProtocolText()); }},
    {"SetProtocolText twice", 0,
     [](ISdpMediaInfoEncoder& m) {
       m.SetProtocolText("RTP/SAVP", 8);
       m.SetProtocolText("RTP/SAVPF", 9);
     },
     [](ISdpMediaInfo& m) { EXPECT_STREQ("RTP/SAVPF", m.GetProtocolText()); }},
    {"SetTransport, SetProfile, SetLowerTransport", 1,
     [](ISdpMediaInfoEncoder& m) {
       m.SetTransport(0);
       m.SetProfile(0);
       m.SetLowerTransport(1);
     },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ(0, m.GetTransport());
       EXPECT_EQ(0, m.GetProfile());
     }},
    {"SetPort and SetNumPorts", 1,
     [](ISdpMediaInfoEncoder& m) {
       m.SetPort(5004);
       m.SetNumPorts(2);
     },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ(5004, m.GetPort());
       EXPECT_EQ(2, m.GetNumPorts());
     }},
    {"Reserved", 0, [](ISdpMediaInfoEncoder& m) { m.Reserved(); },
     [](ISdpMediaInfo& m) { EXPECT_STREQ("Main stream", m.GetInformation()); }},
    {"SetKeyData replaces a parsed k=", 0,
     [](ISdpMediaInfoEncoder& m) {
       m.SetKeyMethod(1);
       m.SetKeyData("c2VjcmV0", 8);
     },
     [](ISdpMediaInfo& m) {
       const char* data = nullptr;
       int32_t method = -1;
       ASSERT_EQ(0, m.GetKey(&data, &method));
       EXPECT_STREQ("c2VjcmV0", data);
       EXPECT_EQ(1, method);
     }},
    {"SetKeyData gives a section its first k=", 1,
     [](ISdpMediaInfoEncoder& m) { m.SetKeyData("secret", 6); },
     [](ISdpMediaInfo& m) {
       const char* data = nullptr;
       int32_t method = -1;
       ASSERT_EQ(0, m.GetKey(&data, &method));
       EXPECT_STREQ("secret", data);
     }},
    {"RemoveKey of a parsed k=", 2, [](ISdpMediaInfoEncoder& m) { m.RemoveKey(); },
     [](ISdpMediaInfo& m) {
       const char* data = nullptr;
       int32_t method = -1;
       EXPECT_EQ(-1, m.GetKey(&data, &method));
     }},
    {"AddBandwidth after a parsed b=", 0,
     [](ISdpMediaInfoEncoder& m) { m.AddBandwidth("X-YZ", "64", 4, 2); },
     [](ISdpMediaInfo& m) {
       int32_t value = 0;
       int32_t type = 0;
       const char* name = nullptr;
       ASSERT_EQ(0, m.GetBandwidth(1, &value, &type, &name));
       EXPECT_EQ(64, value);
       EXPECT_STREQ("X-YZ", name);
     }},
    {"SetBandwidthType and SetBandwidthValue of a parsed b=", 0,
     [](ISdpMediaInfoEncoder& m) {
       m.SetBandwidthType("CT", 2);
       m.SetBandwidthValue(512);
     },
     [](ISdpMediaInfo& m) {
       int32_t value = 0;
       int32_t type = 0;
       const char* name = nullptr;
       ASSERT_EQ(0, m.GetFirstBandwidth(&value, &type, &name));
       EXPECT_EQ(512, value);
       EXPECT_EQ(1, type);
       EXPECT_EQ(-1, m.GetBandwidth(1, &value, &type, &name));
     }},
    {"SetBandwidthValue gives a section its first b=", 1,
     [](ISdpMediaInfoEncoder& m) {
       m.SetBandwidthValue(64);
       m.SetBandwidthType("AS", 2);
     },
     [](ISdpMediaInfo& m) {
       int32_t value = 0;
       int32_t type = 0;
       const char* name = nullptr;
       ASSERT_EQ(0, m.GetFirstBandwidth(&value, &type, &name));
       EXPECT_EQ(64, value);
       EXPECT_EQ(2, type);
     }},
    {"RemoveBandwidth of a parsed b=", 0,
     [](ISdpMediaInfoEncoder& m) { m.RemoveBandwidth("AS", "4096"); },
     [](ISdpMediaInfo& m) {
       int32_t value = 0;
       int32_t type = 0;
       const char* name = nullptr;
       EXPECT_EQ(-1, m.GetFirstBandwidth(&value, &type, &name));
     }},
    {"RemoveFirstBandwidth of a parsed b=", 0,
     [](ISdpMediaInfoEncoder& m) { m.RemoveFirstBandwidth(); },
     [](ISdpMediaInfo& m) {
       int32_t value = 0;
       int32_t type = 0;
       const char* name = nullptr;
       EXPECT_EQ(-1, m.GetFirstBandwidth(&value, &type, &name));
     }},
    {"connection of a parsed c=", 0,
     [](ISdpMediaInfoEncoder& m) {
       m.SetConnectionAddress("233.252.0.1", 11);
       m.SetConnectionTtl(16);
       m.SetConnectionNumAddresses(2);
     },
     [](ISdpMediaInfo& m) {
       EXPECT_STREQ("233.252.0.1", m.GetConnectionAddress());
       EXPECT_EQ(16, m.GetConnectionTtl());
       EXPECT_EQ(2, m.GetConnectionNumAddresses());
     }},
    {"connection of a section without c=", 1,
     [](ISdpMediaInfoEncoder& m) {
       m.SetConnectionNetType(0);
       m.SetConnectionAddrType(1);
       m.SetConnectionAddress("2001:db8::7", 11);
     },
     [](ISdpMediaInfo& m) {
       EXPECT_STREQ("2001:db8::7", m.GetConnectionAddress());
       EXPECT_EQ(1, m.GetConnectionAddrType());
     }},
    {"RemoveConnection of a parsed c=", 0, [](ISdpMediaInfoEncoder& m) { m.RemoveConnection(); },
     [](ISdpMediaInfo& m) { EXPECT_EQ(nullptr, m.GetConnectionAddress()); }},
    {"AddAttribute goes after the parsed lines", 0,
     [](ISdpMediaInfoEncoder& m) {
       Attribute(m, "framerate", "25");
       Attribute(m, "sendonly", nullptr);
     },
     [](ISdpMediaInfo& m) {
       // The parsed lines come first, each still on its own line.
       const char* name = nullptr;
       const char* value = nullptr;
       ASSERT_EQ(0, m.GetAttributePair(1, 0, &name, &value));
       EXPECT_STREQ("rtpmap", name);
       EXPECT_EQ(1, m.GetAttributePairCount(1));
       EXPECT_EQ("25", PairValue(m, "framerate"));
       EXPECT_EQ("<no value>", PairValue(m, "sendonly"));
       ASSERT_EQ(0, m.GetAttributePair(3, 0, &name, &value));
       EXPECT_STREQ("recvonly", name);
     }},
    {"AddAttribute rtpmap adds an entry and lists its payload type", 2,
     [](ISdpMediaInfoEncoder& m) { Attribute(m, "rtpmap", "108 vnd.onvif.metadata/90000"); },
     [](ISdpMediaInfo& m) {
       ISdpMediaRtpMap* second = m.GetRtpMap(1);
       ASSERT_NE(nullptr, second);
       EXPECT_EQ(108, second->GetPayloadType());
       EXPECT_EQ(107, m.GetFirstPayloadType());
       ASSERT_EQ(2u, m.GetFormatCount());
       EXPECT_EQ(107, m.GetFormat(0));
       EXPECT_EQ(108, m.GetFormat(1));
     }},
    {"RemoveFormats and AddFormat replace the parsed formats", 1,
     [](ISdpMediaInfoEncoder& m) {
       m.RemoveFormats();
       m.AddFormat("8", 1);
       m.AddFormat("97", 2);
     },
     [](ISdpMediaInfo& m) {
       ASSERT_EQ(2u, m.GetFormatCount());
       EXPECT_STREQ("8", m.GetFormatText(0));
       EXPECT_STREQ("97", m.GetFormatText(1));
     }},
    {"RemoveAttribute of a parsed line", 1,
     [](ISdpMediaInfoEncoder& m) { m.RemoveAttribute("control", 7); },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ("<none>", PairValue(m, "control"));
       EXPECT_EQ(1, m.GetTrackId()); // its position now
       EXPECT_STREQ("97 MPEG4-GENERIC/48000/2", m.GetRtpMapText());
     }},
    {"RemoveAttribute of an fmtp line's format removes the line", 0,
     [](ISdpMediaInfoEncoder& m) { m.RemoveAttribute("FMTP", 4); },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ("<none>", PairValue(m, "fmtp"));
       EXPECT_EQ("<none>", PairValue(m, "packetization-mode"));
       EXPECT_EQ("<no value>", PairValue(m, "recvonly"));
     }},
    {"RemoveAttribute of an fmtp parameter keeps the line", 0,
     [](ISdpMediaInfoEncoder& m) { m.RemoveAttribute("profile-level-id", 16); },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ("96", PairValue(m, "fmtp"));
       EXPECT_EQ("1", PairValue(m, "packetization-mode"));
       EXPECT_EQ("<none>", PairValue(m, "profile-level-id"));
     }},
    {"RemoveAttribute, then AddAttribute of the same name", 0,
     [](ISdpMediaInfoEncoder& m) {
       m.RemoveAttribute("recvonly", 8);
       Attribute(m, "sendonly", nullptr);
       Attribute(m, "x-added", "1");
       m.RemoveAttribute("sendonly", 8);
       m.RemoveAttribute("x-added", 7);
       Attribute(m, "inactive", nullptr);
     },
     [](ISdpMediaInfo& m) {
       EXPECT_EQ("<none>", PairValue(m, "recvonly"));
       EXPECT_EQ("<none>", PairValue(m, "sendonly"));
       EXPECT_EQ("<no value>", PairValue(m, "inactive"));
       EXPECT_EQ(-1, m.GetAttributePairCount(4));
     }},
};

TEST(EncoderEdit, EveryOperationOnAParsedSection) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    pxtest::EncoderPtr e = pxtest::MakeEncoder();
    ISdpDecoder* d = ParseOn(*e);
    ASSERT_NE(nullptr, d);
    ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(c.index);
    ASSERT_NE(nullptr, m);
    c.edit(*m);
    // The queries of the encoder's own decoder side see the change at once.
    c.check(*d->GetMediaAt(c.index));
    const std::string text = pxtest::EncodeText(*e);
    pxtest::DecoderPtr back = pxtest::MakeDecoder();
    ASSERT_TRUE(pxtest::ParseText(*back, text)) << text;
    ASSERT_EQ(3u, back->GetMediaCount()) << text;
    c.check(*back->GetMediaAt(c.index));
    // The other sections are written as parsed: their formats as read (the
    // static payload types among them), their fmtp lines whole.
    for (uint32_t i = 0; i < 3; ++i) {
      if (i == c.index) continue;
      EXPECT_EQ(Formats(*d->GetMediaAt(i)), Formats(*back->GetMediaAt(i)));
      EXPECT_STREQ(d->GetMediaAt(i)->GetProtocolText(), back->GetMediaAt(i)->GetProtocolText());
      EXPECT_EQ(PairValue(*d->GetMediaAt(i), "fmtp"), PairValue(*back->GetMediaAt(i), "fmtp"));
      EXPECT_EQ(PairValue(*d->GetMediaAt(i), "config"), PairValue(*back->GetMediaAt(i), "config"));
      EXPECT_STREQ(d->GetMediaAt(i)->GetRtpMapText(), back->GetMediaAt(i)->GetRtpMapText());
      EXPECT_EQ(d->GetMediaAt(i)->GetPort(), back->GetMediaAt(i)->GetPort());
      EXPECT_EQ(Text(d->GetMediaAt(i)->GetInformation()),
                Text(back->GetMediaAt(i)->GetInformation()));
    }
  }
}

// What a change leaves a parsed section owning goes with the section: with
// every allocation refused in turn, with and without an Encode after the
// change (before one, the document is still as parsed), with the section
// removed or left to the encoder's Release.
TEST(EncoderEdit, ChangedParsedSectionsLeakNothing) {
  for (const EditCase& c : kEdits) {
    for (int ending = 0; ending < 3; ++ending) {
      SCOPED_TRACE(std::string(c.name) + ", ending " + std::to_string(ending));
      pxtest::SweepAllocationFailures([&] {
        ISdpEncoder* e = GetSdpEncoderInterface(pxtest::CountingGetRc);
        if (!e) return;
        ISdpDecoder* d = ParseOn(*e);
        ISdpMediaInfoEncoder* m = d ? e->GetMediaEncoderAt(c.index) : nullptr;
        if (m) {
          c.edit(*m);
          // Every section edited: the document never holds one of them as
          // parsed.
          for (uint32_t i = 0; ISdpMediaInfoEncoder* other = e->GetMediaEncoderAt(i); ++i) {
            if (i != c.index) other->SetPort(9);
          }
          if (ending == 1) e->Encode();
          if (ending == 2) e->RemoveMedia(m->GetMediaInfo());
        }
        EXPECT_EQ(0u, e->Release());
      });
      EXPECT_EQ(0, pxtest::LiveBlocks());
    }
  }
}

// RemoveAttribute goes past a bare a= line (no pairs since its parse) to the
// line that holds the name; the bare line stays.
// A pair added after the parse is found by name, also when no parsed pair
// name begins with its first letter.
TEST(EncoderEdit, AddedPairsAreFoundByName) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpDecoder* d = ParseOn(*e);
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(nullptr, d->FindAttributeValue("x-late"));
  ASSERT_EQ(nullptr, d->GetMediaAt(0)->FindAttribute("zz-late"));
  e->AddAttribute("x-late", "1", 6, 1);
  Attribute(*e->GetMediaEncoderAt(0), "zz-late", "2");
  EXPECT_STREQ("1", d->FindAttributeValue("x-late"));
  EXPECT_STREQ("2", d->GetMediaAt(0)->FindAttribute("zz-late"));
  EXPECT_STREQ("2", d->GetMediaAt(0)->FindAttribute("ZZ-LATE-AND-MORE"));
}

TEST(EncoderEdit, RemoveAttributeGoesPastABareLine) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpDecoder* d = ParseOn(*e, "v=0\r\no=- 1 1 IN IP4 192.0.2.3\r\ns=-\r\nt=0 0\r\n"
                               "m=audio 0 RTP/AVP 0\r\na=\r\na=tool:x\r\na=recvonly\r\n");
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(0, d->GetMediaAt(0)->GetAttributePairCount(0));
  e->GetMediaEncoderAt(0)->RemoveAttribute("tool", 4);
  ISdpMediaInfo& m = *d->GetMediaAt(0);
  EXPECT_EQ("<none>", PairValue(m, "tool"));
  EXPECT_EQ(0, m.GetAttributePairCount(0));
  EXPECT_EQ("<no value>", PairValue(m, "recvonly"));
  EXPECT_EQ(-1, m.GetAttributePairCount(2));
  const std::string text = pxtest::EncodeText(*e);
  EXPECT_NE(std::string::npos, text.find("m=audio 0 RTP/AVP 0\r\na=\r\na=recvonly\r\n")) << text;
}

// One section changed, the others and the session as parsed, no Encode: the
// document must not leave the changed section to its arena.
TEST(EncoderEdit, OneChangedSectionOfAnUnchangedDocument) {
  const struct {
    const char* name;
    uint32_t index;
    std::function<void(ISdpMediaInfoEncoder&)> edit;
  } cases[] = {
      {"a connection of its own", 1,
       [](ISdpMediaInfoEncoder& m) { m.SetConnectionAddress("192.0.2.9", 9); }},
      {"a parsed connection's address", 0,
       [](ISdpMediaInfoEncoder& m) { m.SetConnectionAddress("192.0.2.9", 9); }},
      {"an information text", 1, [](ISdpMediaInfoEncoder& m) { m.SetInformation("x", 1); }},
      {"an attribute", 1, [](ISdpMediaInfoEncoder& m) { Attribute(m, "x", "y"); }},
      {"an rtpmap entry", 1,
       [](ISdpMediaInfoEncoder& m) { Attribute(m, "rtpmap", "98 L16/8000"); }},
      {"a removed line", 1, [](ISdpMediaInfoEncoder& m) { m.RemoveAttribute("recvonly", 8); }},
  };
  // Without key or bandwidth lines, every parsed section owns nothing
  // outside the arena.
  const std::string plain = "v=0\r\no=- 1 1 IN IP4 192.0.2.3\r\ns=-\r\nt=0 0\r\n"
                            "m=video 0 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\n"
                            "a=rtpmap:96 H264/90000\r\n"
                            "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 L16/8000\r\na=recvonly\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pxtest::ResetAllocHost();
    ISdpEncoder* e = GetSdpEncoderInterface(pxtest::CountingGetRc);
    ASSERT_NE(nullptr, e);
    ISdpDecoder* d = ParseOn(*e, plain);
    ASSERT_NE(nullptr, d);
    ISdpMediaInfoEncoder* m = e->GetMediaEncoderAt(c.index);
    ASSERT_NE(nullptr, m);
    const int64_t before = pxtest::LiveBlocks();
    c.edit(*m);
    if (std::string(c.name) != "a removed line") {
      EXPECT_LT(before, pxtest::LiveBlocks());
    }
    EXPECT_EQ(0u, e->Release());
    EXPECT_EQ(0, pxtest::LiveBlocks());
  }
}

// Parsed sections edited on two threads while a third changes the session
// (which grows the document's lists in its arena) and a fourth queries and
// encodes: a section's change takes only its own lock, so it must never
// allocate from the arena.
TEST(EncoderEdit, ParsedSectionsEditedOnTheirOwnThreads) {
  pxtest::EncoderPtr e = pxtest::MakeEncoder();
  ISdpDecoder* d = ParseOn(*e);
  ASSERT_NE(nullptr, d);
  ISdpMediaInfoEncoder* sections[] = {e->GetMediaEncoderAt(0), e->GetMediaEncoderAt(1)};
  ASSERT_NE(nullptr, sections[0]);
  ASSERT_NE(nullptr, sections[1]);
  std::atomic<int> running{3};
  std::thread editors[2];
  for (int k = 0; k < 2; ++k) {
    editors[k] = std::thread([&, k] {
      ISdpMediaInfoEncoder& m = *sections[k];
      // The address first: a c= line of type IN without one cannot be
      // written, and the main thread encodes all along.
      m.SetConnectionAddress("192.0.2.9", 9);
      m.SetConnectionAddrType(0);
      m.SetConnectionNetType(0);
      for (int i = 0; i < 500; ++i) {
        m.SetPort(i);
        m.AddBandwidth("AS", "64", 2, 2);
        Attribute(m, "x-edit", "1");
        m.SetConnectionAddress("192.0.2.9", 9);
        m.SetInformation("edited", 6);
        m.RemoveAttribute("x-edit", 6);
        m.RemoveFirstBandwidth();
      }
      --running;
    });
  }
  std::thread session([&] {
    for (int i = 0; i < 500; ++i) {
      e->AddEmail(i % 2 ? "a@x" : "b@x", 3);
      e->AddAttribute("x-session", "1", 9, 1);
      e->SetConnectionAddress("192.0.2.8", 9);
    }
    --running;
  });
  int32_t seen = 0;
  do {
    seen += d->GetMediaAt(0)->GetPort() >= 0 ? 1 : 0;
    seen += d->GetMediaAt(1)->GetAttributePairCount(0) > 0 ? 1 : 0;
    EXPECT_NE(nullptr, e->Encode());
  } while (running > 0);
  for (std::thread& t : editors)
    t.join();
  session.join();
  EXPECT_GT(seen, 0);
  pxtest::DecoderPtr back = pxtest::MakeDecoder();
  ASSERT_TRUE(pxtest::ParseText(*back, pxtest::EncodeText(*e)));
  EXPECT_EQ(499, back->GetMediaAt(0)->GetPort());
  EXPECT_STREQ("192.0.2.9", back->GetMediaAt(1)->GetConnectionAddress());
  EXPECT_STREQ("edited", back->GetMediaAt(1)->GetInformation());
}

} // namespace
