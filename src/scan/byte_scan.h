// The byte-class scans every line parser stands on, in one place: a block of
// sixteen bytes of text asked which of its bytes belong to a set (a bit per
// byte, bit i for byte i), the first of a set of bytes in a span, and the
// word loads that the digit and keyword tricks read.
//
// Each scan has a portable implementation, made of plain 64-bit words and
// right in either byte order, and, where the processor has a 16-byte vector
// compare, one made of it: SSE2 on x86, NEON on 64-bit ARM. The build picks
// one at compile time (ByteBlock below); all of them give the same answers,
// so the parsers are the same code on every target, and the unit test holds
// every implementation the target compiles to the portable one's answers.
// Everything is inline: a parser's scan of a line is a few instructions, and
// a call would cost more than the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#define PX_SCAN_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) &&                      \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define PX_SCAN_NEON 1
#include <arm_neon.h>
#endif

namespace px {

// The eight (four) bytes at p as a word whose lowest bits hold p[0], in
// either byte order: the word tricks below count bytes from the low end.
inline uint64_t LoadLittle64(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}
inline uint32_t LoadLittle32(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap32(w);
#endif
  return w;
}

// The high bit of every byte of v that is zero. Above the lowest zero byte
// the mask may also hold bits of bytes that are not zero (a borrow runs on),
// never below it: the lowest bit set always marks the first zero byte.
inline uint64_t ZeroBytes(uint64_t v) {
  return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}
constexpr uint64_t EveryByte(char c) {
  return 0x0101010101010101ull * static_cast<unsigned char>(c);
}

// How many of the eight bytes of w (the first byte in the lowest bits, as
// LoadLittle64 gives them) are ASCII digits before the first other byte, 8
// when all are; *lowNibbles gets the low nibble of every byte, a digit's
// value. Each byte is tested on its own: a digit has the high nibble 3 and a
// low nibble below 10.
inline unsigned LeadingDigitsOf8(uint64_t w, uint64_t* lowNibbles) {
  const uint64_t lo = w & 0x0F0F0F0F0F0F0F0Full;
  const uint64_t bad = ((w & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                       ((lo + 0x0606060606060606ull) & 0x1010101010101010ull);
  *lowNibbles = lo;
  if (bad == 0) return 8;
  // Every byte of bad has a zero low nibble, so the shift moves no bit into
  // another byte; adding 15 to a non-zero nibble sets the byte's bit 4.
  const uint64_t flags = ((bad >> 4) + 0x0F0F0F0F0F0F0F0Full) & 0x1010101010101010ull;
  return static_cast<unsigned>(__builtin_ctzll(flags)) / 8;
}

// The number that the eight digit values of d spell (the first byte, in the
// lowest bits, is the most significant digit): pairs, then quads, then the
// whole.
inline uint64_t EightDigitsValue(uint64_t d) {
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
}

// The same two for four bytes (LoadLittle32).
inline unsigned LeadingDigitsOf4(uint32_t w, uint32_t* lowNibbles) {
  const uint32_t lo = w & 0x0F0F0F0Fu;
  const uint32_t bad = ((w & 0xF0F0F0F0u) ^ 0x30303030u) | ((lo + 0x06060606u) & 0x10101010u);
  *lowNibbles = lo;
  if (bad == 0) return 4;
  const uint32_t flags = ((bad >> 4) + 0x0F0F0F0Fu) & 0x10101010u;
  return static_cast<unsigned>(__builtin_ctz(flags)) / 8;
}
inline uint32_t FourDigitsValue(uint32_t d) {
  d = (d * 10 + (d >> 8)) & 0x00FF00FFu;
  return (d * 100 + (d >> 16)) & 0xFFFFu;
}

// The lowest set bit's index (bits is not zero).
inline unsigned LowestBit(unsigned bits) { return static_cast<unsigned>(__builtin_ctz(bits)); }
inline unsigned LowestBit64(uint64_t bits) { return static_cast<unsigned>(__builtin_ctzll(bits)); }

namespace scan_portable {

// The high bit of exactly the zero bytes of v (no borrow crosses a byte).
inline uint64_t ExactZeroBytes(uint64_t v) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((v & kLow7) + kLow7) | v) & 0x8080808080808080ull;
}
// A bit per byte from the high bits of a word's bytes: bit k for byte k.
inline unsigned GatherHighBits(uint64_t highs) {
  return static_cast<unsigned>(((highs >> 7) * 0x0102040810204080ull) >> 56);
}

// Sixteen bytes as two words, each with its first byte in the lowest bits.
class Block16 {
public:
  // The sixteen bytes at p.
  static Block16 Load(const char* p) { return Block16(LoadLittle64(p), LoadLittle64(p + 8)); }
  // The n bytes at p (8 <= n <= 16) followed by zero bytes; reads only
  // those n bytes.
  static Block16 LoadFront(const char* p, size_t n) {
    if (n == 16) return Load(p);
    const uint64_t low = LoadLittle64(p);
    // Byte k of the last eight is p[n - 8 + k]: p[8] moves to byte 0.
    const uint64_t high = (LoadLittle64(p + n - 8) >> (8 * (15 - n))) >> 8;
    return Block16(low, high);
  }

  // Bit i set when byte i is one of cs.
  template <char... cs> unsigned Of() const {
    return Half<cs...>(m_w[0]) | Half<cs...>(m_w[1]) << 8;
  }
  // Bit i set when byte i lies in [lo, hi] (unsigned; hi below 0x80).
  template <char lo, char hi> unsigned Range() const {
    return InRange<lo, hi>(m_w[0]) | InRange<lo, hi>(m_w[1]) << 8;
  }

private:
  Block16(uint64_t low, uint64_t high) : m_w{low, high} {}
  template <char... cs> static unsigned Half(uint64_t w) {
    return GatherHighBits((ExactZeroBytes(w ^ EveryByte(cs)) | ...));
  }
  template <char lo, char hi> static unsigned InRange(uint64_t w) {
    static_assert(static_cast<unsigned char>(hi) < 0x80 && lo <= hi, "a range below 0x80");
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t low7 = w & kLow7;
    // No sum carries out of its byte: each is at most 0x7F + 0x80.
    const uint64_t atLeastLo = low7 + EveryByte(static_cast<char>(0x80 - lo));
    const uint64_t aboveHi = low7 + EveryByte(static_cast<char>(0x7F - hi));
    return GatherHighBits(atLeastLo & ~aboveHi & ~w & 0x8080808080808080ull);
  }
  uint64_t m_w[2];
};

// True with the value of the n digits at p (3 <= n <= 16) when all are
// digits; false when any is not. The 16 bytes at p may be read.
inline bool DigitToken16(const char* p, size_t n, uint64_t* value) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t digit = static_cast<uint64_t>(static_cast<unsigned char>(p[i])) - '0';
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

} // namespace scan_portable

#if defined(PX_SCAN_SSE2)
namespace scan_sse2 {

class Block16 {
public:
  static Block16 Load(const char* p) {
    return Block16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static Block16 LoadFront(const char* p, size_t n) {
    if (n == 16) return Load(p);
    const uint64_t low = LoadLittle64(p);
    const uint64_t high = (LoadLittle64(p + n - 8) >> (8 * (15 - n))) >> 8;
    return Block16(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
  }
  template <char... cs> unsigned Of() const {
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(m_v, _mm_set1_epi8(cs)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  }
  // Subtracting lo + 128 (wrapping) puts the range at the bottom of the
  // signed bytes, where one compare tells it.
  template <char lo, char hi> unsigned Range() const {
    static_assert(static_cast<unsigned char>(hi) < 0x80 && lo <= hi, "a range below 0x80");
    const __m128i shifted = _mm_sub_epi8(m_v, _mm_set1_epi8(static_cast<char>(lo + 128)));
    const __m128i in =
        _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + (hi - lo + 1))));
    return static_cast<unsigned>(_mm_movemask_epi8(in));
  }

private:
  explicit Block16(__m128i v) : m_v(v) {}
  __m128i m_v;
};

#if defined(__x86_64__)
// The inverse of 5 to the k-th power modulo 2 to the 64th (5^k is odd): a
// multiple of 5^k times it is the quotient, exactly.
constexpr uint64_t InverseOfPowerOf5(unsigned k) {
  uint64_t p = 1;
  for (unsigned i = 0; i < k; ++i)
    p *= 5;
  uint64_t x = p; // right in the lowest three bits; each step doubles them
  for (int i = 0; i < 5; ++i)
    x *= 2 - p * x;
  return x;
}

// scan_portable::DigitToken16 in one vector pass.
inline bool DigitToken16(const char* p, size_t n, uint64_t* value) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // The digits' values, and 0 in the lanes from n on.
  const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i inToken = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), lane);
  const __m128i d = _mm_and_si128(_mm_sub_epi8(v, _mm_set1_epi8('0')), inToken);
  const __m128i nine = _mm_set1_epi8(9);
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, nine), nine)) != 0xFFFF) return false;
  // Pairs, then quads, then two halves of eight digits: the value of the 16
  // lanes, that is the token's value times 10^(16 - n).
  const __m128i pairs =
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                    _mm_srli_epi16(d, 8));
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064)); // 100, 1
  const __m128i halves =
      _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set1_epi32(0x00012710)); // 10000, 1
  const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(halves));
  const uint64_t scaled = (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
  // Dividing by 10^k: by 2^k with a shift, then by 5^k with its inverse.
  static constexpr uint64_t kInverse[14] = {
      InverseOfPowerOf5(0),  InverseOfPowerOf5(1), InverseOfPowerOf5(2),  InverseOfPowerOf5(3),
      InverseOfPowerOf5(4),  InverseOfPowerOf5(5), InverseOfPowerOf5(6),  InverseOfPowerOf5(7),
      InverseOfPowerOf5(8),  InverseOfPowerOf5(9), InverseOfPowerOf5(10), InverseOfPowerOf5(11),
      InverseOfPowerOf5(12), InverseOfPowerOf5(13)};
  const unsigned k = static_cast<unsigned>(16 - n);
  *value = (scaled >> k) * kInverse[k];
  return true;
}
#else
using scan_portable::DigitToken16;
#endif

} // namespace scan_sse2
#endif

