// Every implementation of the byte-class scans that this target compiles is
// held to the portable one's answers, and the portable one to a byte-by-byte
// model, on edge-case and random input: every length up to 64 around the
// block boundaries, a stop at every position, high-bit bytes and NULs.
#include "scan/byte_scan.h"
#include "scan/text_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The implementations to hold to the portable one; the portable one itself
// is held to the models below.
struct Portable {
  using Block = px::scan_portable::Block16;
  static bool DigitToken16(const char* p, size_t n, uint64_t* v) {
    return px::scan_portable::DigitToken16(p, n, v);
  }
};
#if defined(PX_SCAN_SSE2)
struct Sse2 {
  using Block = px::scan_sse2::Block16;
  static bool DigitToken16(const char* p, size_t n, uint64_t* v) {
    return px::scan_sse2::DigitToken16(p, n, v);
  }
};
#endif
#if defined(PX_SCAN_NEON)
struct Neon {
  using Block = px::scan_neon::Block16;
  static bool DigitToken16(const char* p, size_t n, uint64_t* v) {
    return px::scan_neon::DigitToken16(p, n, v);
  }
};
#endif

// The bytes that the scans tell apart, and their neighbours in value, in
// case and in the high bit.
const unsigned char kEdgeBytes[] = {0x00, '\t', '\n', '\r', 0x0B, 0x0C, 0x1F, ' ',  '!',  '/',
                                    '0',  '9',  ':',  ';',  '=',  '@',  'A',  'a',  0x7F, 0x80,
                                    0x8A, 0x8D, 0xA0, 0xB0, 0xB9, 0xBA, 0xBB, 0xFF, 0xF0, 0x89};

// Sixteen-byte blocks: all of one edge byte, one edge byte at every
// position in a filler, and random blocks drawn mostly from the edge bytes.
std::vector<std::string> Blocks() {
  std::vector<std::string> blocks;
  for (unsigned char b : kEdgeBytes)
    blocks.push_back(std::string(16, static_cast<char>(b)));
  for (unsigned char filler : {'x', '\x00', '\xff', ' '}) {
    for (unsigned char b : kEdgeBytes) {
      for (size_t at = 0; at < 16; ++at) {
        std::string block(16, static_cast<char>(filler));
        block[at] = static_cast<char>(b);
        blocks.push_back(block);
      }
    }
  }
  std::mt19937 rng(20261226);
  for (int i = 0; i < 4000; ++i) {
    std::string block(16, '\0');
    for (char& c : block) {
      const unsigned r = rng();
      c = static_cast<char>((r & 3) != 0 ? kEdgeBytes[(r >> 2) % sizeof kEdgeBytes] : (r >> 8));
    }
    blocks.push_back(block);
  }
  return blocks;
}

template <char... cs> unsigned OfModel(const std::string& block) {
  unsigned bits = 0;
  for (size_t i = 0; i < 16; ++i) {
    if (((block[i] == cs) || ...)) bits |= 1u << i;
  }
  return bits;
}
template <char lo, char hi> unsigned RangeModel(const std::string& block) {
  unsigned bits = 0;
  for (size_t i = 0; i < 16; ++i) {
    const unsigned char c = static_cast<unsigned char>(block[i]);
    if (c >= static_cast<unsigned char>(lo) && c <= static_cast<unsigned char>(hi)) bits |= 1u << i;
  }
  return bits;
}

// Every class the parsers ask for (and a high byte), from Block's bits.
template <class Block> std::vector<unsigned> Classes(const Block& b) {
  return {b.template Of<'\n'>(),
          b.template Of<'\0'>(),
          b.template Of<' ', '\t', '\r'>(),
          b.template Of<'\0', '\r', '\n', ':', '='>(),
          b.template Of<'\n', '\r', '/', ' '>(),
          b.template Of<'\xff', '\x80'>(),
          b.template Range<'0', '9'>(),
          b.template Range<'\0', ' '>(),
          b.template Range<'\x7f', '\x7f'>()};
}
std::vector<unsigned> ClassesModel(const std::string& s) {
  return {OfModel<'\n'>(s),
          OfModel<'\0'>(s),
          OfModel<' ', '\t', '\r'>(s),
          OfModel<'\0', '\r', '\n', ':', '='>(s),
          OfModel<'\n', '\r', '/', ' '>(s),
          OfModel<'\xff', '\x80'>(s),
          RangeModel<'0', '9'>(s),
          RangeModel<'\0', ' '>(s),
          RangeModel<'\x7f', '\x7f'>(s)};
}

