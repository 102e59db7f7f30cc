#include "fields/origin_field.h"

#include "scan/parse_report.h"
#include "unit/fields/field_test_util.h"

#include <px_parser_sdp/sdp_types.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using fieldtest::Str;
using fieldtest::Text;

std::string Summary(const CSdpOriginField& f) {
  return Str(f.GetUserName()) + " " + std::to_string(f.GetSessionId()) + " " +
         std::to_string(f.GetSessionVersion()) + " " + std::to_string(f.GetNetType()) + " " +
         std::to_string(f.GetAddrType()) + " " + Str(f.GetAddress());
}

// Summary and the raw line.
std::string SummaryWithRaw(const CSdpOriginField& f) {
  char raw[128];
  uint32_t size = sizeof raw;
  const int32_t rc = const_cast<CSdpOriginField&>(f).GetRawLine(raw, &size);
  return Summary(f) + " " + std::to_string(rc) + ":" + std::string(raw, rc == 1 ? size : 0);
}

TEST(OriginField, ParsesTokens) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    const char* line;
    int32_t rc;
    const char* user;
    int64_t id, version;
    int32_t addrType;
    const char* address;
    uint32_t consumed;
  } cases[] = {
      // The CR ends the address; the cursor passes the LF.
      {"o=- 3724 3725 IN IP4 10.47.16.5\r\nv=0", 1, "-", 3724, 3725, 0, "10.47.16.5", 33},
      // Two spaces are one separator: they shift no field.
      {"o=-  3724 3725 IN IP4 h\n", 1, "-", 3724, 3725, 0, "h", 24},
      {"o=a 1 2 IN ip6 ::1\n", 1, "a", 1, 2, 1, "::1", 19},
      {"o=a 1 2 IN IPX h\n", 1, "a", 1, 2, 0, "h", 17},
      {"o=a 99999999999999999999 -5 IN IP4 h", 1, "a", kMax, -5, 0, "h", 36},
      {"o=a abc 7x IN IP4 h", 1, "a", 0, 7, 0, "h", 19},
      // Last line without LF: missing tokens are empty.
      {"o=user", 1, "user", 0, 0, 0, "", 6},
      {"o=\r\nv=0", 1, "", 0, 0, 0, "", 4},
      // TABs separate too; text after the sixth token is ignored.
      {"o=u\t1\t2\tIN\tIP6\taddr extra\n", 1, "u", 1, 2, 1, "addr", 26},
      // Separators and the LF on either side of a 16-byte boundary; the LF
      // ends the value even when separators follow it.
      {"o=aaaaaaaaaaaaaaa 1 2 IN IP4 h\r\n", 1, "aaaaaaaaaaaaaaa", 1, 2, 0, "h", 32},
      {"o=aaaaaaaaaaaaaaaa 1 2 IN IP4 h\r\n", 1, "aaaaaaaaaaaaaaaa", 1, 2, 0, "h", 33},
      {"o=aaaaaaaaaaaaa b\nc d e f g h i j k\n", 1, "aaaaaaaaaaaaa", 0, 0, 0, "", 18},
      {"o=a b\nc d e f g h i j k l m n o p q r s\n", 1, "a", 0, 0, 0, "", 6},
      {"o=- 1 2 IN IP4 host.example.com\r\n", 1, "-", 1, 2, 0, "host.example.com", 33},
      // A value longer than 16 bytes that runs to the end of the text.
      {"o=user 123456789012345678901 5 in IP6 addr", 1, "user", kMax, 5, 1, "addr", 42},
      {"o=- 999999999999999999 9223372036854775808 IN IP4 h\n", 1, "-", 999999999999999999, kMax, 0,
       "h", 52},
      {"o=\nv=0", 0, nullptr, 0, 0, 0, nullptr, 0},
      {"o=", 0, nullptr, 0, 0, 0, nullptr, 0},
      // The line feed at the end of the first 64 bytes of the value, and
      // after them.
      {"o=u 1234567890 2345678901 IN IP4 abcdefghijklmnopqrstuvwxyzabcd\r\nv=0", 1, "u", 1234567890,
       2345678901, 0, "abcdefghijklmnopqrstuvwxyzabcd", 65},
      {"o=u 1234567890 2345678901 IN IP4 abcdefghijklmnopqrstuvwxyzabcde\r\nv=0", 1, "u",
       1234567890, 2345678901, 0, "abcdefghijklmnopqrstuvwxyzabcde", 66},
      {"o=u 1234567890 2345678901 IN IP4 abcdefghijklmnopqrstuvwxyzabcdef\r\nv=0", 1, "u",
       1234567890, 2345678901, 0, "abcdefghijklmnopqrstuvwxyzabcdef", 67},
      // Numbers of 3 to 16 digits with 16 bytes of text behind their start,
      // and others.
      {"o=- 123 4567890123456789 IN IP4 host\r\nv=0\r\ns=abcdefghijklmnop\r\n", 1, "-", 123,
       4567890123456789, 0, "host", 38},
      {"o=- 12345678901234567 1234567890123456 IN IP4 host\r\nv=0\r\ns=abcdefghijklmnop\r\n", 1,
       "-", 12345678901234567, 1234567890123456, 0, "host", 52},
      {"o=- 12a45 12 IN IP4 host.example.com\r\nv=0\r\ns=abcdefghijklmnop\r\n", 1, "-", 12, 12, 0,
       "host.example.com", 38},
      {"o=- 999 -12 IN IP4 h\r\nv=0\r\ns=abcdefghijklmnopqrstuvwxyz\r\n", 1, "-", 999, -12, 0, "h",
       22},
      {"o=- 1 123 IN IP4 h\r\n", 1, "-", 1, 123, 0, "h", 20},
      // Types other than "IN IP4" and "IN IP6" with one space between.
      {"o=- 1 2 IN\tIP4 h\r\nv=0\r\ns=abcdefghijklmnopqrstuvwxyz\r\n", 1, "-", 1, 2, 0, "h", 18},
      {"o=- 1 2 in Ip6 ::1\r\nv=0\r\ns=abcdefghijklmnopqrstuvwxyz\r\n", 1, "-", 1, 2, 1, "::1", 20},
      {"o=- 1 2 IN IP4x h\r\nv=0\r\ns=abcdefghijklmnopqrstuvwxyz\r\n", 1, "-", 1, 2, 0, "h", 19},
      {"o=- 1 2 INX IP6 h\r\nv=0\r\ns=abcdefghijklmnopqrstuvwxyz\r\n", 1, "-", 1, 2, 1, "h", 19},
      {"o=- 1 2 IN IP4", 1, "-", 1, 2, 0, "", 14},
      {"o=- 1 2 IN\r\nv=0\r\ns=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\r\n", 1, "-", 1,
       2, 0, "", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpOriginField f(nullptr);
    ASSERT_EQ(c.rc, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    EXPECT_EQ(Str(c.user), Str(f.GetUserName()));
    EXPECT_EQ(c.id, f.GetSessionId());
    EXPECT_EQ(c.version, f.GetSessionVersion());
    EXPECT_EQ(0, f.GetNetType());
    EXPECT_EQ(c.addrType, f.GetAddrType());
    EXPECT_EQ(Str(c.address), Str(f.GetAddress()));
    fieldtest::ExpectArenaFactoryAgrees<CSdpOriginField>(c.line, c.rc, c.consumed,
                                                         SummaryWithRaw(f), SummaryWithRaw);
  }
}

// Lines that RFC 8866's grammar does not allow, as real senders write them,
// are read as they meant them, in a strict parse as in a tolerant one, each
// with a warning: the fields are found from the network type, so that a
// doubled blank, a user name of several words or a field too many or too
// few never shifts the address type into the address.
TEST(OriginField, FaultyLinesReadAsMeantWithAWarning) {
  const struct {
    const char* line;
    const char* summary;
    const char* warning; // the first one; null: none
  } cases[] = {
      {"o=- 1 2  IN IP4 192.168.0.175\r\n", "\"-\" 1 2 0 0 \"192.168.0.175\"",
       "o=: fields separated by more than one blank"},
      {"o=-  1 IN IP4 h\n", "\"-\" 0 1 0 0 \"h\"", "o=: 5 fields, 6 needed"},
      {"o= - 1 2 IN IP4 h\n", "\"-\" 1 2 0 0 \"h\"", "o=: fields separated by more than one blank"},
      // TP-Link (odd/retina-tplink-sdp.sdp), Amcrest
      // (odd/gortsplib-amcrest-origin-7-fields.sdp), and eight fields.
      {"o=- 14665860 31787219 1 IN IP4 192.168.2.29\r\n",
       "\"-_14665860\" 31787219 1 0 0 \"192.168.2.29\"", "o=: more than 6 fields"},
      {"o=RTSP Session 1 2 IN IP4 0.0.0.0\r\n", "\"RTSP_Session\" 1 2 0 0 \"0.0.0.0\"",
       "o=: more than 6 fields"},
      {"o=JefferyZhang Inno Fuzhou 0 0 IN IP4 127.0.0.1\n",
       "\"JefferyZhang_Inno_Fuzhou\" 0 0 0 0 \"127.0.0.1\"", "o=: more than 6 fields"},
      {"o=- 1 2 IN IP4 1.2.3.4 extra\n", "\"-\" 1 2 0 0 \"1.2.3.4\"", "o=: more than 6 fields"},
      // Fields missing: Uniview's (odd/gortsplib-uniview-c-in-only.sdp),
      // ONVIF's (odd/gortsplib-onvif-backchannel-example.sdp), pion's
      // (odd/pion-o-truncated.sdp).
      {"o=- 1001 1 IN \r\n", "\"-\" 1001 1 0 0 \"\"", "o=: 4 fields, 6 needed"},
      {"o= 2890842807 IN IP4 192.168.0.1\r\n", "\"\" 0 2890842807 0 0 \"192.168.0.1\"",
       "o=: 4 fields, 6 needed"},
      {"o=- 1001 IN IP4 x\n", "\"-\" 0 1001 0 0 \"x\"", "o=: 5 fields, 6 needed"},
      {"o=user 1001 1\n", "\"user\" 1001 1 0 0 \"\"", "o=: 3 fields, 6 needed"},
      {"o=\r\n", "\"\" 0 0 0 0 \"\"", "o=: no fields, 6 needed"},
      // Vurix's address type, and its IP6 spelling.
      {"o=- 1 1 IN IPV4 10.10.10.10\r\n", "\"-\" 1 1 0 0 \"10.10.10.10\"",
       "o=: address type IPV4 read as IP4"},
      {"o=- 1 1 IN IPV6 ::1\n", "\"-\" 1 1 0 1 \"::1\"", "o=: address type IPV6 read as IP6"},
      {"o=- abc 2 IN IP4 h\n", "\"-\" 0 2 0 0 \"h\"", "o=: session id not a number, read as 0"},
      {"o=- 1 x IN IP4 h\n", "\"-\" 1 0 0 0 \"h\"", "o=: session version not a number, read as 0"},
      // Clean lines: no warning (blanks after the address are none either).
      {"o=- 1 2 IN IP4 h \r\n", "\"-\" 1 2 0 0 \"h\"", nullptr},
      {"o=- -5 +7 IN IP6 ::1\n", "\"-\" -5 7 0 1 \"::1\"", nullptr},
  };
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (const bool tolerant : {false, true}) {
      const std::string line(c.line);
      Text t(line);
      px::ParseReport report(hooks);
      px::ParseScope scope(report, t.Begin(), static_cast<uint32_t>(line.size()), tolerant);
      CSdpOriginField f(nullptr);
      ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
      EXPECT_EQ(c.summary, Summary(f));
      if (c.warning) {
        ASSERT_FALSE(report.Warnings().empty());
        EXPECT_STREQ(c.warning, report.Warnings()[0].reason);
      } else {
        EXPECT_TRUE(report.Warnings().empty());
      }
      fieldtest::ExpectArenaFactoryAgrees<CSdpOriginField>(
          line, 1, static_cast<uint32_t>(line.size()), SummaryWithRaw(f), SummaryWithRaw);
    }
  }
}