#if defined(PX_SCAN_NEON)
namespace scan_neon {

class Block16 {
public:
  static Block16 Load(const char* p) {
    return Block16(vld1q_u8(reinterpret_cast<const uint8_t*>(p)));
  }
  static Block16 LoadFront(const char* p, size_t n) {
    if (n == 16) return Load(p);
    const uint64_t low = LoadLittle64(p);
    const uint64_t high = (LoadLittle64(p + n - 8) >> (8 * (15 - n))) >> 8;
    return Block16(vreinterpretq_u8_u64(vcombine_u64(vcreate_u64(low), vcreate_u64(high))));
  }
  template <char... cs> unsigned Of() const {
    uint8x16_t hits = vdupq_n_u8(0);
    ((hits = vorrq_u8(hits, vceqq_u8(m_v, vdupq_n_u8(static_cast<uint8_t>(cs))))), ...);
    return Bits(hits);
  }
  template <char lo, char hi> unsigned Range() const {
    static_assert(static_cast<unsigned char>(hi) < 0x80 && lo <= hi, "a range below 0x80");
    const uint8x16_t shifted = vsubq_u8(m_v, vdupq_n_u8(static_cast<uint8_t>(lo)));
    return Bits(vcleq_u8(shifted, vdupq_n_u8(static_cast<uint8_t>(hi - lo))));
  }

private:
  explicit Block16(uint8x16_t v) : m_v(v) {}
  // A bit per lane of a compare's result (each lane all ones or zero): each
  // lane keeps its own bit of its half's byte, and the halves are summed.
  static unsigned Bits(uint8x16_t lanes) {
    static const uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vandq_u8(lanes, vld1q_u8(kWeights));
    return static_cast<unsigned>(vaddv_u8(vget_low_u8(bits))) |
           static_cast<unsigned>(vaddv_u8(vget_high_u8(bits))) << 8;
  }
  uint8x16_t m_v;
};

using scan_portable::DigitToken16;

} // namespace scan_neon
#endif

