#include "encode/decimal_text.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// The written numbers must read exactly as the "%d"/"%I64d" formats print
// them, the widest int64 values included.
TEST(DecimalText, MatchesPrintfForEdgeValues) {
  const int64_t values[] = {0,          1,          -1,        9,         10,        -10,
                            99,         100,        2147483647, -2147483647 - 1,
                            INT64_MAX,  INT64_MIN,  1000000000000000000LL};
  for (int64_t v : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%" PRId64, v);
    px::DecimalText text(v);
    const px::TextPiece piece = text.Piece();
    EXPECT_EQ(std::string(expected), std::string(piece.text, piece.length));
  }
}

} // namespace
