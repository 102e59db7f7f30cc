// The quirks of media sections that real senders write, one excerpt each
// from a bundled description (tests/fixtures/corpus: real; quirks:
// hand-written where no real one is bundled): what a strict reading gives
// (the values, or the rejection with its line and reason), what a tolerant
// one gives, and the warning each reports for the line. The table in
// docs/GUIDE.md ("in media sections") lists the same rows.
#include "api/decoder_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;
using Plexwood::NetworkStreaming::ISdpMediaRtpMap;

std::string Hex(const uint8_t* p, uint32_t n) {
  std::string out;
  char two[3];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

// What the host reads of a section: port, protocol, formats, rtpmap entries
// ("<payload type> <encoding id> <clock rate> <channels>"), codec
// configuration (hex), and the value of one attribute when attr is given.
std::string Reading(ISdpMediaInfo& m, const char* attr) {
  std::string out = "port " + std::to_string(m.GetPort()) + " " +
                    (m.GetProtocolText() ? m.GetProtocolText() : "(none)") + " formats";
  for (uint32_t i = 0; i < m.GetFormatCount(); ++i)
    out += " " + std::to_string(m.GetFormat(i));
  out += "; rtpmap";
  for (uint32_t i = 0; ISdpMediaRtpMap* r = m.GetRtpMap(i); ++i) {
    out += (i ? ", " : " ") + std::to_string(r->GetPayloadType()) + " " +
           std::to_string(r->GetEncodingId()) + " " + std::to_string(r->GetClockRate()) + " " +
           std::to_string(r->GetChannels());
  }
  uint32_t length = 0;
  const uint8_t* config = m.GetCodecConfig(&length);
  out += "; config " + (config ? Hex(config, length) : std::string("none"));
  if (attr) {
    const char* value = m.FindAttribute(attr);
    out += std::string("; ") + attr + " \"" + (value ? value : "(none)") + "\"";
  }
  return out;
}

// The warnings on one line, by reason.
std::vector<std::string> WarningsAt(ISdpDecoder& d, uint32_t line) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < d.GetWarningCount(); ++i) {
    uint32_t at = 0;
    const char* reason = d.GetWarningAt(i, &at, nullptr);
    if (at == line) out.push_back(reason);
  }
  return out;
}

const std::string kSc = "00000001";
const std::string kSps = "6764001eac2c6a8320e69b80808081";
const std::string kPps = "68ee31b21b";
const std::string kVps = "40010c01ffff01600000030000030000030000030096ac09";
const std::string kHevcSps =
    "42010101600000030000030000030000030096a00120200511636b924c9ae59c020000030002000003001e10";
const std::string kHevcPps = "4401e076b02640";

