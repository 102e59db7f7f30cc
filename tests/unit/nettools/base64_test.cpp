#include "nettools/px_net_tools.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using px_net_tools::DecodeBase64;

constexpr uint8_t kCanary = 0xA5;

std::string Encode(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    const size_t chars = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
    for (size_t k = 0; k < chars; ++k)
      out += kAlphabet[(v >> (18 - 6 * k)) & 63];
  }
  return out;
}

// Decodes text into a block of room bytes followed by canary bytes; returns
// the decoded bytes, or "FALSE" (with the count checked to be unchanged).
using Decoder = bool (*)(const char*, uint64_t, uint8_t*, int32_t*);

std::string Decode(const std::string& text, int32_t room, Decoder decode = DecodeBase64) {
  std::vector<uint8_t> block(static_cast<size_t>(room < 0 ? 0 : room) + 8, kCanary);
  int32_t count = room;
  const bool ok = decode(text.data(), text.size(), block.data(), &count);
  for (size_t i = static_cast<size_t>(room < 0 ? 0 : room); i < block.size(); ++i) {
    EXPECT_EQ(kCanary, block[i]) << "written past the room at " << i;
  }
  if (!ok) {
    EXPECT_EQ(room, count) << "count changed on failure";
    return "FALSE";
  }
  EXPECT_LE(count, room);
  return std::string(block.begin(), block.begin() + count);
}

TEST(DecodeBase64, VectorsAndRejects) {
  const struct {
    std::string text;
    int32_t room;
    std::string bytes; // "FALSE" for a rejected text
  } cases[] = {
      {"", 0, ""},
      {"Zg", 2, "f"},   // 2 trailing characters: 1 byte
      {"Zm8", 6, "fo"}, // 3 trailing characters: 2 bytes
      {"Zm9v", 8, "foo"},
      {"Zm9vYg", 12, "foob"},
      {"Zm9vYmE", 14, "fooba"},
      {"Zm9vYmFy", 16, "foobar"},
      {"Zg==", 8, "f"}, // canonical padding is accepted
      {"Zm8=", 8, "fo"},
      {"+/+/", 8, "\xfb\xff\xbf"},
      {"AAAA////", 16, std::string("\0\0\0\xff\xff\xff", 6)},
      {"Zm9vYmFy", 6, "foobar"}, // exactly the room
      {"Zm9vYmFy", 5, "FALSE"},  // one byte short: nothing written
      {"Zg", 0, "FALSE"},
      {"Zm9vYmFy", -1, "FALSE"},
      {"Z", 2, "FALSE"}, // a single leftover character is no byte
      {"Zm9vY", 10, "FALSE"},
      {"Zm9v\r\n", 12, "FALSE"}, // no white space or line breaks
      {"Zm 9v", 10, "FALSE"},
      {"Zm-_", 8, "FALSE"}, // the URL-safe alphabet is not ours
      {std::string("Zm9\0", 4), 8, "FALSE"},
      {"Zm=v", 8, "FALSE"}, // '=' only as final padding
      {"Zg=", 6, "FALSE"},
      {"====", 8, "FALSE"},
      {"Zg===", 10, "FALSE"},
      {"Zm9v\xc3\xa9", 12, "FALSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.bytes, Decode(c.text, c.room));
  }
}

TEST(DecodeBase64, AnyAlphabetTakesTheUrlSafeOneBeside) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"-_-_", "\xfb\xff\xbf"}, {"+_-/", "\xfb\xff\xbf"}, // the two alphabets mixed
      {"Zm9vYmFy", "foobar"},   {"aO4-", "\x68\xee\x3e"}, {"Zg==", "f"},
      {"Zm 9v", "FALSE"}, // everything else as the standard decoder
      {"Z", "FALSE"},           {"Zm=v", "FALSE"},        {"Zm.v", "FALSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.bytes, Decode(c.text, 8, px_net_tools::DecodeBase64AnyAlphabet));
  }
}

TEST(DecodeBase64, BadArguments) {
  uint8_t out[4] = {kCanary, kCanary, kCanary, kCanary};
  int32_t count = 4;
  EXPECT_FALSE(DecodeBase64(nullptr, 4, out, &count));
  EXPECT_FALSE(DecodeBase64("Zm9v", 4, nullptr, &count));
  EXPECT_FALSE(DecodeBase64("Zm9v", 4, out, nullptr));
  EXPECT_EQ(4, count);
  EXPECT_EQ(kCanary, out[0]);
  // Only textLength characters are read: a single leftover one stays a reject
  // even when a valid character follows it.
  EXPECT_FALSE(DecodeBase64("Zg", 1, out, &count));
  EXPECT_FALSE(DecodeBase64("Zm9vYg", 5, out, &count));
  EXPECT_TRUE(DecodeBase64("Zm9vZm9v", 4, out, &count));
  EXPECT_EQ(3, count);
  // A huge count is refused by the room before anything is read.
  EXPECT_FALSE(DecodeBase64("Zm9v", UINT64_C(0xFFFFFFFFFFFFFFF0), out, &count));
}

TEST(DecodeBase64, RoundTripsRandomBytes) {
  std::mt19937 rng(4648);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes(rng() % 200);
    for (uint8_t& b : bytes)
      b = static_cast<uint8_t>(rng());
    const std::string text = Encode(bytes);
    SCOPED_TRACE(text);
    const int32_t room = static_cast<int32_t>(bytes.size() + rng() % 3);
    ASSERT_EQ(std::string(bytes.begin(), bytes.end()), Decode(text, room));
    if (!bytes.empty()) {
      ASSERT_EQ("FALSE", Decode(text, static_cast<int32_t>(bytes.size() - 1)));
    }
  }
}

} // namespace
