// Small, locale-free text helpers shared by all line parsers.
//
// Every helper works on a counted span of the shared text and never reads past
// it: keywords are compared only when enough bytes remain, numbers are read
// within their token (so leading-space skipping cannot run into the next line),
// and case folding is plain ASCII whatever the locale or the byte's sign.
#pragma once

#include "frame/alloc_hooks.h"
#include "frame/sdp_arena.h"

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
template <size_t N> inline bool StartsWithNoCase(const char* p, size_t n, const char (&word)[N]) {
  return StartsWithNoCase(p, n, word, N - 1);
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

// strtoll(base 10) of the n bytes at p, as if they were a NUL-terminated copy:
// leading C-locale white space, optional sign, digits; no digits gives 0;
// saturates at the 64-bit limits.
int64_t ParseDecimal64(const char* p, size_t n);
// The same conversion saturating at the 32-bit limits (strtol where long is
// 32 bits); also serves every atoi-style read, whose overflow would otherwise
// be undefined.
int32_t ParseDecimal32(const char* p, size_t n);
inline int64_t ParseDecimal64(const char* text) { return ParseDecimal64(text, std::strlen(text)); }
inline int32_t ParseDecimal32(const char* text) { return ParseDecimal32(text, std::strlen(text)); }

// A zero-terminated copy of the n bytes at p (NUL bytes inside are copied as
// they are); null when the hook is exhausted.
char* CopyText(const SdpAllocHooks& hooks, const char* p, size_t n);
// The same in arena when it is given (the copy then goes with the arena and
// must not be freed), else from the hooks.
char* CopyText(SdpArena* arena, const SdpAllocHooks& hooks, const char* p, size_t n);

// The setters' copy: a zero-filled block of len + 1 bytes holding at most len
// bytes of text, stopping at a NUL in it. Null for a negative length, a null
// text or an exhausted hook.
char* CopyHostText(const SdpAllocHooks& hooks, const char* text, int32_t len);

} // namespace px