template <class Impl> class ByteScan : public ::testing::Test {};
using Impls = ::testing::Types<Portable
#if defined(PX_SCAN_SSE2)
                               ,
                               Sse2
#endif
#if defined(PX_SCAN_NEON)
                               ,
                               Neon
#endif
                               >;
TYPED_TEST_SUITE(ByteScan, Impls);

TEST(ByteScanBuild, UsesTheTargetsVectorCompare) {
  // A target with a vector compare must compile its implementation, else
  // the tests below would only hold the portable one to itself.
#if defined(PX_SCAN_FORCE_PORTABLE)
  EXPECT_TRUE((std::is_same<px::ByteBlock, px::scan_portable::Block16>::value));
#elif defined(__x86_64__)
  EXPECT_TRUE((std::is_same<px::ByteBlock, px::scan_sse2::Block16>::value));
#elif defined(__aarch64__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  EXPECT_TRUE((std::is_same<px::ByteBlock, px::scan_neon::Block16>::value));
#else
  EXPECT_TRUE((std::is_same<px::ByteBlock, px::scan_portable::Block16>::value));
#endif
}

TEST(ByteScanModel, PortableBitsMatchAByteLoop) {
  size_t failures = 0;
  for (const std::string& block : Blocks()) {
    const auto got = Classes(px::scan_portable::Block16::Load(block.data()));
    if (got != ClassesModel(block) && ++failures <= 3)
      ADD_FAILURE() << testing::PrintToString(block);
  }
  EXPECT_EQ(0u, failures);
}

TYPED_TEST(ByteScan, BitsMatchThePortableOnes) {
  using Block = typename TypeParam::Block;
  size_t failures = 0;
  for (const std::string& block : Blocks()) {
    const auto got = Classes(Block::Load(block.data()));
    const auto want = Classes(px::scan_portable::Block16::Load(block.data()));
    if (got != want && ++failures <= 3) ADD_FAILURE() << testing::PrintToString(block);
  }
  EXPECT_EQ(0u, failures);
}

TYPED_TEST(ByteScan, LoadFrontReadsOnlyItsBytesAndZerosTheRest) {
  using Block = typename TypeParam::Block;
  for (const std::string& block : Blocks()) {
    for (size_t n = 8; n <= 16; ++n) {
      // A heap block of exactly n bytes: a read past them is the sanitizer
      // build's fault.
      std::vector<char> text(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
      std::string padded = block.substr(0, n) + std::string(16 - n, '\0');
      const auto got = Classes(Block::LoadFront(text.data(), n));
      ASSERT_EQ(ClassesModel(padded), got) << n << " " << testing::PrintToString(block);
    }
  }
}

// FindFirstOf with Block over n bytes for every length up to 64, with one
// stop at every position (or none) in fillers that must not stop it, and
// stops just past the count that it must not see.
TYPED_TEST(ByteScan, FindFirstOfMatchesAByteLoop) {
  using Block = typename TypeParam::Block;
  const char fillers[] = {'a', '\0', '\x80', '\xff', '\x8a', '/'};
  const char stops[] = {'\n', ' ', '\t', '\r'};
  for (size_t n = 0; n <= 64; ++n) {
    for (size_t at = 0; at <= n; ++at) {
      for (char filler : fillers) {
        for (char stop : stops) {
          std::vector<char> text(n + 16, '\n');
          for (size_t k = 0; k < n; ++k)
            text[k] = filler;
          if (at < n) text[at] = stop;
          if (at + 1 < n) text[at + 1] = stop; // a second one after the first
          SCOPED_TRACE(std::to_string(n) + " at " + std::to_string(at));
          ASSERT_EQ(at, (px::FindFirstOfWith<Block, ' ', '\t', '\r', '\n'>(text.data(), n)));
          const size_t lf = stop == '\n' ? at : n;
          ASSERT_EQ(lf, (px::FindFirstOfWith<Block, '\n'>(text.data(), n)));
        }
      }
    }
  }
  // Random text drawn from the edge bytes, against a byte loop.
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = rng() % 65;
    std::vector<char> text(n);
    for (char& c : text)
      c = static_cast<char>(kEdgeBytes[rng() % sizeof kEdgeBytes]);
    size_t want = n;
    for (size_t i = 0; i < n && want == n; ++i) {
      if (text[i] == '\0' || text[i] == ':' || text[i] == '=') want = i;
    }
    ASSERT_EQ(want, (px::FindFirstOfWith<Block, '\0', ':', '='>(text.data(), n)))
        << testing::PrintToString(std::string(text.begin(), text.end()));
  }
}

