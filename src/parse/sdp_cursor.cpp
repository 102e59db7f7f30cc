#include "parse/sdp_cursor.h"

#include "parse/text_util.h"

#include <cstring>

namespace px {

void SkipPastEqualsSearch(char** pos, uint32_t* bytesLeft) {
  const void* eq = std::memchr(*pos, '=', *bytesLeft);
  if (!eq) {
    Advance(pos, bytesLeft, *bytesLeft);
    return;
  }
  Advance(pos, bytesLeft, static_cast<uint32_t>(static_cast<const char*>(eq) - *pos) + 1);
}

void NextBlankToken(const char** p, size_t* n, const char** token, size_t* len) {
  size_t i = 0;
  while (i < *n && (*p)[i] != ' ' && (*p)[i] != '\t')
    ++i;
  *token = *p;
  *len = i;
  const size_t step = i < *n ? i + 1 : i;
  *p += step;
  *n -= step;
}

int64_t ParseTypedTime(const char* p, size_t n) {
  // The typed-time rule reads as if the characters were copied to a work
  // buffer of 100 bytes at their own index, white space leaving a zero there,
  // up to the first letter (the unit) or NUL, and the number were then read
  // from that buffer as a C string. The number so read is that of the bytes
  // up to the first white space, letter or NUL among the first 99, which are
  // converted where they lie.
  const size_t limit = n < 99 ? n : 99;
  size_t numberLen = limit;
  char unit = '\0';
  for (size_t i = 0; i < limit; ++i) {
    const char c = p[i];
    if (c == '\0' || IsAsciiLetter(c)) {
      if (c != '\0') unit = c;
      if (i < numberLen) numberLen = i;
      break;
    }
    if (IsCSpace(c) && i < numberLen) numberLen = i;
  }
  const int64_t value = ParseDecimal64(p, numberLen);
  uint64_t factor = 1;
  switch (unit) {
  case 'd':
  case 'D':
    factor = 86400;
    break;
  case 'h':
  case 'H':
    factor = 3600;
    break;
  case 'm':
  case 'M':
    factor = 60;
    break;
  default:
    break;
  }
  // Two's-complement product, without signed-overflow undefined behaviour.
  return static_cast<int64_t>(static_cast<uint64_t>(value) * factor);
}

int64_t ParseTypedTime(const char* text) { return ParseTypedTime(text, std::strlen(text)); }

} // namespace px