// The scan of the usual line (a line feed within the text's 16-byte blocks)
// and the general one read every line alike, warnings included: random
// lines of words and separators, each read followed by a line feed and more
// text (where the usual scan may take it) and as the text's last line (where
// only the general one does).
TEST(OriginField, UsualAndGeneralScansAgree) {
  const char* const words[] = {"-",   "1",    "1234567890", "IN",  "in", "IP4",
                               "IP6", "IPV6", "x.example",  "abc", "-5", "::1"};
  const char* const separators[] = {" ", " ", " ", "  ", "\t", " \t", "\r"};
  std::mt19937 random(20261226);
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  const auto read = [&hooks](const std::string& text, uint32_t lineLen) {
    Text t(text);
    px::ParseReport report(hooks);
    px::ParseScope scope(report, t.Begin(), static_cast<uint32_t>(text.size()), false);
    CSdpOriginField f(nullptr);
    const int32_t rc = f.Parse(&t.pos, &t.left);
    std::string out = std::to_string(rc) + " " + SummaryWithRaw(f);
    for (const px::ParseNote& note : report.Warnings())
      out += std::string(" | ") + note.reason;
    EXPECT_EQ(lineLen + (text.size() > lineLen ? 1u : 0u), t.Consumed());
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string line = "o=";
    const int count = static_cast<int>(random() % 10);
    for (int w = 0; w < count; ++w) {
      if (w != 0 || random() % 8 == 0) line += separators[random() % 7];
      line += words[random() % 12];
    }
    if (random() % 3 == 0) line += " ";
    if (random() % 2 == 0) line += "\r";
    if (line.size() == 2) line += "-";
    SCOPED_TRACE(line);
    const uint32_t lineLen = static_cast<uint32_t>(line.size());
    EXPECT_EQ(read(line, lineLen),
              read(line + "\nv=0\r\ns=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\r\n",
                   lineLen));
  }
}

