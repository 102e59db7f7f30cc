// Small, locale-free text helpers shared by all line parsers.
//
// Every helper works on a counted span of the shared text and never reads past
// it: keywords are compared only when enough bytes remain, numbers are read
// within their token (so leading-space skipping cannot run into the next line),
// and case folding is plain ASCII whatever the locale or the byte's sign.
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"
#include "scan/copy_bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace px {

inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The C locale's isspace set: space, \t, \n, \v, \f, \r.
inline bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True when the n bytes at p begin with word (compared without regard to
// ASCII letter case over word's length). Never reads more than n bytes.
inline bool StartsWithNoCase(const char* p, size_t n, const char* word, size_t wordLen) {
  if (n < wordLen) return false;
  for (size_t i = 0; i < wordLen; ++i) {
    if (AsciiLower(p[i]) != AsciiLower(word[i])) return false;
  }
  return true;
}
// The same for a word that is a literal: once the word's letters are known,
// each byte is compared without a branch (a letter of the word matches both
// of its cases, any other byte only itself), and all of them at once.
template <size_t N> inline bool StartsWithNoCase(const char* p, size_t n, const char (&word)[N]) {
  if (n < N - 1) return false;
  unsigned diff = 0;
  for (size_t i = 0; i + 1 < N; ++i) {
    const unsigned c = static_cast<unsigned char>(p[i]);
    const unsigned w = static_cast<unsigned char>(word[i]);
    diff |= IsAsciiLetter(word[i]) ? ((c | 0x20u) ^ (w | 0x20u)) : (c ^ w);
  }
  return diff == 0;
}

// 4 when the six bytes at p spell "IN IP4", 6 when they spell "IN IP6" (the
// letters in any case, one space after IN), else 0: the net and address
// types of nearly every o= and c= line, told by one compare; with
// kSpaceAfter, a space must follow them as well. The caller's text holds at
// least 8 bytes from p.
template <bool kSpaceAfter = false> inline int InternetTypesAt(const char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  // Bit 5 set in the four letters' bytes folds their case; the spaces and
  // the digit are compared as they are.
  constexpr uint64_t kMask = kSpaceAfter ? 0xFFFFFFFFFFFFFFull : 0xFFFFFFFFFFFFull;
  constexpr uint64_t kSpace = kSpaceAfter ? 0x20000000000000ull : 0;
  const uint64_t folded = (w | 0x2020002020ull) & kMask;
  if (folded == (0x347069206e69ull | kSpace)) return 4; // "in ip4"
  if (folded == (0x367069206e69ull | kSpace)) return 6; // "in ip6"
#else
  (void)p;
#endif
  return 0;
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

// The index of the first of the bytes stops among the n bytes at p, or n
// when there is none. Eight bytes are looked at a time: most of a
// description is values and names that run to such a byte.
template <char... stops> inline size_t FindFirstOf(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the vector compare.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(stops)))), ...);
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    const uint64_t hits = (ZeroBytes(v ^ EveryByte(stops)) | ...);
    if (hits != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return i + static_cast<size_t>(__builtin_ctzll(hits)) / 8;
#else
      break; // the byte loop below finds it among these eight
#endif
    }
  }
  for (; i < n; ++i) {
    const char c = p[i];
    if (((c == stops) || ...)) return i;
  }
  return n;
}

// The first CR, LF or NUL: where a value that runs to its line's end stops.
inline size_t FindLineStop(const char* p, size_t n) { return FindFirstOf<'\0', '\r', '\n'>(p, n); }
// The first CR or LF (a NUL is a byte like any other).
inline size_t FindLineEnd(const char* p, size_t n) { return FindFirstOf<'\r', '\n'>(p, n); }

// True when the n bytes at p equal the first n bytes of lowerWord (which is
// all lower case and at least n long) without regard to ASCII letter case:
// p is a prefix of the word. Only p's bytes are folded.
inline bool IsPrefixOfLower(const char* p, size_t n, const char* lowerWord) {
  for (size_t i = 0; i < n; ++i) {
    if (AsciiLower(p[i]) != lowerWord[i]) return false;
  }
  return true;
}