TEST(TolerantMedia, QuirksReadStrictlyAndTolerantly) {
  const struct {
    const char* quirk;
    const char* fixture;
    uint32_t line;                     // the excerpt's line in the fixture
    const char* excerpt;               // how that line begins
    uint32_t section;                  // the section the excerpt belongs to
    const char* attr;                  // an attribute whose value the row reads, or null
    const char* strictRejection;       // "<line> <reason>", or null: accepted
    std::string strict;                // the section read strictly (when accepted)
    std::string tolerant;              // the section read tolerantly
    std::vector<std::string> warnings; // on the line, in both modes
  } rows[] = {
      {"rtpmap without clock rate",
       "corpus/odd/gortsplib-rtpmap-no-clockrate.sdp",
       7,
       "a=rtpmap:98 MetaData",
       0,
       nullptr,
       nullptr,
       "port 42504 RTP/AVP formats 96 98; rtpmap 96 96 90000 0; config " + kSc +
           "674d002a9da81e0089f966e020202040" + kSc + "68ee3c80",
       "port 42504 RTP/AVP formats 96 98; rtpmap 96 96 90000 0, 98 255 0 0; config " + kSc +
           "674d002a9da81e0089f966e020202040" + kSc + "68ee3c80",
       {"a=rtpmap: no clock rate"}},
      {"config= that is not hexadecimal",
       "corpus/odd/gortsplib-invalid-aac-config.sdp",
       10,
       "a=fmtp:97 profile-level-id=1;mode=AAC-hbr;",
       1,
       nullptr,
       "10 fmtp config=: not hexadecimal",
       "",
       "port 0 RTP/AVP/TCP formats 97; rtpmap 97 99 44100 2; config none",
       {"fmtp config=: not hexadecimal"}},
      {"trailing blank on an a= line",
       "corpus/odd/retina-ipcam-describe.sdp",
       9,
       "a=rtpmap:96 H264/90000 ",
       0,
       "rtpmap",
       nullptr,
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config " + kSc +
           "274d00208d6a050079a10000030001000003002884" + kSc +
           "28ee3c80; rtpmap \"96 H264/90000 \"",
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config " + kSc +
           "274d00208d6a050079a10000030001000003002884" + kSc +
           "28ee3c80; rtpmap \"96 H264/90000\"",
       {}}, // the tolerant reading adds "a=: trailing blanks" (below)
      {"trailing TAB and blank on an m= line",
       "corpus/odd/retina-vstarcam-describe.sdp",
       12,
       "m=audio 0 RTP/AVP 8\t ",
       1,
       nullptr,
       nullptr,
       "port 0 RTP/AVP formats 8; rtpmap 8 8 8000 1; config none",
       "port 0 RTP/AVP formats 8; rtpmap 8 8 8000 1; config none",
       {}},
      {"parameter sets in quotes",
       "quirks/rtsp-h264-quoted-sprop.sdp",
       8,
       "a=fmtp:96 packetization-mode=1;profile-level-id=64001e;sprop-parameter-sets=\"",
       0,
       nullptr,
       nullptr,
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config " + kSc + kSps + kSc + kPps,
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config " + kSc + kSps + kSc + kPps,
       {"fmtp sprop-parameter-sets=: quoted parameter set"}},
      {"quotes between the sets only",
       "quirks/rtsp-h264-quoted-sprop.sdp",
       13,
       "a=fmtp:97 packetization-mode=1;sprop-parameter-sets=Z2QAHqwsaoMg5puAgICB\",\"",
       1,
       nullptr,
       nullptr,
       "port 0 RTP/AVP formats 97; rtpmap 97 96 90000 0; config " + kSc + kSps + kSc + kPps,
       "port 0 RTP/AVP formats 97; rtpmap 97 96 90000 0; config " + kSc + kSps + kSc + kPps,
       {"fmtp sprop-parameter-sets=: quoted parameter set"}},
      {"base64 without padding",
       "quirks/rtsp-h264-unpadded-sprop.sdp",
       7,
       "a=fmtp:96 packetization-mode=1;profile-level-id=64001e;sprop-parameter-sets=",
       0,
       nullptr,
       nullptr,
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config " + kSc + kSps + kSc + kPps,
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config " + kSc + kSps + kSc + kPps,
       {"fmtp sprop-parameter-sets=: base64 without padding"}},
      {"two blanks between m= fields",
       "quirks/rtsp-padded-m-line.sdp",
       5,
       "m=video  0  RTP/AVP 96",
       0,
       nullptr,
       nullptr,
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config none",
       "port 0 RTP/AVP formats 96; rtpmap 96 96 90000 0; config none",
       {"m=: more than one blank between fields"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.quirk) + " (" + row.fixture + ")");
    const std::string text = pxtest::ReadFixture(row.fixture);
    // The excerpt is the fixture's own line.
    size_t at = 0;
    for (uint32_t l = 1; l < row.line; ++l)
      at = text.find('\n', at) + 1;
    ASSERT_EQ(0u, text.compare(at, std::string(row.excerpt).size(), row.excerpt));

    pxtest::DecoderPtr strict = pxtest::MakeDecoder();
    ASSERT_TRUE(strict);
    const bool accepted = pxtest::ParseText(*strict, text);
    if (row.strictRejection) {
      ASSERT_FALSE(accepted);
      uint32_t line = 0;
      const char* reason = strict->GetRejection(&line, nullptr);
      ASSERT_NE(nullptr, reason);
      EXPECT_EQ(row.strictRejection, std::to_string(line) + " " + reason);
    } else {
      ASSERT_TRUE(accepted);
      ISdpMediaInfo* m = strict->GetMediaAt(row.section);
      ASSERT_NE(nullptr, m);
      EXPECT_EQ(row.strict, Reading(*m, row.attr));
      EXPECT_EQ(row.warnings, WarningsAt(*strict, row.line));
    }

    pxtest::DecoderPtr tolerant = pxtest::MakeDecoder();
    ASSERT_TRUE(tolerant);
    tolerant->SetTolerant(true);
    ASSERT_TRUE(pxtest::ParseText(*tolerant, text));
    ISdpMediaInfo* m = tolerant->GetMediaAt(row.section);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(row.tolerant, Reading(*m, row.attr));
    std::vector<std::string> warned = row.warnings;
    if (row.excerpt[std::string(row.excerpt).size() - 1] == ' ') {
      warned.insert(warned.begin(),
                    row.excerpt[0] == 'm' ? "m=: trailing blanks" : "a=: trailing blanks");
    }
    EXPECT_EQ(warned, WarningsAt(*tolerant, row.line));
  }
}