TEST(OriginField, KeepsRawLineWithItsCr) {
  Text t("o=- 1 2 IN IP4 h\r\n");
  CSdpOriginField* f = CSdpOriginField::Create(nullptr, &t.pos, &t.left);
  ASSERT_NE(nullptr, f);
  char buf[64];
  uint32_t size = 0;
  EXPECT_EQ(0, f->GetRawLine(nullptr, &size));
  EXPECT_EQ(15u, size);
  size = sizeof buf;
  ASSERT_EQ(1, f->GetRawLine(buf, &size));
  EXPECT_EQ("- 1 2 IN IP4 h\r", std::string(buf, size));
  px::DestroyObject(f);
}

// The id and version digits as read, for the writer ("-" when none kept).
std::string IdTexts(const CSdpOriginField& f) {
  uint32_t idLen = 0;
  uint32_t versionLen = 0;
  const char* id = f.SessionIdText(&idLen);
  const char* version = f.SessionVersionText(&versionLen);
  return (id ? std::string(id, idLen) : "-") + " " +
         (version ? std::string(version, versionLen) : "-");
}

TEST(OriginField, KeepsIdAndVersionDigitsAsRead) {
  const struct {
    const char* line;
    int64_t id, version;
    const char* texts;
  } cases[] = {
      // 64-bit unsigned ids (libwebrtc, cameras): the numbers saturate, the
      // digits are kept.
      {"o=- 18446744069414584320 18446462598732840960 IN IP4 127.0.0.1\r\n", INT64_MAX, INT64_MAX,
       "18446744069414584320 18446462598732840960"},
      {"o=- 0042 7 IN IP4 h\n", 42, 7, "0042 7"},
      // Tokens that are no decimal number are kept as read too.
      {"o=- -5 1x IN IP4 h", -5, 1, "-5 1x"},
      {"o=jdoe 0xAC4EC96E 1698210484.879535 IN IP4 h", 0, 1698210484,
       "0xAC4EC96E 1698210484.879535"},
      {"o=-  1 IN IP4 h", 0, 1, "- 1"}, // an empty token is written from its number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpOriginField f(nullptr);
    ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.id, f.GetSessionId());
    EXPECT_EQ(c.version, f.GetSessionVersion());
    EXPECT_EQ(c.texts, IdTexts(f));
    // In an arena (the parse of a document), the same.
    const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
    px::SdpArena arena(hooks);
    Text a(c.line);
    CSdpOriginField* made = CSdpOriginField::Create(hooks, &a.pos, &a.left, &arena);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(c.texts, IdTexts(*made));
    px::DestroyObject(made);
  }
  // A number set replaces the digits as read, each on its own.
  Text t("o=- 18446744069414584320 18446462598732840960 IN IP4 h\r\n");
  CSdpOriginField f(nullptr);
  ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
  f.SetSessionVersion(3);
  EXPECT_EQ("18446744069414584320 -", IdTexts(f));
  f.SetSessionId(4);
  EXPECT_EQ("- -", IdTexts(f));
}