// The implementation this build uses. PX_SCAN_FORCE_PORTABLE (a compiler
// definition) takes the portable one on any target, so that the whole test
// suite can run it on a machine that has a vector compare.
#if defined(PX_SCAN_FORCE_PORTABLE)
namespace scan = scan_portable;
#elif defined(PX_SCAN_SSE2)
namespace scan = scan_sse2;
#elif defined(PX_SCAN_NEON)
namespace scan = scan_neon;
#else
namespace scan = scan_portable;
#endif
using ByteBlock = scan::Block16;

// The index of the first of the bytes stops among the n bytes at p, or n
// when there is none, with the blocks of Block. Sixteen bytes are looked at
// a time, then eight: most of a description is values and names that run to
// such a byte.
template <class Block, char... stops> inline size_t FindFirstOfWith(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned hits = Block::Load(p + i).template Of<stops...>();
    if (hits != 0) return i + LowestBit(hits);
  }
  for (; i + 8 <= n; i += 8) {
    const uint64_t hits = (ZeroBytes(LoadLittle64(p + i) ^ EveryByte(stops)) | ...);
    if (hits != 0) return i + LowestBit64(hits) / 8;
  }
  for (; i < n; ++i) {
    const char c = p[i];
    if (((c == stops) || ...)) return i;
  }
  return n;
}
template <char... stops> inline size_t FindFirstOf(const char* p, size_t n) {
  return FindFirstOfWith<ByteBlock, stops...>(p, n);
}

