// The session-level faults that real senders make, one real excerpt each
// (from the bundled fixtures): a strict decoder rejects the text at the
// faulty line with its reason, a tolerant one reads every media section and
// the values the line holds, as the common RTSP clients read them, with a
// warning on that line. The table of quirks in docs/GUIDE.md lists the same.
#include "api/decoder_test_util.h"
#include "support/corpus.h"

#include <px_parser_sdp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using Plexwood::NetworkStreaming::ISdpDecoder;
using Plexwood::NetworkStreaming::ISdpEncoder;
using Plexwood::NetworkStreaming::ISdpMediaInfo;

std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

// The session connection: net type, address type, address.
std::string SessionConnection(ISdpDecoder& d) {
  return std::to_string(d.GetConnectionNetType()) + " " +
         std::to_string(d.GetConnectionAddrType()) + " " + Text(d.GetConnectionAddress());
}

std::string SectionConnection(ISdpDecoder& d, uint32_t index) {
  ISdpMediaInfo* m = d.GetMediaAt(index);
  if (!m) return "no section";
  return std::to_string(m->GetConnectionNetType()) + " " +
         std::to_string(m->GetConnectionAddrType()) + " " + Text(m->GetConnectionAddress());
}

std::string Origin(ISdpDecoder& d) {
  return Text(d.GetOriginUserName()) + " " + std::to_string(d.GetOriginSessionId()) + " " +
         std::to_string(d.GetOriginSessionVersion()) + " " + std::to_string(d.GetOriginAddrType()) +
         " " + Text(d.GetOriginAddress());
}

std::string Times(ISdpDecoder& d) {
  return std::to_string(d.GetStartTime()) + " " + std::to_string(d.GetStopTime());
}

uint32_t SectionLines(const std::string& text) {
  uint32_t n = text.compare(0, 2, "m=") == 0 ? 1 : 0;
  for (size_t at = text.find("\nm="); at != std::string::npos; at = text.find("\nm=", at + 1))
    ++n;
  return n;
}

// The 1-based number of the line that begins with excerpt.
uint32_t LineOf(const std::string& text, const std::string& excerpt) {
  const size_t at = text.compare(0, excerpt.size(), excerpt) == 0 ? 0 : text.find("\n" + excerpt);
  if (at == std::string::npos) return 0;
  uint32_t line = 1;
  for (size_t i = 0; i < at + (at == 0 ? 0 : 1); ++i)
    line += text[i] == '\n' ? 1 : 0;
  return line;
}

struct Quirk {
  const char* fixture; // under tests/fixtures
  const char* excerpt; // the faulty line, as it begins in the fixture
  const char* reason;  // the strict rejection, at the excerpt's line
  const char* warning; // the tolerant reading's, at the same line
  std::function<std::string(ISdpDecoder&)> values;
  const char* expected; // the values read tolerantly
};

