#include "scan/field_base.h"
#include "scan/sdp_cursor.h"
#include "scan/text_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TokenCase {
  const char* text;
  uint32_t bytesLeft;
  char delimiter;
  const char* token;
  uint32_t leftAfter;
};

TEST(ReadToken, StopsAtDelimiterLineFeedOrEnd) {
  const TokenCase cases[] = {
      {"abc def", 7, ' ', "abc", 4}, // rests on the blank
      {"abc", 3, ' ', "abc", 0},     // runs to the end
      {"ab\ncd", 5, ' ', "ab", 3},   // line feed always stops
      {"a\rb c", 5, ' ', "a\rb", 2}, // CR is an ordinary character
      {"xyz", 0, ' ', "", 0},        // nothing left: empty, no move
      {"a/b", 3, '/', "a", 2},
      {"abcdef", 3, ' ', "abc", 0}, // the count, not the NUL, bounds it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string buf(c.text);
    char* pos = &buf[0];
    uint32_t left = c.bytesLeft;
    char* token = nullptr;
    uint32_t len = 99;
    EXPECT_EQ(1, px::ReadToken(&pos, &left, c.delimiter, &token, &len));
    EXPECT_EQ(std::string(c.token), std::string(token, len));
    EXPECT_EQ(c.leftAfter, left);
    EXPECT_EQ(&buf[0] + len, pos);
  }
}

TEST(ParseTypedTime, UnitsSignsAndWhiteSpace) {
  const struct {
    const char* text;
    int64_t seconds;
  } cases[] = {
      {"7d", 604800},
      {"2h", 7200},
      {"30m", 1800},
      {"45", 45},
      {"10s", 10},
      {"1H", 3600},
      {"-1h", -3600},
      {" 5h", 0},
      {"", 0},
      {"1D", 86400},
      {"5x", 5},
      {"3 4", 3},
      {"abc", 0},
      {"+2m", 120},
      {"12\r", 12},
      // The number ends at the first blank, the unit is the first letter.
      {"5 h", 18000},
      {"1-2m", 60},
      {"9\t3d", 777600},
      {"-+1h", 0},
      {"00000000000000000007m", 420},
      // The most digits read as they are found, and one more: with the unit
      // beyond the 64-bit range, the seconds saturate as the number does.
      {"123456789012345678d", INT64_MAX},
      {"1234567890123456789d", INT64_MAX},
      {"106751991167300d", 9223372036854720000},
      {"106751991167301d", INT64_MAX},
      {"2562047788015215h", 9223372036854774000},
      {"2562047788015216h", INT64_MAX},
      {"-106751991167301d", INT64_MIN},
      {"99999999999999999999d", INT64_MAX},
      {"-99999999999999999999d", INT64_MIN},
      {"153722867280912930m", 9223372036854775800},
      {"153722867280912931m", INT64_MAX},
      {"7Z", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.seconds, px::ParseTypedTime(c.text));
  }
}

TEST(ParseTypedTime, NulEndsTheScan) {
  // A NUL ends the number and the search for the unit alike.
  EXPECT_EQ(7, px::ParseTypedTime("7\0d", 3));
  EXPECT_EQ(0, px::ParseTypedTime("\0"
                                  "5h",
                                  3));
  EXPECT_EQ(12, px::ParseTypedTime("12 \0h", 5));
}

TEST(ParseTypedTime, OverLongTextIsBoundedAndSaturates) {
  std::string digits(500, '1');
  digits += "d";
  // The unit letter lies beyond the bounded scan, so it does not count; the
  // 99 digits saturate the conversion.
  EXPECT_EQ(INT64_MAX, px::ParseTypedTime(digits.c_str()));
  // A product beyond the 64-bit range saturates, on both paths of the
  // conversion (blanks before the end send a token to the general one).
  EXPECT_EQ(INT64_MAX, px::ParseTypedTime("106751991167301d"));
  EXPECT_EQ(INT64_MAX, px::ParseTypedTime((digits.substr(0, 90) + "d").c_str()));
  EXPECT_EQ(INT64_MIN, px::ParseTypedTime(("-" + digits.substr(0, 90) + "h").c_str()));
}

