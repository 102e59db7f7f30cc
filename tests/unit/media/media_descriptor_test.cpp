#include "media/media_descriptor.h"

#include "encode/media_encoder.h"
#include "support/alloc_host.h"
#include "support/lock_probe.h"
#include "unit/media/media_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using mediatest::Parse;
using mediatest::SectionPtr;
using mediatest::Text;

std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

std::vector<int32_t> Formats(CSdpMediaDescriptor& s) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < s.GetFormatCount(); ++i)
    out.push_back(s.GetFormat(i));
  EXPECT_EQ(255, s.GetFormat(s.GetFormatCount()));
  return out;
}

// The format tokens as read, joined by '|'.
std::string FormatTexts(CSdpMediaDescriptor& s) {
  std::string out;
  for (uint32_t i = 0; i < s.GetFormatCount(); ++i)
    out += (i ? "|" : "") + std::string(s.GetFormatText(i));
  EXPECT_EQ(nullptr, s.GetFormatText(s.GetFormatCount()));
  return out;
}

TEST(MediaSection, ReadsMediaLine) {
  const struct {
    const char* text;
    int32_t mediaType;
    const char* name;
    int32_t port, numPorts;
    const char* proto;
    int32_t transport, profile, lower;
    std::vector<int32_t> formats;
  } cases[] = {
      {"m=video 49170/2 RTP/AVP 96 97\r\n", 1, "video", 49170, 2, "RTP/AVP", 0, 0, 0, {96, 97}},
      {"m=audio 0 RTP/AVP 0 8", 0, "audio", 0, 0, "RTP/AVP", 0, 0, 0, {0, 8}}, // no line end
      {"M=AUDIO 5004 RTP/AVP 0", 0, "AUDIO", 5004, 0, "RTP/AVP", 0, 0, 0, {0}},
      {"m=text 9 RTP/AVP 98", 4, "text", 9, 0, "RTP/AVP", 0, 0, 0, {98}},
      {"m=videos 9 RTP/AVP 98", 1, "videos", 9, 0, "RTP/AVP", 0, 0, 0, {98}}, // by prefix
      {"m=vid 9 RTP/AVP 98", 4, "vid", 9, 0, "RTP/AVP", 0, 0, 0, {98}},       // too short
      {"m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n",
       2,
       "application",
       9,
       0,
       "UDP/DTLS/SCTP",
       1,
       65535,
       0,
       {-1}}, // a format that is no number is no payload type
      {"m=image 9 udptl t38", 5, "image", 9, 0, "udptl", 1, 65535, 0, {-1}},
      {"m=video 0 RTP/AVP *", 1, "video", 0, 0, "RTP/AVP", 0, 0, 0, {-1}},
      {"m=data 1 TCP/RTP/AVP 1", 3, "data", 1, 0, "TCP/RTP/AVP", 0, 0, 1, {1}},
      {"m=control 1 RTP/SAVPF 1", 4, "control", 1, 0, "RTP/SAVPF", 0, 0, 0, {1}},
      {"m=video 1 MP2T/H2221/UDP 33", 1, "video", 1, 0, "MP2T/H2221/UDP", 4, 1, 0, {33}},
      {"m=video 1 RAW/RAW/UDP 1", 1, "video", 1, 0, "RAW/RAW/UDP", 5, 2, 0, {1}},
      {"m=video 1 TCP 1", 1, "video", 1, 0, "TCP", 2, 65535, 1, {1}},
      {"m=video 1 udp 1", 1, "video", 1, 0, "udp", 1, 65535, 0, {1}},
      {"m=video 1 XYZ 1", 1, "video", 1, 0, "XYZ", 1, 65535, 0, {1}},
      {"m=video 1 rtcp 1", 1, "video", 1, 0, "rtcp", 3, 65535, 1, {1}}, // rTCP
      {"m=video 1 AAL5-SVC/ASI 1", 1, "video", 1, 0, "AAL5-SVC/ASI", 65535, 65535, 3, {1}},
      {"m=video 1 QAM/DVBC 1", 1, "video", 1, 0, "QAM/DVBC", 65535, 3, 5, {1}},
      // Upper-casing is plain ASCII: bytes above 0x7F neither match nor break it.
      {"m=audio 1 \xE9tcp\xFF 1", 0, "audio", 1, 0, "\xE9tcp\xFF", 2, 65535, 1, {1}},
      // A run of separators between fields is one separator (a padded line
      // keeps its port and protocol); after '/' the number of ports is
      // the field that follows, empty here.
      {"m=video  49170 RTP/AVP 96", 1, "video", 49170, 0, "RTP/AVP", 0, 0, 0, {96}},
      {"m=audio \t9/2 \t RTP/AVP  0", 0, "audio", 9, 2, "RTP/AVP", 0, 0, 0, {0}},
      // A blank right after "m=" ends an empty media field, as written for a
      // section without media name; a run after it is one separator.
      {"m= 40000 RTP/AVP 0", 4, "", 40000, 0, "RTP/AVP", 0, 0, 0, {0}},
      {"m=  40000 RTP/AVP 0", 4, "", 40000, 0, "RTP/AVP", 0, 0, 0, {0}},
      {"m=audio 9/  RTP/AVP 8", 0, "audio", 9, 0, "RTP/AVP", 0, 0, 0, {8}},
      {"m=audio 0/ 0 0", 0, "audio", 0, 0, "0", 1, 65535, 0, {0}},
      {"m=audio 9  \r\n", 0, "audio", 9, 0, "", 1, 65535, 0, {}},
      // Empty formats add nothing.
      {"m=audio 9 RTP/AVP 0  8 \r\n", 0, "audio", 9, 0, "RTP/AVP", 0, 0, 0, {0, 8}},
      {"m=audio\t9\tRTP/AVP\t3\t4\n", 0, "audio", 9, 0, "RTP/AVP", 0, 0, 0, {3, 4}},
      {"m=audio 9/x RTP/AVP 0", 0, "audio", 9, 0, "RTP/AVP", 0, 0, 0, {0}},
      {"m=audio 99999999999/-3 RTP/AVP 1", 0, "audio", 2147483647, -3, "RTP/AVP", 0, 0, 0, {1}},
      // Whole numbers only: a token that merely begins with a digit, or has
      // a sign, is no number.
      {"m=audio +5/\v7 RTP/AVP 96x +3 -2 2147483648 123456789 x1\r\n",
       0,
       "audio",
       5,
       7,
       "RTP/AVP",
       0,
       0,
       0,
       {-1, -1, -1, 2147483647, 123456789, -1}},
      {"m=Application 9 RTP/AVP 1", 2, "Application", 9, 0, "RTP/AVP", 0, 0, 0, {1}},
      {"m=applicatio 9 RTP/AVP 1", 4, "applicatio", 9, 0, "RTP/AVP", 0, 0, 0, {1}},
      {"m=DATAx 9 RTP/AVP 1", 3, "DATAx", 9, 0, "RTP/AVP", 0, 0, 0, {1}},
      {"m=iMaGe 9 RTP/AVP 1", 5, "iMaGe", 9, 0, "RTP/AVP", 0, 0, 0, {1}},
      // Numbers around the lengths read in one step, and where fewer bytes
      // than that are left; a '/' or a vertical tab inside a format.
      {"m=audio 1234567 RTP/AVP 123 1234 1234567 12345678\r\n",
       0,
       "audio",
       1234567,
       0,
       "RTP/AVP",
       0,
       0,
       0,
       {123, 1234, 1234567, 12345678}},
      {"m=audio 12345678/99 RTP/AVP 96/2 1\v2\r\n",
       0,
       "audio",
       12345678,
       99,
       "RTP/AVP",
       0,
       0,
       0,
       {-1, -1}}, // neither is a whole number
      {"m=audio 9 RTP/AVP 8 97", 0, "audio", 9, 0, "RTP/AVP", 0, 0, 0, {8, 97}},
      {"m=audio 5004", 0, "audio", 5004, 0, "", 1, 65535, 0, {}},
      // A control byte before a field's stop; fields of 15, 16 and more bytes.
      {"m=au\x01dio 9 RTP/AVP 0\r\n", 4, "au\x01dio", 9, 0, "RTP/AVP", 0, 0, 0, {0}},
      {"m=audio 9 RTP/AVP/TCP/XYZ 0\r\n", 0, "audio", 9, 0, "RTP/AVP/TCP/XYZ", 0, 0, 1, {0}},
      {"m=audio 9 RTP/AVP/TCP/XYZW 0\r\n", 0, "audio", 9, 0, "RTP/AVP/TCP/XYZW", 0, 0, 1, {0}},
      {"m=applicationxxxxx 9 UDP/TLS/RTP/SAVPF 1\r\n",
       2,
       "applicationxxxxx",
       9,
       0,
       "UDP/TLS/RTP/SAVPF",
       0,
       0,
       0,
       {1}},
      // The line ends early: every later field is empty.
      {"m=audio 9\r\na=x\r\n", 0, "audio", 9, 0, "", 1, 65535, 0, {}},
      {"m=audio\n", 0, "audio", 0, 0, "", 1, 65535, 0, {}},
      {"m=", 4, "", 0, 0, "", 1, 65535, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // As a section of its own and as one of a document, in its arena.
    for (bool inArena : {false, true}) {
      SCOPED_TRACE(inArena ? "in an arena" : "alone");
      const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
      px::SdpArena arena(hooks);
      Text t(c.text);
      SectionPtr s(inArena ? CSdpMediaDescriptor::Create(hooks, &t.pos, &t.left, nullptr, &arena)
                           : CSdpMediaDescriptor::Create(nullptr, &t.pos, &t.left));
      ASSERT_TRUE(s);
      EXPECT_EQ(c.mediaType, s->GetMediaType());
      EXPECT_EQ(c.port, s->GetPort());
      EXPECT_EQ(c.numPorts, s->GetNumPorts());
      EXPECT_EQ(Str(c.proto), Str(s->GetProtocolText()));
      EXPECT_EQ(c.transport, s->GetTransport());
      EXPECT_EQ(c.profile, s->GetProfile());
      EXPECT_EQ(c.lower, s->GetLowerTransport());
      EXPECT_EQ(c.formats, Formats(*s));
    }
  }
}

// The protocol words count wherever they stand in the token, also inside or
// after a partial word, and not past a NUL.
// The rtpmap entries of a section as "<payload type> <encoding id> <clock
// rate> <channels>", joined by '|'.
std::string RtpMaps(CSdpMediaDescriptor& s) {
  std::string out;
  for (uint32_t i = 0; Plexwood::NetworkStreaming::ISdpMediaRtpMap* m = s.GetRtpMap(i); ++i) {
    out += (i ? "|" : "") + std::to_string(m->GetPayloadType()) + " " +
           std::to_string(m->GetEncodingId()) + " " + std::to_string(m->GetClockRate()) + " " +
           std::to_string(m->GetChannels());
  }
  return out;
}

// The pairs of the section's a= lines as "name=value" (no '=' without a
// value), joined by '|'.
std::string Pairs(CSdpMediaDescriptor& s) {
  std::string out;
  for (uint32_t f = 0; s.GetAttributePairCount(f) >= 0; ++f) {
    for (uint32_t p = 0; p < static_cast<uint32_t>(s.GetAttributePairCount(f)); ++p) {
      const char* name = nullptr;
      const char* value = nullptr;
      s.GetAttributePair(f, p, &name, &value);
      out += (out.empty() ? "" : "|") + std::string(name) + (value ? "=" + std::string(value) : "");
    }
  }
  return out;
}

// Faults in a section's m= and a= lines: what a strict and a tolerant parse
// give, and what each reports ("<line> <reason>").
TEST(MediaSection, FaultsReadStrictlyAndTolerantly) {
  struct Reading {
    std::string rtpmaps;
    std::string pairs;
    std::vector<std::string> notes;
  };
  const struct {
    std::string text;
    Reading strict;
    Reading tolerant;
  } cases[] = {
      {"m=video 0 RTP/AVP 100\r\na=rtpmap:100 VP8\r\n",
       {"", "rtpmap=100 VP8", {"2 a=rtpmap: no clock rate"}},
       {"100 255 0 0", "rtpmap=100 VP8", {"2 a=rtpmap: no clock rate"}}},
      {"m=video 0 RTP/AVP 96 97\r\na=rtpmap:96 H264/\r\na=rtpmap:97 L16//2",
       {"",
        "rtpmap=96 H264/|rtpmap=97 L16//2",
        {"2 a=rtpmap: no clock rate", "3 a=rtpmap: no clock rate"}},
       {"96 96 0 0|97 10 0 2",
        "rtpmap=96 H264/|rtpmap=97 L16//2",
        {"2 a=rtpmap: no clock rate", "3 a=rtpmap: no clock rate"}}},
      {"m=video 0 RTP/AVP 96\r\na=rtpmap:H264/90000\r\n",
       {"", "rtpmap=H264/90000", {"2 a=rtpmap: no payload type"}},
       {"", "rtpmap=H264/90000", {"2 a=rtpmap: no payload type"}}},
      // A clock rate of its own is read as ever: a rate that is no number is 0.
      {"m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/x\r\n",
       {"96 96 0 0", "rtpmap=96 H264/x", {}},
       {"96 96 0 0", "rtpmap=96 H264/x", {}}},
      // Trailing blanks: kept as written strictly, cut off tolerantly.
      {"m=audio 0 RTP/AVP 0 \r\na=control:trackID=1 \r\na=sendonly\t \na=rtpmap:0 PCMU/8000 ",
       {"0 0 8000 0", "control=trackID=1 |sendonly\t |rtpmap=0 PCMU/8000 ", {}},
       {"0 0 8000 0",
        "control=trackID=1|sendonly|rtpmap=0 PCMU/8000",
        {"1 m=: trailing blanks", "2 a=: trailing blanks", "3 a=: trailing blanks",
         "4 a=: trailing blanks"}}},
      {"m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU \r\n",
       {"", "rtpmap=0 PCMU ", {"2 a=rtpmap: no clock rate"}},
       {"0 0 0 0", "rtpmap=0 PCMU", {"2 a=: trailing blanks", "2 a=rtpmap: no clock rate"}}},
      // Extra blanks between the m= line's fields: read right in every mode.
      {"m=audio  5004 RTP/AVP  0\r\na=rtpmap:0 PCMU/8000\r\n",
       {"0 0 8000 0", "rtpmap=0 PCMU/8000", {"1 m=: more than one blank between fields"}},
       {"0 0 8000 0", "rtpmap=0 PCMU/8000", {"1 m=: more than one blank between fields"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (bool tolerant : {false, true}) {
      SCOPED_TRACE(tolerant ? "tolerant" : "strict");
      const Reading& want = tolerant ? c.tolerant : c.strict;
      const mediatest::Reported got = mediatest::ParseReported(c.text, tolerant);
      ASSERT_TRUE(got.section);
      EXPECT_EQ(want.rtpmaps, RtpMaps(*got.section));
      EXPECT_EQ(want.pairs, Pairs(*got.section));
      EXPECT_EQ(want.notes, got.notes);
    }
  }
  // The extra blanks leave the fields as a single blank would.
  const mediatest::Reported padded =
      mediatest::ParseReported("m=audio  5004 RTP/AVP  0 8\r\n", false);
  ASSERT_TRUE(padded.section);
  EXPECT_EQ(5004, padded.section->GetPort());
  EXPECT_EQ(Str("RTP/AVP"), Str(padded.section->GetProtocolText()));
  EXPECT_EQ((std::vector<int32_t>{0, 8}), Formats(*padded.section));
}

// Random sections whose m= and a= lines end in blanks and TABs, read
// tolerantly, give what a strict reading of the same lines without them gives
// (and the rtpmap entries a tolerant one gives),
// on every path the section's lines take (one-pair lines inline, fmtp lines,
// the general scanner) and on the last line of a text without a line end.
TEST(MediaSection, TrailingBlanksCutTolerantlyReadAsLinesWithoutThem) {
  const char* const lines[] = {"a=rtpmap:96 H264/90000",
                               "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAHw==",
                               "a=control:trackID=1",
                               "a=sendonly",
                               "a=rtpmap:97 VP8",
                               "a=x:\"quoted value\"",
                               "a=fmtp:97 a=1; b",
                               "a=",
                               "a=range:npt=0-",
                               "i=a title",
                               "x=unknown"};
  std::mt19937 rng(8866);
  for (int iter = 0; iter < 3000; ++iter) {
    std::string padded = "m=video 0 RTP/AVP 96 97";
    std::string plain = padded;
    const auto blanks = [&] {
      std::string b;
      for (size_t k = rng() % 4; k > 0; --k)
        b += rng() % 2 ? ' ' : '\t';
      return b;
    };
    const auto end = [&] { return rng() % 3 ? std::string("\r\n") : std::string("\n"); };
    std::string e = end();
    padded += blanks() + e;
    plain += e;
    for (size_t k = rng() % 8; k > 0; --k) {
      const std::string line = lines[rng() % (sizeof lines / sizeof lines[0])];
      // Only m= and a= lines lose their blanks.
      const std::string b = line[0] == 'a' ? blanks() : std::string();
      e = k == 1 && rng() % 2 ? std::string() : end();
      padded += line + b + e;
      plain += line + e;
    }
    SCOPED_TRACE(::testing::PrintToString(padded));
    const mediatest::Reported tolerant = mediatest::ParseReported(padded, true);
    const mediatest::Reported strict = mediatest::ParseReported(plain, false);
    const mediatest::Reported plainTolerant = mediatest::ParseReported(plain, true);
    ASSERT_TRUE(tolerant.section);
    ASSERT_TRUE(strict.section);
    ASSERT_TRUE(plainTolerant.section);
    ASSERT_EQ(Pairs(*strict.section), Pairs(*tolerant.section));
    ASSERT_EQ(RtpMaps(*plainTolerant.section), RtpMaps(*tolerant.section));
    ASSERT_EQ(strict.config, tolerant.config);
    ASSERT_EQ(Formats(*strict.section), Formats(*tolerant.section));
    ASSERT_EQ(Str(strict.section->GetInformation()), Str(tolerant.section->GetInformation()));
  }
}

TEST(MediaSection, FindsProtocolWordsAnywhere) {
  const struct {
    std::string proto;
    int32_t transport, profile, lower;
  } cases[] = {
      {"AAL5-AAL5-SVC", 65535, 65535, 3}, // a word begins inside a partial one
      {"RTRTP/HH2221", 0, 1, 0},
      {"H22221/MP2MP2T", 4, 65535, 0}, // no H2221
      {"xRtCpx", 3, 65535, 1},         // TCP inside RTCP
      {"QAMASI", 65535, 65535, 4},     // ASI over QAM
      {"dvbcAAL5-PVCudp", 1, 3, 0},
      {std::string("RTP\0/TCP", 8), 0, 65535, 0}, // TCP after the NUL
      {std::string("\0RTP", 4), 1, 65535, 0},
      // Tokens most descriptions use, tokens of their lengths that are none
      // of them, and one in other letter case.
      {"UDP/TLS/RTP/SAVPF", 0, 0, 0},
      {"TCP/TLS/RTP/SAVPF", 0, 0, 1},
      {"DTLS/SCTP", 1, 65535, 0},
      {"TCP/DTLS/SCTP", 2, 65535, 1},
      {"UDP/TLS/RTQ/SAVPF", 1, 0, 0},
      {std::string("RTP/AV\0", 7), 0, 65535, 0},
      {"rtp/avp/tcp", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proto);
    SectionPtr s = Parse("m=video 1 " + c.proto + " 1\r\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(c.transport, s->GetTransport());
    EXPECT_EQ(c.profile, s->GetProfile());
    EXPECT_EQ(c.lower, s->GetLowerTransport());
    EXPECT_EQ((std::vector<int32_t>{1}), Formats(*s));
  }
}

// Every format token is kept as read, in order, numbers or not: the writer
// writes them back, and a host reads them through GetFormatText.
TEST(MediaSection, KeepsFormatTokensAsRead) {
  const struct {
    std::string line;
    const char* texts;
    std::vector<int32_t> values;
  } cases[] = {
      {"m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n", "webrtc-datachannel", {-1}},
      {"m=image 5000 udptl t38\r\n", "t38", {-1}},
      {"m=video 0 RTP/AVP *", "*", {-1}},
      {"m=audio 5004 RTP/AVP 0 8 101\r\n", "0|8|101", {0, 8, 101}},
      {"m=audio 5004 RTP/AVP 101 0\r\n", "101|0", {101, 0}}, // the offerer's order
      {"m=audio 9 RTP/AVP 007 96x \t x-y\r\n", "007|96x|x-y", {7, -1, -1}},
      {"m=audio 9 RTP/AVP 99999999999\n", "99999999999", {2147483647}},
      {"m=audio 9 RTP/AVP 255", "255", {255}},
      {std::string("m=audio 9 RTP/AVP 9\0x 8\r\n", 26), "9|8", {9, 8}}, // a NUL ends a token
      {"m=audio 9 RTP/AVP\r\n", "", {}},
      {"m=audio 9 RTP/AVP \r\n", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (bool inArena : {false, true}) {
      SCOPED_TRACE(inArena ? "in an arena" : "alone");
      const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
      px::SdpArena arena(hooks);
      Text t(c.line);
      SectionPtr s(inArena ? CSdpMediaDescriptor::Create(hooks, &t.pos, &t.left, nullptr, &arena)
                           : CSdpMediaDescriptor::Create(nullptr, &t.pos, &t.left));
      ASSERT_TRUE(s);
      EXPECT_EQ(c.texts, FormatTexts(*s));
      EXPECT_EQ(c.values, Formats(*s));
    }
  }
}

// A format list of any length keeps every one of its tokens in order.
TEST(MediaSection, ReadsFormatsPastTheFirstRoom) {
  for (int count : {31, 32, 33, 45}) {
    SCOPED_TRACE(count);
    std::string line = "m=audio 9 RTP/AVP";
    std::vector<int32_t> expected;
    for (int i = 0; i < count; ++i) {
      line += i % 5 == 0 ? "  " : " ";
      line += std::to_string(i * 3);
      expected.push_back(i * 3);
    }
    Text t(line + " \r\na=x\r\n");
    SectionPtr s = Parse(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(expected, Formats(*s));
    EXPECT_EQ(0u, t.left);
  }
}

// The format list of a parsed section can be changed too (the encoder's
// editing of parsed descriptions): a format added owns its text, so the
// section no longer leaves itself to its arena, and nothing leaks; a refused
// allocation changes nothing.
TEST(MediaSection, FormatsOfAParsedSectionCanBeChanged) {
  pxtest::SweepAllocationFailures([] {
    const px::SdpAllocHooks hooks = px::ResolveAllocHooks(pxtest::CountingGetRc);
    px::SdpArena arena(hooks);
    Text t("m=image 5000 udptl t38\r\n");
    SectionPtr s(CSdpMediaDescriptor::Create(hooks, &t.pos, &t.left, nullptr, &arena));
    if (!s) return;
    EXPECT_EQ(px::kSdpLockHoldsNothingWhenFree, s->LeavesAllToArena());
    const uint64_t refusedBefore = pxtest::FailedAllocations();
    const bool added = s->AppendFormat("96", 2);
    EXPECT_EQ(added, pxtest::FailedAllocations() == refusedBefore);
    EXPECT_EQ(added ? "t38|96" : "t38", FormatTexts(*s));
    EXPECT_EQ(added ? (std::vector<int32_t>{-1, 96}) : (std::vector<int32_t>{-1}), Formats(*s));
    if (added) {
      EXPECT_FALSE(s->LeavesAllToArena());
    }
    s->RemoveFormats();
    EXPECT_EQ("", FormatTexts(*s));
    if (s->AppendFormat("webrtc-datachannel", 18)) {
      EXPECT_EQ("webrtc-datachannel", FormatTexts(*s));
    }
    EXPECT_FALSE(s->AppendFormat("a b", 3));
    EXPECT_FALSE(s->AppendFormat("a\n", 2));
    EXPECT_FALSE(s->AppendFormat("", 0));
    EXPECT_FALSE(s->AppendFormat(nullptr, 1));
  });
  EXPECT_EQ(0, pxtest::LiveBlocks());
}

// The media name is kept as written; the encoder's writer reads it back.
class MediaNameProbe : public CSdpMediaDescriptor {
public:
  using CSdpMediaDescriptor::CSdpMediaDescriptor;
  const char* Name() const { return m_mediaName; }
  bool Parsed() const { return m_parsed; }
};

TEST(MediaSection, KeepsMediaNameAndParsedFlag) {
  Text t("m=AUDIO 5004 RTP/AVP 0\r\n");
  MediaNameProbe probe(nullptr);
  EXPECT_FALSE(probe.Parsed());
  ASSERT_EQ(1, probe.ParseSection(&t.pos, &t.left));
  EXPECT_EQ(Str("AUDIO"), Str(probe.Name()));
  EXPECT_TRUE(probe.Parsed());

  MediaNameProbe empty(nullptr);
  char byte = 'm';
  char* pos = &byte;
  uint32_t left = 0;
  EXPECT_EQ(-1, empty.ParseSection(&pos, &left));
  pos = nullptr;
  left = 1;
  EXPECT_EQ(-1, empty.ParseSection(&pos, &left));
}

TEST(MediaSection, EndsBeforeNextSectionOrDescription) {
  const struct {
    std::string text;
    size_t at;     // where the cursor is left
    uint32_t left; // the count from there
  } cases[] = {
      {"m=audio 0 RTP/AVP 0\r\na=x\r\nm=video 0 RTP/AVP 96\r\n", 26, 22},
      {"m=audio 0 RTP/AVP 0\r\nM=video 0 RTP/AVP 96", 21, 20},
      {"m=audio 0 RTP/AVP 0\n\n  \tv=0\n", 24, 4},
      {"m=audio 0 RTP/AVP 0\r\nV=0\r\n", 21, 5},
      {"m=audio 0 RTP/AVP 0\r\na=x\r\n", 26, 0},
      {"m=audio 0 RTP/AVP 0\r\nmx\r\nm", 26, 0}, // neither is an m= line
      // The count ends at the text's first NUL ahead: what follows it is no
      // part of the description.
      {std::string("m=audio 0 RTP/AVP 0\r\nm=video\0xyz", 32), 21, 7},
      {std::string("m=audio 0 RTP/AVP 0\r\n\0m=video 0 RTP/AVP 96\r\n", 44), 44, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text t(c.text);
    SectionPtr s = Parse(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(c.at, t.Consumed());
    EXPECT_EQ(c.left, t.left);
  }
}

TEST(MediaSection, HintedSectionsCountTheSameRest) {
  // Several sections of one text, each told where the text's first NUL ahead
  // lies, leave the same counts as sections that look for it themselves.
  static const char kText[] = "m=audio 0 RTP/AVP 0\r\na=x\r\n"
                              "m=video 0 RTP/AVP 96\r\na=y\r\n"
                              "m=text 0 RTP/AVP 1\r\n\0"
                              "m=video 1 RTP/AVP 2\r\n";
  const std::string text(kText, sizeof kText - 1);
  Text hinted(text);
  Text plain(text);
  const char* hint = nullptr;
  std::vector<uint32_t> hintedLeft, plainLeft;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Parse(hinted, nullptr, &hint));
    ASSERT_TRUE(Parse(plain));
    hintedLeft.push_back(hinted.left);
    plainLeft.push_back(plain.left);
  }
  EXPECT_EQ(plainLeft, hintedLeft);
  // The first count already ends at the NUL, so the third section ends there.
  EXPECT_EQ((std::vector<uint32_t>{47, 20, 0}), plainLeft);
  EXPECT_EQ(text.find('\0'), hinted.Consumed());
}

TEST(MediaSection, ParsesSectionLines) {
  SectionPtr s = Parse("m=video 0 RTP/AVP 96\r\n"
                       "i=Camera 1\r\n"
                       "c=IN IP4 10.0.0.1\r\n"
                       "s=skipped\r\n"
                       "t=0 0\r\n"
                       "\rx=also skipped\r\n"
                       "c=IN IP4 224.2.1.1/127/3\r\n"
                       "b=AS:512\r\n"
                       "k=prompt\r\n"
                       "e=skipped\r\n"
                       "a=rtpmap:96 H264/90000\r\n"
                       "a=rtpmap:97 H265/90000\r\n"
                       "a=rtpmap:98 H264\r\n" // no clock rate: no entry
                       "a=recvonly\r\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(Str("Camera 1"), Str(s->GetInformation()));
  EXPECT_EQ(Str("224.2.1.1"), Str(s->GetConnectionAddress())); // the later c= line
  EXPECT_EQ(127, s->GetConnectionTtl());
  EXPECT_EQ(3, s->GetConnectionNumAddresses());
  int32_t value = 0, type = 0;
  const char* name = nullptr;
  EXPECT_EQ(0, s->GetBandwidth(0, &value, &type, &name));
  EXPECT_EQ(512, value);
  EXPECT_EQ(-1, s->GetBandwidth(1, &value, &type, &name));
  const char* keyData = nullptr;
  int32_t method = -1;
  EXPECT_EQ(0, s->GetKey(&keyData, &method));
  EXPECT_EQ(3, method);
  EXPECT_EQ(1, s->GetAttributePairCount(3)); // four a= lines, nothing else
  EXPECT_EQ(-1, s->GetAttributePairCount(4));
  ASSERT_NE(nullptr, s->GetRtpMap(0));
  EXPECT_EQ(96, s->GetRtpMap(0)->GetPayloadType());
  ASSERT_NE(nullptr, s->GetRtpMap(1));
  EXPECT_EQ(97, s->GetRtpMap(1)->GetPayloadType());
  EXPECT_EQ(nullptr, s->GetRtpMap(2));
}

TEST(MediaSection, FailsOnLineWithoutObject) {
  const char* cases[] = {
      "m=audio 0 RTP/AVP 0\r\nc=ATM NSAP 47.0005\r\n", // a connection that does not parse
      "m=audio 0 RTP/AVP 0\r\nk=\n",                   // empty key
      "m=audio 0 RTP/AVP 0\r\na=rtpmap:96 MP4V-ES/90000\r\na=fmtp:96 config=zz\r\n",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(Parse(c));
  }
}

TEST(MediaSection, AnswersQueries) {
  SectionPtr s = Parse("m=video 49170 RTP/AVP 96\r\n"
                       "a=rtpmap:96 H264/90000\r\n"
                       "a=control:trackID=2\r\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(1, s->GetMediaType());
  EXPECT_EQ(49170, s->GetPort());
  EXPECT_EQ(0, s->GetNumPorts());
  EXPECT_EQ(96, s->GetFormat(0));
  EXPECT_EQ(255, s->GetFormat(1));
  EXPECT_EQ(96, s->GetFirstPayloadType());
  ASSERT_NE(nullptr, s->GetRtpMap(0));
  EXPECT_EQ(90000, s->GetRtpMap(0)->GetClockRate());
  EXPECT_EQ(nullptr, s->GetRtpMap(1));
  EXPECT_EQ(96, s->GetEncodingId());
  EXPECT_EQ(Str("96 H264/90000"), Str(s->GetRtpMapText()));
  EXPECT_EQ(2, s->GetTrackId());
  const char* name = nullptr;
  const char* value = nullptr;
  EXPECT_EQ(0, s->GetAttributePair(1, 0, &name, &value));
  EXPECT_EQ(Str("control"), Str(name));
  EXPECT_EQ(Str("trackID=2"), Str(value));
  EXPECT_EQ(-1, s->GetAttributePair(1, 1, &name, &value));
  EXPECT_EQ(-1, s->GetAttributePair(2, 0, &name, &value));
  EXPECT_EQ(nullptr, s->FindAttribute(nullptr));
  EXPECT_EQ(nullptr, s->FindAttribute("fmtp"));
}

TEST(MediaSection, NewSectionAnswersDefaults) {
  CSdpMediaDescriptor s(nullptr);
  EXPECT_EQ(4, s.GetMediaType());
  EXPECT_EQ(0, s.GetTransport());
  EXPECT_EQ(0, s.GetProfile());
  EXPECT_EQ(65535, s.GetLowerTransport());
  EXPECT_EQ(0, s.GetPort());
  EXPECT_EQ(0, s.GetNumPorts());
  EXPECT_EQ(255, s.GetFirstPayloadType());
  EXPECT_EQ(nullptr, s.GetProtocolText());
  EXPECT_EQ(nullptr, s.GetRtpMap(0));
  EXPECT_EQ(255, s.GetFormat(0));
  EXPECT_EQ(0, s.GetTrackId());
  s.SetTrackIndex(7);
  EXPECT_EQ(7, s.GetTrackId());
  EXPECT_EQ(nullptr, s.GetInformation());
  const char* text = "unchanged";
  int32_t a = 11, b = 22;
  EXPECT_EQ(-1, s.GetKey(&text, &a));
  EXPECT_EQ(-1, s.GetFirstBandwidth(&a, &b, &text));
  EXPECT_EQ(-1, s.GetBandwidth(0, &a, &b, &text));
  EXPECT_EQ(Str("unchanged"), Str(text));
  EXPECT_EQ(11, a);
  EXPECT_EQ(22, b);
  EXPECT_EQ(-1, s.GetConnectionNumAddresses());
  EXPECT_EQ(-1, s.GetConnectionTtl());
  EXPECT_EQ(nullptr, s.GetConnectionAddress());
  EXPECT_EQ(2, s.GetConnectionAddrType());
  EXPECT_EQ(1, s.GetConnectionNetType());
  EXPECT_EQ(-1, s.GetAttributePair(0, 0, &text, &text));
  EXPECT_EQ(-1, s.GetAttributePairCount(0));
  EXPECT_EQ(nullptr, s.FindAttribute("rtpmap"));
  EXPECT_EQ(255, s.GetEncodingId());
  EXPECT_EQ(nullptr, s.GetRtpMapText());
  uint32_t len = 99;
  EXPECT_EQ(nullptr, s.GetCodecConfig(&len));
  EXPECT_EQ(0u, len);
}

TEST(MediaSection, TrackIdFromControl) {
  const struct {
    const char* control; // the a= lines after the m= line
    int32_t trackId;
  } cases[] = {
      {"a=control:trackID=2\r\n", 2},
      {"", 5}, // the section's position
      {"a=control:*\r\n", 5},
      {"a=control:trackID=-4\r\n", 4},
      {"a=control:trackID=x\r\n", 5}, // '=' without digit
      {"a=control:rtsp://cam/live?ch=\r\n", 5},
      {"a=control:rtsp://cam/live/track3\r\n", 5}, // a digit but no '='
      {"a=control:a=b3c=9\r\n", 3},                // first '=', first digit
      {"a=control:trackID=99999999999\r\n", 2147483647},
      {"a=control\r\na=control:trackID=6\r\n", 6}, // a pair without value answers nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    Text t(std::string("m=video 0 RTP/AVP 96\r\n") + c.control);
    SectionPtr s = Parse(t);
    ASSERT_TRUE(s);
    s->SetTrackIndex(5);
    EXPECT_EQ(c.trackId, s->GetTrackId());
  }
}

TEST(MediaSection, EncodingId) {
  const struct {
    const char* text;
    int32_t id;
  } cases[] = {
      {"m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n", 96},
      {"m=audio 0 RTP/AVP 111\r\na=rtpmap:111 opus/48000/2\r\n", 255}, // not in the table
      {"m=audio 0 RTP/AVP 0 8\r\n", 0},                                // first static format
      {"m=audio 0 RTP/AVP\r\n", 255},
      {"m=audio 0 RTP/AVP 97\r\na=rtpmap:97 xyz\r\n", 255}, // no name, no entry
      // a=rtp:... answers "rtpmap" (its name is a prefix of it) and comes first.
      {"m=audio 0 RTP/AVP 0\r\na=rtp:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SectionPtr s = Parse(c.text);
    ASSERT_TRUE(s);
    EXPECT_EQ(c.id, s->GetEncodingId());
  }
  SectionPtr s = Parse("m=audio 0 RTP/AVP 0\r\na=rtp:xyz\r\na=rtpmap:0 PCMU/8000\r\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(Str("xyz"), Str(s->FindAttribute("rtpmap")));
  EXPECT_EQ(Str("xyz"), Str(s->GetRtpMapText()));
}

// A code is answered only for a name that is the code's, or for a static
// payload type: a name of no code at a dynamic payload type, or at one that
// is another encoding's code, answers none; at any other number below 96
// the number. The section answers as its first entry does.
TEST(MediaSection, EncodingIdOfANameOfNoCode) {
  const struct {
    const char* text;
    int32_t id;
  } cases[] = {
      {"m=video 0 RTP/AVP 98\r\na=rtpmap:98 H265/90000\r\n", 125},
      {"m=video 0 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\n", 255},      // not H264
      {"m=audio 0 RTP/AVP 111\r\na=rtpmap:111 opus/48000/2\r\n", 255}, // not iLBC
      {"m=audio 0 RTP/AVP 109\r\na=rtpmap:109 opus/48000/2\r\n", 255}, // not SPEEX
      {"m=video 0 RTP/AVP 127\r\na=rtpmap:127 red/90000\r\n", 255},
      {"m=video 0 RTP/AVP 200\r\na=rtpmap:200 FOO/90000\r\n", 255},
      {"m=audio 0 RTP/AVP 0\r\na=rtpmap:0 FOO/8000\r\n", 255},    // not PCMU
      {"m=video 0 RTP/AVP 34\r\na=rtpmap:34 FOO/90000\r\n", 255}, // not H263
      {"m=audio 0 RTP/AVP 9\r\na=rtpmap:9 G7221/16000\r\n", 255}, // not G722
      {"m=audio 0 RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\n", 18},
      {"m=audio 0 RTP/AVP 13\r\na=rtpmap:13 CN/8000\r\n", 13},
      {"m=video 0 RTP/AVP 35\r\na=rtpmap:35 FOO/90000\r\n", 35},
      {"m=video 0 RTP/AVP 95\r\na=rtpmap:95 FOO/90000\r\n", 95},
      // The first rtpmap decides, not a later one with a known name.
      {"m=video 0 RTP/AVP 100 96\r\na=rtpmap:100 VP9/90000\r\na=rtpmap:96 H264/90000\r\n", 255},
      // Without rtpmap: a static first format is its own code.
      {"m=audio 0 RTP/AVP 0\r\n", 0},
      {"m=audio 0 RTP/AVP 8 0\r\n", 8},
      {"m=audio 0 RTP/AVP 18\r\n", 18},
      {"m=video 0 RTP/AVP 95\r\n", 95},
      {"m=video 0 RTP/AVP 96\r\n", 255},
      {"m=video 0 RTP/AVP 111 0\r\n", 255},
      {"m=application 0 UDP/DTLS/SCTP webrtc-datachannel\r\n", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SectionPtr s = Parse(c.text);
    ASSERT_TRUE(s);
    EXPECT_EQ(c.id, s->GetEncodingId());
    if (s->GetRtpMapText()) {
      Plexwood::NetworkStreaming::ISdpMediaRtpMap* first = s->GetRtpMap(0);
      ASSERT_NE(nullptr, first);
      EXPECT_EQ(c.id, first->GetEncodingId());
    }
  }
}

// Every query of ISdpMediaInfo on m, one call each.
std::vector<std::function<void()>> EveryQuery(CSdpMediaDescriptor& m) {
  static const char* t = nullptr;
  static int32_t a = 0, b = 0;
  static uint32_t len = 0;
  return {
      [&m] { m.GetMediaType(); },
      [&m] { m.GetTransport(); },
      [&m] { m.GetProfile(); },
      [&m] { m.GetLowerTransport(); },
      [&m] { m.GetPort(); },
      [&m] { m.GetNumPorts(); },
      [&m] { m.GetFirstPayloadType(); },
      [&m] { m.GetProtocolText(); },
      [&m] { m.GetRtpMap(0); },
      [&m] { m.GetFormat(0); },
      [&m] { m.GetTrackId(); },
      [&m] { m.GetInformation(); },
      [&m] { m.GetKey(&t, &a); },
      [&m] { m.GetFirstBandwidth(&a, &b, &t); },
      [&m] { m.GetBandwidth(0, &a, &b, &t); },
      [&m] { m.GetConnectionNumAddresses(); },
      [&m] { m.GetConnectionTtl(); },
      [&m] { m.GetConnectionAddress(); },
      [&m] { m.GetConnectionAddrType(); },
      [&m] { m.GetConnectionNetType(); },
      [&m] { m.GetAttributePair(0, 0, &t, &t); },
      [&m] { m.GetAttributePairCount(0); },
      [&m] { m.FindAttribute("rtpmap"); },
      [&m] { m.GetEncodingId(); },
      [&m] { m.GetRtpMapText(); },
      [&m] { m.GetCodecConfig(&len); },
      [&m] { m.GetFormatCount(); },
      [&m] { m.GetFormatText(0); },
  };
}

const char kLockedSection[] = "m=video 0 RTP/AVP 96\r\n"
                              "c=IN IP4 1.2.3.4\r\nb=AS:1\r\nk=clear:x\r\n"
                              "a=rtpmap:96 H264/90000\r\na=control:trackID=1\r\n";

// A section that can change (a media encoder's, as an encoder's parse makes
// them) is read under its lock.
TEST(MediaSection, EveryQueryOfAChangeableSectionTakesItsLock) {
  Text text(kLockedSection);
  std::unique_ptr<CSdpMediaDescriptor, mediatest::SectionDeleter> s(CSdpMediaEncoder::CreateParsed(
      px::ResolveAllocHooks(nullptr), &text.pos, &text.left, nullptr, nullptr));
  ASSERT_TRUE(s);
  const pxtest::Queries queries = EveryQuery(*s);
  ASSERT_EQ(28u, queries.size());
  pxtest::ExpectEveryQueryWaitsForLock(s->GetLock(), queries);
}

// A parsed section of a decoder never changes, so its queries take no lock.
TEST(MediaSection, QueriesOfAParsedSectionTakeNoLock) {
  SectionPtr s = Parse(kLockedSection);
  ASSERT_TRUE(s);
  pxtest::ExpectNoQueryWaitsForLock(s->GetLock(), EveryQuery(*s));
}

TEST(MediaSection, NoLeakWhenAllocationsFail) {
  const std::string text = "m=video 49170/2 RTP/AVP 96 97\r\n"
                           "i=Camera\r\nc=IN IP4 1.2.3.4\r\nc=IN IP4 5.6.7.8\r\n"
                           "b=AS:512\r\nb=RR:0\r\nk=clear:abc\r\nk=prompt\r\n"
                           "a=rtpmap:96 H264/90000\r\na=rtpmap:97 PCMU/8000\r\n"
                           "a=fmtp:96 packetization-mode=1;profile-level-id=42e01f\r\n";
  const uint64_t total = pxtest::SweepAllocationFailures([&] {
    Text t(text);
    SectionPtr s = Parse(t, pxtest::CountingGetRc);
    if (s) {
      EXPECT_EQ(Str("5.6.7.8"), Str(s->GetConnectionAddress()));
      EXPECT_NE(nullptr, s->GetRtpMap(1));
    }
  });
  EXPECT_GT(total, 20u);
}

} // namespace