TYPED_TEST(ByteScan, DigitTokenMatchesThePortableOne) {
  // Tokens of 3 to 16 bytes of digits with 16 bytes readable, with a
  // non-digit (a neighbour of the digits, a high-bit twin, a NUL) at every
  // position or none; bytes past the token are digits or not.
  const char others[] = {'/', ':', '\0', ' ', '\xb0', '\xb9', 'a'};
  std::mt19937 rng(11);
  for (size_t n = 3; n <= 16; ++n) {
    for (int round = 0; round < 40; ++round) {
      std::string text(16, '0');
      for (char& c : text)
        c = static_cast<char>('0' + rng() % 10);
      if (round % 2) {
        for (size_t k = n; k < 16; ++k)
          text[k] = others[rng() % sizeof others];
      }
      for (size_t bad = 0; bad <= n; ++bad) {
        std::string t = text;
        if (bad < n) t[bad] = others[(bad + static_cast<size_t>(round)) % sizeof others];
        uint64_t got = 1;
        uint64_t want = 2;
        const bool gotOk = TypeParam::DigitToken16(t.data(), n, &got);
        const bool wantOk = px::scan_portable::DigitToken16(t.data(), n, &want);
        SCOPED_TRACE(testing::PrintToString(t) + " n " + std::to_string(n));
        ASSERT_EQ(wantOk, gotOk);
        ASSERT_EQ(bad == n, gotOk);
        if (gotOk) {
          ASSERT_EQ(want, got);
          ASSERT_EQ(std::stoull(t.substr(0, n)), got);
        }
      }
    }
  }
}

// The word tricks count bytes from the first byte of the text whatever the
// machine's byte order: digits with a stop at every position.
TEST(ByteScanWords, LeadingDigitsAndTheirValue) {
  const char stops[] = {'/', ':', ' ', '\0', '\xb5', '@', '.'};
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    char text[8];
    for (char& c : text)
      c = static_cast<char>('0' + rng() % 10);
    for (size_t stop = 0; stop <= 8; ++stop) {
      char t[8];
      std::memcpy(t, text, 8);
      if (stop < 8) t[stop] = stops[rng() % sizeof stops];
      const std::string digits(t, stop);
      SCOPED_TRACE(testing::PrintToString(std::string(t, 8)));
      uint64_t nibbles = 0;
      ASSERT_EQ(stop, px::LeadingDigitsOf8(px::LoadLittle64(t), &nibbles));
      if (stop != 0) {
        ASSERT_EQ(std::stoull(digits), px::EightDigitsValue(nibbles << (8 * (8 - stop))));
      }
      if (stop <= 4) {
        uint32_t nibbles4 = 0;
        ASSERT_EQ(stop, px::LeadingDigitsOf4(px::LoadLittle32(t), &nibbles4));
        if (stop != 0) {
          ASSERT_EQ(std::stoul(digits), px::FourDigitsValue(nibbles4 << (8 * (4 - stop))));
        }
      }
    }
  }
  EXPECT_EQ(0x0807060504030201ull, px::LoadLittle64("\x01\x02\x03\x04\x05\x06\x07\x08"));
  EXPECT_EQ(0x04030201u, px::LoadLittle32("\x01\x02\x03\x04"));
}

TEST(ByteScanWords, InternetTypesInAnyCase) {
  const struct {
    const char* text;
    int plain;
    int spaced;
  } cases[] = {
      {"IN IP4 1.2", 4, 4},  {"in ip6 ::1", 6, 6}, {"In iP4/x..", 4, 0}, {"IN IP5 1.2", 0, 0},
      {"IN\tIP4 1.2", 0, 0}, {"IN IP4\t1.", 4, 0}, {"IM IP4 1.2", 0, 0}, {"in ip\xb4 1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.plain, px::InternetTypesAt<false>(c.text));
    EXPECT_EQ(c.spaced, px::InternetTypesAt<true>(c.text));
  }
}

} // namespace