TEST(TolerantMedia, UrlSafeParameterSetsOnlyTolerantly) {
  // quirks/rtsp-h265-url-safe-sprop.sdp, line 8: a VPS written with '_'.
  const std::string text = pxtest::ReadFixture("quirks/rtsp-h265-url-safe-sprop.sdp");
  ASSERT_NE(std::string::npos, text.find("a=fmtp:96 sprop-vps=QAEMAf__AWAA"));
  for (bool tolerantly : {false, true}) {
    SCOPED_TRACE(tolerantly ? "tolerant" : "strict");
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_TRUE(d);
    d->SetTolerant(tolerantly);
    ASSERT_TRUE(pxtest::ParseText(*d, text));
    ISdpMediaInfo* m = d->GetMediaAt(0);
    ASSERT_NE(nullptr, m);
    // Strictly the VPS is no base64 and is left out; tolerantly it is read.
    const std::string sets = kSc + kHevcSps + kSc + kHevcPps;
    EXPECT_EQ("port 0 RTP/AVP formats 96; rtpmap 96 125 90000 0; config " +
                  (tolerantly ? kSc + kVps + sets : sets),
              Reading(*m, nullptr));
    EXPECT_EQ(std::vector<std::string>{tolerantly ? "fmtp sprop-vps=: URL-safe base64"
                                                  : "fmtp sprop-vps=: not base64"},
              WarningsAt(*d, 8));
  }
}

// Every pair of a section's a= lines, "name=value" (no '=' without a value).
std::string PairsOf(ISdpMediaInfo& m) {
  std::string out;
  for (uint32_t f = 0; m.GetAttributePairCount(f) >= 0; ++f) {
    for (uint32_t k = 0; k < static_cast<uint32_t>(m.GetAttributePairCount(f)); ++k) {
      const char* name = nullptr;
      const char* value = nullptr;
      m.GetAttributePair(f, k, &name, &value);
      out += std::string("|") + name + (value ? "=" + std::string(value) : "");
    }
  }
  return out;
}

