#include "parse/sdp_cursor.h"

#include "parse/text_util.h"

#include <cstring>

namespace px {

int32_t ReadToken(char** pos, uint32_t* bytesLeft, char delimiter, char** token,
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

void SkipPastEquals(char** pos, uint32_t* bytesLeft) {
  // A line's '=' is nearly always its second byte.
  const char* p = *pos;
  if (*bytesLeft >= 2 && p[0] != '=' && p[1] == '=') {
    Advance(pos, bytesLeft, 2);
    return;
  }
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
  // The work buffer of the typed-time rule: characters are copied to their own
  // index, white space leaves a zero there, and the scan stops at the first
  // letter. Only indexes 0 to 98 are written, so index 99 always ends it.
  char work[100] = {0};
  const size_t limit = n < 99 ? n : 99;
  char unit = '\0';
  for (size_t i = 0; i < limit; ++i) {
    const char c = p[i];
    if (c == '\0') break;
    if (IsAsciiLetter(c)) {
      unit = c;
      break;
    }
    if (!IsCSpace(c)) work[i] = c;
  }
  const int64_t value = ParseDecimal64(work, std::strlen(work));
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
