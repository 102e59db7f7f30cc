/*
 * Parses z= lines from memory and compares the records, written as text by Summary, with a table
 * of expected values. The values after z= pair up as time and offset, and each record also holds
 * their sum. Shared helpers then run the field over cut-off input and refused allocations.
 */
#include "fields/time_zone_adjust_field.h"

#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using fieldtest::Text;

// Writes a record as (time,offset,sum), so 100 30m gives (100,1800,1900). No records give an empty
// string, which is what the rows with return code 0 expect.
std::string Summary(const CSdpTimeZoneAdjustField& f) {
  std::string s;
  for (const auto& a : f.GetAdjustments()) {
    s += "(" + std::to_string(a.time) + "," + std::to_string(a.offset) + "," +
         std::to_string(a.adjustedTime) + ")";
  }
  return s;
}

// A lone CR counts as a value of 0 and opens a record of its own, as the rows ending in (0,0,0)
// show, while a bare LF after z= fails the parse.
TEST(TimeZoneAdjustField, ParsesLine) {
  const struct {
    const char* line;
    int32_t rc;
    const char* records;
    uint32_t consumed;
  } cases[] = {
      {"z=2882844526 -1h 2898848070 0\r\nX", 1,
       "(2882844526,-3600,2882840926)(2898848070,0,2898848070)", 30},
      // An odd count: the last offset is 0.
      {"z=2882844526 -1h 2898848070", 1, "(2882844526,-3600,2882840926)(2898848070,0,2898848070)",
       27},
      {"z=100 30m", 1, "(100,1800,1900)", 9},
      {"z=100 2d\n", 1, "(100,172800,172900)", 8},
      {"z=100 30m \r\n", 1, "(100,1800,1900)(0,0,0)", 11}, // space before CR LF
      {"z=\r\n", 1, "(0,0,0)", 3},
      // The times and their sum saturate at the 64-bit limits.
      {"z=9223372036854775807 1", 1, "(9223372036854775807,1,9223372036854775807)", 23},
      {"z=-9223372036854775808 -1", 1, "(-9223372036854775808,-1,-9223372036854775808)", 25},
      {"z=1 99999999999999999999d", 1, "(1,9223372036854775807,9223372036854775807)", 25},
      {"z=\nz=1 2", 0, "", 0},
      {"z=", 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpTimeZoneAdjustField f(nullptr);
    ASSERT_EQ(c.rc, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    EXPECT_EQ(c.records, Summary(f));
  }
}

TEST(TimeZoneAdjustField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpTimeZoneAdjustField>("z=2882844526 -1h 2898848070 0\r\n", Summary);
}

TEST(TimeZoneAdjustField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpTimeZoneAdjustField>("z=1 1h 2 -1h 3 0 4 1d 5 2 6 7 8 9\r\n");
}

} // namespace
