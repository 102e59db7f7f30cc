#include "fields/time_field.h"

#include "scan/parse_report.h"
#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using fieldtest::Text;

// start stop, then R<interval> per repeat and Z<records> per zone line.
std::string Summary(const CSdpTimeField& f) {
  std::string s = std::to_string(f.GetStartTime()) + " " + std::to_string(f.GetStopTime());
  for (const CSdpRepeatField* r : f.GetRepeats()) {
    s += " R" + std::to_string(r->GetRepeatInterval());
    for (int64_t o : r->GetOffsets())
      s += "," + std::to_string(o);
  }
  for (const CSdpTimeZoneAdjustField* z : f.GetZoneAdjusts()) {
    s += " Z" + std::to_string(z->GetAdjustments().size());
  }
  return s;
}

TEST(TimeField, ParsesLineAndFollowOnLines) {
  const struct {
    const char* text;
    int32_t rc;
    const char* summary;
    uint32_t consumed;
  } cases[] = {
      {"t=3034423619 3042462419", 1, "3034423619 3042462419", 23},
      {"t=0 0\r\nv=0", 1, "0 0", 7}, // the LF is passed on the way to the next line
      {"t=0\r\n", 0, "-1 -1", 0},    // no space
      {"t=1\t2\n", 0, "-1 -1", 0},   // only a space separates
      {"t=\n", 0, "-1 -1", 0},
      // Each time is read within its part of the line.
      {"t=1 \n2 x", 1, "1 0", 5},
      {"t=1 99999999999999999999", 1, "1 9223372036854775807", 24},
      {"t=3034423619 3042462419\r\nr=7d 1h 0 25h\r\nr=604800 3600 0 90000\r\na=x\r\n", 1,
       "3034423619 3042462419 R604800,0,90000 R604800,0,90000", 63},
      // A zone line between repeat lines belongs to the same time field.
      {"t=1 2\nz=100 30m\nr=7d 1h 0\nR=1 2 3\n", 1, "1 2 R604800,0 R1,3 Z1", 34},
      // An empty line ends the follow-on lines; the cursor rests on its CR.
      {"t=1 2\r\n\r\nr=1 2\r\n", 1, "1 2", 7},
      // A failed follow-on line is left at the cursor.
      {"t=1 2\nr=\nr=1 2\n", 1, "1 2", 6},
      {"t=1 2\n \tr=1 2 3", 1, "1 2 R1,3", 15},
      {"t=1 2\nr", 1, "1 2", 6}, // one byte left: no follow-on line
      {"t=1 2\na=r=1", 1, "1 2", 6},
      // Times of one digit, and others, in the first 16 bytes of a text.
      {"t=0 0\r\nabcdefghijklmnop", 1, "0 0", 7},
      {"t=05 5x\r\nabcdefghijklmnop", 1, "5 5", 9},
      {"t=0x 1\nabcdefghijklmnop", 1, "0 1", 7},
      {"t=abcdefghijklmnopq 1\r\n", 1, "0 1", 23},
      {"t=1 2\r\nr=7d 1h 0 25h\r\nz=2882844526 -1h 2898848070 0\r\nabcdefghijklmnop", 1,
       "1 2 R604800,0,90000 Z2", 53},
      // Typed times saturate: no wrapped product.
      {"t=1 2\r\nr=000000000000000007d 1 99999999999999999999h\r\n", 1,
       "1 2 R604800,9223372036854775807", 54},
      {"t=1 2\r\nr=106751991167301d 1d 0\r\n", 1, "1 2 R9223372036854775807,0", 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text t(c.text);
    CSdpTimeField f(nullptr);
    ASSERT_EQ(c.rc, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.text).size())));
    EXPECT_EQ(c.summary, Summary(f));
    fieldtest::ExpectArenaFactoryAgrees<CSdpTimeField>(c.text, c.rc, c.consumed, c.summary,
                                                       Summary);
  }
}

