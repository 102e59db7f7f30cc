#include "fields/bandwidth_field.h"

#include "unit/fields/field_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using fieldtest::Str;
using fieldtest::Text;

std::string Summary(const CSdpBandwidthField& f) {
  return std::to_string(f.GetType()) + " " + std::to_string(f.GetValue()) + " " +
         Str(f.GetTypeName());
}

TEST(BandwidthField, ParsesLine) {
  const struct {
    const char* line;
    int32_t type, value;
    const char* name;
    uint32_t consumed;
  } cases[] = {
      {"b=AS:128\r\nX", 2, 128, nullptr, 9}, // cursor on the LF
      {"b=ct:64", 1, 64, nullptr, 7},
      {"b=RS:1\n", 3, 1, nullptr, 6},
      {"b=rr:2", 4, 2, nullptr, 6},
      {"b=X-YZ:256\r\n", 5, 256, "X-YZ", 11},
      // Other types keep their whole name and their value (type 0).
      {"b=TIAS:64000\r\n", 0, 64000, "TIAS", 13},
      {"b=tias:5 kbps\n", 0, 5, "tias", 13},
      {"b=A", 0, 0, "A", 3},
      {"b=:7\n", 0, 7, "", 4},        // an empty name before a colon is a name
      {"b= \r\nb=AS:1", 0, 0, "", 4}, // neither name nor colon: an empty name
      {"b=", 0, 0, "", 2},
      {"b=AS\nb=CT:5", 2, 0, nullptr, 4}, // no value: cursor stays before the LF
      {"b=AS:abc", 2, 0, nullptr, 8},
      {"b=AS:99999999999", 2, 2147483647, nullptr, 16},
      {"b=AS:-99999999999", 2, -2147483647 - 1, nullptr, 17},
      // No colon on the line: value 0; the name ends at the first blank.
      {"b=AS 128\r\n", 2, 0, nullptr, 9},
      {"b=X-YZ 128\r\n", 5, 0, "X-YZ", 11},
      {"b=X-Y\nb=AS:5", 5, 0, "X-Y", 5},
      {"b=X-\n", 5, 0, "X-", 4},
      {"b=X-", 5, 0, "X-", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Text t(c.line);
    CSdpBandwidthField f(nullptr);
    ASSERT_EQ(1, f.Parse(&t.pos, &t.left));
    EXPECT_EQ(c.consumed, t.Consumed());
    EXPECT_TRUE(t.EndKept(static_cast<uint32_t>(std::string(c.line).size())));
    EXPECT_EQ(c.type, f.GetType());
    EXPECT_EQ(c.value, f.GetValue());
    EXPECT_EQ(Str(c.name), Str(f.GetTypeName()));
  }
}

TEST(BandwidthField, EveryPrefixIsDefined) {
  fieldtest::SweepPrefixes<CSdpBandwidthField>("b=X-YZ:256\r\n", Summary);
  fieldtest::SweepPrefixes<CSdpBandwidthField>("b=AS:128\r\n", Summary);
  fieldtest::SweepPrefixes<CSdpBandwidthField>("b=TIAS:64000\r\n", Summary);
}

TEST(BandwidthField, FactoryAllocationFailures) {
  fieldtest::SweepFactory<CSdpBandwidthField>("b=X-YZ:256\r\n");
  fieldtest::SweepFactory<CSdpBandwidthField>("b=TIAS:64000\r\n");
}

TEST(BandwidthField, SetTypeByName) {
  const struct {
    const char* name;
    int32_t len;
    int32_t type;
    const char* typeName; // after the call, starting from the name "X-OLD"
  } cases[] = {
      {"as", 2, 2, nullptr},        {"CT", 2, 1, nullptr}, // a registered type has no name
      {"rs", 2, 3, nullptr},        {"RR", 2, 4, nullptr},
      {"ASX", 3, 0, "ASX"},                                 // the whole name counts
      {"TIAS", 4, 0, "TIAS"},       {"TI", -1, 0, "X-OLD"}, // unknown names are kept too
      {"X-YZ", 4, 5, "X-YZ"},       {"x-abcdef", 4, 5, "x-ab"},
      {"X-A", 10, 5, "X-OLD"},      // a NUL within the length refuses the name
      {"X-A\r\nb=", 6, 5, "X-OLD"}, // so does a line end
      {"TI\r\nb=", 6, 5, "X-OLD"},  // for an unknown name too
      {"X-NEG", -1, 5, "X-OLD"},    // a negative length copies nothing
      {nullptr, 3, 0, "X-OLD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Str(c.name) + " " + std::to_string(c.len));
    CSdpBandwidthField f(nullptr);
    f.SetTypeByName("X-OLD", 5);
    f.SetTypeByName(c.name, c.len);
    EXPECT_EQ(c.type, f.GetType());
    EXPECT_EQ(Str(c.typeName), Str(f.GetTypeName()));
  }
}

TEST(BandwidthField, SetterAllocationFailureChangesNothing) {
  CSdpBandwidthField f(pxtest::CountingGetRc);
  f.SetTypeByName("X-OLD", 5);
  pxtest::ResetAllocHost(1);
  EXPECT_FALSE(f.SetTypeByName("X-NEW", 5));
  EXPECT_EQ(5, f.GetType());
  EXPECT_STREQ("X-OLD", f.GetTypeName());
  EXPECT_EQ(0u, pxtest::Frees());
  f.SetTypeByName("AS", 2);
  pxtest::ResetAllocHost(1);
  EXPECT_FALSE(f.SetTypeByName("X-NEW", 5)); // the type stays as well
  EXPECT_EQ(2, f.GetType());
  pxtest::ResetAllocHost();
  f.SetValue(-7);
  EXPECT_EQ(-7, f.GetValue());
}

} // namespace
