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

// True when one of the eight bytes of v is zero.
inline bool HasZeroByte(uint64_t v) {
  return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// The index of the first CR or LF (and, when nulStops, NUL) among the n
// bytes at p, or n when there is none: where a value that runs to its line's
// end stops. Eight bytes are looked at a time, since most of a description
// is such values.
template <bool nulStops> inline size_t FindLineStop(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    if ((nulStops && HasZeroByte(v)) || HasZeroByte(v ^ 0x0d0d0d0d0d0d0d0dull) ||
        HasZeroByte(v ^ 0x0a0a0a0a0a0a0a0aull)) {
      break;
    }
  }
  for (; i < n; ++i) {
    const char c = p[i];
    if ((nulStops && c == '\0') || c == '\r' || c == '\n') return i;
  }
  return n;
}
// The first CR, LF or NUL.
inline size_t FindLineStop(const char* p, size_t n) { return FindLineStop<true>(p, n); }
// The first CR or LF (a NUL is a byte like any other).
inline size_t FindLineEnd(const char* p, size_t n) { return FindLineStop<false>(p, n); }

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