// t= lines that real senders write: a strict parse rejects the line with its
// reason, a tolerant one reads it (or, empty, leaves it to its document to
// pass over) with a warning; r= and z= lines without a value end the
// follow-on lines in a strict parse (with a warning) and are stepped over in
// a tolerant one. Non-numeric times read as 0 with a warning in both.
TEST(TimeField, FaultyLinesRejectedOrReadTolerantly) {
  const struct {
    const char* text;
    const char* reason;   // strict: the rejection, or null when read
    const char* strict;   // summary read strictly (when read)
    const char* tolerant; // summary read tolerantly; null: not read
    const char* warning;  // the first warning of the tolerant reading
  } cases[] = {
      // FLIR (odd/gortsplib-flir-t-now.sdp).
      {"t=now-\r\n", "t=: one time, the stop time missing", nullptr, "0 0", "t=: now- read as 0 0"},
      {"t=5\n", "t=: one time, the stop time missing", nullptr, "5 0",
       "t=: one time, the stop time read as 0"},
      {"t=1\t2\n", "t=: one time, the stop time missing", nullptr, "1 2",
       "t=: times separated by a TAB"},
      // pjsua's empty values (tests/fixtures/fresh/empty-values.sdp).
      {"t=\n", "t=: empty", nullptr, nullptr, nullptr},
      {"t=\r\n", "t=: empty", nullptr, nullptr, nullptr},
      {"t=now 0\n", nullptr, "0 0", "0 0", "t=: start time not a number, read as 0"},
      {"t=0 x\n", nullptr, "0 0", "0 0", "t=: stop time not a number, read as 0"},
      {"t=1 2\nr=\nr=7d 1h 0\n", nullptr, "1 2", "1 2 R604800,0", "r=: empty, line skipped"},
      {"t=1 2\nz=\nr=7d 1h 0\n", nullptr, "1 2", "1 2 R604800,0", "z=: empty, line skipped"},
  };
  const px::SdpAllocHooks hooks = px::ResolveAllocHooks(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text(c.text);
    for (const bool tolerant : {false, true}) {
      SCOPED_TRACE(tolerant ? "tolerant" : "strict");
      Text t(text);
      px::ParseReport report(hooks);
      px::ParseScope scope(report, t.Begin(), static_cast<uint32_t>(text.size()), tolerant);
      CSdpTimeField f(nullptr);
      const char* expected = tolerant ? c.tolerant : c.strict;
      EXPECT_EQ(expected ? 1 : 0, f.Parse(&t.pos, &t.left));
      if (expected) {
        EXPECT_EQ(expected, Summary(f));
      }
      if (!tolerant) {
        EXPECT_STREQ(c.reason, report.Rejection().reason);
      } else if (c.warning) {
        ASSERT_FALSE(report.Warnings().empty());
        EXPECT_STREQ(c.warning, report.Warnings()[0].reason);
      }
    }
  }
}

TEST(TimeField, ParseAgainReplacesFollowOnLines) {
  CSdpTimeField f(pxtest::CountingGetRc);
  pxtest::ResetAllocHost();
  Text a("t=1 2\r\nr=7d 1h 0\r\nz=1 -1h\r\n");
  ASSERT_EQ(1, f.Parse(&a.pos, &a.left));
  EXPECT_EQ("1 2 R604800,0 Z1", Summary(f));
  // A line without follow-on lines drops those of the last parse.
  Text b("t=3 4\r\n");
  ASSERT_EQ(1, f.Parse(&b.pos, &b.left));
  EXPECT_EQ("3 4", Summary(f));
  EXPECT_EQ(0, pxtest::LiveBlocks());
  Text c("t=5 6\r\nr=1 2\r\n");
  ASSERT_EQ(1, f.Parse(&c.pos, &c.left));
  EXPECT_EQ("5 6 R1", Summary(f));
}

TEST(TimeField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpTimeField>("t=3034423619 3042462419\r\nr=7d 1h 0\r\nz=1 -1h\r\n",
                                          Summary);
}

TEST(TimeField, FactoryAllocationFailures) {
  // Children beyond the first few make the lists grow more than once.
  fieldtest::SweepFactory<CSdpTimeField>(
      "t=1 2\r\nr=7d 1h 0 1 2\r\nz=1 2 3 4\r\nr=1 2 3\r\nr=4 5\r\nz=5 6\r\nr=6 7\r\nr=8 9\r\n");
}

TEST(TimeField, Setters) {
  CSdpTimeField f(nullptr);
  EXPECT_EQ(-1, f.GetStartTime());
  f.SetStartTime("123");
  EXPECT_EQ(123, f.GetStartTime());
  EXPECT_EQ(-1, f.GetStopTime()); // a start time alone leaves the stop time
  f.SetStopTime("99999999999999999999");
  EXPECT_EQ(9223372036854775807, f.GetStopTime());
  f.SetStartTime(" -5x");
  EXPECT_EQ(-5, f.GetStartTime());
  f.SetStartTime("abc");
  EXPECT_EQ(0, f.GetStartTime());
  f.SetStopTime(nullptr);
  EXPECT_EQ(0, f.GetStopTime());
}

} // namespace