TEST(TextUtil, DecimalConversionsSaturateAndStayInSpan) {
  EXPECT_EQ(INT64_MAX, px::ParseDecimal64("99999999999999999999"));
  EXPECT_EQ(INT64_MIN, px::ParseDecimal64("-99999999999999999999"));
  EXPECT_EQ(-5, px::ParseDecimal64("-5"));
  EXPECT_EQ(0, px::ParseDecimal64("abc"));
  EXPECT_EQ(2147483647, px::ParseDecimal32("99999999999"));
  EXPECT_EQ(-2147483647 - 1, px::ParseDecimal32("-2147483648"));
  EXPECT_EQ(12, px::ParseDecimal32("  12abc"));
  // Leading white space is skipped only inside the span.
  EXPECT_EQ(0, px::ParseDecimal32(" \n7", 2));
  EXPECT_EQ(12, px::ParseDecimal32("123", 2));
  // The last digit that still fits, and the first one that does not.
  EXPECT_EQ(2147483647, px::ParseDecimal32("2147483647"));
  EXPECT_EQ(2147483647, px::ParseDecimal32("2147483648"));
  EXPECT_EQ(-2147483647 - 1, px::ParseDecimal32("-2147483649"));
  EXPECT_EQ(214748364, px::ParseDecimal32("0214748364"));
  EXPECT_EQ(INT64_MAX, px::ParseDecimal64("9223372036854775807"));
  EXPECT_EQ(INT64_MAX, px::ParseDecimal64("9223372036854775808"));
  EXPECT_EQ(INT64_MIN, px::ParseDecimal64("-9223372036854775808"));
  EXPECT_EQ(INT64_MIN, px::ParseDecimal64("-9223372036854775809"));
  EXPECT_EQ(922337203685477580, px::ParseDecimal64("922337203685477580"));
}

// strtoll(base 10) of a NUL-terminated copy, narrowed with saturation for
// the 32-bit conversion: what ParseDecimal64 / ParseDecimal32 promise.
int64_t ReferenceDecimal(const std::string& text, bool narrow) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (!narrow) return v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return v;
}