const Quirk kQuirks[] = {
    {"corpus/rtsp/go2rtc-hikvision-pcm-l16.sdp", "c=IN\n", "c=: no address type",
     "c=: no address type or address",
     [](ISdpDecoder& d) { return SectionConnection(d, 0) + " | " + SectionConnection(d, 3); },
     "0 2 null | 0 2 null"},
    {"corpus/odd/gortsplib-uniview-c-in-only.sdp", "c=IN \r\n", "c=: no address type",
     "c=: no address type or address", [](ISdpDecoder& d) { return SectionConnection(d, 1); },
     "0 2 null"},
    {"corpus/odd/pion-c-no-address.sdp", "c=IN IP4\r\n", "c=: no address", "c=: no address",
     SessionConnection, "0 0 null"},
    {"corpus/odd/gortsplib-c-no-addrtype-ipv6.sdp", "c=IN 2001:db8::2", "c=: no address type",
     "c=: no address type, taken from the address", SessionConnection, "0 1 \"2001:db8::2\""},
    {"corpus/odd/gortsplib-fuzz-476741bf9be6.sdp", "c=IN 0", "c=: no address type",
     "c=: no address type, taken from the address", SessionConnection, "0 0 \"0\""},
    {"corpus/odd/gortsplib-vurix-ipv4-addrtype.sdp", "c=IN IPV4 0.0.0.0",
     "c=: address type IPV4 or IPV6, not IP4 or IP6", "c=: address type IPV4 read as IP4",
     SessionConnection, "0 0 \"0.0.0.0\""},
    {"corpus/odd/gortsplib-hik-double-c.sdp", "c=IN c=IN IP4 0.0.0.0",
     "c=: the line's opening repeated", "c=: the line's opening repeated, read from the second",
     SessionConnection, "0 0 \"0.0.0.0\""},
    // Passed over: the section keeps the c= line before it.
    {"corpus/odd/gortsplib-avigilon-c-sm-truncated.sdp", "c=SM SM spk0_trackID2",
     "c=: unknown address type", "c=: unknown address type, line skipped",
     [](ISdpDecoder& d) { return SectionConnection(d, 1); }, "0 0 \"192.168.1.63\""},
    {"quirks/sip-unknown-addr-type.sdp", "c=IN IP7 192.0.2.10", "c=: unknown address type",
     "c=: unknown address type, line skipped",
     [](ISdpDecoder& d) { return SessionConnection(d) + " | " + SectionConnection(d, 0); },
     "1 2 null | 0 0 \"192.0.2.10\""},
    {"corpus/odd/gortsplib-fuzz-e18bdc6ecb54.sdp", "c=", "c=: empty", "c=: empty, line skipped",
     [](ISdpDecoder& d) { return SectionConnection(d, 0); }, "1 2 null"},
    {"corpus/odd/gortsplib-flir-t-now.sdp", "t=now-", "t=: one time, the stop time missing",
     "t=: now- read as 0 0", Times, "0 0"},
    {"quirks/sip-empty-values.sdp", "o=\n", "o=: empty", "o=: empty, line skipped", Origin,
     "null -1 -1 0 null"},
};

TEST(TolerantSession, EachQuirkRejectedStrictlyAndReadTolerantly) {
  for (const Quirk& q : kQuirks) {
    SCOPED_TRACE(q.fixture);
    const std::string text = pxtest::ReadFixture(q.fixture);
    const uint32_t line = LineOf(text, q.excerpt);
    ASSERT_NE(0u, line) << "the excerpt is not in the fixture: " << q.excerpt;

    pxtest::DecoderPtr strict = pxtest::MakeDecoder();
    EXPECT_FALSE(pxtest::ParseText(*strict, text));
    uint32_t at = 0;
    char type = 0;
    EXPECT_STREQ(q.reason, strict->GetRejection(&at, &type));
    EXPECT_EQ(line, at);
    EXPECT_EQ(q.excerpt[0], type);

    pxtest::DecoderPtr tolerant = pxtest::MakeDecoder();
    tolerant->SetTolerant(true);
    ASSERT_TRUE(pxtest::ParseText(*tolerant, text));
    EXPECT_EQ(SectionLines(text), tolerant->GetMediaCount());
    EXPECT_EQ(q.expected, q.values(*tolerant));
    bool warned = false;
    for (uint32_t i = 0; i < tolerant->GetWarningCount(); ++i) {
      uint32_t warningLine = 0;
      const char* reason = tolerant->GetWarningAt(i, &warningLine, nullptr);
      if (warningLine == line && std::string(q.warning) == reason) warned = true;
    }
    EXPECT_TRUE(warned) << q.warning;
  }
}

