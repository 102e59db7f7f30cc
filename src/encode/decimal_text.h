// px::DecimalText: the signed decimal text of a number, as a piece to append.
#pragma once

#include "encode/text_piece.h"

#include <cstddef>
#include <charconv>
#include <cstdint>

namespace px {

// The signed decimal text of a number (std::to_chars: the same text as the
// "%d" and "%I64d" formats), held while the line is appended.
class DecimalText {
public:
  explicit DecimalText(int64_t value) {
    m_length = static_cast<size_t>(std::to_chars(m_digits, m_digits + sizeof(m_digits), value).ptr -
                                   m_digits);
  }
  DecimalText(const DecimalText&) = delete;
  DecimalText& operator=(const DecimalText&) = delete;

  TextPiece Piece() const { return {m_digits, m_length}; }

private:
  char m_digits[20]; // the sign and the 19 digits of the longest int64
  size_t m_length;
};

} // namespace px
