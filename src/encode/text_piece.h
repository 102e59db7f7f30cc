// px::TextPiece: a run of bytes that the text buffer appends, the ways of
// making one (a literal, a NUL-terminated text) and the copy that moves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace px {

// A run of bytes to append: text need not be NUL-terminated, and may be any
// valid pointer when length is 0.
struct TextPiece {
  const char* text;
  size_t length;
};

// Copies n bytes between blocks that do not overlap. Most pieces of a line
// are short, and a library call per piece would cost more than the copy:
// up to 16 bytes are moved inline, by two loads and two stores that may
// overlap each other but never leave the n bytes; longer runs go to memcpy.
inline void CopyBytes(char* out, const char* in, size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(out, in, n);
      return;
    }
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n != 0) {
    out[0] = in[0];
    out[n / 2] = in[n / 2];
    out[n - 1] = in[n - 1];
  }
}

// A string literal without its terminator.
template <size_t N> constexpr TextPiece Literal(const char (&text)[N]) { return {text, N - 1}; }

// A NUL-terminated text, or nothing for null.
inline TextPiece Text(const char* text) {
  return text ? TextPiece{text, std::strlen(text)} : TextPiece{"", 0};
}

} // namespace px