TEST(TextUtil, DecimalConversionsAgreeWithStrtoll) {
  // Digit runs of every length around the points where the conversion
  // changes its way (8 and 16 digits at a time, 9 and 18 digits unchecked),
  // ended at every place by every kind of byte that is or is close to a
  // digit, also behind white space and signs; each read over the whole text,
  // up to the stop and one byte short.
  const char digits[] = {'0', '1', '9'};
  const std::string stops[] = {"",     "/",    ":",    " ",   std::string(1, '\0'),
                               "\xb5", "\x80", "\xff", "\r9", "a"};
  const std::string heads[] = {"", "-", " +", "0"};
  std::vector<std::string> failures;
  for (size_t len = 0; len <= 26; ++len) {
    for (char d : digits) {
      for (const std::string& head : heads) {
        for (const std::string& stop : stops) {
          for (size_t at = 0; at <= len; ++at) {
            std::string text = head + std::string(len, d);
            text.insert(head.size() + at, stop);
            const size_t spans[] = {text.size(), head.size() + at,
                                    text.size() ? text.size() - 1 : 0};
            // The wide conversion may look at 16 bytes: digits follow the
            // span, which must not count.
            const std::string padded = text + std::string(16, '7');
            for (size_t n : spans) {
              const std::string span = text.substr(0, n);
              if (ReferenceDecimal(span, false) != px::ParseDecimal64(text.data(), n) ||
                  ReferenceDecimal(span, true) != px::ParseDecimal32(text.data(), n) ||
                  ReferenceDecimal(span, false) !=
                      px::ParseDecimal64Wide(padded.data(), n, padded.data() + padded.size()) ||
                  ReferenceDecimal(span, false) !=
                      px::ParseDecimal64Wide(text.data(), n, text.data() + text.size())) {
                failures.push_back(text + " @" + std::to_string(n));
              }
            }
          }
        }
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << failures.size()
                                << " differ, first: " << (failures.empty() ? "" : failures.front());
}

TEST(TextUtil, FindFirstOfAgreesWithAByteLoop) {
  // Every length up to a few vector widths, the stop byte at every place
  // (or none), other bytes around it that must not stop the search: the
  // index of the first stop, never one past the count.
  const char fillers[] = {'a', ';', '\x80', '\xff', ' '};
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t at = 0; at <= n; ++at) {
      for (char filler : fillers) {
        std::string text(n + 8, filler); // the bytes beyond n hold stops
        for (size_t k = n; k < text.size(); ++k)
          text[k] = '\n';
        if (at < n) text[at] = (at % 3 == 0) ? '\0' : (at % 3 == 1 ? '\r' : '\n');
        SCOPED_TRACE(std::to_string(n) + " " + std::to_string(at));
        EXPECT_EQ(at, px::FindLineStop(text.data(), n));
        const bool nulAt = at < n && text[at] == '\0';
        EXPECT_EQ(nulAt ? n : at, px::FindLineEnd(text.data(), n));
        EXPECT_EQ(at, (px::FindFirstOf<'\0', '\r', '\n', ':'>(text.data(), n)));
      }
    }
  }
}

TEST(TextUtil, CaseInsensitivePrefixNeverReadsPastTheSpan) {
  EXPECT_TRUE(px::StartsWithNoCase("IN IP4", 6, "in"));
  EXPECT_FALSE(px::StartsWithNoCase("I", 1, "IN"));
  EXPECT_TRUE(px::TextStartsWithNoCase("ip6 x", "IP6", 3));
  EXPECT_FALSE(px::TextStartsWithNoCase("IP", "IP6", 3));
  EXPECT_TRUE(px::EqualsNoCase("Mail@X", "mail@x"));
  EXPECT_FALSE(px::EqualsNoCase("mail", "mail2"));
  // Bytes above 0x7f are never folded.
  EXPECT_FALSE(px::StartsWithNoCase("\xc9", 1, "\xe9"));
  // Only letters have a second case: bytes 0x20 apart that are not letters
  // differ.
  EXPECT_TRUE(px::StartsWithNoCase("iP4x", 4, "IP4"));
  EXPECT_FALSE(px::StartsWithNoCase("IP\x14", 3, "IP4"));
  EXPECT_FALSE(px::StartsWithNoCase("{", 1, "["));
  EXPECT_FALSE(px::StartsWithNoCase("`", 1, "@"));
  EXPECT_FALSE(px::StartsWithNoCase("IO", 2, "IN"));
}

class TestField : public CSdpRawLineField {
public:
  explicit TestField(px::SdpResourceCallback getRc) : CSdpRawLineField(getRc) {}
  void SetRaw(const char* text) {
    m_rawLen = static_cast<uint32_t>(std::strlen(text));
    m_rawLine = px::CopyText(*this, text, m_rawLen);
  }
  void MarkParsed() { m_parsed = true; }
};

TEST(FieldBase, GetRawLineResults) {
  TestField field(nullptr);
  uint32_t size = 7;
  EXPECT_EQ(-3, field.GetRawLine(nullptr, &size));
  field.MarkParsed();
  EXPECT_EQ(-1, field.GetRawLine(nullptr, &size));
  EXPECT_EQ(0u, size);
  field.SetRaw("- 1 2 IN IP4 1.2.3.4\r");
  size = 0;
  EXPECT_EQ(0, field.GetRawLine(nullptr, &size));
  EXPECT_EQ(21u, size);
  char small[4];
  size = sizeof small;
  EXPECT_EQ(0, field.GetRawLine(small, &size));
  EXPECT_EQ(21u, size);
  char buf[32] = {0};
  size = sizeof buf;
  EXPECT_EQ(1, field.GetRawLine(buf, &size));
  EXPECT_EQ(21u, size);
  EXPECT_EQ(std::string("- 1 2 IN IP4 1.2.3.4\r"), std::string(buf, size));
}

TEST(FieldBase, CheckCursor) {
  char text[] = "x";
  char* pos = text;
  char* nullPos = nullptr;
  uint32_t one = 1, zero = 0;
  EXPECT_EQ(1, CSdpFieldBase::CheckCursor(&pos, &one));
  EXPECT_EQ(-1, CSdpFieldBase::CheckCursor(&pos, &zero));
  EXPECT_EQ(-1, CSdpFieldBase::CheckCursor(&nullPos, &one));
}

} // namespace