std::string AsRead(const CSdpOriginField& f) {
  uint32_t len = 0;
  const char* line = f.LineAsRead(&len);
  return line ? std::string(line, len) : "<none>";
}

TEST(OriginField, KeepsTheLineAsReadUntilASetter) {
  const struct {
    std::string line;
    const char* asRead;
  } cases[] = {
      {"o=- 1 2 IN IP4 h\r\n", "- 1 2 IN IP4 h"}, // without the CR of the line end
      {"o=- 14665860 31787219 1 IN IP4 192.168.1.102\n",
       "- 14665860 31787219 1 IN IP4 192.168.1.102"},
      {"o=user 1001 1", "user 1001 1"},
      {"o=- 1 2 IN IP4 a\rb\r\n", "<none>"}, // a CR inside would end the line early
      {std::string("o=- 1 2 IN IP4 a\0b\n", 19), "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpOriginField f(nullptr);
    ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.asRead, AsRead(f));
  }
  const std::function<void(CSdpOriginField&)> setters[] = {
      [](CSdpOriginField& f) { f.SetUserName("u", 1); },
      [](CSdpOriginField& f) { f.SetAddress("a", 1); },
      [](CSdpOriginField& f) { f.SetSessionId(1); },
      [](CSdpOriginField& f) { f.SetSessionVersion(2); },
      [](CSdpOriginField& f) { f.SetAddrType(0); },
      [](CSdpOriginField& f) { f.SetNetType(0); },
  };
  for (const auto& set : setters) {
    Text t("o=- 1 2 IN IP4 h\r\n");
    CSdpOriginField f(nullptr);
    ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
    set(f);
    EXPECT_EQ("<none>", AsRead(f));
  }
  // A refused text changes nothing, the line as read included.
  Text t("o=- 1 2 IN IP4 h\r\n");
  CSdpOriginField f(nullptr);
  ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
  EXPECT_FALSE(f.SetUserName("a\r\nb", 4));
  EXPECT_EQ("- 1 2 IN IP4 h", AsRead(f));
}

