// Small, locale-free text helpers shared by all line parsers.
//
// Every helper works on a counted span of the shared text and never reads past
// it: keywords are compared only when enough bytes remain, numbers are read
// within their token (so leading-space skipping cannot run into the next line),
// and case folding is plain ASCII whatever the locale or the byte's sign.
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"
#include "scan/byte_scan.h"
#include "scan/copy_bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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
  const uint64_t w = LoadLittle64(p);
  // Bit 5 set in the four letters' bytes folds their case; the spaces and
  // the digit are compared as they are.
  constexpr uint64_t kMask = kSpaceAfter ? 0xFFFFFFFFFFFFFFull : 0xFFFFFFFFFFFFull;
  constexpr uint64_t kSpace = kSpaceAfter ? 0x20000000000000ull : 0;
  const uint64_t folded = (w | 0x2020002020ull) & kMask;
  if (folded == (0x347069206e69ull | kSpace)) return 4; // "in ip4"
  if (folded == (0x367069206e69ull | kSpace)) return 6; // "in ip6"
  return 0;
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

// The leading digits of the n bytes at p, at most maxDigits of them, in
// *value; returns how many there were. Fewer digits than the limit can never
// reach a saturation bound, so no digit needs a check.
template <size_t maxDigits>
inline size_t ReadPlainDigits(const char* p, size_t n, uint64_t* value) {
  const size_t m = n < maxDigits ? n : maxDigits;
  uint64_t v = 0;
  size_t i = 0;
  // Long numbers (session ids, NTP times) eight digits at a time; the 32-bit
  // reads are short numbers (ports, payload types, clock rates), for which
  // the byte loop is cheaper.
  for (; maxDigits >= 16 && i + 8 <= m; i += 8) {
    const uint64_t w = LoadLittle64(p + i);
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

// ParseDecimal64 of the n bytes at p for a caller whose text goes on to end:
// a token of 3 to 16 digits with 16 bytes of text from its start (a session
// id or version, an NTP time) is converted in one vector pass instead of a
// digit at a time. Any other token is left to ParseDecimal64.
inline int64_t ParseDecimal64Wide(const char* p, size_t n, const char* end) {
  uint64_t value;
  if (n >= 3 && n <= 16 && end - p >= 16 && scan::DigitToken16(p, n, &value))
    return static_cast<int64_t>(value);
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