// Lines that a strict parse accepted with shifted values before; both modes
// now read them as their sender meant them, with a warning.
TEST(TolerantSession, OriginsReadAsMeantInBothModes) {
  const struct {
    const char* fixture;
    const char* excerpt;
    const char* warning;
    const char* origin;
  } rows[] = {
      // TP-Link: seven fields (the address was read as "IP4").
      {"corpus/odd/retina-tplink-sdp.sdp", "o=- 14665860 31787219 1 IN IP4 192.168.2.29",
       "o=: more than 6 fields", "\"-_14665860\" 31787219 1 0 \"192.168.2.29\""},
      {"corpus/odd/gortsplib-amcrest-origin-7-fields.sdp", "o=RTSP Session 1 2 IN IP4 0.0.0.0",
       "o=: more than 6 fields", "\"RTSP_Session\" 1 2 0 \"0.0.0.0\""},
      // Live Reporter: the user name and the id run together.
      {"corpus/odd/gortsplib-livereporter-bad-origin.sdp", "o=-0 0 IN IP4 127.0.0.1",
       "o=: 5 fields, 6 needed", "\"-0\" 0 0 0 \"127.0.0.1\""},
      {"corpus/odd/gortsplib-altasec-origin-no-address.sdp",
       "o=Channel1 3910280086 3910366486 IN IP4", "o=: 5 fields, 6 needed",
       "\"Channel1\" 3910280086 3910366486 0 \"\""},
      {"corpus/odd/pion-o-truncated.sdp", "o=user 1001 1", "o=: 3 fields, 6 needed",
       "\"user\" 1001 1 0 \"\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fixture);
    const std::string text = pxtest::ReadFixture(r.fixture);
    const uint32_t line = LineOf(text, r.excerpt);
    ASSERT_NE(0u, line) << "the excerpt is not in the fixture: " << r.excerpt;
    for (const bool tolerant : {false, true}) {
      pxtest::DecoderPtr d = pxtest::MakeDecoder();
      d->SetTolerant(tolerant);
      ASSERT_TRUE(pxtest::ParseText(*d, text));
      EXPECT_EQ(r.origin, Origin(*d));
      uint32_t warningLine = 0;
      ASSERT_NE(0u, d->GetWarningCount());
      EXPECT_STREQ(r.warning, d->GetWarningAt(0, &warningLine, nullptr));
      EXPECT_EQ(line, warningLine);
    }
  }
}

// Values that do not hold a number read as 0 in both modes, with a warning
// on their line.
TEST(TolerantSession, ValuesThatAreNoNumberReadAsZeroWithAWarning) {
  const struct {
    const char* text;
    uint32_t line;
    const char* warning;
  } rows[] = {
      {"v=\no=- 1 1 IN IP4 h\ns=x\nt=0 0\n", 1, "v=: not a number, read as 0"},
      {"v=0\no=- abc 1 IN IP4 h\ns=x\nt=0 0\n", 2, "o=: session id not a number, read as 0"},
      {"v=0\no=- 1 1 IN IP4 h\ns=x\nt=now 0\n", 4, "t=: start time not a number, read as 0"},
      {"v=0\no=- 1 1 IN IP4 h\ns=x\nt=0 0\nr=\nr=7d 1h 0\n", 5,
       "r=: empty, ends the repeat and zone lines"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    pxtest::DecoderPtr d = pxtest::MakeDecoder();
    ASSERT_TRUE(pxtest::ParseText(*d, r.text));
    ASSERT_NE(0u, d->GetWarningCount());
    uint32_t line = 0;
    EXPECT_STREQ(r.warning, d->GetWarningAt(0, &line, nullptr));
    EXPECT_EQ(r.line, line);
    EXPECT_EQ(0, d->GetVersion());
  }
}

// What the writer writes of a tolerantly read description is one that a
// strict decoder reads, with the same sections: a connection without
// address type or address is left out rather than written as "c=IN".
TEST(TolerantSession, WrittenTextOfATolerantReadingIsReadStrictly) {
  for (const Quirk& q : kQuirks) {
    SCOPED_TRACE(q.fixture);
    const std::string text = pxtest::ReadFixture(q.fixture);
    pxtest::corpus::Encoder encoder(GetSdpEncoderInterface(nullptr));
    ASSERT_TRUE(encoder);
    encoder->SetOriginAddress("192.0.2.9", 9);
    ISdpDecoder* side = encoder->Encode();
    ASSERT_NE(nullptr, side);
    side->SetTolerant(true);
    ASSERT_TRUE(pxtest::ParseText(*side, text));
    // A gateway gives a description without origin address one.
    if (!side->GetOriginAddress()) encoder->SetOriginAddress("192.0.2.9", 9);
    std::string written;
    ASSERT_TRUE(pxtest::corpus::Write(*encoder, &written));
    pxtest::DecoderPtr strict = pxtest::MakeDecoder();
    EXPECT_TRUE(pxtest::ParseText(*strict, written)) << written;
    EXPECT_EQ(SectionLines(text), strict->GetMediaCount());
    EXPECT_EQ(std::string::npos, written.find("c=IN\r\n"));
  }
}

} // namespace