// The byte sets of an a= line's names and values, as a bit per byte of a
// block: the line stops (NUL, CR, LF), the separators after a name (':' and
// '=') and the stops of a format parameter's value (blank, TAB and ';').
template <class Block> inline unsigned LineStopBits(const Block& v) {
  return v.template Of<'\0', '\r', '\n'>();
}
template <class Block> inline unsigned SeparatorBits(const Block& v) {
  return v.template Of<':', '='>();
}
template <class Block> inline unsigned ParamStopBits(const Block& v) {
  return v.template Of<' ', '\t', ';'>();
}

// The first line stop among the bytes of p from i up to n, or n.
[[gnu::always_inline]] inline size_t LineStopFrom(const char* p, size_t i, size_t n) {
  for (; i + 16 <= n; i += 16) {
    const unsigned stops = LineStopBits(ByteBlock::Load(p + i));
    if (stops != 0) return i + LowestBit(stops);
  }
  while (i < n && p[i] != '\0' && p[i] != '\r' && p[i] != '\n')
    ++i;
  return i;
}

// Where a line that holds one name, or a name and a value, ends from its
// name on: the name runs to the first ':', '=' or line stop (NUL, CR, LF),
// the line to the first line stop.
struct LineShape {
  uint32_t nameLen;
  uint32_t lineLen;
};

// One walk finds both ends, sixteen bytes at a time: most names end within
// the first sixteen bytes, and from there on only the line stops are looked
// for. Everything is written out here, so that the one-pair path of the
// media attributes calls nothing.
[[gnu::always_inline]] inline LineShape ScanLineShape(const char* name, uint32_t rest) {
  size_t i = 0;
  for (; i + 16 <= rest; i += 16) {
    const ByteBlock v = ByteBlock::Load(name + i);
    const unsigned stops = LineStopBits(v);
    const unsigned seps = SeparatorBits(v);
    // The separators before the first stop (all of them when there is none).
    const unsigned named = seps & ((stops & (0u - stops)) - 1u);
    if (named != 0) {
      const size_t nameLen = i + LowestBit(named);
      const size_t lineLen = stops != 0 ? i + LowestBit(stops) : LineStopFrom(name, i + 16, rest);
      return LineShape{static_cast<uint32_t>(nameLen), static_cast<uint32_t>(lineLen)};
    }
    if (stops != 0) {
      const size_t nameLen = i + LowestBit(stops);
      return LineShape{static_cast<uint32_t>(nameLen), static_cast<uint32_t>(nameLen)};
    }
  }
  for (; i < rest; ++i) {
    const char c = name[i];
    if (c == '\0' || c == '\r' || c == '\n') break;
    if (c == ':' || c == '=') {
      return LineShape{static_cast<uint32_t>(i),
                       static_cast<uint32_t>(LineStopFrom(name, i + 1, rest))};
    }
  }
  return LineShape{static_cast<uint32_t>(i), static_cast<uint32_t>(i)};
}

} // namespace px
