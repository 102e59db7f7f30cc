#include "scan/sdp_cursor.h"

#include "scan/text_util.h"

#include <cstdint>
#include <cstring>

namespace px {

namespace {
// The seconds of a typed time's unit letter (none, or another letter: 1).
uint64_t TypedTimeFactor(char unit) {
  switch (unit) {
  case 'd':
  case 'D':
    return 86400;
  case 'h':
  case 'H':
    return 3600;
  case 'm':
  case 'M':
    return 60;
  default:
    return 1;
  }
}

// value * factor (a positive factor), saturated at the 64-bit limits as the
// number itself is when it has too many digits.
int64_t SaturatedProduct(int64_t value, uint64_t factor) {
  const int64_t f = static_cast<int64_t>(factor);
  if (value > INT64_MAX / f) return INT64_MAX;
  if (value < INT64_MIN / f) return INT64_MIN;
  return value * f;
}
} // namespace

void SkipPastEqualsSearch(char** pos, uint32_t* bytesLeft) {
  const void* eq = std::memchr(*pos, '=', *bytesLeft);
  if (!eq) {
    Advance(pos, bytesLeft, *bytesLeft);
    return;
  }
  Advance(pos, bytesLeft, static_cast<uint32_t>(static_cast<const char*>(eq) - *pos) + 1);
}

int64_t ParseTypedTime(const char* p, size_t n) {
  // The usual token is digits, with a unit letter right after them or none:
  // the digits are read as they are found. At most 18 of them cannot reach
  // the saturation of the conversion below.
  uint64_t digits = 0;
  const size_t k = ReadPlainDigits<18>(p, n, &digits);
  if (k != 0 && (k == n || IsAsciiLetter(p[k]))) {
    const char unit = k == n ? '\0' : p[k];
    return SaturatedProduct(static_cast<int64_t>(digits), TypedTimeFactor(unit));
  }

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
  // A time that the unit takes beyond the 64-bit range saturates, as one
  // with too many digits does: a wrapped product would turn a large repeat
  // interval into a negative one.
  return SaturatedProduct(ParseDecimal64(p, numberLen), TypedTimeFactor(unit));
}

int64_t ParseTypedTime(const char* text) { return ParseTypedTime(text, std::strlen(text)); }

} // namespace px