TEST(OriginField, EmptyCursorAndFactoryFailures) {
  CSdpOriginField f(nullptr);
  char* null = nullptr;
  uint32_t left = 5;
  EXPECT_EQ(-1, f.Parse(&null, &left));
  Text t("o=\n");
  EXPECT_EQ(nullptr, CSdpOriginField::Create(nullptr, &t.pos, &t.left));
  EXPECT_EQ(0u, t.Consumed());
  EXPECT_EQ(3u, t.left);
}

TEST(OriginField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpOriginField>("o=jdoe 2890844526 2890842807 IN IP4 10.47.16.5\r\n",
                                            Summary);
}

TEST(OriginField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpOriginField>("o=jdoe 1 2 IN IP4 10.47.16.5\r\n");
}

TEST(OriginField, Setters) {
  CSdpOriginField f(nullptr);
  f.SetUserName("ab cd", 5);
  EXPECT_STREQ("ab_cd", f.GetUserName());
  f.SetUserName("a b cdef", 4); // the length bounds the copy and the replacement
  EXPECT_STREQ("a_b_", f.GetUserName());
  // A NUL or a line end within the length, a negative length or no text is
  // refused, and the old text stays.
  EXPECT_FALSE(f.SetUserName("x y", 20));
  EXPECT_FALSE(f.SetUserName("x\r", 2));
  EXPECT_FALSE(f.SetUserName(nullptr, 3));
  EXPECT_STREQ("a_b_", f.GetUserName());
  EXPECT_TRUE(f.SetAddress("10.0.0.1 junk", 8));
  EXPECT_STREQ("10.0.0.1", f.GetAddress());
  EXPECT_FALSE(f.SetAddress("h", -1));
  EXPECT_FALSE(f.SetAddress("h\n", 2));
  EXPECT_STREQ("10.0.0.1", f.GetAddress());
}

TEST(OriginField, SetterAllocationFailureChangesNothing) {
  CSdpOriginField f(pxtest::CountingGetRc);
  f.SetUserName("old", 3);
  f.SetAddress("old", 3);
  pxtest::ResetAllocHost(1, true);
  EXPECT_FALSE(f.SetUserName("new", 3));
  EXPECT_FALSE(f.SetAddress("new", 3));
  EXPECT_STREQ("old", f.GetUserName());
  EXPECT_STREQ("old", f.GetAddress());
  EXPECT_EQ(0u, pxtest::Frees()); // the old strings stay
  pxtest::ResetAllocHost();
}

} // namespace
