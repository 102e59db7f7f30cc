// px::DecimalText: the signed decimal text of a number, as a piece to append.
#pragma once

#include "encode/text_piece.h"

#include <cstddef>
#include <cstdint>

namespace px {

// The signed decimal text of a number, held while the line is appended. The
// digits are written from the end of the object's own array, two at a time,
// so the text needs no moving afterwards; the object is therefore not copied.
class DecimalText {
public:
  explicit DecimalText(int64_t value) {
    uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char* p = m_digits + sizeof(m_digits);
    while (rest >= 100) {
      const size_t pair = static_cast<size_t>(rest % 100) * 2;
      rest /= 100;
      p -= 2;
      p[0] = kPairs[pair];
      p[1] = kPairs[pair + 1];
    }
    if (rest >= 10) {
      p -= 2;
      p[0] = kPairs[rest * 2];
      p[1] = kPairs[rest * 2 + 1];
    } else {
      *--p = static_cast<char>('0' + rest);
    }
    if (value < 0) *--p = '-';
    m_start = p;
  }
  DecimalText(const DecimalText&) = delete;
  DecimalText& operator=(const DecimalText&) = delete;

  TextPiece Piece() const {
    return {m_start, static_cast<size_t>(m_digits + sizeof(m_digits) - m_start)};
  }

private:
  static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                   "25262728293031323334353637383940414243444546474849"
                                   "50515253545556575859606162636465666768697071727374"
                                   "75767778798081828384858687888990919293949596979899";
  char m_digits[20]; // the sign and the 19 digits of the longest int64
  const char* m_start;
};

} // namespace px
