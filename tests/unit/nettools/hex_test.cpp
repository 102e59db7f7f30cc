#include "nettools/px_net_tools.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using px_net_tools::DecodeHex;

constexpr uint8_t kCanary = 0xA5;

struct HexResult {
  int32_t result;
  std::string bytes; // the byteCount bytes of the block after the call
};

// Decodes into a block of byteCount + 1 zero bytes followed by canaries, as
// the media section hands it over, and checks that the block stays the
// caller's and nothing is written beyond byteCount.
HexResult Decode(const std::string& text, int32_t textLength, int32_t byteCount) {
  const size_t n = byteCount < 0 ? 0 : static_cast<size_t>(byteCount);
  std::vector<uint8_t> block(n + 1 + 4, kCanary);
  for (size_t i = 0; i <= n; ++i)
    block[i] = 0;
  uint8_t* buffer = block.data();
  const int32_t result = DecodeHex(text.data(), textLength, &buffer, byteCount);
  EXPECT_EQ(block.data(), buffer) << "the block was replaced";
  EXPECT_EQ(0, block[n]) << "written past byteCount";
  for (size_t i = n + 1; i < block.size(); ++i)
    EXPECT_EQ(kCanary, block[i]);
  return {result, std::string(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n))};
}

TEST(DecodeHex, Table) {
  const struct {
    std::string text;
    int32_t textLength, byteCount;
    bool ok;
    std::string bytes; // checked on success
  } cases[] = {
      {"40002420", 8, 4, true, std::string("\x40\x00\x24\x20", 4)},
      {"aBcDeF09", 8, 4, true, "\xab\xcd\xef\x09"},
      {"4000242", 7, 3, true, std::string("\x40\x00\x24", 3)}, // odd trailing nibble ignored
      {"400024zz", 8, 2, true, std::string("\x40\x00", 2)},    // only byteCount pairs are read
      {"", 0, 0, true, ""},                                    // nothing to decode
      {"4g", 2, 1, false, ""},                                 // not a hex digit
      {"4 00", 4, 2, false, ""},
      {"+1", 2, 1, false, ""},
      {"0x12", 4, 2, false, ""},
      {std::string("4\0", 2), 2, 1, false, ""},
      {"4000", 3, 2, false, ""},  // text shorter than the pairs
      {"4000", -1, 0, false, ""}, // negative sizes
      {"4000", 4, -1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const HexResult r = Decode(c.text, c.textLength, c.byteCount);
    EXPECT_EQ(c.ok, r.result > 0) << r.result;
    if (c.ok) {
      EXPECT_EQ(c.bytes, r.bytes);
    }
  }
}

TEST(DecodeHex, BadBuffersFail) {
  uint8_t* none = nullptr;
  EXPECT_LE(DecodeHex("4000", 4, &none, 2), 0);
  EXPECT_EQ(nullptr, none);
  EXPECT_LE(DecodeHex("4000", 4, nullptr, 2), 0);
  uint8_t byte = kCanary;
  uint8_t* one = &byte;
  EXPECT_LE(DecodeHex(nullptr, 4, &one, 1), 0);
  EXPECT_EQ(kCanary, byte);
}

} // namespace