// Random descriptions whose m= and a= lines end in blanks and TABs: read
// tolerantly, their sections hold what a strict reading of the lines without
// them gives (the rtpmap entries what a tolerant one gives), whatever way the
// decoder stores a line (in its text, or copied).
TEST(TolerantMedia, TrailingBlanksGoOnEveryPathOfTheDecoder) {
  const char* const lines[] = {"a=rtpmap:96 H264/90000",
                               "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAHw==",
                               "a=control:trackID=1",
                               "a=sendonly",
                               "a=rtpmap:97 VP8",
                               "a=x=y",
                               "a=:v",
                               "a=fmtp:97 a=1; b",
                               "a=",
                               "a=label:\"a b\"",
                               "i=a title"};
  std::mt19937 rng(4566);
  for (int iter = 0; iter < 2000; ++iter) {
    std::string padded = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nt=0 0\r\n";
    std::string plain = padded;
    for (size_t s = 1 + rng() % 2; s > 0; --s) {
      for (size_t k = rng() % 7; k > 0; --k) {
        const std::string line = k == 6 ? "m=video 0 RTP/AVP 96 97" : lines[rng() % 11];
        std::string blanks;
        for (size_t b = line[0] == 'i' ? 0 : rng() % 3; b > 0; --b)
          blanks += rng() % 2 ? ' ' : '\t';
        const std::string end = rng() % 3 ? "\r\n" : "\n";
        padded += line + blanks + end;
        plain += line + end;
      }
      padded += "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000 \r\n";
      plain += "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    }
    SCOPED_TRACE(::testing::PrintToString(padded));
    pxtest::DecoderPtr tolerant = pxtest::MakeDecoder();
    pxtest::DecoderPtr strict = pxtest::MakeDecoder();
    pxtest::DecoderPtr plainTolerant = pxtest::MakeDecoder();
    ASSERT_TRUE(tolerant && strict && plainTolerant);
    tolerant->SetTolerant(true);
    plainTolerant->SetTolerant(true);
    ASSERT_TRUE(pxtest::ParseText(*tolerant, padded));
    ASSERT_TRUE(pxtest::ParseText(*strict, plain));
    ASSERT_TRUE(pxtest::ParseText(*plainTolerant, plain));
    ASSERT_EQ(strict->GetMediaCount(), tolerant->GetMediaCount());
    for (uint32_t i = 0; i < strict->GetMediaCount(); ++i) {
      ISdpMediaInfo* got = tolerant->GetMediaAt(i);
      ASSERT_EQ(PairsOf(*strict->GetMediaAt(i)), PairsOf(*got));
      ASSERT_EQ(Reading(*plainTolerant->GetMediaAt(i), nullptr), Reading(*got, nullptr));
    }
  }
}

struct ReleaseEncoder {
  void operator()(Plexwood::NetworkStreaming::ISdpEncoder* e) const {
    if (e) e->Release();
  }
};

// A section read tolerantly is written with its lines as read, less what the
// tolerant reading cut (trailing blanks, extra blanks between m= fields): an
// rtpmap without clock rate stays "a=rtpmap:98 MetaData" - a clock rate of 0
// is the library's word for "none given", never one to write - and its
// payload type stays on the m= line. The written text reads back as the
// original does, in either mode.
TEST(TolerantMedia, WhatATolerantReadingWritesReadsTheSame) {
  const struct {
    const char* fixture;
    std::vector<std::string> lines;  // written lines, whole
    std::vector<std::string> absent; // written nowhere
  } cases[] = {
      {"corpus/odd/gortsplib-rtpmap-no-clockrate.sdp",
       {"m=video 42504 RTP/AVP 96 98", "a=rtpmap:98 MetaData"},
       {"MetaData/"}},
      {"corpus/odd/retina-ipcam-describe.sdp", {"a=rtpmap:96 H264/90000"}, {"H264/90000 "}},
      {"quirks/rtsp-padded-m-line.sdp", {"m=video 0 RTP/AVP 96", "m=audio 0 RTP/AVP 8"}, {"  "}},
      {"quirks/rtsp-h264-quoted-sprop.sdp", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string text = pxtest::ReadFixture(c.fixture);
    std::unique_ptr<Plexwood::NetworkStreaming::ISdpEncoder, ReleaseEncoder> encoder(
        GetSdpEncoderInterface(nullptr));
    ASSERT_TRUE(encoder);
    encoder->SetTolerant(true);
    encoder->SetOriginAddress("192.0.2.9", 9);
    ISdpDecoder* side = encoder->Encode();
    ASSERT_NE(nullptr, side);
    ASSERT_TRUE(pxtest::ParseText(*side, text));
    ISdpDecoder* written = encoder->Encode();
    ASSERT_NE(nullptr, written);
    uint32_t length = 0;
    const char* out = written->GetSdpText(&length);
    ASSERT_NE(nullptr, out);
    const std::string again(out, length);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::string::npos, again.find("\r\n" + line + "\r\n")) << again;
    for (const std::string& piece : c.absent)
      EXPECT_EQ(std::string::npos, again.find(piece)) << again;
    // Read back, each section answers as the original's does.
    for (bool tolerantly : {false, true}) {
      SCOPED_TRACE(tolerantly ? "tolerant" : "strict");
      pxtest::DecoderPtr first = pxtest::MakeDecoder();
      pxtest::DecoderPtr second = pxtest::MakeDecoder();
      ASSERT_TRUE(first && second);
      first->SetTolerant(tolerantly);
      second->SetTolerant(tolerantly);
      ASSERT_TRUE(pxtest::ParseText(*first, text));
      ASSERT_TRUE(pxtest::ParseText(*second, again));
      ASSERT_EQ(first->GetMediaCount(), second->GetMediaCount());
      for (uint32_t i = 0; i < first->GetMediaCount(); ++i) {
        SCOPED_TRACE(i);
        // Trailing blanks read strictly are the original's alone.
        if (!tolerantly && std::string(c.fixture).find("ipcam") != std::string::npos) continue;
        EXPECT_EQ(Reading(*first->GetMediaAt(i), "rtpmap"),
                  Reading(*second->GetMediaAt(i), "rtpmap"));
      }
    }
  }
}

} // namespace