// True when the NUL-terminated texts a and b are equal without regard to case.
bool EqualsNoCase(const char* a, const char* b);
// True when the NUL-terminated text begins with prefix (case ignored); stops
// at the text's terminator, so it never reads past a shorter text.
inline bool TextStartsWithNoCase(const char* text, const char* prefix, size_t prefixLen) {
  for (size_t i = 0; i < prefixLen; ++i) {
    if (text[i] == '\0' || AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

// The out-of-line parts of the decimal conversions below. The General ones
// are the whole conversion; the Tail ones go on from value, the magnitude of
// the digits before p (no sign was read), and saturate like the whole one.
int64_t ParseDecimal64General(const char* p, size_t n);
int32_t ParseDecimal32General(const char* p, size_t n);
int64_t ParseDecimal64Tail(uint64_t value, const char* p, size_t n);
int32_t ParseDecimal32Tail(uint64_t value, const char* p, size_t n);

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// How many of the eight bytes of w (the first byte in the lowest bits) are
// ASCII digits before the first other byte, 8 when all are; *lowNibbles
// gets the low nibble of every byte, a digit's value. Each byte is tested on
// its own: a digit has the high nibble 3 and a low nibble below 10.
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

// The number that the eight digit values of d spell (the first byte is the
// most significant digit): pairs, then quads, then the whole.
inline uint64_t EightDigitsValue(uint64_t d) {
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
}
#endif

// The leading digits of the n bytes at p, at most maxDigits of them, in
// *value; returns how many there were. Fewer digits than the limit can never
// reach a saturation bound, so no digit needs a check.
template <size_t maxDigits>
inline size_t ReadPlainDigits(const char* p, size_t n, uint64_t* value) {
  const size_t m = n < maxDigits ? n : maxDigits;
  uint64_t v = 0;
  size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Long numbers (session ids, NTP times) eight digits at a time; the 32-bit
  // reads are short numbers (ports, payload types, clock rates), for which
  // the byte loop is cheaper.
  for (; maxDigits >= 16 && i + 8 <= m; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    uint64_t digits;
    const unsigned k = LeadingDigitsOf8(w, &digits);
    if (k != 8) {
      if (k == 0) break; // the byte loop below ends at once
      static constexpr uint64_t kPow10[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
      *value = v * kPow10[k] + EightDigitsValue(digits << (8 * (8 - k)));
      return i + k;
    }
    v = v * 100000000 + EightDigitsValue(digits);
  }
#endif
  for (; i < m; ++i) {
    const uint64_t digit = static_cast<uint64_t>(static_cast<unsigned char>(p[i])) - '0';
    if (digit > 9) break;
    v = v * 10 + digit;
  }
  *value = v;
  return i;
}

// The digit run from i on (up to n) as the saturating decimal conversion
// reads it: *value, saturated at the largest int32_t; returns the index of
// the first byte that is no digit. On a token that begins with a digit this
// is exactly that conversion, whose blank and sign handling only matters
// before the first digit.
inline size_t ReadSaturatedDigits(const char* text, size_t i, size_t n, uint32_t* value) {
  // Nine digits cannot pass the limit, so they need no check.
  const size_t unchecked = n - i < 9 ? n : i + 9;
  uint32_t v = 0;
  for (; i < unchecked && IsAsciiDigit(text[i]); ++i)
    v = v * 10 + static_cast<uint32_t>(text[i] - '0');
  if (i < n && IsAsciiDigit(text[i])) {
    constexpr uint64_t kMax = 0x7fffffff;
    uint64_t wide = v;
    for (; i < n && IsAsciiDigit(text[i]); ++i) {
      wide = wide * 10 + static_cast<uint64_t>(text[i] - '0');
      if (wide > kMax) wide = kMax; // stays there: kMax * 10 + 9 still fits
    }
    v = static_cast<uint32_t>(wide);
  }
  *value = v;
  return i;
}

// strtoll(base 10) of the n bytes at p, as if they were a NUL-terminated copy:
// leading C-locale white space, optional sign, digits; no digits gives 0;
// saturates at the 64-bit limits.
inline int64_t ParseDecimal64(const char* p, size_t n) {
  // Most numbers open with a digit and have at most 18 digits, which can
  // never pass the cap: those need neither a sign nor an overflow check.
  uint64_t value;
  const size_t digits = ReadPlainDigits<18>(p, n, &value);
  if (digits == 0) return ParseDecimal64General(p, n);
  if (digits < 18 || digits == n) return static_cast<int64_t>(value);
  return ParseDecimal64Tail(value, p + digits, n - digits);
}
// The same conversion saturating at the 32-bit limits (strtol where long is
// 32 bits); also serves every atoi-style read, whose overflow would otherwise
// be undefined.
inline int32_t ParseDecimal32(const char* p, size_t n) {
  // As above, with nine digits that can never pass the 32-bit cap.
  uint64_t value;
  const size_t digits = ReadPlainDigits<9>(p, n, &value);
  if (digits == 0) return ParseDecimal32General(p, n);
  if (digits < 9 || digits == n) return static_cast<int32_t>(value);
  return ParseDecimal32Tail(value, p + digits, n - digits);
}
inline int64_t ParseDecimal64(const char* text) { return ParseDecimal64(text, std::strlen(text)); }
inline int32_t ParseDecimal32(const char* text) { return ParseDecimal32(text, std::strlen(text)); }

#if defined(__SSE2__) && defined(__x86_64__)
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
#endif

// ParseDecimal64 of the n bytes at p for a caller whose text goes on to end:
// a token of 3 to 16 digits with 16 bytes of text from its start (a session
// id or version, an NTP time) is converted in one vector pass instead of a
// digit at a time. Any other token is left to ParseDecimal64.
inline int64_t ParseDecimal64Wide(const char* p, size_t n, const char* end) {
#if defined(__SSE2__) && defined(__x86_64__)
  if (n >= 3 && n <= 16 && end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The digits' values, and 0 in the lanes from n on.
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i inToken = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), lane);
    const __m128i d = _mm_and_si128(_mm_sub_epi8(v, _mm_set1_epi8('0')), inToken);
    const __m128i nine = _mm_set1_epi8(9);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, nine), nine)) == 0xFFFF) {
      // Pairs, then quads, then two halves of eight digits: the value of the
      // 16 lanes, that is the token's value times 10^(16 - n).
      const __m128i pairs =
          _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                        _mm_srli_epi16(d, 8));
      const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064)); // 100, 1
      const __m128i halves = _mm_madd_epi16(_mm_packs_epi32(quads, quads),
                                            _mm_set1_epi32(0x00012710)); // 10000, 1
      const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(halves));
      const uint64_t scaled = (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
      // Dividing by 10^k: by 2^k with a shift, then by 5^k with its inverse.
      static constexpr uint64_t kInverse[14] = {
          InverseOfPowerOf5(0),  InverseOfPowerOf5(1), InverseOfPowerOf5(2),  InverseOfPowerOf5(3),
          InverseOfPowerOf5(4),  InverseOfPowerOf5(5), InverseOfPowerOf5(6),  InverseOfPowerOf5(7),
          InverseOfPowerOf5(8),  InverseOfPowerOf5(9), InverseOfPowerOf5(10), InverseOfPowerOf5(11),
          InverseOfPowerOf5(12), InverseOfPowerOf5(13)};
      const unsigned k = static_cast<unsigned>(16 - n);
      return static_cast<int64_t>((scaled >> k) * kInverse[k]);
    }
  }
