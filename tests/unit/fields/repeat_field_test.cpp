/*
 * Parses r= lines from memory and compares the result, written as one line of text by Summary,
 * with a table of expected values. Each row also fixes the return code and how far the cursor
 * moved, so a failed parse must leave the cursor at the start. The last two tests hand the same
 * kind of line to shared helpers for cut-off input and refused allocations.
 */
#include "fields/repeat_field.h"

#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using fieldtest::Text;

std::string Summary(const CSdpRepeatField& f) {
  std::string s =
      std::to_string(f.GetRepeatInterval()) + " " + std::to_string(f.GetActiveDuration());
  for (int64_t o : f.GetOffsets())
    s += " " + std::to_string(o);
  return s;
}

TEST(RepeatField, ParsesLine) {
  const struct {
    const char* line;
    int32_t rc;
    const char* summary; // interval, duration, offsets
    uint32_t consumed;
  } cases[] = {
      {"r=7d 1h 0 25h\r\nX", 1, "604800 3600 0 90000", 14}, // cursor on the LF
      {"r=604800 3600 0 90000", 1, "604800 3600 0 90000", 21},
      {"r=7d 1h 0 \r\n", 1, "604800 3600 0 0", 11}, // the lone CR is an offset 0
      {"r=7d 1h 0 \n", 1, "604800 3600 0", 10},     // nothing before a bare LF
      {"r=7d 1h\r\nr=1 2", 1, "604800 3600", 8},
      {"r=1  2", 1, "1 0 2", 6}, // an empty token converts to 0
      {"r=1\t2m\t-3", 1, "1 120 -3", 9},
      {"r=5", 1, "5 0", 3},
      // Typed times saturate instead of wrapping.
      {"r=106751991167301d 1d 0", 1, "9223372036854775807 86400 0", 23},
      {"r=1 99999999999999999999d -99999999999999999999d", 1,
       "1 9223372036854775807 -9223372036854775808", 48},
      {"r=\nr=1 2", 0, "0 0", 0},
      {"r=", 0, "0 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpRepeatField f(nullptr);
    ASSERT_EQ(c.rc, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    // Checked after a failed parse too: a refused line must leave interval and duration at 0 and
    // no offsets, hence "0 0".
    EXPECT_EQ(c.summary, Summary(f));
  }
}

// A number without a unit stands before one that has it. Were the d of 2d applied to the 5, the
// interval would read 432000.
TEST(RepeatField, UnitLetterOfTheNextTokenIsNotTaken) {
  Text t("r=5 2d 3 1h");
  CSdpRepeatField f(nullptr);
  ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
  EXPECT_EQ("5 172800 3 3600", Summary(f));
}

TEST(RepeatField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpRepeatField>("r=7d 1h 0 25h\r\n", Summary);
}

TEST(RepeatField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpRepeatField>("r=7d 1h 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n");
}

} // namespace
