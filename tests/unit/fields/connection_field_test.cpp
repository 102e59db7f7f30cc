#include "fields/connection_field.h"

#include "scan/parse_report.h"
#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using fieldtest::Str;
using fieldtest::Text;

std::string Summary(const CSdpConnectionField& f) {
  return std::to_string(f.GetNetType()) + " " + std::to_string(f.GetAddrType()) + " " +
         Str(f.GetAddress()) + " " + std::to_string(f.GetTtl()) + " " +
         std::to_string(f.GetNumAddresses());
}

TEST(ConnectionField, ParsesLine) {
  const struct {
    const char* line;
    int32_t rc;
    int32_t netType, addrType;
    const char* address;
    int32_t ttl, num;
    uint32_t consumed;
  } cases[] = {
      {"c=IN IP4 224.2.1.1/127/3\r\nX", 1, 0, 0, "224.2.1.1", 127, 3, 26},
      {"c=IN IP4 10.0.0.1\r\nX", 1, 0, 0, "10.0.0.1", 0, 0, 19},   // CR cut off
      {"c=IN IP6 FF15::101/3", 1, 0, 1, "FF15::101", 3, 0, 20},    // one number: TTL
      {"c=IN IP4 1.2.3.4/300\r\n", 1, 0, 0, "1.2.3.4", 44, 0, 22}, // low 8 bits
      // An all-digit number part at the text's end or before a bare LF.
      {"c=IN IP4 1.2.3.4/127", 1, 0, 0, "1.2.3.4", 127, 0, 20},
      {"c=IN IP4 1.2.3.4/127\nX", 1, 0, 0, "1.2.3.4", 127, 0, 21},
      {"c=IN IP4 1.2.3.4/1x9", 1, 0, 0, "1.2.3.4", 1, 9, 20}, // any character separates
      {"c=IN IP4 1.2.3.4/1/abc", 1, 0, 0, "1.2.3.4", 1, 0, 22},
      {"c=IN IP4 1.2.3.4/1/99999999999", 1, 0, 0, "1.2.3.4", 1, 255, 30}, // saturates
      // Not a digit after the '/': the rest is left to the caller.
      {"c=IN IP4 224.2.1.1/x\r\n", 1, 0, 0, "224.2.1.1", 0, 0, 19},
      {"c=in ip4 1.2.3.4\r\n", 1, 0, 0, "1.2.3.4", 0, 0, 18},
      {"c=XX IP4 1.2.3.4", 1, 1, 0, "1.2.3.4", 0, 0, 16}, // net type never fails
      {"c=IN IP4 a\tb c", 1, 0, 0, "a\tb", 0, 0, 14},     // TAB belongs to the address
      // A blank or CR ends the address, but its token runs on to the '/'.
      {"c=IN IP4 a b/5\n", 1, 0, 0, "a", 5, 0, 15},
      {"c=IN IP4 a\rb/1/2\r\n", 1, 0, 0, "a", 1, 2, 18},
      // An address empty as a text before a '/' is no address: its TTL could
      // never be written back.
      {"c=IN IP4 \r/7\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4  /15\r\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4 \r\n", 1, 0, 0, "", 0, 0, 11}, // without a '/' it is kept as read
      // Values of 16 bytes and more: the types must lie in the first 16, the
      // address and its token may run on past them.
      {"c=IN IP4 a b c d e f g/5\n", 1, 0, 0, "a", 5, 0, 25},
      {"c=IN IP4 host.example.com/17\r\n", 1, 0, 0, "host.example.com", 17, 0, 30},
      {"c=IN IP4 abcdefghijklmnop", 1, 0, 0, "abcdefghijklmnop", 0, 0, 25},
      {"c=INXXXXXX IP4XXX 1.2.3.4/5\n", 1, 0, 0, "1.2.3.4", 5, 0, 28},
      {"c=INXXXXXXX IP6XXXXXX 1.2.3.4\n", 1, 0, 1, "1.2.3.4", 0, 0, 30},
      {"c=IN IP4\na=b/1/2 x y z\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN\nIP4 1.2.3.4/1/2\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c= IP4 1.2.3.4/1/2 xyz", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN  1.2.3.4/1/2 xyz", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP5 1.2.3.4/1/2 xyz", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4 /1/2 xyz abcdefg", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=ATM NSAP 47.0005\r\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c= IP4 1.2.3.4", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN  1.2.3.4", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4 /1", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4 ", 0, 1, 2, nullptr, 0, 0, 0},
      // A line that ends early never takes its tokens from the next line.
      {"c=IN IP4\na=b/1\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN\nIP4 1.2.3.4\n", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4 1.2.3.4\n5/6\n", 1, 0, 0, "1.2.3.4", 0, 0, 17},
      // "IN IP4 " or "IN IP6 " and an address of up to 15 bytes that a '/',
      // a line feed or a CR and a line feed end, with 24 bytes of text and
      // more; and lines just outside that.
      {"c=IN IP4 123.123.123.123\r\nv=0", 1, 0, 0, "123.123.123.123", 0, 0, 26},
      {"c=IN IP4 123.123.123.1234\r\nv=0", 1, 0, 0, "123.123.123.1234", 0, 0, 27},
      {"c=in Ip6 ::1/5/2\nabcdefghijklmn", 1, 0, 1, "::1", 5, 2, 17},
      {"c=IN IP4 1.2.3.4\rb/1/2\r\nabcdefgh", 1, 0, 0, "1.2.3.4", 1, 2, 24},
      {"c=IN IP4 1.2.3.4\r\r\nabcdefghijkl", 1, 0, 0, "1.2.3.4", 0, 0, 19},
      {"c=IN IP4 1.2.3.4 /9\nabcdefghijklm", 1, 0, 0, "1.2.3.4", 9, 0, 20},
      {"c=IN IP4 1.2.3.4\r\nabcdefg", 1, 0, 0, "1.2.3.4", 0, 0, 18},
      {"c=IN IP4 1.2.3.4\r\nabcdefgh", 1, 0, 0, "1.2.3.4", 0, 0, 18},
      {"c=IN IP4 \nabcdefghijklmnopqrstu", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN IP4 /3\nabcdefghijklmnopqrst", 0, 1, 2, nullptr, 0, 0, 0},
      {"c=IN\tIP4 1.2.3.4\r\nabcdefghij", 0, 1, 2, nullptr, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpConnectionField f(nullptr);
    ASSERT_EQ(c.rc, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    EXPECT_EQ(c.netType, f.GetNetType());
    EXPECT_EQ(c.addrType, f.GetAddrType());
    EXPECT_EQ(Str(c.address), Str(f.GetAddress()));
    EXPECT_EQ(c.ttl, f.GetTtl());
    EXPECT_EQ(c.num, f.GetNumAddresses());
    fieldtest::ExpectArenaFactoryAgrees<CSdpConnectionField>(c.line, c.rc, c.consumed, Summary(f),
                                                             Summary);
  }
}

TEST(ConnectionField, NulAddressBeforeATtlFails) {
  // A NUL where the address should be leaves it empty as a text: with a TTL
  // after it the line could not be written back, so it fails as an empty
  // address token does.
  Text t(std::string("c=IN IP4 \0/15\r\n", 15));
  CSdpConnectionField f(nullptr);
  EXPECT_EQ(0, f.Parse(&t.pos, &t.left));
  EXPECT_EQ(0u, t.Consumed());
  Text alone(std::string("c=IN IP4 \0\r\n", 12));
  EXPECT_EQ(1, f.Parse(&alone.pos, &alone.left));
  EXPECT_STREQ("", f.GetAddress());
}

// The lines that cameras send and RFC 8866's grammar does not allow: a
// strict parse rejects each with its reason, a tolerant one reads what the
// line holds (or passes over a line of an unknown address type, keeping the
// connection held before) and warns. Both factories agree.
TEST(ConnectionField, FaultyLinesRejectedOrReadTolerantly) {
  const struct {
    const char* line;
    const char* reason;  // the strict rejection
    const char* warning; // the tolerant reading's
    const char* summary; // of the field read tolerantly; null: the line is passed over
    uint32_t consumed;   // by the tolerant reading
  } cases[] = {
      // Hikvision and Uniview (odd/gortsplib-uniview-c-in-only.sdp).
      {"c=IN\r\nX", "c=: no address type", "c=: no address type or address", "0 2 null 0 0", 6},
      {"c=IN \r\nX", "c=: no address type", "c=: no address type or address", "0 2 null 0 0", 7},
      {"c=IN", "c=: no address type", "c=: no address type or address", "0 2 null 0 0", 4},
      // pion (odd/pion-c-no-address.sdp).
      {"c=IN IP4\r\n", "c=: no address", "c=: no address", "0 0 null 0 0", 10},
      {"c=IN IP4 /15\n", "c=: no address", "c=: no address", "0 0 null 0 0", 13},
      // An address where the type belongs gives its type
      // (odd/gortsplib-c-no-addrtype-ipv6.sdp, odd/gortsplib-fuzz-476741bf9be6.sdp).
      {"c=IN 2001:db8::2\r\n", "c=: no address type", "c=: no address type, taken from the address",
       "0 1 \"2001:db8::2\" 0 0", 18},
      {"c=IN 0", "c=: no address type", "c=: no address type, taken from the address",
       "0 0 \"0\" 0 0", 6},
      {"c=IN 224.2.1.1/127/3\n", "c=: no address type",
       "c=: no address type, taken from the address", "0 0 \"224.2.1.1\" 127 3", 21},
      // Vurix (odd/gortsplib-vurix-ipv4-addrtype.sdp).
      {"c=IN IPV4 0.0.0.0\r\n", "c=: address type IPV4 or IPV6, not IP4 or IP6",
       "c=: address type IPV4 read as IP4", "0 0 \"0.0.0.0\" 0 0", 19},
      {"c=in ipv6 ::1/5\n", "c=: address type IPV4 or IPV6, not IP4 or IP6",
       "c=: address type IPV6 read as IP6", "0 1 \"::1\" 5 0", 16},
      // Hikvision (odd/gortsplib-hik-double-c.sdp).
      {"c=IN c=IN IP4 0.0.0.0\r\n", "c=: the line's opening repeated",
       "c=: the line's opening repeated, read from the second", "0 0 \"0.0.0.0\" 0 0", 23},
      // Passed over: Avigilon's (odd/gortsplib-avigilon-c-sm-truncated.sdp),
      // pjsua's (odd/pjsua-bad-addr-type.sdp), an empty one
      // (odd/gortsplib-fuzz-e18bdc6ecb54.sdp).
      {"c=SM SM spk0_trackID2\r\n", "c=: unknown address type",
       "c=: unknown address type, line skipped", nullptr, 0},
      {"c=IN IP7 127.0.0.1\n", "c=: unknown address type", "c=: unknown address type, line skipped",
       nullptr, 0},
      {"c=IN IP7\n", "c=: unknown address type", "c=: unknown address type, line skipped", nullptr,
       0},
      {"c=", "c=: empty", "c=: empty, line skipped", nullptr, 0},
      {"c= \t\r\nX", "c=: empty", "c=: empty, line skipped", nullptr, 0},
  };
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line(c.line);
    const uint32_t size = static_cast<uint32_t>(line.size());
    {
      Text t(line);
      px::ParseReport report(hooks);
      px::ParseScope scope(report, t.Begin(), size, false);
      CSdpConnectionField f(nullptr);
      EXPECT_EQ(0, f.Parse(&t.pos, &t.left));
      EXPECT_EQ(0u, t.Consumed());
      EXPECT_STREQ(c.reason, report.Rejection().reason);
      EXPECT_TRUE(report.Warnings().empty());
    }
    for (const bool inArena : {false, true}) {
      SCOPED_TRACE(inArena ? "arena" : "own blocks");
      Text t(line);
      px::ParseReport report(hooks);
      px::ParseScope scope(report, t.Begin(), size, true);
      px::SdpArena arena(hooks);
      CSdpConnectionField* field = nullptr;
      const int32_t rc = CSdpConnectionField::CreateOrSkip(hooks, &t.pos, &t.left,
                                                           inArena ? &arena : nullptr, &field);
      EXPECT_EQ(c.summary ? 1 : 2, rc);
      EXPECT_EQ(c.consumed, t.Consumed());
      EXPECT_TRUE(t.EndKept(size));
      EXPECT_EQ(nullptr, report.Rejection().reason);
      ASSERT_EQ(1u, report.Warnings().size());
      EXPECT_STREQ(c.warning, report.Warnings()[0].reason);
      ASSERT_EQ(c.summary != nullptr, field != nullptr);
      if (field) {
        EXPECT_EQ(c.summary, Summary(*field));
        px::DestroyObject(field);
      }
    }
  }
}

TEST(ConnectionField, EmptyFieldReportsNotSet) {
  CSdpConnectionField f(nullptr);
  EXPECT_EQ("1 2 null 0 0", Summary(f));
}

TEST(ConnectionField, AllDigitNumberPartKeepsNumberOfAddresses) {
  CSdpConnectionField f(nullptr);
  Text a("c=IN IP4 a/1/7\n");
  ASSERT_EQ(1, f.Parse(&a.pos, &a.left));
  Text b("c=IN IP4 b/2");
  ASSERT_EQ(1, f.Parse(&b.pos, &b.left));
  EXPECT_EQ("0 0 \"b\" 2 7", Summary(f));
}

TEST(ConnectionField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpConnectionField>("c=IN IP4 224.2.1.1/127/3\r\n", Summary);
  fieldtest::SweepPrefixes<CSdpConnectionField>("c=IN IP6 FF15::101\r\n", Summary);
}

TEST(ConnectionField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpConnectionField>("c=IN IP4 224.2.1.1/127/3\r\n");
}

TEST(ConnectionField, Setters) {
  CSdpConnectionField f(pxtest::CountingGetRc);
  EXPECT_TRUE(f.SetAddress("1.2.3.4 junk", 7));
  EXPECT_STREQ("1.2.3.4", f.GetAddress());
  EXPECT_TRUE(f.SetAddress("5.6", 3));
  EXPECT_STREQ("5.6", f.GetAddress());
  // A NUL or a line end within the length, or a negative length, is refused.
  EXPECT_FALSE(f.SetAddress("7.8", 40));
  EXPECT_FALSE(f.SetAddress("7.8\r\nx", 6));
  EXPECT_FALSE(f.SetAddress("7.8", -1));
  EXPECT_STREQ("5.6", f.GetAddress());
  f.SetTtl(200);
  f.SetNumAddresses(255);
  f.SetAddrType(1);
  f.SetNetType(0);
  EXPECT_EQ("0 1 \"5.6\" 200 255", Summary(f));
  pxtest::ResetAllocHost(1);
  EXPECT_FALSE(f.SetAddress("7.8", 3));
  EXPECT_STREQ("5.6", f.GetAddress()); // a refused allocation keeps the old address
  EXPECT_EQ(0u, pxtest::Frees());
  pxtest::ResetAllocHost();
}

} // namespace