#else
  (void)end;
#endif
  return ParseDecimal64(p, n);
}

// A zero-terminated copy of the n bytes at p (NUL bytes inside are copied as
// they are); null when the hook is exhausted.
char* CopyText(const SdpAllocHooks& hooks, const char* p, size_t n);
// The same in arena when it is given (the copy then goes with the arena and
// must not be freed), else from the hooks. Inline: most texts of a parse are
// short copies into its arena.
inline char* CopyText(SdpArena* arena, const SdpAllocHooks& hooks, const char* p, size_t n) {
  if (!arena) return CopyText(hooks, p, n);
  if (n == static_cast<size_t>(-1)) return nullptr;
  char* copy = static_cast<char*>(arena->Allocate(n + 1));
  if (!copy) return nullptr;
  // A value or a name is copied without a call; a long text such as the
  // whole description goes to memcpy.
  if (n <= 64) {
    CopyBytesInline(copy, p, n);
  } else {
    std::memcpy(copy, p, n);
  }
  copy[n] = '\0';
  return copy;
}

// Whether a host's text may become a value of the description: text is not
// null, len is not negative, and none of its first len bytes is a CR, an LF or
// a NUL. The writers put every value on a line of its own as it stands, so a
// line end inside one would add lines to the written text, and a NUL would cut
// it short. The bytes are read one at a time up to the first refused one, so a
// text shorter than len (ended by its NUL) is never read past that NUL. Every
// setter of the encoder's interfaces asks this of each text it takes.
bool IsAcceptableHostText(const char* text, int32_t len);

// A host text that the writers put down as one token of its line (an
// address, a protocol): IsAcceptableHostText's rule, and no blank or TAB
// either, which would end the token early and make the rest read back as the
// line's next fields ("RTP/AVP 0 8" as a protocol and two formats).
bool IsAcceptableHostToken(const char* text, int32_t len);

// A host text that the writers put down as a name ended by ':' (an attribute
// name, a bandwidth type name): IsAcceptableHostText's rule, and no ':' or
// '=' either, where a reader ends the name ("rtpmap:97 x" would read back as
// an rtpmap line, "AS:5" as a bandwidth of 5).
bool IsAcceptableHostName(const char* text, int32_t len);

// The setters' copy: a block of len + 1 bytes holding the len bytes of text
// and a NUL. Null for a text IsAcceptableHostText refuses, or an exhausted
// hook.
char* CopyHostText(const SdpAllocHooks& hooks, const char* text, int32_t len);

} // namespace px
