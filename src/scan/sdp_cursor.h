// The cursor shared by every line parser, and the scanning primitives.
//
// A cursor is (pos, bytesLeft): *pos points into the writable, NUL-terminated
// parse buffer and *bytesLeft counts the bytes from there to the end of the
// text, so that *pos + *bytesLeft always marks the end. Tokens are
// (pointer, length) views into that buffer; nothing here allocates.
#pragma once

#include "scan/text_util.h"

#include <cstddef>
#include <cstdint>

namespace px {

// Reads a token from *pos up to (not including) the first '\n' or delimiter,
// or to the end of the text. The cursor rests on the stopping character, which
// is not consumed. Always returns 1.
//   ReadToken on "abc def" with ' ' gives "abc" and leaves pos on the blank.
// Every parser passes a fixed delimiter, so once this is inlined only one
// search of the switch is left.
inline int32_t ReadToken(char** pos, uint32_t* bytesLeft, char delimiter, char** token,
                         uint32_t* tokenLen) {
  char* start = *pos;
  uint32_t walked = 0;
  const uint32_t left = *bytesLeft;
  // The delimiters the parsers use are searched for several bytes at a time.
  switch (delimiter) {
  case '\n':
    walked = static_cast<uint32_t>(FindFirstOf<'\n'>(start, left));
    break;
  case ' ':
    walked = static_cast<uint32_t>(FindFirstOf<'\n', ' '>(start, left));
    break;
  case '/':
    walked = static_cast<uint32_t>(FindFirstOf<'\n', '/'>(start, left));
    break;
  default:
    while (walked < left) {
      const char c = start[walked];
      if (c == '\n' || c == delimiter) break;
      ++walked;
    }
    break;
  }
  *token = start;
  *tokenLen = walked;
  *pos = start + walked;
  *bytesLeft = left - walked;
  return 1;
}

// Advances the cursor by n bytes (n <= *bytesLeft).
inline void Advance(char** pos, uint32_t* bytesLeft, uint32_t n) {
  *pos += n;
  *bytesLeft -= n;
}

// SkipPastEquals when the '=' is not the second byte: a search of the text.
void SkipPastEqualsSearch(char** pos, uint32_t* bytesLeft);

// Steps the cursor to the first '=' and over it, never beyond the end of the
// text (the line prologue of every field parser).
inline void SkipPastEquals(char** pos, uint32_t* bytesLeft) {
  // A line's '=' is nearly always its second byte.
  const char* p = *pos;
  if (*bytesLeft >= 2 && p[0] != '=' && p[1] == '=') {
    Advance(pos, bytesLeft, 2);
    return;
  }
  // The search is handed a copy of the cursor: a caller's cursor whose
  // address reached a call would have to live in memory all through its
  // scan.
  char* q = *pos;
  uint32_t left = *bytesLeft;
  SkipPastEqualsSearch(&q, &left);
  *pos = q;
  *bytesLeft = left;
}

// The line prologue of the field parsers whose value is the whole line: steps
// past the first '=' and reads the value up to the line feed (which is not
// consumed) or the end of the text.
inline void ReadLineValue(char** pos, uint32_t* bytesLeft, char** value, uint32_t* valueLen) {
  SkipPastEquals(pos, bytesLeft);
  ReadToken(pos, bytesLeft, '\n', value, valueLen);
}

// The next blank-separated token of a value (r= and z= lines): it ends at a
// space or a TAB, which is consumed with it, or at the end of the value; a CR
// belongs to the token it ends.
inline void NextBlankToken(const char** p, size_t* n, const char** token, size_t* len) {
  size_t i = 0;
  while (i < *n && (*p)[i] != ' ' && (*p)[i] != '\t')
    ++i;
  *token = *p;
  *len = i;
  const size_t step = i < *n ? i + 1 : i;
  *p += step;
  *n -= step;
}

// How many tokens NextBlankToken takes from the n bytes at p until they run
// out: one per space or TAB, and one more when the last byte is neither.
inline size_t CountBlankTokens(const char* p, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i)
    count += p[i] == ' ' || p[i] == '\t';
  return n != 0 && p[n - 1] != ' ' && p[n - 1] != '\t' ? count + 1 : count;
}

// a + b saturated at the 64-bit limits.
inline int64_t SaturatedSum(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

// The SDP typed time of a NUL-terminated text: a decimal number followed by an
// optional unit letter (d 86400, h 3600, m 60, any other letter or none 1).
// The number ends at the first white space; a text that begins with white
// space gives 0. Only the first 99 characters are looked at (a longer text is
// no well-formed typed time). The number and its product with the unit
// saturate at the 64-bit limits.
int64_t ParseTypedTime(const char* text);
// The same on the n bytes at p, as if they were a NUL-terminated copy.
int64_t ParseTypedTime(const char* p, size_t n);

} // namespace px
